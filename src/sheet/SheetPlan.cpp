/*
 * Turns item texts and sheet options into a plan: which item goes on which label, how large its
 * code is, and whether each code can be encoded and printed. planSheet first checks the options
 * through codeSide, then encodes every item once to learn its symbol's width, and refuses the
 * sheet with a SheetError if any item fails. The symbols are not kept; placedCode makes them again
 * one at a time when a page is drawn. Code indexes and pages count from 0, while startAt and the
 * item positions in messages count from 1. The placing functions divide by copies and labels per
 * page, so they rely on the checks in codeSide having passed.
 */
#include "sheet/SheetPlan.h"

#include "pipeline/FileNameRule.h"
#include "pipeline/ItemImage.h"

#include "encoder/print_size.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace sheet {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// A caption line's height for its font size, and the gap above the caption.
constexpr double kLineSpacing = 1.25;
constexpr double kCaptionGap = 0.5;

// The height depends on the options alone, not on the text: Wrap reserves two lines even under a
// short caption, so all codes of a sheet can have one size. One line at 8 points takes 0.5 + 8 ×
// 0.3528 × 1.25, about 4.03 mm.
double captionHeight(const SheetOptions& options)
{
    if (options.caption == Caption::None)
        return 0;
    const int lines = options.longCaption == LongCaption::Wrap ? 2 : 1;
    return kCaptionGap + lines * options.captionPoints * kMmPerPoint * kLineSpacing;
}

// Items by their positions in a message: "Item 5", "Items 5, 9 and 12", at
// most the first 20.
QString itemsText(const std::vector<qsizetype>& positions)
{
    // Needs at least one position: with none, takeLast below would be called on an empty list.
    // With 25 positions the text names the first 20 and ends in "and 5 more".
    const QString noun = positions.size() == 1 ? QStringLiteral("Item ") : QStringLiteral("Items ");
    QStringList shown;
    for (std::size_t i = 0; i < positions.size() && i < 20; ++i)
        shown.append(QString::number(positions[i]));
    if (positions.size() > 20)
        return noun + shown.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(positions.size() - 20);
    if (shown.size() == 1)
        return noun + shown.first();
    const QString last = shown.takeLast();
    return noun + shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// A module of a symbol `modules` wide under the print size, in mm.
double printModuleMm(const SheetOptions& options, int modules)
{
    // The print size goes to the encoder in whole micrometres, and the module comes back as a
    // whole number of printer dots: 4 dots at 300 dpi are 4 × 25.4 / 300 = 0.339 mm. Whether the
    // size fits is not asked here, as planSheet has already refused items for which it does not.
    const encoder::PrintFit fit = encoder::fitPrintSize(
        std::llround(options.printWidthMm * 1000), options.printDpi, modules);
    return fit.moduleDots * 25.4 / options.printDpi;
}

QString printSizeMisfit(double side, double room)
{
    return QStringLiteral("A code of the print size takes %1 mm with its quiet zone; its label "
                          "has room for %2 mm: choose a smaller print size or larger labels.")
        .arg(side, 0, 'f', 1)
        .arg(room, 0, 'f', 1);
}

} // namespace

// The largest square that fits the label above its caption, centred across and set against the top
// padding. The padding is at most a tenth of the label's shorter side, so small labels keep most
// of their area. A tall caption on a low label can make the side zero or negative, which codeSide
// turns into an error.
QRectF codeArea(const SheetOptions& options, const QRectF& label)
{
    const double padding = std::min(kLabelPadding, std::min(label.width(), label.height()) / 10);
    const double width = label.width() - 2 * padding;
    const double height = label.height() - 2 * padding - captionHeight(options);
    const double side = std::min(width, height);
    return QRectF(label.left() + (label.width() - side) / 2, label.top() + padding, side, side);
}

namespace {

// What one thread found of the items it planned.
struct Findings
{
    std::vector<std::pair<qsizetype, QString>> unencodable; // position, reason
    std::exception_ptr stopped;
};

} // namespace

// The labels before startAt are counted as used, and copies of one item follow each other. With 21
// labels a page, startAt 3 and 2 copies, index 19 gives slot 19 + 3 - 1 = 21: page 1, label 0,
// item 19 / 2 = 9.
LabelSlot labelSlot(const SheetOptions& options, qsizetype index)
{
    const int perPage = options.layout.labelsPerPage();
    const qsizetype slot = index + options.startAt - 1;
    LabelSlot placed;
    placed.page = int(slot / perPage);
    placed.label = int(slot % perPage);
    placed.item = index / options.copies;
    return placed;
}

