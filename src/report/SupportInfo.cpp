/*
 * Supplies the addresses that messages show, each looked up in the program's settings at every
 * call, with a built-in text to stand in.
 */
#include "report/SupportInfo.h"

#include "settings/SettingsStore.h"

#include <exception>

namespace {

QString settingOr(const QString& key, const QString& fallback)
{
    try {
        // The fallback covers a missing key; a key stored with empty text gives that empty text.
        return readOwnSetting(key, fallback);
    } catch (const std::exception&) {
        // These texts are shown inside error reports, which must never fail themselves.
        return fallback;
    }
}

} // namespace

QString supportAddress()
{
    return settingOr(QStringLiteral("SupportAddress"), QStringLiteral("support@varnholt.example"));
}

QString frameworkDownloadAddress()
{
    return settingOr(QStringLiteral("FrameworkDownloadAddress"),
                     QStringLiteral("https://dotnet.microsoft.com/download/dotnet-framework"));
}

QString contactAddress()
{
    return settingOr(QStringLiteral("ContactAddress"),
                     QStringLiteral("https://www.varnholt.example/contact"));
}
