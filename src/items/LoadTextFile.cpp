#include "items/LoadTextFile.h"

#include "items/ItemListModel.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "settings/FileHistory.h"
#include "table/TextFileImport.h"
#include "util/ApplicationInfo.h"
#include "util/FileHelpers.h"
#include "view/WindowControls.h"

#include <QFileInfo>

namespace items {

namespace {

// Reads the files one after the other, each in its own statement (`single`
// for one file, `several` for each of more), keeps each file that was read
// among the recent files, and says what was added.
void addFiles(WindowControls& form, GuardedHandler& guard, const QStringList& paths, int single,
              int several)
{
    const qsizetype firstNew = form.items->count() + 1;
    AddedItems total;
    qsizetype read = 0;
    for (const QString& path : paths) {
        if (paths.size() > 1 && form.unloaded())
            return;
        AddedItems added;
        const bool ok = guard.run(paths.size() == 1 ? single : several, [&] {
            added = AddLinesFromFile(form.widget(), *form.items, path);
        });
        if (!ok || !FileExists(path))
            continue;
        ++read;
        total.added += added.added;
        total.emptyLines += added.emptyLines;
        addRecentFile({RecentFile::Kind::Text, QFileInfo(path).absoluteFilePath()});
    }
    if (read == 0)
        return;
    total.source = read == 1 && paths.size() == 1 ? QFileInfo(paths.first()).fileName()
                                                  : QStringLiteral("%1 files").arg(read);
    showAdded(form, total, firstNew);
}

} // namespace

AddedItems AddLinesFromFile(QWidget* owner, ItemListModel& list, const QString& path)
{
    AddedItems added;
    added.source = QFileInfo(path).fileName();
    if (!FileExists(path)) {
        platform().showMessage(owner, applicationTitle(), QStringLiteral("File not found"));
        return added;
    }
    // Items from before this file stay when it is read again in another encoding.
    const qsizetype itemsBefore = list.count();
    readTextFile(
        path, [&list](QStringList&& lines) { list.append(std::move(lines)); },
        [&list, itemsBefore] { list.truncate(itemsBefore); }, &added.emptyLines);
    added.added = list.count() - itemsBefore;
    return added;
}

void PushButton3_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton3_Click"));
    // 104 to 110: the dialog's title and filters; it starts with no file name,
    // in the folder of the last file chosen, and allows several files.
    QStringList chosen;
    guard.run(112, [&] {
        chosen = platform().openFileNames(
            form.widget(), QStringLiteral("Add File(s) - Hold Ctrl to select multiple items"),
            QStringLiteral("Text Files (*.txt);;All Files (*.*)"), lastFolder(DialogFolder::Text));
    });
    if (chosen.isEmpty()) // 114: cancelled
        return;
    rememberFolderOf(DialogFolder::Text, chosen.first());
    // The dialog gives full paths in its own order: one path is read as given,
    // several are read one after the other.
    addFiles(form, guard, chosen, 122, 140);
}

void openTextFiles(WindowControls& form, const QStringList& paths)
{
    GuardedHandler guard(form.widget(), QStringLiteral("openTextFiles"));
    addFiles(form, guard, paths, 100, 110);
}

} // namespace items
