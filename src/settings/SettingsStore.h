#pragma once

#include <QString>

// Per-user text values addressed by application name, section and key, kept in
// one INI file per application name in the settings folder.

// The key's value when it has one, even the empty text; otherwise the default.
// Never creates a key. Throws StatementFailure when the store cannot be read.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue);

// Stores the value and has it on disk, atomically, before returning. A damaged
// file is kept under a backup name of its own (NAME.damaged, NAME.damaged.2, ...)
// and replaced by a fresh one holding every key that could still be read from
// it, then the value. Throws StatementFailure when the store cannot be written.
void WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value);

// The folder that holds the settings files: the one set by setSettingsFolder,
// else $VARNHOLT_SETTINGS_DIR, else the user's configuration folder.
QString settingsFolder();
// Redirects the store to another folder (tests); the empty text restores the default.
void setSettingsFolder(const QString& folder);

// The INI file of one application name.
QString settingsFilePath(const QString& application);

// The application name and section under which this program keeps its values.
inline const QString kSettingsApplication = QStringLiteral("Ostrevin");
inline const QString kSettingsSection = QStringLiteral("Varnholt");

// ReadSetting/WriteSetting under this program's application name and section.
QString readOwnSetting(const QString& key, const QString& defaultValue);
void writeOwnSetting(const QString& key, const QString& value);
// Reads one of the program's additions to the store, whose value simply
// falls back to the default when it cannot be used: a store that cannot be
// read gives the empty text, without a report.
QString readOwnSettingQuietly(const QString& key);
// Stores one of the program's values where a failed write needs no report:
// the store keeps its old value and a warning says why ("Could not save KEY:
// ...").
void writeOwnSettingQuietly(const QString& key, const QString& value);

// An on/off choice among those additions, stored as "1" (on) or "0": anything
// else, nothing stored or a store that cannot be read is off.
bool readOwnFlagQuietly(const QString& key);
void writeOwnFlagQuietly(const QString& key, bool on);
