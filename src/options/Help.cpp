/*
 * Answers the window's requests for help, either with a message box of text or with a picture from
 * the application's png folder. The texts are put together by functions that only return strings;
 * the menu shows the general text followed by the Linux notes, while PushButton9 shows the general
 * text alone. The other buttons share one helper and differ only in the picture, the topic and the
 * procedure name they pass. Each handler does its work inside a GuardedHandler statement numbered
 * 100.
 */
#include "options/Help.h"

#include "options/HelpPicture.h"
#include "settings/SettingsStore.h"
#include "util/ApplicationInfo.h"
#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "report/SupportInfo.h"
#include "platform/Platform.h"

#include <QDir>

namespace options {

namespace {

// Asks the desktop to open one help picture of the application's png folder;
// when the desktop cannot (no viewer is set up), the program shows it in a
// window of its own, titled by the frame whose "?" asked for it.
void openHelpPicture(WindowControls& form, const char* procedure, const QString& name,
                     const QString& topic)
{
    // The guard carries the calling button's procedure name, not this helper's, so the four
    // callers stay distinguishable although they share statement 100.
    GuardedHandler guard(form.widget(), QLatin1String(procedure));
    guard.run(100, [&] {
        const QString path = applicationFolder() + QStringLiteral("/png/") + name;
        // The desktop gets the path in double quotes, which keeps a name with a space, such as
        // "error correction.png", in one piece. The fallback window gets the bare path, since
        // there the quotes would count as part of the file name.
        if (!platform().tryOpenDocument(u'"' + path + u'"'))
            showHelpPicture(form.widget(), path,
                            QStringLiteral("%1 - %2").arg(applicationTitle(), topic));
    });
}

} // namespace

// The general help text, in paragraphs parted by two CRs. The addresses come from functions, so
// they are not spelled out here.
QString helpMessage()
{
    return QStringLiteral("Please click on the '?' buttons below to find out the meaning of "
                          "datatype, version, error correction level, module size.") +
           QStringLiteral("\r\r") +
           QStringLiteral("If the software gives a \"QRCode.exe has stopped working\" error, "
                          "you may need to download and install the latest .NET Framework "
                          "found at: ") +
           frameworkDownloadAddress() + QStringLiteral("\r\r") +
           QStringLiteral("Questions? Please contact Team Ostrevin at ") + contactAddress();
}

QString linuxHelp()
{
    // Each arg call binds to the literal right before it, ahead of the +, which is why both paths
    // can use %1. Wrapping the whole sum in one arg call would put the same path in both places.
    return QStringLiteral("On Linux:") + QStringLiteral("\r") +
           QStringLiteral("- The settings are kept in %1. The folder is $XDG_CONFIG_HOME "
                          "(~/.config when it is not set); VARNHOLT_SETTINGS_DIR names "
                          "another.")
               .arg(QDir::toNativeSeparators(settingsFilePath(kSettingsApplication))) +
           QStringLiteral("\r") +
           QStringLiteral("- The application folder is %1: it holds the programs, the help "
                          "pictures (png) and the hand pointer (HAND-M.CUR).")
               .arg(QDir::toNativeSeparators(applicationFolder())) +
           QStringLiteral("\r") +
           QStringLiteral("- Each image is made by the encoder QRCode, which the program "
                          "starts from the application folder; no .NET Framework is needed.") +
           QStringLiteral("\r") +
           QStringLiteral("- varnholt-batch makes the same images from the command line, "
                          "without a window; \"varnholt-batch --help\" lists its options.");
}

QString helpContents()
{
    // The two CRs give the same blank line between the parts as between the paragraphs of
    // helpMessage, as neither part brings its own at the joint.
    return helpMessage() + QStringLiteral("\r\r") + linuxHelp();
}

void helpMenu_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("helpMenu_Click"));
    // The text is built inside the guarded statement, so a failure while looking up the folders is
    // handled like one in showing the box.
    guard.run(100,
              [&] { platform().showMessage(form.widget(), applicationTitle(), helpContents()); });
}

void PushButton9_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton9_Click"));
    guard.run(100,
              [&] { platform().showMessage(form.widget(), applicationTitle(), helpMessage()); });
}

void PushButton4_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton4_Click", QStringLiteral("datatype.png"),
                    QStringLiteral("Datatype or Mode"));
}

void PushButton8_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton8_Click", QStringLiteral("version.png"),
                    QStringLiteral("Version"));
}

void PushButton7_Click(WindowControls& form)
{
    // The name has to match the file in the png folder exactly, space and letter case included,
    // because Linux file systems usually tell case apart.
    openHelpPicture(form, "PushButton7_Click", QStringLiteral("error correction.png"),
                    QStringLiteral("Error Correction Level"));
}

void PushButton5_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton5_Click", QStringLiteral("module size.png"),
                    QStringLiteral("Module Size"));
}

} // namespace options
