/*
 * Provides the set-up and observation tools for batch tests. A fake encoder is linked into the
 * application folder under the name of the real one, and it shares a folder with the test through
 * an environment variable: recorded arguments come back that way and a gate file goes out.
 * BarWatcher follows the progress bar during a run, and TableWindow prepares a form and feeds it
 * tables through scripted dialog answers.
 */
#include "BatchTestSupport.h"

#include "TestEnvironment.h"
#include "app/Form1.h"
#include "batch/ProgressDisplay.h"
#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

// Each list is tested on its own, so one that is already filled keeps its entries and selection.
// Text1 is set only together with Combo3.
void fillOptionsIfEmpty(Form1& form)
{
    if (form.Combo1->count() == 0) {
        form.Combo1->addItems({QStringLiteral("Binary/byte"), QStringLiteral("Alphanumeric"),
                               QStringLiteral("Numeric only")});
        form.Combo1->setCurrentText(QStringLiteral("Binary/byte"));
    }
    if (form.Combo2->count() == 0) {
        form.Combo2->addItems(
            {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("H")});
        form.Combo2->setCurrentText(QStringLiteral("M"));
    }
    if (form.Combo3->count() == 0) {
        for (int version = 2; version <= 40; ++version)
            form.Combo3->addItem(QString::number(version));
        form.Combo3->setCurrentText(QStringLiteral("7"));
        form.Text1->setText(QStringLiteral("4"));
    }
}

void useFakeEncoder(const TestEnvironment& env, const QString& mode)
{
    const QString encoder = env.appDir() + QStringLiteral("/QRCode");
    // QFile::link does not replace an existing file, so the earlier encoder must go first.
    QFile::remove(encoder);
    QFile::link(QStringLiteral(FAKE_ENCODER_DIR "/") + mode, encoder);
}

FakeEncoderDir::FakeEncoderDir()
{
    qputenv("VARNHOLT_FAKE_DIR", m_dir.path().toLocal8Bit());
}

FakeEncoderDir::~FakeEncoderDir()
{
    // Runs before m_dir is destroyed, so the variable never names a deleted folder.
    qunsetenv("VARNHOLT_FAKE_DIR");
}

QList<QStringList> FakeEncoderDir::recordedCalls() const
{
    QList<QStringList> calls;
    QFile log(m_dir.filePath(QStringLiteral("args.log")));
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    while (!log.atEnd()) {
        const int count = log.readLine().trimmed().toInt();
        QStringList args;
        for (int i = 0; i < count; ++i) {
            const int size = log.readLine().trimmed().toInt();
            args.append(QString::fromUtf8(log.read(size)));
            log.read(1); // the line end after the argument
        }
        calls.append(args);
    }
    return calls;
}

void FakeEncoderDir::openGate() const
{
    QFile gate(m_dir.filePath(QStringLiteral("go")));
    // Opening for writing is enough to create the file; it stays empty.
    gate.open(QIODevice::WriteOnly);
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

ScopedVariable::ScopedVariable(const char* name, const QByteArray& value) : m_name(name)
{
    qputenv(name, value);
}

ScopedVariable::~ScopedVariable()
{
    // The variable is removed, not set back to an earlier value.
    qunsetenv(m_name);
}

QStringList runFoldersIn(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral("Varnholt-*")},
                                     QDir::AllEntries | QDir::Hidden);
}

BarWatcher::BarWatcher(QProgressBar* bar) : m_bar(bar)
{
    connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
        valueChanges.append({value, batch::progressText(m_bar)});
    });
    // An interval of zero samples the text on each pass of the event loop, so texts that come and
    // go between two passes are not seen. Repeats in a row are dropped, and onText runs after the
    // text is stored.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const QString text = batch::progressText(m_bar);
        if (texts.isEmpty() || texts.last() != text) {
            texts.append(text);
            if (onText)
                onText(text);
        }
    });
    m_timer.start(0);
}

TableWindow::TableWindow()
    : WindowFixture([](const TestEnvironment& env) {
          env.copyFromBuiltApp(QStringLiteral("QRCode"));
          writeOwnSetting(options::kImageFormatKey, QStringLiteral("PNG"));
      })
{
    fillOptionsIfEmpty(*form);
}

QString TableWindow::table(const QByteArray& bytes, const QString& name) const
{
    const QString path = tables.filePath(name);
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a failed or short write aborts
    // the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the table");
    return path;
}

void TableWindow::load(const QString& path, std::function<bool(QDialog&)> answer)
{
    // Both answers must be queued before the action is triggered, because the dialogs ask for them
    // while it runs.
    env.platform.fileAnswer.enqueue(path);
    env.platform.dialogAnswers.enqueue(std::move(answer));
    trigger("actionLoadTable");
}
