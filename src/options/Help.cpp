#include "options/Help.h"

#include "util/ApplicationInfo.h"
#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "report/SupportInfo.h"
#include "platform/Platform.h"

namespace options {

namespace {

// Asks the desktop to open one help picture of the application's png folder.
// Whether the picture exists, and whether a viewer opens it, is not examined.
void openHelpPicture(WindowControls& form, const char* procedure, const QString& name)
{
    GuardedHandler guard(form.widget(), QLatin1String(procedure));
    guard.run(100, [&] {
        platform().openDocument(u'"' + applicationFolder() + QStringLiteral("/png/") + name + u'"');
    });
}

} // namespace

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

void PushButton9_Click(WindowControls& form)
{
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton9_Click"));
    guard.run(100,
              [&] { platform().showMessage(form.widget(), applicationTitle(), helpMessage()); });
}

void PushButton4_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton4_Click", QStringLiteral("datatype.png"));
}

void PushButton8_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton8_Click", QStringLiteral("version.png"));
}

void PushButton7_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton7_Click", QStringLiteral("error correction.png"));
}

void PushButton5_Click(WindowControls& form)
{
    openHelpPicture(form, "PushButton5_Click", QStringLiteral("module size.png"));
}

} // namespace options