// Without modules this is geometry only and encodes nothing, so it is cheap; under a print size
// the code's square is then that of the sheet's largest code, not the item's own.
PlacedCode placedCode(const SheetPlan& plan, qsizetype index, bool withModules)
{
    const SheetOptions& options = plan.options;
    const LabelSlot slot = labelSlot(options, index);
    const qsizetype item = slot.item;
    PlacedCode placed;
    placed.item = item;
    placed.quietZone = options.quietZone;
    placed.page = slot.page;
    const QRectF label = options.layout.labelRect(slot.label);
    const QRectF area = codeArea(options, label);
    // plan.side may be smaller than the area, so the code is centred in it again; the top edge
    // stays, which lines up the codes of a row.
    placed.code =
        QRectF(area.left() + (area.width() - plan.side) / 2, area.top(), plan.side, plan.side);
    const QString& text = plan.texts[item];
    placed.data = text.toUtf8();
    if (options.caption != Caption::None) {
        // codeArea sets its square one padding below the label's top, so the difference gives that
        // padding back for the caption's sides.
        const double padding = area.top() - label.top();
        placed.captionArea = QRectF(label.left() + padding, placed.code.bottom() + kCaptionGap,
                                    label.width() - 2 * padding,
                                    captionHeight(options) - kCaptionGap);
        // names is empty when no item carries a name, so the index is checked before it is used.
        const QString name = item < plan.names.size() ? plan.names[item] : QString();
        placed.caption = options.caption == Caption::Name
                             ? batch::fileNameFor(text, name, item + 1)
                             : text;
    }
    if (withModules) {
        batch::ItemModules made = batch::makeItemModules(plan.request, text);
        // The plan made this symbol once already; it comes out the same.
        if (!made.made())
            throw SheetError(QStringLiteral("Item %1 cannot be encoded: %2")
                                 .arg(item + 1)
                                 .arg(made.reason));
        placed.modules = std::move(made.modules);
        // Only the code shrinks to its own size. The caption area was set from the largest code
        // above, so captions stay level across a row.
        if (options.hasPrintSize()) {
            // Its own whole dots a module, centred where the largest code would lie.
            const double side = printModuleMm(options, placed.modules.width) *
                                (placed.modules.width + 2 * options.quietZone);
            placed.code =
                QRectF(placed.code.center().x() - side / 2, placed.code.top(), side, side);
        }
    }
    return placed;
}

QString moduleSizeText(double mm, double limit)
{
    for (int decimals = 2; decimals <= 4; ++decimals) {
        const QString text = QString::number(mm, 'f', decimals);
        if (mm >= limit || text.toDouble() < limit)
            return text;
    }
    return QStringLiteral("just under %1").arg(limit);
}

double ItemSurvey::smallestModule(double side, int quietZone) const
{
    // The widest symbol has the smallest modules, as all share one side: 30 mm over 25 modules and
    // a quiet zone of 4 on both sides is 30 / 33 = 0.91 mm. With no encodable item the huge value
    // stands for no limit.
    return widest > 0 ? side / (widest + 2 * quietZone) : 1e9;
}

// The first page holds fewer codes when startAt is above 1. With 21 labels and startAt 5, page 0
// would begin at -4 and is clamped to 0, and page 1 begins at 21 - 4 = 17, so page 0 has codes 0
// to 16.
qsizetype SheetPlan::firstOnPage(int page) const
{
    return std::max<qsizetype>(
        0, qsizetype(page) * options.layout.labelsPerPage() - (options.startAt - 1));
}

qsizetype SheetPlan::endOfPage(int page) const
{
    // Ends where the next page begins, so no code is skipped or drawn twice; the last page ends at
    // the last code.
    return std::min(count(), firstOnPage(page + 1));
}

qsizetype sheetPageCount(qsizetype items, const SheetOptions& options)
{
    // Skipped labels take up room too: 10 items in 2 copies from label 3 fill 20 + 2 = 22 places,
    // two pages of 21. An empty list takes no page, whatever startAt says.
    return items > 0 ? pageCount(items * options.copies + options.startAt - 1, options.layout) : 0;
}

