/*
 * Works out where labels lie on a page in millimetres, and which row, column and page they fall
 * on. A layout describes its labels in one of two ways: an even grid computed from margins, sizes
 * and gaps, or an explicit list of rectangles that replaces the grid as soon as it is not empty.
 * Presets and custom layouts are both built as grids by one helper, which checks nothing. A layout
 * from elsewhere therefore has to pass layoutProblem before its positions are used, since the grid
 * arithmetic divides by the number of columns.
 */
#include "sheet/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

constexpr double kInch = 25.4;

// Leaves labels and otherPage empty, so a layout made here is placed by its grid numbers alone.
// The description is read as UTF-8 because it holds signs such as × and ⅝; the name is plain
// Latin-1.
LabelLayout preset(const char* name, const char* description, PageSize page, int columns,
                   int rows, double width, double height, double left, double top, double gapX,
                   double gapY)
{
    LabelLayout layout;
    layout.name = QLatin1String(name);
    layout.description = QString::fromUtf8(description);
    layout.page = page;
    layout.columns = columns;
    layout.rows = rows;
    layout.labelWidth = width;
    layout.labelHeight = height;
    layout.marginLeft = left;
    layout.marginTop = top;
    layout.gapX = gapX;
    layout.gapY = gapY;
    return layout;
}

} // namespace

// Other has no size of its own and gets A4's here; pageMm is the one that answers for it, from the
// layout's otherPage.
QSizeF pageSizeMm(PageSize page)
{
    return page == PageSize::Letter ? QSizeF(8.5 * kInch, 11 * kInch) : QSizeF(210, 297);
}

QString pageName(PageSize page)
{
    switch (page) {
    case PageSize::Letter:
        return QStringLiteral("letter");
    case PageSize::Other:
        return QStringLiteral("other");
    case PageSize::A4:
        break;
    }
    // Reached for A4, and for a value outside the enum.
    return QStringLiteral("a4");
}

bool pageFromName(const QString& name, PageSize* page)
{
    // "other" is not among the candidates, as the name alone would not tell the paper's size. When
    // nothing matches, *page keeps its value.
    for (const PageSize candidate : {PageSize::A4, PageSize::Letter}) {
        if (name.compare(pageName(candidate), Qt::CaseInsensitive) == 0) {
            *page = candidate;
            return true;
        }
    }
    return false;
}

QSizeF LabelLayout::pageMm() const
{
    return page == PageSize::Other ? otherPage : pageSizeMm(page);
}

namespace {

// Two label edges closer than this (mm) are one row's or one column's.
constexpr double kSameEdgeMm = 0.5;

} // namespace

int LabelLayout::labelRow(int index) const
{
    // In a grid the index is enough: with 3 columns, index 7 is in row 7 / 3 + 1 = 3 and column 7
    // % 3 + 1 = 2.
    if (labels.isEmpty())
        return index / columns + 1;
    // The distinct tops above this label's, each counted once.
    QList<double> tops;
    const double top = labels[index].top();
    for (const QRectF& label : labels) {
        const bool counted = std::any_of(tops.cbegin(), tops.cend(), [&label](double known) {
            return std::abs(known - label.top()) < kSameEdgeMm;
        });
        // Tops of 10, 10.2 and 50 mm are two rows: for the label at 50, 10 is noted, 10.2 counts
        // as the same edge, and the row is 2.
        if (!counted && label.top() < top - kSameEdgeMm)
            tops.append(label.top());
    }
    return int(tops.size()) + 1;
}

int LabelLayout::labelColumn(int index) const
{
    if (labels.isEmpty())
        return index % columns + 1;
    const QRectF& own = labels[index];
    int column = 1;
    // The list need not be in order from left to right: the column is one more than the number of
    // labels of the same row that start further left.
    for (const QRectF& label : labels) {
        if (std::abs(label.top() - own.top()) < kSameEdgeMm && label.left() < own.left() - kSameEdgeMm)
            ++column;
    }
    return column;
}

qsizetype pageCount(qsizetype count, const LabelLayout& layout)
{
    const int perPage = layout.labelsPerPage();
    // Rounds up: 22 labels at 21 a page give (22 + 20) / 21 = 2 pages, and 0 labels give 20 / 21 =
    // 0.
    return perPage > 0 ? (count + perPage - 1) / perPage : 0;
}

