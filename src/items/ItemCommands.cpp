#include "items/ItemCommands.h"

#include "app/Form1.h"
#include "app/ProcedureError.h"
#include "items/ItemListModel.h"

#include <QHeaderView>
#include <QTreeView>

namespace items {

void PushButton6_Click(Form1&) {}
void PushButton2_Click(Form1&) {}
void PushButton1_Click(Form1&) {}
void ListView1_DblClick(Form1&) {}
void ListView1_KeyDown(Form1&, int) {}

void setUpColumn(Form1& form, GuardedHandler& guard)
{
    guard.run(158, [&] { form.items->addColumn(QStringLiteral("Text To Put In QR Code")); });
    guard.run(160, [&] { form.ListView1->header()->resizeSection(0, (7000 + 7) / 15); });
}

} // namespace items
