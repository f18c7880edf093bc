#pragma once

#include "pipeline/CaptionLayout.h"
#include "sheet/SheetLayout.h"
#include "sheet/SheetProgress.h"

#include "encoder/image.h"
#include "encoder/request.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace sheet {

// What the label under each code shows, and what is done with a caption
// wider than its label: the captions of images and sheets are one.
using captions::Caption;
using captions::captionFromName;
using captions::captionName;
using captions::LongCaption;

// How a sheet is laid out, beyond the codes' own encoding options.
struct SheetOptions
{
    LabelLayout layout = presetLayouts().first();
    double codeSide = 0; // mm, the quiet zone included; 0: as large as fits the label
    Caption caption = Caption::Text;
    double captionPoints = 8;
    LongCaption longCaption = LongCaption::Elide;
    bool cutGuides = false;
    int startAt = 1; // the label of the first page the first code goes on, from 1
    int copies = 1;  // each code this many times in a row, 1 to kMaxCopies
    int quietZone = encoder::kQuietZoneModules; // light modules around each symbol
    // A print size: each symbol (without its quiet zone) at most this many mm
    // wide in whole dots a module at printDpi, as images are sized; 0: none,
    // and the codes take codeSide.
    double printWidthMm = 0;
    int printDpi = 0;

    bool hasPrintSize() const { return printWidthMm > 0 && printDpi > 0; }
};

constexpr int kMaxCopies = 100;

// Modules smaller than this are not printed: few printers and readers cope.
constexpr double kMinModuleMm = 0.25;
// The space kept clear inside each label's edge, in mm.
constexpr double kLabelPadding = 1.0;

// One code on a sheet, in mm from its page's top left corner.
struct PlacedCode
{
    int page = 0;
    QRectF code;        // the symbol with its quiet zone
    QRectF captionArea; // empty when there is no caption
    QString caption;
    QByteArray data; // the item's text as UTF-8, what the code must read as
    qsizetype item = 0; // the item's index in the plan's texts
    encoder::Modules modules; // none unless asked for
    int quietZone = encoder::kQuietZoneModules;

    double moduleSize() const { return code.width() / (modules.width + 2 * quietZone); }
};

// A sheet whose every item was found to fit. It keeps the items (shared with
// the caller's lists, not copied) but no symbol: each code is placed, and its
// symbol made again, when its page is drawn or read, so that a sheet of any
// length takes memory for one page of codes at a time.
struct SheetPlan
{
    SheetOptions options;
    encoder::EncodeRequest request;
    QStringList texts;
    QStringList names;       // names[i] for texts[i], or none
    double side = 0;         // every code's side, mm, the quiet zone included
    double smallestModule = 0; // mm, of the code with the most modules
    int pages = 0;

    // The codes on the sheet: each item as many times as its copies.
    qsizetype count() const { return texts.size() * options.copies; }
    // The codes of a page: from the first, up to the end (not included).
    qsizetype firstOnPage(int page) const;
    qsizetype endOfPage(int page) const;
};

// The pages a sheet of items takes, with the copies and the labels left out
// before the first.
qsizetype sheetPageCount(qsizetype items, const SheetOptions& options);

// Code `index` (from 0, copies counted) of a plan where it goes, with its
// caption and data; its symbol made only when withModules is true.
PlacedCode placedCode(const SheetPlan& plan, qsizetype index, bool withModules);

// Items that cannot be put on a sheet, or a layout that cannot be printed.
// The message names the items concerned by their positions in the list.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The label space a code of the options may take: the label less its padding
// and caption. Its side is below 0 when nothing fits.
QRectF codeArea(const SheetOptions& options, const QRectF& label);

// What making every item's symbol found, whatever the layout: the items that
// cannot be encoded, and each symbol's size.
struct ItemSurvey
{
    std::vector<std::pair<qsizetype, QString>> unencodable; // position (from 1), reason
    std::vector<int> widths; // modules across each item's symbol; 0 for one not made
    int widest = 0;          // the most modules across any symbol made

    // The module size of the code with the most modules, for codes of side mm.
    double smallestModule(double side, int quietZone = encoder::kQuietZoneModules) const;
};

// Makes the symbol of every item with the request, on two threads, keeping
// none. Counts every item on the progress given, and stops there
// (SheetStopped) when asked.
ItemSurvey surveyItems(const QStringList& texts, const encoder::EncodeRequest& request,
                       SheetProgress* progress = nullptr);

// Why the surveyed items cannot all be placed as codes of side mm: the items
// that cannot be encoded, those whose modules would be smaller than
// kMinModuleMm; a sentence each, none when every item can be placed.
QStringList itemFaults(const ItemSurvey& survey, double side,
                       int quietZone = encoder::kQuietZoneModules);

// With a print size: the side of the largest code of the surveyed items, its
// quiet zone included, and the smallest module, in mm; the items refused by
// the whole-dot rule, as a sentence. Without one: nothing is changed.
struct PrintSizing
{
    double side = 0;
    double smallestModule = 0;
    QString fault;
};
PrintSizing printSizing(const ItemSurvey& survey, const SheetOptions& options);

// The side every code of a sheet gets, in mm, the quiet zone included. Throws
// SheetError when the layout cannot be printed or leaves no room for the code
// asked for.
double codeSide(const SheetOptions& options);

// Places every item (texts[i], with names[i] when given: the file name it
// carries) on the sheet, its code made with the request's mode, version and
// level by the encoder library. Throws SheetError, before anything is drawn,
// when the layout cannot be printed or any item cannot be placed: a text the
// symbol cannot hold, or a code whose modules would be smaller than
// kMinModuleMm. Counts every item on the progress given, and stops there
// (SheetStopped) when asked.
SheetPlan planSheet(const QStringList& texts, const QStringList& names,
                    const encoder::EncodeRequest& request, const SheetOptions& options,
                    SheetProgress* progress = nullptr);

// A module size for a message, with enough digits that a size under the
// limit never shows as the limit itself: 0.249 as "0.249", not "0.25".
QString moduleSizeText(double mm, double limit = kMinModuleMm);

} // namespace sheet
