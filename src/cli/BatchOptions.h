#pragma once

#include "pipeline/HeadlessRun.h"
#include "sheet/SheetPlan.h"
#include "table/TableFile.h"

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

namespace cli {

// Everything a varnholt-batch command asks for, after every option was read.
struct BatchOptions
{
    bool help = false;
    bool programVersion = false; // -V: the program's own version, not a symbol's
    batch::HeadlessSettings run; // the image options, folder, check and jobs
    bool outputGiven = false;    // --output, or a folder stored by the window
    QString report;              // --report FILE.csv; empty: none; "-": standard output
    bool reportRaw = false;      // --report-raw: cells exactly as they are
    bool quiet = false;
    QStringList inputs;          // files to read; "-" is standard input
    // A table instead of text files: its file, the columns as given (a
    // number from 1 or a header name), and the layout where it was given
    // (otherwise detected).
    QString table;
    QString textColumn;
    QString nameColumn;
    // Items composed from several columns: a text template, or a content
    // kind with its fields (name, template); a name template. Templates as
    // given (\n not yet read as a line break).
    QString textTemplate;
    QString nameTemplate;
    QString content;
    QList<QPair<QString, QString>> fields;
    std::optional<table::Delimiter> delimiter;
    std::optional<bool> header;
    // A print sheet instead of images: the PDF's path and its layout.
    QString sheet;
    sheet::SheetOptions sheetOptions;
    // A check of codes already made instead of a run: the folders, images and
    // PDFs to read, and the resolution PDF pages are drawn at.
    QStringList checkPaths;
    int checkDpi = 300;
    bool checkDpiGiven = false;
    // --layout (or --page, --start-at, --copies, a custom layout's numbers)
    // with --check: the codes are held against the labels of sheetOptions.
    bool matchLabels = false;
    // --list-layouts: the layouts and label products whose name or
    // description holds these words are listed, and nothing else is done.
    bool listLayouts = false;
    QString layoutWords;
    QStringList storeProblems;   // stored values that could not be read
    QStringList warnings;        // said on standard error before the run (a coarse print size)
};

// True when the arguments ask for a print sheet, which needs fonts and so a
// GUI application (without a display: the offscreen platform).
bool asksForSheet(int argc, char** argv);
// True when the command draws text: a print sheet, or images with a caption
// (given by --caption, or stored by the window and not turned off).
bool needsFonts(int argc, char** argv);

// The window's stored choices as the command's defaults: a value that cannot
// be read or used counts as the window's own default. No output folder is
// given when the window stored none.
BatchOptions storedDefaults();

// Reads the arguments (without the program name) over the defaults. A bad
// option or value gives the one-line problem in `problem` and no options.
std::optional<BatchOptions> parseArguments(const QStringList& arguments,
                                           const BatchOptions& defaults, QString* problem);

// The --help text.
QString usageText();

// The -V text: the program's name and version.
QString programVersionText();

} // namespace cli
