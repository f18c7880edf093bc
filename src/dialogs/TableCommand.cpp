#include "dialogs/TableCommand.h"

#include "items/ItemListModel.h"
#include "items/ListFeedback.h"
#include "platform/Platform.h"
#include "dialogs/TableDialog.h"
#include "settings/FileHistory.h"
#include "table/TableFile.h"
#include "util/ApplicationInfo.h"
#include "util/StatementFailure.h"
#include "view/WindowControls.h"

#include <QFileInfo>

namespace table {

void loadTable(WindowControls& form)
{
    const QString path = platform().openFileName(
        form.widget(), QStringLiteral("Load Table"),
        QStringLiteral("Tables (*.csv *.tsv *.txt);;All Files (*)"), lastFolder(DialogFolder::Table));
    if (path.isEmpty())
        return;
    rememberFolderOf(DialogFolder::Table, path);
    openTable(form, path);
}

void openTable(WindowControls& form, const QString& path)
{
    QWidget* owner = form.widget();
    try {
        TableDialog dialog(path, owner);
        if (!platform().runDialog(dialog))
            return;
        TableContent table =
            readTableItems(path, dialog.format(), dialog.textColumn(), dialog.nameColumn());
        items::AddedItems added;
        added.added = table.texts.size();
        added.source = QFileInfo(path).fileName();
        added.rowsWithoutText = table.rowsWithoutText;
        added.blankRows = table.blankRows;
        const qsizetype firstNew = form.items->count() + 1;
        // All at once, so the view updates once and a failure above adds nothing.
        form.items->append(std::move(table.texts), std::move(table.names));
        addRecentFile({RecentFile::Kind::Table, QFileInfo(path).absoluteFilePath()});
        items::showAdded(form, added, firstNew);
    } catch (const TableError& error) {
        platform().showWarning(owner, applicationTitle(),
                               error.message() + QStringLiteral("\r\nNothing was added."));
    }
}

} // namespace table
