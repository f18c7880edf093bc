// RunAndWait against stand-in encoders: start failures, exit status, the wait
// cycles with their waiting text and creep, and the text restored at the end.
#include "BatchTestSupport.h"
#include "batch/Creep.h"
#include "batch/ProgressDisplay.h"
#include "batch/RunAndWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QtTest>

#include <cerrno>

using namespace batch;
using namespace std::chrono_literals;

// Value changes, each with the waiting number shown at that moment.
using ValueChanges = QList<QPair<int, int>>;

namespace {

QString fake(const QString& mode)
{
    return QStringLiteral(FAKE_ENCODER_DIR "/") + mode;
}

QString commandFor(const QString& program, const QString& output)
{
    return u'"' + program + QStringLiteral("\" type=encode data=\"x\" output=\"") + output + u'"';
}

} // namespace

class TestRunAndWait : public QObject
{
    Q_OBJECT

private slots:
    void startFailureReturnsAtOnce_data();
    void startFailureReturnsAtOnce();
    void returnsExitStatus_data();
    void returnsExitStatus();
    void fastProgramCostsNoIdleWait();
    void longWaitShowsTextAndCreeps_data();
    void longWaitShowsTextAndCreeps();
    void withoutBarWaitsAndYields();
};

void TestRunAndWait::startFailureReturnsAtOnce_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("errorNumber");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/QRCode") << ENOENT;
    QTest::newRow("not executable")
        << QStringLiteral(VARNHOLT_TEST_SOURCE_DIR "/CMakeLists.txt") << EACCES;
    QTest::newRow("a folder") << QStringLiteral(VARNHOLT_TEST_SOURCE_DIR) << EACCES;
}

void TestRunAndWait::startFailureReturnsAtOnce()
{
    QFETCH(QString, program);
    QFETCH(int, errorNumber);
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(40);
    setProgressText(&bar, QStringLiteral("Processing: abc"));
    // A cycle of a minute: any wait would show.
    QElapsedTimer clock;
    clock.start();
    const int result = RunAndWait(commandFor(program, QStringLiteral("/nonexistent/out.jpg")), 0,
                                  &bar, QStringLiteral("Processing: abc"), 40, 3, 60s);
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(result, errorNumber - 2147221504);
    QCOMPARE(bar.value(), 40);
    QCOMPARE(progressText(&bar), QStringLiteral("Processing: abc"));
}

void TestRunAndWait::returnsExitStatus_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::newRow("writes") << QStringLiteral("record") << 0;
    QTest::newRow("exits with 3") << QStringLiteral("silent") << 3;
    QTest::newRow("crashes") << QStringLiteral("crash") << 128 + 11;
}

void TestRunAndWait::returnsExitStatus()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    FakeEncoderDir dir;
    QProgressBar bar;
    const QString output = dir.path() + QStringLiteral("/out.jpg");
    QCOMPARE(RunAndWait(commandFor(fake(mode), output), 0, &bar, QString(), 0, 1, 1ms), status);
    QCOMPARE(QFile::exists(output), status == 0);
    // An empty saved text leaves "Progress Bar".
    QCOMPARE(progressText(&bar), QStringLiteral("Progress Bar"));
}

void TestRunAndWait::fastProgramCostsNoIdleWait()
{
    FakeEncoderDir dir;
    QProgressBar bar;
    bar.setValue(50);
    setProgressText(&bar, QStringLiteral("Processing: a"));
    const QString output = dir.path() + QStringLiteral("/out.jpg");
    // With a cycle of a minute, a call that waited out its cycle would last
    // a minute; one that ends with the program returns in moments.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RunAndWait(commandFor(fake(QStringLiteral("record")), output), 0, &bar,
                        QStringLiteral("Processing: a"), 50, 2, 60s),
             0);
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(readWholeFile(output), QByteArray("image:x"));
    QCOMPARE(progressText(&bar), QStringLiteral("Processing: a"));
    QCOMPARE(bar.value(), 50);
}

void TestRunAndWait::longWaitShowsTextAndCreeps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("saved");
    // The value changes seen up to cycle 400, each with the waiting number
    // shown at that moment.
    QTest::addColumn<ValueChanges>("changes");
    QTest::addColumn<QString>("restored");
    const QString saved = QStringLiteral("Processing: abc");
    QTest::newRow("10 items") << 10 << 10 << saved << ValueChanges{{11, 150}, {12, 300}} << saved;
    QTest::newRow("3 items") << 3 << 33 << saved << ValueChanges{{36, 150}, {39, 300}} << saved;
    QTest::newRow("4 items, last") << 4 << 100 << saved << ValueChanges{} << saved;
    QTest::newRow("20 items") << 20 << 5 << saved << ValueChanges{} << saved;
    QTest::newRow("empty saved text") << 10 << 10 << QString() << ValueChanges{{11, 150}, {12, 300}}
                                      << QStringLiteral("Progress Bar");
}

void TestRunAndWait::longWaitShowsTextAndCreeps()
{
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(QString, saved);
    QFETCH(ValueChanges, changes);
    QFETCH(QString, restored);

    FakeEncoderDir dir;
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(value);
    setProgressText(&bar, saved);
    BarWatcher watcher(&bar);
    // The encoder runs until the bar has shown 400 cycles.
    const QString last = waitingText(saved, 450);
    watcher.onText = [&](const QString& text) {
        if (text == last)
            dir.openGate();
    };
    const QString output = dir.path() + QStringLiteral("/out.jpg");
    QCOMPARE(RunAndWait(commandFor(fake(QStringLiteral("gated")), output), 0, &bar, saved, value,
                        count, 1ms),
             0);
    QVERIFY(QFile::exists(output));

    // Every number from 0 on, one per cycle, then the saved text again.
    QVERIFY(watcher.texts.size() > 400);
    QCOMPARE(watcher.texts.at(0), saved);
    for (int waited = 0; waited <= 400; ++waited)
        QCOMPARE(watcher.texts.at(1 + waited), waitingText(saved, 50 + waited));
    QCOMPARE(progressText(&bar), restored);

    ValueChanges seen;
    for (const auto& [newValue, text] : std::as_const(watcher.valueChanges)) {
        const int waited = text.mid(text.lastIndexOf(u' ') + 1).toInt();
        if (waited <= 400)
            seen.append({newValue, waited});
    }
    QCOMPARE(seen, changes);
    // The value is not restored: it only grows, and the bar keeps the last one; values above
    // 100 show as a full bar. (The encoder may take a few cycles more to end once the gate
    // opens, in a slow build more than 50, so the last value may come after cycle 400.)
    int lastValue = value;
    for (const auto& change : std::as_const(watcher.valueChanges)) {
        QVERIFY2(change.first > lastValue, qPrintable(change.second));
        lastValue = change.first;
    }
    QCOMPARE(bar.value(), lastValue);
}

void TestRunAndWait::withoutBarWaitsAndYields()
{
    FakeEncoderDir dir;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 20)
            dir.openGate();
    });
    ticker.start(5);
    const QString output = dir.path() + QStringLiteral("/out.jpg");
    QCOMPARE(RunAndWait(commandFor(fake(QStringLiteral("gated")), output), std::nullopt, nullptr,
                        QString(), 0, 0, 10ms),
             0);
    QVERIFY(ticks >= 20);
    QVERIFY(QFile::exists(output));
}

QTEST_MAIN(TestRunAndWait)
#include "test_run_and_wait.moc"
