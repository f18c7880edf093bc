#include "settings/SettingsStore.h"

#include "util/StatementFailure.h"
#include "util/WriteTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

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
    QByteArray data = QByteArray(); // what a damaged file holds
};

// Whether the bytes are whole UTF-8; a character cut off at the end counts as an error.
bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // the conversion to QString runs the decoder
    return !decoder.hasError();
}

FileProblem fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QString file = QDir::toNativeSeparators(path);
    if (info.isDir())
        return {QStringLiteral("Cannot read the settings file %1: it is a folder").arg(file)};
    // A pipe or a device would hang the reading or be replaced by the writing.
    if (const QString kind = writeTargetProblem(path); !kind.isEmpty())
        return {QStringLiteral("Cannot read the settings file %1: %2").arg(file, kind)};
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return {QStringLiteral("Cannot read the settings file %1: %2").arg(file, input.errorString())};
    const QByteArray data = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return {QStringLiteral("Cannot read the settings file %1: %2").arg(file, input.errorString())};
    bool damaged = data.contains('\0') || !isUtf8(data);
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && !trimmed.contains(']'))
            damaged = true;
    }
    if (!damaged)
        return {};
    return {statusText(QSettings::FormatError, path), true, data};
}

StatementFailure setAsideFailure(const QString& path)
{
    return StatementFailure(QStringLiteral("Cannot set the damaged settings file %1 aside")
                                .arg(QDir::toNativeSeparators(path)));
}

// The damaged file's text with every line that cannot be trusted made empty:
// a line with a NUL byte or bytes that are not UTF-8, and a section header
// that does not close or has such bytes together with every line of its
// section up to the next good header, as those keys belong to no known
// section. An empty line in their place also ends a value that a backslash
// continued into a dropped line.
QByteArray readableLines(const QByteArray& data)
{
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    QByteArray readable;
    bool inUnreadableSection = false;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        const qsizetype end = newline < 0 ? data.size() : newline + 1;
        const QByteArray line = data.mid(start, end - start);
        QByteArray trimmed = line.trimmed();
        if (start == 0 && trimmed.startsWith(byteOrderMark))
            trimmed = trimmed.mid(byteOrderMark.size()).trimmed();
        start = end;
        const bool bad = line.contains('\0') || !isUtf8(line);
        if (trimmed.startsWith('['))
            inUnreadableSection = bad || !trimmed.contains(']');
        readable += bad || inUnreadableSection ? QByteArray("\n") : line;
    }
    return readable;
}

// Every key ("Section/Key") that QSettings reads from the INI text, with its value.
QMap<QString, QVariant> parsedKeys(const QString& file, const QByteArray& text, const QString& path)
{
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly) || output.write(text) != text.size()
        || !output.flush())
        throw setAsideFailure(path);
    output.close();
    const QSettings parsed(file, QSettings::IniFormat);
    QMap<QString, QVariant> keys;
    for (const QString& key : parsed.allKeys())
        keys.insert(key, parsed.value(key));
    return keys;
}

// The name of the n-th kept damaged file: NAME.damaged, NAME.damaged.2, NAME.damaged.3, ...
QString backupName(const QString& path, int n)
{
    const QString first = path + QStringLiteral(".damaged");
    return n == 1 ? first : first + QLatin1Char('.') + QString::number(n);
}

// Keeps the damaged file under the first backup name not yet taken. A hard
// link keeps the very file (bytes, mode, times) and, like a new file opened
// with O_EXCL, never replaces a name that exists, even when another program
// makes one at the same moment. Where the file system has no hard links, the
// bytes are written to a file that must be new.
void keepDamagedFile(const QString& path, const QByteArray& data)
{
    // A bound, so that a folder answering every name as taken cannot hold the write forever.
    const int maxBackups = 100000;
    const QByteArray source = QFile::encodeName(path);
    for (int n = 1; n <= maxBackups; ++n) {
        const QString name = backupName(path, n);
        if (::link(source.constData(), QFile::encodeName(name).constData()) == 0)
            return;
        if (errno == EEXIST)
            continue;
        QFile copy(name);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(name))
                continue;
            throw setAsideFailure(path);
        }
        const bool written = copy.write(data) == data.size() && copy.flush();
        copy.close();
        if (written && copy.error() == QFileDevice::NoError)
            return;
        copy.remove(); // an unfinished copy of ours, not a backup
        throw setAsideFailure(path);
    }
    throw setAsideFailure(path);
}

