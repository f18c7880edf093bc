/*
 * Fills the output folder field, at start-up from the stored setting and later from the folder the
 * user browses to. Each step runs under its own number in a GuardedHandler.
 */
#include "batch/OutputFolder.h"

#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"
#include "settings/WindowKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace batch {

QString DefaultOutputFolder()
{
    QString folder = platform().desktopFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder + kFolderSeparator;
}

void restoreOutputFolder(WindowControls& form, GuardedHandler& guard)
{
    guard.run(156, [&] {
        // The default is worked out even when a folder is stored, so a platform failure there
        // falls under this step too.
        const QString folder = readOwnSetting(kOutputFolderSetting.name(), DefaultOutputFolder());
        form.Text2->setText(folder);
    });
}

void PushButton10_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton10_Click"));
    QString chosen;
    guard.run(100, [&] {
        chosen =
            platform().browseForFolder(form.widget(), QStringLiteral("Save images to this folder"));
    });
    // It also stays empty when the browse step fails before assigning it.
    if (chosen.isEmpty())
        return; // 102: cancelled, nothing changes
    guard.run(104, [&] { writeOwnSetting(QStringLiteral("LastFolderDot"), chosen); });
    // A root folder such as "/" already ends with the separator and must not get a second one.
    if (!chosen.endsWith(kFolderSeparator))
        guard.run(106, [&] { form.Text2->setText(chosen + kFolderSeparator); });
    else
        guard.run(108, [&] { form.Text2->setText(chosen); });
}

} // namespace batch
