#include "settings/SettingsStore.h"

#include "util/StatementFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString statusText(QSettings::Status status, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    if (status == QSettings::FormatError)
        return QStringLiteral("The settings file %1 is damaged").arg(file);
    return QStringLiteral("Cannot access the settings file %1").arg(file);
}

// Why an existing settings file cannot be used. QSettings reports a damaged
// file only the first time it parses it in a process, so the file is checked
// here on every access: a folder in its place or a file that cannot be opened
// is unreadable; NUL bytes, text that is not UTF-8, or a section header that
// never closes make it damaged.
struct FileProblem
{
    QString description; // empty when the file can be used
    bool damaged = false;
};

FileProblem fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QString file = QDir::toNativeSeparators(path);
    if (info.isDir())
        return {QStringLiteral("Cannot read the settings file %1: it is a folder").arg(file)};
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return {QStringLiteral("Cannot read the settings file %1: %2").arg(file, input.errorString())};
    const QByteArray data = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return {QStringLiteral("Cannot read the settings file %1: %2").arg(file, input.errorString())};
    bool damaged = data.contains('\0');
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    damaged = damaged || decoder.hasError();
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[') && !line.contains(u']'))
            damaged = true;
    }
    if (!damaged)
        return {};
    return {statusText(QSettings::FormatError, path), true};
}

// A damaged file would be overwritten by the next write, losing whatever it
// held; it is kept beside the new one instead.
void setDamagedFileAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        throw StatementFailure(QStringLiteral("Cannot set the damaged settings file %1 aside")
                                   .arg(QDir::toNativeSeparators(path)));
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
    if (const FileProblem problem = fileProblem(path); !problem.description.isEmpty())
        throw StatementFailure(problem.description);
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw StatementFailure(statusText(settings.status(), path));
    settings.beginGroup(section);
    if (!settings.contains(key))
        return defaultValue;
    return settings.value(key).toString();
}

void WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value)
{
    const QString path = settingsFilePath(application);
    if (const FileProblem problem = fileProblem(path); problem.damaged)
        setDamagedFileAside(path);
    else if (!problem.description.isEmpty())
        throw StatementFailure(problem.description); // unreadable: leave it as it is
    // QSettings writes through QSaveFile: the file is replaced whole or not at all.
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw StatementFailure(statusText(settings.status(), path));
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw StatementFailure(statusText(settings.status(), path));
}

QString readOwnSetting(const QString& key, const QString& defaultValue)
{
    return ReadSetting(kSettingsApplication, kSettingsSection, key, defaultValue);
}

void writeOwnSetting(const QString& key, const QString& value)
{
    WriteSetting(kSettingsApplication, kSettingsSection, key, value);
}