// Replaces a damaged file by a fresh one that holds every key that could still
// be read from it, with the new value on top, and keeps the damaged file under
// a backup name of its own. A key is carried over only when QSettings reads the
// same value from the damaged text as from its readable lines alone, so no
// value that a dropped line touched is carried, whole or cut short. Returns
// false, having changed nothing, when the file is found no longer damaged.
bool replaceDamagedFile(const QString& path, const QString& section, const QString& key,
                        const QString& value)
{
    // The lock that QSettings takes around every write of this file: no other
    // writer changes it while it is read, kept and replaced here.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        throw setAsideFailure(path);
    const FileProblem problem = fileProblem(path);
    if (!problem.damaged)
        return false;

    // The fresh file is made beside the store, so that rename() puts it in place at once.
    QTemporaryDir work(path + QStringLiteral(".new-XXXXXX"));
    if (!work.isValid())
        throw setAsideFailure(path);
    const QMap<QString, QVariant> asWritten
        = parsedKeys(work.filePath(QStringLiteral("damaged.ini")), problem.data, path);
    const QMap<QString, QVariant> readable
        = parsedKeys(work.filePath(QStringLiteral("readable.ini")), readableLines(problem.data), path);
    const QString freshPath = work.filePath(QStringLiteral("fresh.ini"));
    {
        QSettings fresh(freshPath, QSettings::IniFormat);
        for (auto it = readable.cbegin(); it != readable.cend(); ++it) {
            const auto same = asWritten.constFind(it.key());
            if (same != asWritten.cend() && same.value() == it.value())
                fresh.setValue(it.key(), it.value());
        }
        fresh.beginGroup(section);
        fresh.setValue(key, value);
        fresh.endGroup();
        fresh.sync();
        if (fresh.status() != QSettings::NoError)
            throw StatementFailure(statusText(fresh.status(), path));
    }
    // A file the user keeps private stays private.
    QFile::setPermissions(freshPath, QFileInfo(path).permissions() | QFileDevice::ReadOwner
                                         | QFileDevice::WriteOwner);

    keepDamagedFile(path, problem.data);
    // The damaged file stays whole under its backup name whatever happens here.
    if (std::rename(QFile::encodeName(freshPath).constData(), QFile::encodeName(path).constData()) != 0)
        throw StatementFailure(statusText(QSettings::AccessError, path));
    return true;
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
    if (const FileProblem problem = fileProblem(path); problem.damaged) {
        if (replaceDamagedFile(path, section, key, value))
            return;
    } else if (!problem.description.isEmpty()) {
        throw StatementFailure(problem.description); // unreadable: leave it as it is
    }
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

QString readOwnSettingQuietly(const QString& key)
{
    try {
        return readOwnSetting(key, QString());
    } catch (const StatementFailure&) {
        return QString();
    }
}

void writeOwnSetting(const QString& key, const QString& value)
{
    WriteSetting(kSettingsApplication, kSettingsSection, key, value);
}

void writeOwnSettingQuietly(const QString& key, const QString& value)
{
    try {
        writeOwnSetting(key, value);
    } catch (const StatementFailure& failure) {
        qWarning("Could not save %s: %s", qPrintable(key), qPrintable(failure.description()));
    }
}

bool readOwnFlagQuietly(const QString& key)
{
    return readOwnSettingQuietly(key) == QLatin1String("1");
}

void writeOwnFlagQuietly(const QString& key, bool on)
{
    writeOwnSettingQuietly(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}
