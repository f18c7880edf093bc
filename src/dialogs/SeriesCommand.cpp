#include "dialogs/SeriesCommand.h"

#include "items/ItemListModel.h"
#include "items/ListFeedback.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "table/Series.h"
#include "dialogs/SeriesDialog.h"
#include "view/WindowControls.h"

namespace table {

void addSeries(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("addSeries"));
    SeriesDialog dialog(form.widget());
    bool accepted = false;
    guard.run(100, [&] { accepted = platform().runDialog(dialog); });
    if (!accepted)
        return;
    // OK is disabled while the series is refused; nothing is added for one
    // that is accepted all the same.
    const std::optional<SeriesSpec> spec = dialog.spec();
    if (!spec)
        return;
    const qsizetype firstNew = form.items->count() + 1;
    items::AddedItems added;
    added.source = QStringLiteral("the series");
    const bool ok = guard.run(110, [&] {
        QStringList texts = seriesItems(*spec);
        added.added = texts.size();
        if (!texts.isEmpty())
            form.items->append(std::move(texts));
    });
    if (ok)
        items::showAdded(form, added, firstNew);
}

} // namespace table
