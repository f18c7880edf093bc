#include "dialogs/TableCommand.h"

#include "batch/WindowOptions.h"
#include "compose/ComposedTable.h"
#include "items/ItemListModel.h"
#include "items/ListFeedback.h"
#include "platform/Platform.h"
#include "dialogs/TableDialog.h"
#include "settings/FileHistory.h"
#include "table/TableFile.h"
#include "util/ApplicationInfo.h"
#include "util/StatementFailure.h"
#include "view/WindowControls.h"

#include "encoder/failure.h"

#include <QFileInfo>

#include <optional>

namespace table {

namespace {

// The items of a table made by the dialog's templates or content kind, each
// row checked first against the window's level and capacity as they are now.
// Throws TableError naming the rows that fail.
TableContent composedItems(WindowControls& form, const QString& path, const TableDialog& dialog)
{
    compose::Composer composer(dialog.choice(), dialog.columnNames());
    std::optional<encoder::EncodeRequest> request;
    try {
        request = batch::encoderRequestFor(batch::windowImageOptions(form, QStringLiteral("Byte")));
    } catch (const encoder::Failure&) {
        // Options the run will refuse by itself: no row is judged by them.
    }
    if (request) {
        if (const QString refused = composer.levelProblem(request->level); !refused.isEmpty())
            throw TableError(refused.left(1).toUpper() + refused.mid(1) +
                             QStringLiteral(": choose a higher Error Correction."));
        composer.checkFit(request);
    }
    compose::ComposedContent content = compose::composeTable(path, dialog.format(), composer);
    return TableContent{std::move(content.texts), std::move(content.names),
                        content.rowsWithoutText, content.blankRows};
}

} // namespace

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
        TableContent table = dialog.composed()
                                 ? composedItems(form, path, dialog)
                                 : readTableItems(path, dialog.format(), dialog.textColumn(),
                                                  dialog.nameColumn());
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
