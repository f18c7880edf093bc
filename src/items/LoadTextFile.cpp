#include "items/LoadTextFile.h"

#include "items/ItemListModel.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "table/TextFileImport.h"
#include "util/ApplicationInfo.h"
#include "util/FileHelpers.h"
#include "view/WindowControls.h"

namespace items {

void AddLinesFromFile(QWidget* owner, ItemListModel& list, const QString& path)
{
    if (!FileExists(path)) {
        platform().showMessage(owner, applicationTitle(), QStringLiteral("File not found"));
        return;
    }
    // Items from before this file stay when it is read again in another encoding.
    const qsizetype itemsBefore = list.count();
    readTextFile(
        path, [&list](QStringList&& lines) { list.append(std::move(lines)); },
        [&list, itemsBefore] { list.truncate(itemsBefore); });
}

void PushButton3_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton3_Click"));
    // 104 to 110: the dialog's title and filters; it starts with no file name
    // and allows several files.
    QStringList chosen;
    guard.run(112, [&] {
        chosen = platform().openFileNames(
            form.widget(), QStringLiteral("Add File(s) - Hold Ctrl to select multiple items"),
            QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
    });
    if (chosen.isEmpty()) // 114: cancelled
        return;
    // The dialog gives full paths in its own order: one path is read as given,
    // several are read one after the other.
    if (chosen.size() == 1) {
        guard.run(122, [&] { AddLinesFromFile(form.widget(), *form.items, chosen.first()); });
        return;
    }
    for (const QString& path : std::as_const(chosen)) {
        if (form.unloaded())
            return;
        guard.run(140, [&] { AddLinesFromFile(form.widget(), *form.items, path); });
    }
}

} // namespace items
