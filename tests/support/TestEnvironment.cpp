/*
 * Gives a test its own settings and application folders and reads back what the program left there
 * or reported. The constructor redirects both process-wide folders, so it must run before a window
 * is made; the destructor clears the redirection. Two parsers take a procedure error report apart.
 */
#include "TestEnvironment.h"

#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QRegularExpression>

TestEnvironment::TestEnvironment()
{
    setSettingsFolder(m_settings.path());
    setApplicationFolder(m_app.path());
}

TestEnvironment::~TestEnvironment()
{
    // The temporary folders still exist here, since members are destroyed after this body.
    setSettingsFolder(QString());
    setApplicationFolder(QString());
}

QString TestEnvironment::settingsFile() const
{
    return settingsFilePath(kSettingsApplication);
}

void TestEnvironment::copyFromBuiltApp(const QString& name) const
{
    QFile::copy(QStringLiteral(VARNHOLT_APP_DIR "/") + name, appDir() + u'/' + name);
}

std::unique_ptr<Form1> TestEnvironment::makeForm() const
{
    return std::make_unique<Form1>();
}

QStringList TestEnvironment::reports() const
{
    return platform.texts(ScriptedPlatform::Kind::Warning);
}

QString stored(const QString& key)
{
    return readOwnSetting(key, kNoValue);
}

int reportedStatement(const QString& report)
{
    const auto match = QRegularExpression(QStringLiteral("at line (\\d+)\r")).match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString reportedProcedure(const QString& report)
{
    const auto match =
        QRegularExpression(QStringLiteral("in Varnholt2021/08/31\\.Form1\\.(\\w+) at line"))
            .match(report);
    return match.hasMatch() ? match.captured(1) : QString();
}
