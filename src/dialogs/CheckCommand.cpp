/*
 * Runs a check of finished codes from the choice of sources to the list of results. The window's
 * thread asks for the sources, copies what the list expects and then keeps the window alive while
 * a worker does the reading. The two share three atomics: progress flows from the worker to the
 * dialog, and the wish to stop flows back. The window may be closed in the meantime, so it has to
 * be asked for again before its widgets are used after the work.
 */
#include "dialogs/CheckCommand.h"

#include "batch/OutputFolder.h"
#include "check/CodeCheck.h"
#include "dialogs/CheckDialog.h"
#include "dialogs/CheckResultsDialog.h"
#include "items/ItemListModel.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "sheet/SheetSettings.h"
#include "util/ApplicationInfo.h"
#include "util/FileHelpers.h"
#include "view/WhileAnswering.h"
#include "view/WindowControls.h"

#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <atomic>

namespace check {

void checkCodesCommand(WindowControls& form)
{
    QWidget* owner = form.widget();
    GuardedHandler guard(owner, QStringLiteral("checkCodes"));
    if (guard.test(100, [&] { return form.items->count() == 0; })) {
        guard.run(102, [&] {
            platform().showMessage(owner, applicationTitle(),
                                   QStringLiteral("There is nothing to check the codes against: "
                                                  "the list has no items. Please add text first."));
        });
        return;
    }
    CheckDialog dialog(owner);
    bool accepted = false;
    guard.run(110, [&] { accepted = platform().runDialog(dialog); });
    if (!accepted)
        return;

    // The sources are listed before the worker starts, so a problem with them is reported without
    // a progress dialog appearing.
    Sources sources;
    QString problem;
    if (!listSources(dialog.paths(), &sources, &problem)) {
        guard.run(120, [&] {
            platform().showWarning(owner, applicationTitle(),
                                   QStringLiteral("The codes cannot be checked: %1.").arg(problem));
        });
        return;
    }
    // The list is read here, on the window's thread, so the worker does not have to touch the
    // model.
    Expected expected;
    expected.texts = form.items->texts();
    if (form.items->hasNames()) {
        // nameAt counts from 1, unlike the names list being filled.
        for (qsizetype i = 1; i <= form.items->count(); ++i)
            expected.names.append(form.items->nameAt(i));
    }
    CheckSettings settings;
    settings.dpi = dialog.dpi();
    // At least one job, even if the number of processors cannot be told.
    settings.jobs = std::max(1, QThread::idealThreadCount());
    settings.margins = dialog.measureMargins();
    if (dialog.matchLabels())
        settings.labels = sheet::storedSheetOptions();

    // The worker uses these and the other locals by reference, so runWhileAnswering must not
    // return before the work has ended.
    std::atomic<bool> stop{false};
    std::atomic<qsizetype> done{0};
    std::atomic<qsizetype> total{0};
    CheckResult result;
    // The progress dialog is a child of the window and dies with it if the window is destroyed
    // during the check. The QPointer then turns null, which the tick below tests and delete
    // accepts.
    QPointer<QProgressDialog> shown = new QProgressDialog(owner);
    shown->setObjectName(QStringLiteral("checkProgress"));
    shown->setWindowTitle(QStringLiteral("Check Codes"));
    shown->setLabelText(QStringLiteral("Reading the codes…"));
    shown->setWindowModality(Qt::WindowModal);
    // By default the dialog resets and hides itself when the value reaches the maximum, although
    // the worker may not have finished.
    shown->setAutoReset(false);
    shown->setAutoClose(false);
    shown->setMinimumDuration(500);
    // The connection ends when the dialog is deleted, which happens before stop goes out of scope.
    QObject::connect(shown, &QProgressDialog::canceled, [&stop] { stop = true; });
    QString failure;
    try {
        runWhileAnswering(
            [&] {
                result = checkCodes(expected, sources, settings, stop, [&](qsizetype now, qsizetype all) {
                    done = now;
                    total = all;
                });
            },
            [&] {
                // Without a dialog or window there is nothing to show the progress in, so the
                // worker is asked to stop and nothing is touched.
                if (!shown || form.unloaded()) {
                    stop = true;
                    return;
                }
                // Before the first report the total is 0, and a maximum of 0 would turn the bar
                // into a busy indicator. The two counts are read separately and may stem from
                // different reports, which matters only for the display.
                shown->setMaximum(int(std::max<qsizetype>(1, total)));
                shown->setValue(int(done));
            });
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what()); // out of memory, or the like
    }
    delete shown;
    // The window's fields and the messages below need a window that is still there, so this test
    // has to come first.
    if (form.unloaded())
        return;
    if (!failure.isEmpty()) {
        guard.run(130, [&] {
            platform().showWarning(owner, applicationTitle(),
                                   QStringLiteral("The codes could not be checked: %1").arg(failure));
        });
        return;
    }
    // The folder typed in the window is used if it exists, otherwise the default output folder. A
    // cancelled check comes this way too and shows whatever result the worker returned.
    const QString output = batch::expandedFolder(form.Text2->text());
    CheckResultsDialog results(std::move(result),
                               !output.isEmpty() && IsFolder(output) ? output
                                                                     : batch::DefaultOutputFolder(),
                               owner);
    guard.run(140, [&] { platform().runDialog(results); });
}

} // namespace check
