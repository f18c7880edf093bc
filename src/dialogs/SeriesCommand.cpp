#include "dialogs/SeriesCommand.h"

#include "items/ItemListModel.h"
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
    guard.run(110, [&] {
        QStringList texts = seriesItems(*spec);
        if (!texts.isEmpty())
            form.items->append(std::move(texts));
    });
}

} // namespace table
