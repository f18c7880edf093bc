/*
 * Removes items from the list so that they can be put back, and reports each step in the status
 * line. removeItems() clips the range and pushes a Removal, which copies the items first and takes
 * them out when the stack runs its redo(). undoRemoval() reverts the latest command and scrolls to
 * the restored items. Without an undo stack, items are removed for good and no status is shown.
 */
#include "items/ItemUndo.h"

#include "items/ItemListModel.h"
#include "items/ListFeedback.h"
#include "view/StatusLine.h"
#include "view/WindowControls.h"

#include <QTreeView>
#include <QUndoCommand>
#include <QUndoStack>

namespace items {

namespace {

// Items taken out of the list at a position, with their file names.
class Removal final : public QUndoCommand
{
public:
    Removal(ItemListModel& list, qsizetype position, qsizetype count)
        : m_list(list), m_position(position), m_texts(list.texts().mid(position - 1, count))
    {
        // With no names in the list m_names stays empty, and insertAt then treats the restored
        // items as unnamed.
        if (list.hasNames())
            for (qsizetype i = 0; i < m_texts.size(); ++i)
                m_names.append(list.nameAt(position + i));
        const bool all = position == 1 && m_texts.size() == list.count();
        setText(all ? QStringLiteral("Clear List") : QStringLiteral("Remove Item"));
    }

    qsizetype count() const { return m_texts.size(); }
    qsizetype position() const { return m_position; }

    void redo() override
    {
        // Compared again at each redo, because the list may have changed length since the command
        // was made.
        if (m_position == 1 && m_texts.size() == m_list.count())
            m_list.clear(); // the whole list at once
        else
            m_list.removeRange(m_position, m_texts.size());
    }

    // insertAt clamps the position to the present list and brings the name column back if a
    // restored item has a name.
    void undo() override { m_list.insertAt(m_position, m_texts, m_names); }

private:
    ItemListModel& m_list;
    const qsizetype m_position;
    const QStringList m_texts;
    QStringList m_names;
};

// "item 3" for one item, "15 items" for more.
QString removed(qsizetype position, qsizetype count)
{
    return count == 1 ? QStringLiteral("item %1").arg(position) : itemCount(count);
}

} // namespace

void removeItems(WindowControls& form, qsizetype position, qsizetype count)
{
    ItemListModel& list = *form.items;
    if (position < 1 || position > list.count() || count < 1)
        return;
    // Position 8 with count 5 in a list of ten becomes count 3.
    count = std::min(count, list.count() - position + 1);
    // Settled before the removal, since the list's length changes below and the message still
    // needs the answer.
    const bool all = position == 1 && count == list.count();
    if (!form.itemUndo) {
        if (all)
            list.clear();
        else
            list.removeRange(position, count);
        return;
    }
    // push() takes ownership of the command and calls redo() at once, so the items are already
    // gone when the status text reads the list's length.
    form.itemUndo->push(new Removal(list, position, count));
    showStatus(form.widget(), QStringLiteral("%1 %2. Edit ▸ Undo (Ctrl+Z) puts %3 back. %4")
                                  .arg(all ? QStringLiteral("Cleared") : QStringLiteral("Removed"),
                                       removed(position, count),
                                       count == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                                       listLength(list.count())));
}

void undoRemoval(WindowControls& form)
{
    // Nothing is put back while a run is in progress, so the list does not change under it.
    if (!form.itemUndo || !form.itemUndo->canUndo() || form.busy ||
        form.windowPointer() == WindowPointer::Hourglass)
        return;
    const auto* removal =
        static_cast<const Removal*>(form.itemUndo->command(form.itemUndo->index() - 1));
    // Taken before undo() lengthens the list, so it matches the clamping in insertAt: position 5
    // with two items left becomes 3.
    const qsizetype position = std::min(removal->position(), form.items->count() + 1);
    const qsizetype count = removal->count();
    form.itemUndo->undo();
    if (form.items->hasNames())
        fitColumns(form);
    form.ListView1->scrollTo(form.items->index(int(position - 1), 0));
    showStatus(form.widget(), QStringLiteral("Put back %1. %2")
                                  .arg(removed(position, count), listLength(form.items->count())));
}

} // namespace items
