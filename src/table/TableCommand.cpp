/*
 * Loads a table file picked by the user into the form's item list: the dialog settles format and
 * columns, TableItems checks and then reads the rows, and the gathered items are appended last.
 */
#include "table/TableCommand.h"

#include "items/ItemListModel.h"
#include "platform/Platform.h"
#include "table/TableDialog.h"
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
        // Reads the whole file once to check and count its rows, so a row lacking a chosen column
        // throws here and count() is exact for the reserves below.
        TableItems table(path, dialog.format(), dialog.textColumn(), dialog.nameColumn());
        QStringList texts;
        QStringList names;
        texts.reserve(table.count());
        names.reserve(table.count());
        // A second reading, whose blocks arrive on this thread, so the lists need no lock.
        table.read([&](QStringList&& blockTexts, QStringList&& blockNames) {
            texts.append(std::move(blockTexts));
            // Without a name column each text still gets an empty name, keeping both lists equally
            // long.
            names.append(std::move(blockNames));
        });
        // All at once, so the view updates once and a failure above adds nothing.
        form.items->append(texts, names);
    } catch (const TableError& error) {
        platform().showWarning(owner, applicationTitle(),
                               error.message() + QStringLiteral("\r\nNothing was added."));
    }
}

} // namespace table
