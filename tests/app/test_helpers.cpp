/*
 * Checks the small helpers against real files and a running event loop: file and folder tests, the
 * name part of a path, quiet deletion, pausing, and the title derived from a program name. The
 * file tests mostly work in a temporary folder that goes away with the test. Whether a helper lets
 * events through is measured with a zero timer, which can fire only if events are handled before
 * the check.
 */
#include "util/ApplicationInfo.h"
#include "util/FileHelpers.h"
#include "util/Pause.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <ctime>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void fileTests_data()
    {
        QTest::addColumn<QString>("relative"); // "" = the empty path, "DIR" = the folder itself
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("folder");
        QTest::newRow("empty path") << "" << false << false;
        QTest::newRow("existing file") << "/file.txt" << true << false;
        QTest::newRow("missing file") << "/missing.txt" << false << false;
        QTest::newRow("folder") << "DIR" << true << true;
        QTest::newRow("folder with trailing separator") << "DIR/" << true << true;
        QTest::newRow("subfolder") << "/sub" << true << true;
        QTest::newRow("backslash is part of the name") << "/sub\\file.txt" << false << false;
    }
    void fileTests()
    {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        QFile file(dir.path() + "/file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QString path;
        // mid(3) drops the letters DIR and keeps what follows, so "DIR/" becomes the folder's path
        // plus a slash. The row with empty text leaves path as a null string.
        if (relative.startsWith("DIR"))
            path = dir.path() + relative.mid(3);
        else if (!relative.isEmpty())
            path = dir.path() + relative;
        QCOMPARE(FileExists(path), exists);
        QCOMPARE(IsFolder(path), folder);
    }

    void fileNamePart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no backslash") << "abc" << "abc";
        QTest::newRow("nested") << "a\\b\\c" << "c";
        QTest::newRow("trailing backslash") << "a\\" << "";
        QTest::newRow("forward slash is ordinary") << "a/b" << "a/b";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only a backslash") << "\\" << "";
        QTest::newRow("spaces kept") << "C:\\x\\ y z " << " y z ";
    }
    void fileNamePart()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FileNamePart(text), expected);
    }

    void deleteQuietly()
    {
        QTemporaryDir dir;
        // A missing file: nothing happens, nothing is thrown.
        DeleteFileQuietly(dir.path() + "/missing.jpg");
        DeleteFileQuietly(QString());

        const QString readOnly = dir.path() + "/ro.jpg";
        QFile file(readOnly);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // On Unix the right to remove a file comes from its folder and not from the file's own
        // mode, so a file that its owner may only read still has to go.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        DeleteFileQuietly(readOnly);
        QVERIFY(!QFile::exists(readOnly));
    }

    void deleteQuietlyKeepsWhatCannotBeDeleted()
    {
        // A non-empty folder cannot be removed as a file, even by root.
        QTemporaryDir dir;
        const QString folder = dir.path() + "/busy";
        QVERIFY(QDir().mkpath(folder + "/inner"));
        DeleteFileQuietly(folder);
        QVERIFY(QFileInfo(folder).isDir());
    }

    void deleteQuietlyYields()
    {
        bool ran = false;
        // The zero timer waits for the event loop. It runs only if DeleteFileQuietly handles
        // events, which is expected even though the path names nothing to delete.
        QTimer::singleShot(0, [&] { ran = true; });
        DeleteFileQuietly("/nonexistent/file");
        QVERIFY(ran);
    }

    void pauseOfNothingReturnsAtOnceWithoutYielding_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.5;
    }
    void pauseOfNothingReturnsAtOnceWithoutYielding()
    {
        QFETCH(double, seconds);
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        Pause(seconds);
        QVERIFY(!ran);
        // Handling events now lets the timer fire, which shows that it was pending during the
        // pause and that the check above did not pass for want of a timer.
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    void pauseWaitsTheTimeAndHandlesEvents()
    {
        int ticks = 0;
        QTimer timer;
        // At 10 ms a pause of 300 ms has room for about 30 ticks. The limit of 5 leaves slack for
        // a loaded machine, yet a pause that handled events only at its end would miss it.
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QElapsedTimer wall;
        wall.start();
        // std::clock counts processor time, not elapsed time. A loop that polled for the whole 0.3
        // s would use about that much; the limit is half of it.
        const std::clock_t cpuBefore = std::clock();
        Pause(0.3);
        const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        QVERIFY2(wall.elapsed() >= 300, qPrintable(QString::number(wall.elapsed())));
        // Events were handled throughout the pause.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        // It sleeps between events instead of keeping a processor busy.
        QVERIFY2(cpuSeconds < 0.15, qPrintable(QString::number(cpuSeconds)));
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // With more than one word the last is dropped, and further words go while the rest is
        // longer than 40 characters. A single word is kept, whatever its length.
        QTest::newRow("one word is kept whole") << "Varnholt" << "Varnholt";
        QTest::newRow("three words of five letters") << "Abcde Fghij Klmno" << "Abcde Fghij";
        QTest::newRow("two words") << "Batch Maker" << "Batch";
        // Six words make 6 × 9 + 5 = 59 characters. Cutting one leaves 49, still over 40, and
        // cutting a second leaves 39, so four words remain.
        const QString nine = "Abcdefghi";
        QTest::newRow("six words of nine letters")
            << QStringList(6, nine).join(' ') << QStringList(4, nine).join(' ');
        // 19 + 1 + 20 = 40 characters: once "tail" is cut the rest is exactly at the limit and is
        // not shortened again.
        const QString forty = QString(19, 'a') + ' ' + QString(20, 'b');
        QTest::newRow("first cut leaves exactly 40") << forty + " tail" << forty;
        const QString long45 = QString(45, 'x');
        QTest::newRow("long name without a blank") << long45 << long45;
        QTest::newRow("long first word") << long45 + " y" << long45;
    }
    void applicationTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(applicationTitleFor(name), title);
    }
};

QTEST_MAIN(TestHelpers)
#include "test_helpers.moc"