// The list is built at the first call and lives until the program ends, so references into it stay
// valid.
const QList<LabelLayout>& presetLayouts()
{
    // The sizes of widely sold label sheets; the margins centre the grid on
    // the page as the sheets are cut.
    static const QList<LabelLayout> layouts = {
        preset("a4-3x7", "A4, 3 × 7 labels of 63.5 × 38.1 mm", PageSize::A4, 3, 7, 63.5, 38.1, 7.25,
               15.15, 2.5, 0),
        preset("a4-3x8", "A4, 3 × 8 labels of 63.5 × 33.9 mm", PageSize::A4, 3, 8, 63.5, 33.9, 7.25,
               12.9, 2.5, 0),
        preset("a4-2x7", "A4, 2 × 7 labels of 99.1 × 38.1 mm", PageSize::A4, 2, 7, 99.1, 38.1, 4.65,
               15.15, 2.5, 0),
        preset("a4-5x13", "A4, 5 × 13 labels of 38.1 × 21.2 mm", PageSize::A4, 5, 13, 38.1, 21.2,
               4.75, 10.7, 2.5, 0),
        preset("a4-4x6", "A4, 4 × 6 square labels of 45 × 45 mm", PageSize::A4, 4, 6, 45, 45, 11.25,
               7.25, 2.5, 2.5),
        preset("letter-3x10", "US Letter, 3 × 10 labels of 2⅝ × 1 in", PageSize::Letter, 3, 10,
               2.625 * kInch, 1 * kInch, 0.1875 * kInch, 0.5 * kInch, 0.125 * kInch, 0),
        preset("letter-2x10", "US Letter, 2 × 10 labels of 4 × 1 in", PageSize::Letter, 2, 10,
               4 * kInch, 1 * kInch, 0.15625 * kInch, 0.5 * kInch, 0.1875 * kInch, 0),
        preset("letter-2x5", "US Letter, 2 × 5 labels of 4 × 2 in", PageSize::Letter, 2, 5,
               4 * kInch, 2 * kInch, 0.15625 * kInch, 0.5 * kInch, 0.1875 * kInch, 0),
        preset("letter-4x5", "US Letter, 4 × 5 square labels of 1½ × 1½ in", PageSize::Letter, 4, 5,
               1.5 * kInch, 1.5 * kInch, 0.78125 * kInch, 1.125 * kInch, 0.3125 * kInch,
               0.3125 * kInch),
    };
    return layouts;
}

// On false *layout is left as it was, so a caller can fill in its fallback beforehand.
bool presetLayout(const QString& name, LabelLayout* layout)
{
    for (const LabelLayout& candidate : presetLayouts()) {
        if (name.compare(candidate.name, Qt::CaseInsensitive) == 0) {
            *layout = candidate;
            return true;
        }
    }
    return false;
}

LabelLayout customLayout(PageSize page, int columns, int rows, double labelWidth,
                         double labelHeight, double marginLeft, double marginTop, double gapX,
                         double gapY)
{
    LabelLayout layout =
        preset("", "Custom", page, columns, rows, labelWidth, labelHeight, marginLeft, marginTop,
               gapX, gapY);
    // Set afterwards because preset takes its name as a C string and kCustomLayout is a QString.
    layout.name = kCustomLayout;
    return layout;
}

// Reports the first problem found, so the order of the checks decides which sentence the user
// sees.
QString layoutProblem(const LabelLayout& layout)
{
    // Has to come before labelRect below, which divides by columns and would be asked for label -1
    // of an empty grid.
    if (layout.columns < 1 || layout.rows < 1)
        return QStringLiteral("A sheet needs at least one column and one row of labels.");
    if (layout.columns > 100 || layout.rows > 100)
        return QStringLiteral("A sheet has at most 100 columns and 100 rows of labels.");
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well.
    if (!(layout.labelWidth > 0) || !(layout.labelHeight > 0))
        return QStringLiteral("The labels need a width and a height above 0 mm.");
    // A product's labels may overlap by a rounding; each is checked below.
    if (layout.labels.isEmpty() && (!(layout.marginLeft >= 0) || !(layout.marginTop >= 0) ||
                                    !(layout.gapX >= 0) || !(layout.gapY >= 0)))
        return QStringLiteral("Margins and gaps cannot be below 0 mm.");
    const QSizeF page = layout.pageMm();
    // The last label of the grid lies farthest out; of a list, any may.
    QRectF last = layout.labelRect(layout.labelsPerPage() - 1);
    // The right and bottom edges are widened separately and may come from different labels, so
    // afterwards only these two edges of last mean anything.
    for (const QRectF& label : layout.labels) {
        if (!(label.width() > 0) || !(label.height() > 0))
            return QStringLiteral("The labels need a width and a height above 0 mm.");
        if (!(label.left() >= 0) || !(label.top() >= 0))
            return QStringLiteral("Margins and gaps cannot be below 0 mm.");
        last.setRight(std::max(last.right(), label.right()));
        last.setBottom(std::max(last.bottom(), label.bottom()));
    }
    // A hundredth of a millimetre is rounding in the sizes given, not a misfit.
    constexpr double kTolerance = 0.01;
    if (last.right() > page.width() + kTolerance)
        return QStringLiteral("The labels end %1 mm beyond the page's right edge.")
            .arg(last.right() - page.width(), 0, 'f', 1);
    if (last.bottom() > page.height() + kTolerance)
        return QStringLiteral("The labels end %1 mm beyond the page's bottom edge.")
            .arg(last.bottom() - page.height(), 0, 'f', 1);
    return QString();
}

} // namespace sheet