ItemSurvey surveyItems(const QStringList& texts, const encoder::EncodeRequest& request,
                       SheetProgress* progress)
{
    ItemSurvey survey;
    // Sized before the threads start and not resized while they run, so each can write its own
    // elements without a lock. A width left at 0 marks an item that could not be encoded.
    survey.widths.assign(std::size_t(texts.size()), 0);
    begin(progress, SheetStep::Planning, texts.size());

    // Every symbol is made, on two threads, and none is kept. Each thread
    // notes what it found on its own; the widths are one slot per item.
    Findings found[2];
    // One thread takes the even indexes and the other the odd ones, which shares the work evenly
    // without a queue. Both call advance, so progress is reported from two threads at once.
    const auto make = [&](qsizetype first, qsizetype step, Findings& own) {
        try {
            for (qsizetype i = first; i < texts.size(); i += step) {
                const batch::ItemModules made = batch::makeItemModules(request, texts[i]);
                if (!made.made())
                    own.unencodable.emplace_back(i + 1, made.reason);
                else
                    survey.widths[std::size_t(i)] = made.modules.width;
                advance(progress);
            }
        } catch (const SheetStopped&) {
            // A stop is kept instead of thrown on: leaving the second thread's function it would
            // end the program, and leaving the first it would destroy a thread not yet joined.
            own.stopped = std::current_exception();
        }
    };
    std::thread other(make, 1, 2, std::ref(found[1]));
    make(0, 2, found[0]);
    other.join();
    // Only looked at after the join, when neither thread writes any more. If both were stopped,
    // the first one's exception is passed on.
    for (const Findings& own : found)
        if (own.stopped)
            std::rethrow_exception(own.stopped);

    survey.unencodable = found[0].unencodable;
    survey.unencodable.insert(survey.unencodable.end(), found[1].unencodable.begin(),
                              found[1].unencodable.end());
    // The two lists hold odd and even positions, so joined they are out of order; itemFaults names
    // the front one as the first item that failed.
    std::sort(survey.unencodable.begin(), survey.unencodable.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const int width : survey.widths)
        survey.widest = std::max(survey.widest, width);
    return survey;
}

// Gives at most two sentences, one for items that cannot be encoded and one for codes whose
// modules would be too small; an empty list means the items can be printed at this side. Only the
// first unencodable item's reason is quoted.
QStringList itemFaults(const ItemSurvey& survey, double side, int quietZone)
{
    QStringList faults;
    if (!survey.unencodable.empty()) {
        std::vector<qsizetype> positions;
        positions.reserve(survey.unencodable.size());
        for (const auto& [position, reason] : survey.unencodable)
            positions.push_back(position);
        faults.append(QStringLiteral("%1 cannot be encoded (item %2: %3).")
                          .arg(itemsText(positions))
                          .arg(survey.unencodable.front().first)
                          .arg(survey.unencodable.front().second));
    }
    std::vector<qsizetype> tooSmall;
    for (std::size_t i = 0; i < survey.widths.size(); ++i) {
        const int width = survey.widths[i];
        // Items of width 0 are skipped, as the sentence above already covers them.
        if (width > 0 && side / (width + 2 * quietZone) < kMinModuleMm)
            tooSmall.push_back(qsizetype(i) + 1);
    }
    if (!tooSmall.empty()) {
        faults.append(QStringLiteral("%1 would have modules of %2 mm on a %3 mm code, "
                                     "below the %4 mm that prints and reads reliably: choose "
                                     "larger labels, a smaller caption, or a lower version.")
                          .arg(itemsText(tooSmall))
                          .arg(moduleSizeText(survey.smallestModule(side, quietZone)))
                          .arg(side, 0, 'f', 1)
                          .arg(kMinModuleMm));
    }
    return faults;
}

