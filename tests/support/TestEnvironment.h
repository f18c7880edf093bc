#pragma once

#include "ScriptedPlatform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Form1;

// One test's world: a scripted platform, an empty settings folder and an
// application folder of its own (empty unless the test puts files in it).
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    ScriptedPlatform platform;
    QString settingsDir() const { return m_settings.path(); }
    QString appDir() const { return m_app.path(); }
    QString settingsFile() const;

    // Copies a file of the built application folder into this one.
    void copyFromBuiltApp(const QString& name) const;
    // Builds the window (its start-up runs) against this world.
    std::unique_ptr<Form1> makeForm() const;

    // The warning texts shown so far (procedure error reports).
    QStringList reports() const;

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_app;
};

// What stored() gives for a key the settings do not hold.
inline const QString kNoValue = QStringLiteral("<no value>");
// The value stored under a key of the program's settings section, or kNoValue.
QString stored(const QString& key);

// The statement number a procedure error report names, or -1.
int reportedStatement(const QString& report);
// The procedure a report names ("Form_Load"), or the empty text.
QString reportedProcedure(const QString& report);
