#include "settings/SettingsStore.h"

#include "app/StatementFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return QStringLiteral("Cannot access the settings file");
    case QSettings::FormatError:
        return QStringLiteral("The settings file is damaged");
    case QSettings::NoError:
        break;
    }
    return QString();
}

// An existing settings file that cannot be opened as a file (a folder in its
// place, no permission) is reported instead of being read as empty.
void checkReadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw StatementFailure(QStringLiteral("Cannot read the settings file %1: %2")
                                   .arg(QDir::toNativeSeparators(path),
                                        info.isDir() ? QStringLiteral("it is a folder")
                                                     : file.errorString()));
}

} // namespace

QString settingsFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString fromEnvironment = qEnvironmentVariable("VARNHOLT_SETTINGS_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void setSettingsFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString settingsFilePath(const QString& application)
{
    return settingsFolder() + QStringLiteral("/") + application + QStringLiteral(".ini");
}

QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue)
{
    const QString path = settingsFilePath(application);
    checkReadable(path);
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw StatementFailure(statusText(settings.status()));
    settings.beginGroup(section);
    if (!settings.contains(key))
        return defaultValue;
    return settings.value(key).toString();
}

void WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value)
{
    const QString path = settingsFilePath(application);
    checkReadable(path);
    // QSettings writes through QSaveFile: the file is replaced whole or not at all.
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw StatementFailure(statusText(settings.status()));
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw StatementFailure(statusText(settings.status()));
}

QString readOwnSetting(const QString& key, const QString& defaultValue)
{
    return ReadSetting(kSettingsApplication, kSettingsSection, key, defaultValue);
}

void writeOwnSetting(const QString& key, const QString& value)
{
    WriteSetting(kSettingsApplication, kSettingsSection, key, value);
}
