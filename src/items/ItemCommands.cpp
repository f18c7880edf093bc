#include "items/ItemCommands.h"

#include "util/ApplicationInfo.h"
#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "items/ItemListModel.h"
#include "items/ItemUndo.h"
#include "platform/Platform.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

namespace items {

namespace {

// Removes the list's current item when it is selected, unless a batch run is
// in progress (the hourglass shows) or the list is empty.
void removeSelectedItem(WindowControls& form)
{
    if (form.windowPointer() == WindowPointer::Hourglass)
        return;
    if (form.items->count() == 0)
        return;
    const QModelIndex current = form.ListView1->currentIndex();
    if (!current.isValid() || !form.ListView1->selectionModel()->isSelected(current))
        return;
    removeItems(form, current.row() + 1, 1);
}

} // namespace

void PushButton6_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton6_Click"));
    QString answer;
    guard.run(104, [&] {
        answer = platform().inputText(form.widget(), applicationTitle(),
                                      QStringLiteral("Enter data to add: "));
    });
    if (answer.isEmpty()) // 106: Cancel or an empty field
        return;
    guard.run(108, [&] { form.items->append(answer); });
}

void PushButton2_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton2_Click"));
    guard.run(100, [&] { form.items->append(QStringLiteral("This is some sample text")); });
    guard.run(101, [&] {
        form.items->append(QStringLiteral("Jane Doe 555-123-4567 jane.doe@example.com"));
    });
    guard.run(102, [&] { form.items->append(QStringLiteral("Here is another test")); });
}

void PushButton1_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton1_Click"));
    if (form.windowPointer() == WindowPointer::Hourglass) // 100: a run reads the list
        return;
    // The items can be put back with Edit ▸ Undo.
    guard.run(100, [&] { removeItems(form, 1, form.items->count()); });
}

void ListView1_DblClick(WindowControls& form)
{
    removeSelectedItem(form);
}

void ListView1_KeyDown(WindowControls& form, int key)
{
    // Shift, Ctrl and Alt are not looked at: Shift+Delete removes as well.
    if (key != Qt::Key_Delete)
        return;
    removeSelectedItem(form);
}

void setUpColumn(WindowControls& form, GuardedHandler& guard)
{
    guard.run(158, [&] { form.items->addColumn(QStringLiteral("Text To Put In QR Code")); });
    guard.run(160, [&] { form.ListView1->header()->resizeSection(0, kTextColumnWidth); });
}

} // namespace items
