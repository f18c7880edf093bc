#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where labels lie on a page, in millimetres from the page's top left corner.
namespace sheet {

// A4 and US Letter, and for label products any other paper their templates
// name (its size in the layout).
enum class PageSize { A4, Letter, Other };

QSizeF pageSizeMm(PageSize page); // 210 × 297, 215.9 × 279.4
QString pageName(PageSize page);  // "a4", "letter"
// The page of a name as pageName gives it (any case); false when there is none.
bool pageFromName(const QString& name, PageSize* page);

// A sheet of equal labels in a grid, filled row by row.
struct LabelLayout
{
    QString name;        // "a4-3x7", ... or "custom"
    QString description; // "A4, 3 × 7 labels of 63.5 × 38.1 mm"
    PageSize page = PageSize::A4;
    int columns = 3;
    int rows = 7;
    double labelWidth = 63.5;
    double labelHeight = 38.1;
    double marginLeft = 7.2; // from the page's left edge to the first column
    double marginTop = 15.15;
    double gapX = 2.5; // between columns
    double gapY = 0;   // between rows
    // A product on paper other than A4 and US Letter: its size and name.
    QSizeF otherPage;
    QString otherPageName;
    // Every label of the page in order, when given (label products, whose
    // grids may be several): the grid's numbers then only describe the first.
    QList<QRectF> labels;

    int labelsPerPage() const { return labels.isEmpty() ? columns * rows : int(labels.size()); }
    // The label at index (0 = top left, row by row) on its page.
    QRectF labelRect(int index) const
    {
        if (!labels.isEmpty())
            return labels[index];
        const int column = index % columns;
        const int row = index / columns;
        return QRectF(marginLeft + column * (labelWidth + gapX),
                      marginTop + row * (labelHeight + gapY), labelWidth, labelHeight);
    }
    // The page's size in mm.
    QSizeF pageMm() const;
    // Where the label at index lies, from 1 each: its row (labels of one top,
    // from the page's top) and its column (from the left within that row).
    int labelRow(int index) const;
    int labelColumn(int index) const;
};

// The pages a sheet of count labels takes: 0 for none.
qsizetype pageCount(qsizetype count, const LabelLayout& layout);

// The common label sheets, the first being the default.
const QList<LabelLayout>& presetLayouts();
// The preset of a name (any case); false when there is none.
bool presetLayout(const QString& name, LabelLayout* layout);
// The name of a layout that is not a preset.
inline const QString kCustomLayout = QStringLiteral("custom");

// A custom layout of the numbers given (mm), as the window's Custom layout and
// varnholt-batch's --layout custom make it; layoutProblem judges it.
LabelLayout customLayout(PageSize page, int columns, int rows, double labelWidth,
                         double labelHeight, double marginLeft, double marginTop, double gapX,
                         double gapY);

// Why the layout cannot be printed (a count or size not above zero, labels
// beyond the page), as a sentence; empty when it can.
QString layoutProblem(const LabelLayout& layout);

} // namespace sheet
