#pragma once

#include "WindowFixture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class Form1;
class QDialog;
class QProgressBar;
class TestEnvironment;

// Fills the three option lists and the module size when start-up left them
// empty, so the tests run with and without the options' own start-up.
void fillOptionsIfEmpty(Form1& form);

// Puts the stand-in encoder of a behaviour ("record", "sleep", ...) into the
// environment's application folder as the encoder.
void useFakeEncoder(const TestEnvironment& env, const QString& mode);

// The stand-in encoders' working folder: records and gates live here. Sets
// VARNHOLT_FAKE_DIR while it exists.
class FakeEncoderDir
{
public:
    FakeEncoderDir();
    ~FakeEncoderDir();
    QString path() const { return m_dir.path(); }
    // The argument lists of every recorded call, in order.
    QList<QStringList> recordedCalls() const;
    // Lets a gated encoder write its image and end.
    void openGate() const;

private:
    QTemporaryDir m_dir;
};

QByteArray readWholeFile(const QString& path);

// Sets an environment variable for one scope.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QByteArray& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
};

// The run folders in a temporary directory.
QStringList runFoldersIn(const QString& directory);

// Watches a bar while the event loop runs: every text it shows, and the text
// at every change of its value.
class BarWatcher : public QObject
{
public:
    explicit BarWatcher(QProgressBar* bar);

    QStringList texts;
    QList<QPair<int, QString>> valueChanges;
    // Called with every new text.
    std::function<void(const QString&)> onText;

private:
    QProgressBar* m_bar;
    QTimer m_timer;
};

// The real window and encoder, an empty output folder, PNG images, and a
// folder for the tables File ▸ Load Table reads.
struct TableWindow : WindowFixture
{
    TableWindow();
    // Writes a table of that name; its path.
    QString table(const QByteArray& bytes, const QString& name = QStringLiteral("t.csv")) const;
    // Load Table with the file and the dialog's answer.
    void load(const QString& path, std::function<bool(QDialog&)> answer);

    QTemporaryDir tables;
};
