#include "items/ListFeedback.h"

#include "items/ItemCommands.h"
#include "items/ItemListModel.h"
#include "view/StatusLine.h"
#include "view/WindowControls.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace items {

namespace {

// The names measured for the column's width: enough to judge, few enough to be quick.
constexpr qsizetype kMeasuredNames = 1000;

// "1 row had no text", "3 rows had no text".
QString rows(qsizetype count, const char* one, const char* many)
{
    return count == 1 ? QString::fromLatin1(one)
                      : QString::fromLatin1(many).arg(QLocale().toString(count));
}

} // namespace

QString itemCount(qsizetype count)
{
    return rows(count, "1 item", "%1 items");
}

QString listLength(qsizetype count)
{
    return itemCount(count) + QStringLiteral(" in the list.");
}

QString addedText(const AddedItems& what, qsizetype total)
{
    QString text = what.added > 0 ? QStringLiteral("Added ") + itemCount(what.added)
                                  : QStringLiteral("Added no items");
    if (!what.source.isEmpty())
        text += QStringLiteral(" from ") + what.source;
    QStringList skipped;
    if (what.emptyLines > 0)
        skipped.append(
            rows(what.emptyLines, "1 empty line was skipped", "%1 empty lines were skipped"));
    if (what.rowsWithoutText > 0)
        skipped.append(rows(what.rowsWithoutText, "1 row had no text", "%1 rows had no text"));
    if (what.blankRows > 0)
        skipped.append(
            rows(what.blankRows, "1 empty row was skipped", "%1 empty rows were skipped"));
    if (!skipped.isEmpty())
        text += QStringLiteral("; ") + skipped.join(QStringLiteral(", "));
    return text + QStringLiteral(". ") + listLength(total);
}

void showAdded(WindowControls& form, const AddedItems& what, qsizetype firstNew)
{
    // New names may be wider; a list without names keeps the width the user gave its column.
    if (form.items->hasNames())
        fitColumns(form);
    if (what.added > 0 && firstNew >= 1 && firstNew <= form.items->count())
        form.ListView1->scrollTo(form.items->index(int(firstNew - 1), 0),
                                 QAbstractItemView::PositionAtTop);
    showStatus(form.widget(), addedText(what, form.items->count()));
}

void fitColumns(WindowControls& form)
{
    QTreeView* list = form.ListView1;
    QHeaderView* header = list->header();
    if (!form.items->hasNames() || header->count() < 2) {
        header->resizeSection(0, kTextColumnWidth);
        return;
    }
    // The room inside the list, a vertical scroll bar's width kept free.
    const int room = list->maximumViewportSize().width() -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Names as wide as the widest, or the caption, but at most half the room.
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (qsizetype i = 1; i <= form.items->count() && i <= kMeasuredNames; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(form.items->nameAt(i)));
    const int margin =
        2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 8;
    const int names =
        std::clamp(std::max(header->sectionSizeHint(1), widest + margin), 1, std::max(room / 2, 1));
    header->resizeSection(1, names);
    header->resizeSection(0, std::max(room - names, 1));
}

} // namespace items
