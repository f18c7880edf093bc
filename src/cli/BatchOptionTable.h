#pragma once

#include "cli/BatchOptions.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace cli {

// The options while the arguments are read, and how some of them were
// given, which the checks after the last argument need.
struct OptionsBeingRead
{
    BatchOptions options;
    std::optional<sheet::PageSize> page; // --page
    bool layoutGiven = false;
    std::optional<captions::Caption> caption; // --caption: the sheet's with --sheet, else the images'
    bool captionSizeGiven = false;
    bool sizeGiven = false;   // --size: the module size, not a stored print size
    bool codeMmGiven = false; // --code-mm
    // --layout custom and the numbers given for it (mm: width and height,
    // left and top, across and down).
    bool custom = false;
    std::optional<int> columns;
    std::optional<int> rows;
    std::optional<std::pair<double, double>> labelSize;
    std::optional<std::pair<double, double>> margins;
    std::optional<std::pair<double, double>> gaps;
    bool startAtGiven = false;
    bool sheetOnlyGiven = false; // --copies or --cut-guides
    bool copiesGiven = false;
    bool cutGuidesGiven = false;
};

// One varnholt-batch option. The parser, the --help text and so the manual
// page's test all read these rows, so what --help lists is what is taken.
struct BatchOption
{
    QString name;     // "--mode"
    QString value;    // what --help calls its value ("MODE"); empty: a flag, which takes none
    QString help;     // its line in --help
    QString expected; // what a refused value should have been
    // Sets the value (empty for a flag) into the options being read; false
    // refuses it.
    bool (*apply)(OptionsBeingRead& reading, const QString& value);
    QString alias = {};       // a short name the parser takes too ("-h"), listed before the name
    bool endsReading = false; // the arguments after it are not read (--help, -V)

    // A value in brackets ("[WORD]") may be left out: the next argument is
    // taken only when it is no option.
    bool optionalValue() const { return value.startsWith(u'['); }
};

// Every option in --help's order: those that take a value, then the flags.
const std::vector<BatchOption>& batchOptionTable();

// The row named `name` (or so aliased); nullptr when there is none.
const BatchOption* findBatchOption(const QString& name);

} // namespace cli
