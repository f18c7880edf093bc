#include "dialogs/TableCommand.h"

#include "items/ItemListModel.h"
#include "platform/Platform.h"
#include "dialogs/TableDialog.h"
#include "table/TableFile.h"
#include "util/ApplicationInfo.h"
#include "util/StatementFailure.h"
#include "view/WindowControls.h"

namespace table {

void loadTable(WindowControls& form)
{
    QWidget* owner = form.widget();
    const QString path =
        platform().openFileName(owner, QStringLiteral("Load Table"),
                                QStringLiteral("Tables (*.csv *.tsv *.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    try {
        TableDialog dialog(path, owner);
        if (!platform().runDialog(dialog))
            return;
        TableContent table =
            readTableItems(path, dialog.format(), dialog.textColumn(), dialog.nameColumn());
        // All at once, so the view updates once and a failure above adds nothing.
        form.items->append(std::move(table.texts), std::move(table.names));
    } catch (const TableError& error) {
        platform().showWarning(owner, applicationTitle(),
                               error.message() + QStringLiteral("\r\nNothing was added."));
    }
}

} // namespace table
