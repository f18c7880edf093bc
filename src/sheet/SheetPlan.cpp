#include "sheet/SheetPlan.h"

#include "batch/FileNameRule.h"
#include "batch/ItemImage.h"

#include <algorithm>
#include <thread>

namespace sheet {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// A caption line's height for its font size, and the gap above the caption.
constexpr double kLineSpacing = 1.25;
constexpr double kCaptionGap = 0.5;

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

} // namespace

QString captionName(Caption caption)
{
    switch (caption) {
    case Caption::None:
        return QStringLiteral("none");
    case Caption::Name:
        return QStringLiteral("name");
    case Caption::Text:
        break;
    }
    return QStringLiteral("text");
}

bool captionFromName(const QString& name, Caption* caption)
{
    for (const Caption candidate : {Caption::None, Caption::Text, Caption::Name}) {
        if (name.compare(captionName(candidate), Qt::CaseInsensitive) == 0) {
            *caption = candidate;
            return true;
        }
    }
    return false;
}

QRectF codeArea(const SheetOptions& options, const QRectF& label)
{
    const double padding = std::min(kLabelPadding, std::min(label.width(), label.height()) / 10);
    const double width = label.width() - 2 * padding;
    const double height = label.height() - 2 * padding - captionHeight(options);
    const double side = std::min(width, height);
    return QRectF(label.left() + (label.width() - side) / 2, label.top() + padding, side, side);
}

SheetPlan planSheet(const QStringList& texts, const QStringList& names,
                    const encoder::EncodeRequest& request, const SheetOptions& options)
{
    const QString problem = layoutProblem(options.layout);
    if (!problem.isEmpty())
        throw SheetError(problem);
    const LabelLayout& layout = options.layout;
    const QRectF firstArea = codeArea(options, layout.labelRect(0));
    if (firstArea.width() <= 0)
        throw SheetError(QStringLiteral("The caption leaves no room for a code on a label of "
                                        "%1 × %2 mm.")
                             .arg(layout.labelWidth, 0, 'g', 4)
                             .arg(layout.labelHeight, 0, 'g', 4));
    if (options.codeSide > firstArea.width() + 1e-9)
        throw SheetError(QStringLiteral("A code of %1 mm does not fit its label: at most %2 mm "
                                        "does, with the caption.")
                             .arg(options.codeSide, 0, 'g', 4)
                             .arg(firstArea.width(), 0, 'f', 1));
    const double side = options.codeSide > 0 ? options.codeSide : firstArea.width();

    SheetPlan plan;
    plan.options = options;
    plan.codes.resize(std::size_t(texts.size()));
    std::vector<QString> reasons(std::size_t(texts.size()));
    // The symbols are made on two threads; each item's slot is its own.
    const auto make = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < plan.codes.size(); i += step) {
            const QString& text = texts[qsizetype(i)];
            batch::ItemModules made = batch::makeItemModules(request, text);
            if (!made.made()) {
                reasons[i] = made.reason;
                continue;
            }
            PlacedCode& placed = plan.codes[i];
            placed.modules = std::move(made.modules);
            placed.data = text.toUtf8();
        }
    };
    std::thread other(make, 1, 2);
    make(0, 2);
    other.join();

    std::vector<qsizetype> unencodable;
    std::vector<qsizetype> tooSmall;
    QString firstReason;
    double smallest = side;
    const int perPage = layout.labelsPerPage();
    for (std::size_t i = 0; i < plan.codes.size(); ++i) {
        const qsizetype position = qsizetype(i) + 1;
        if (!reasons[i].isEmpty()) {
            unencodable.push_back(position);
            if (firstReason.isEmpty())
                firstReason = reasons[i];
            continue;
        }
        PlacedCode& placed = plan.codes[i];
        const int index = int(i % std::size_t(perPage));
        placed.page = int(i / std::size_t(perPage));
        const QRectF label = layout.labelRect(index);
        const QRectF area = codeArea(options, label);
        placed.code = QRectF(area.left() + (area.width() - side) / 2, area.top(), side, side);
        const double module = placed.moduleSize();
        if (module < kMinModuleMm) {
            tooSmall.push_back(position);
            smallest = std::min(smallest, module);
            continue;
        }
        if (options.caption != Caption::None) {
            const double padding = area.top() - label.top();
            placed.captionArea = QRectF(label.left() + padding, placed.code.bottom() + kCaptionGap,
                                        label.width() - 2 * padding,
                                        captionHeight(options) - kCaptionGap);
            const QString name = i < std::size_t(names.size()) ? names[qsizetype(i)] : QString();
            placed.caption = options.caption == Caption::Name
                                 ? batch::fileNameFor(texts[qsizetype(i)], name, position)
                                 : texts[qsizetype(i)];
        }
    }

    QStringList faults;
    if (!unencodable.empty())
        faults.append(QStringLiteral("%1 cannot be encoded (item %2: %3).")
                          .arg(itemsText(unencodable))
                          .arg(unencodable.front())
                          .arg(firstReason));
    if (!tooSmall.empty())
        faults.append(QStringLiteral("%1 would have modules of %2 mm on a %3 mm code, "
                                     "below the %4 mm that prints and reads reliably: choose "
                                     "larger labels, a smaller caption, or a lower version.")
                          .arg(itemsText(tooSmall))
                          .arg(smallest, 0, 'f', 2)
                          .arg(side, 0, 'f', 1)
                          .arg(kMinModuleMm));
    if (!faults.isEmpty())
        throw SheetError(faults.join(u' '));
    if (!plan.codes.empty())
        plan.pages = int((plan.codes.size() + std::size_t(perPage) - 1) / std::size_t(perPage));
    return plan;
}

} // namespace sheet