// Finds the side of the largest code and the smallest module when the user gave a print size.
// Without one the result stays at its defaults.
PrintSizing printSizing(const ItemSurvey& survey, const SheetOptions& options)
{
    PrintSizing sized;
    if (!options.hasPrintSize())
        return sized;
    const long long micrometres = std::llround(options.printWidthMm * 1000);
    sized.smallestModule = 1e9;
    // Symbols of one width fit alike, so each width is worked out once; widest is the highest
    // index used.
    std::vector<char> seen(std::size_t(survey.widest) + 1, 0);
    for (const int width : survey.widths) {
        if (width <= 0 || seen[std::size_t(width)])
            continue;
        seen[std::size_t(width)] = 1;
        const encoder::PrintFit fit = encoder::fitPrintSize(micrometres, options.printDpi, width);
        if (!fit.fits()) {
            // Only the first misfit is told; later ones are passed over.
            if (sized.fault.isEmpty())
                sized.fault = QStringLiteral("The print size does not fit every item: %1.")
                                  .arg(QString::fromStdString(
                                      encoder::printFitRefusal(fit, micrometres)));
            continue;
        }
        const double module = fit.moduleDots * 25.4 / options.printDpi;
        // The largest code need not be the widest symbol, because modules are whole dots. With a
        // quiet zone of 4, 25 modules of 5 dots take 33 × 5 = 165 dots, but 29 modules of 4 dots
        // only 37 × 4 = 148.
        sized.side = std::max(sized.side, module * (width + 2 * options.quietZone));
        sized.smallestModule = std::min(sized.smallestModule, module);
    }
    if (!survey.unencodable.empty()) {
        // The side of 1e9 makes every module huge, so itemFaults reports only the items that
        // cannot be encoded. Trimming removes the space the join leaves when there is no misfit to
        // add.
        const QStringList faults = itemFaults(survey, 1e9, options.quietZone);
        sized.fault = (faults + QStringList(sized.fault)).join(u' ').trimmed();
    }
    return sized;
}

double codeSide(const SheetOptions& options)
{
    // Comes first because everything below uses labelsPerPage and labelRect, which need a valid
    // layout.
    const QString problem = layoutProblem(options.layout);
    if (!problem.isEmpty())
        throw SheetError(problem);
    const LabelLayout& layout = options.layout;
    if (options.startAt < 1 || options.startAt > layout.labelsPerPage())
        throw SheetError(QStringLiteral("The first code cannot go on label %1: a page has labels "
                                        "1 to %2.")
                             .arg(options.startAt)
                             .arg(layout.labelsPerPage()));
    if (options.copies < 1 || options.copies > kMaxCopies)
        throw SheetError(QStringLiteral("Each code is printed 1 to %1 times, not %2.")
                             .arg(kMaxCopies)
                             .arg(options.copies));
    const QRectF firstArea = codeArea(options, layout.labelRect(0));
    if (firstArea.width() <= 0)
        throw SheetError(QStringLiteral("The caption leaves no room for a code on a label of "
                                        "%1 × %2 mm.")
                             .arg(layout.labelWidth, 0, 'g', 4)
                             .arg(layout.labelHeight, 0, 'g', 4));
    // The tiny allowance lets a side equal to the room pass despite rounding. Under a print size
    // codeSide is not held to the room, as planSheet replaces the side and checks that one itself.
    if (options.codeSide > firstArea.width() + 1e-9 && !options.hasPrintSize())
        throw SheetError(QStringLiteral("A code of %1 mm does not fit its label: at most %2 mm "
                                        "does, with the caption.")
                             .arg(options.codeSide, 0, 'g', 4)
                             .arg(firstArea.width(), 0, 'f', 1));
    return options.codeSide > 0 ? options.codeSide : firstArea.width();
}

SheetPlan planSheet(const QStringList& texts, const QStringList& names,
                    const encoder::EncodeRequest& request, const SheetOptions& options,
                    SheetProgress* progress)
{
    SheetPlan plan;
    plan.options = options;
    plan.request = request;
    plan.texts = texts;
    plan.names = names;
    // Throws on bad options before the survey, which has to encode every item and is the slow
    // part.
    plan.side = codeSide(options);
    const double room = codeArea(options, options.layout.labelRect(0)).width();

    const ItemSurvey survey = surveyItems(texts, request, progress);
    if (options.hasPrintSize()) {
        const PrintSizing sized = printSizing(survey, options);
        // Asked before the side is used, since sized.side covers only the widths that fit.
        if (!sized.fault.isEmpty())
            throw SheetError(sized.fault);
        plan.side = sized.side;
        plan.smallestModule = sized.smallestModule;
        if (plan.side > room + 1e-9)
            throw SheetError(printSizeMisfit(plan.side, room));
    } else {
        // Here all codes share one side, so the module size varies with the symbol; under a print
        // size the side varies instead.
        plan.smallestModule = survey.smallestModule(plan.side, options.quietZone);
        const QStringList faults = itemFaults(survey, plan.side, options.quietZone);
        if (!faults.isEmpty())
            throw SheetError(faults.join(u' '));
    }
    plan.pages = int(sheetPageCount(texts.size(), options));
    return plan;
}

} // namespace sheet
