#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Form1;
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
