// The output folder: its default and restore at start-up, and the browse command.
#include "BatchTestSupport.h"
#include "TestEnvironment.h"
#include "app/Form1.h"
#include "settings/SettingsStore.h"
#include "util/FileHelpers.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Kind = ScriptedPlatform::Kind;

// Each test builds its own TestEnvironment, creates a form from it and checks the folder box
// Text2, in most cases together with the settings store or the reported errors. What the form
// reads at load, such as the desktop path or a stored setting, has to be in place before makeForm,
// and dialog answers or failures before the click that opens the dialog. Two settings are
// followed: Text2 holds the folder as shown, LastFolderDot the folder as the dialog returned it.
class TestOutputFolder : public QObject
{
    Q_OBJECT

private slots:
    void firstStartShowsAndStoresDesktop();
    void storedFolderWinsOverDefault();
    void defaultWithoutDesktopIsHome_data();
    void defaultWithoutDesktopIsHome();
    void unreadableStoreIsReportedAt156();
    void browse_data();
    void browse();
    void cancelChangesNothing();
    void failingDialogIsReportedAt100();
    void failingLastFolderWriteStillSetsFolder();
    void typedFolderIsKeptAsTyped();
};

void TestOutputFolder::firstStartShowsAndStoresDesktop()
{
    TestEnvironment env;
    QTemporaryDir desktop;
    env.platform.desktop = desktop.path();
    auto form = env.makeForm();
    // The temporary path has no trailing separator, so the expected one must have been added with
    // the default.
    QCOMPARE(form->Text2->text(), desktop.path() + u'/');
    QCOMPARE(stored(QStringLiteral("Text2")), desktop.path() + u'/');
    // Loading the default must not count as browsing: LastFolderDot stays absent, which is
    // different from being stored empty.
    QCOMPARE(stored(QStringLiteral("LastFolderDot")), kNoValue);
    QVERIFY(env.reports().isEmpty());
}

void TestOutputFolder::storedFolderWinsOverDefault()
{
    TestEnvironment env;
    writeOwnSetting(QStringLiteral("Text2"), QStringLiteral("/srv/images"));
    auto form = env.makeForm();
    // The stored path has no trailing separator and gets none: a restored folder is shown
    // unchanged.
    QCOMPARE(form->Text2->text(), QStringLiteral("/srv/images"));
    // A stored empty text is a value too.
    writeOwnSetting(QStringLiteral("Text2"), QString());
    // The first form has already loaded its folder, so the changed setting needs a new one to
    // show.
    auto second = env.makeForm();
    QCOMPARE(second->Text2->text(), QString());
}

void TestOutputFolder::defaultWithoutDesktopIsHome_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::newRow("no desktop named") << QString();
    // Servers and minimal desktops have none, though it has a name.
    QTest::newRow("named desktop missing") << QStringLiteral("/nonexistent/Desktop");
    // This path exists on many systems, so a mere existence check would accept it. Where it is
    // missing, the row repeats the one above and still holds.
    QTest::newRow("named desktop is a file") << QStringLiteral("/etc/hostname");
}

void TestOutputFolder::defaultWithoutDesktopIsHome()
{
    QFETCH(QString, desktop);
    TestEnvironment env;
    env.platform.desktop = desktop;
    auto form = env.makeForm();
    QCOMPARE(form->Text2->text(), QDir::homePath() + u'/');
    QCOMPARE(stored(QStringLiteral("Text2")), QDir::homePath() + u'/');
    // A run into the default folder starts: no "Folder does not exist".
    QVERIFY(IsFolder(form->Text2->text()));
}

void TestOutputFolder::unreadableStoreIsReportedAt156()
{
    TestEnvironment env;
    // A folder where the settings file should be: every read fails.
    QVERIFY(QDir().mkpath(env.settingsFile()));
    auto form = env.makeForm();
    QStringList at156;
    // With every read failing, load may report other statements as well, so only the reports for
    // 156 are counted.
    for (const QString& report : env.reports())
        if (reportedStatement(report) == 156)
            at156.append(report);
    QCOMPARE(at156.size(), 1);
    QCOMPARE(reportedProcedure(at156.first()), QStringLiteral("Form_Load"));
    // The box stays empty: after a failed read the default folder is not filled in.
    QCOMPARE(form->Text2->text(), QString());
}

void TestOutputFolder::browse_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("folder");
    QTest::newRow("separator added") << QStringLiteral("/data/out") << QStringLiteral("/data/out/");
    QTest::newRow("root kept") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("ends with separator")
        << QStringLiteral("/data/x/") << QStringLiteral("/data/x/");
    // The name ends in one backslash, which is no separator here, so "/data/a\" still gets its
    // slash and becomes "/data/a\/".
    QTest::newRow("backslash is a character")
        << QStringLiteral("/data/a\\") << QStringLiteral("/data/a\\/");
}

void TestOutputFolder::browse()
{
    QFETCH(QString, chosen);
    QFETCH(QString, folder);
    TestEnvironment env;
    auto form = env.makeForm();
    // The click runs the whole command before it returns, so the answer must be queued first.
    env.platform.folderAnswers.enqueue(chosen);
    QTest::mouseClick(form->PushButton10, Qt::LeftButton);

    const auto dialogs = env.platform.ofKind(Kind::BrowseFolder);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().title, QStringLiteral("Save images to this folder"));
    QCOMPARE(form->Text2->text(), folder);
    QCOMPARE(stored(QStringLiteral("Text2")), folder);
    // The raw choice is kept here: for "/data/out" Text2 is stored as "/data/out/", but
    // LastFolderDot as "/data/out".
    QCOMPARE(stored(QStringLiteral("LastFolderDot")), chosen);
    QVERIFY(env.reports().isEmpty());
}

void TestOutputFolder::cancelChangesNothing()
{
    TestEnvironment env;
    auto form = env.makeForm();
    // This differs from the default, so a cancel that reset the box would be noticed.
    form->Text2->setText(QStringLiteral("/typed"));
    QTest::mouseClick(form->PushButton10, Qt::LeftButton); // no answer planned: cancel
    QCOMPARE(env.platform.ofKind(Kind::BrowseFolder).size(), 1);
    QCOMPARE(form->Text2->text(), QStringLiteral("/typed"));
    QCOMPARE(stored(QStringLiteral("Text2")), QStringLiteral("/typed"));
    QCOMPARE(stored(QStringLiteral("LastFolderDot")), kNoValue);
}

void TestOutputFolder::failingDialogIsReportedAt100()
{
    TestEnvironment env;
    auto form = env.makeForm();
    const QString before = form->Text2->text();
    env.platform.failNext(Kind::BrowseFolder, QStringLiteral("No desktop shell"));
    QTest::mouseClick(form->PushButton10, Qt::LeftButton);
    QCOMPARE(env.reports().size(), 1);
    QCOMPARE(reportedProcedure(env.reports().first()), QStringLiteral("PushButton10_Click"));
    QCOMPARE(reportedStatement(env.reports().first()), 100);
    // The error text comes first in the report, ended by a carriage return and line feed.
    QVERIFY(env.reports().first().startsWith(QStringLiteral("No desktop shell\r\n")));
    QCOMPARE(form->Text2->text(), before);
}

void TestOutputFolder::failingLastFolderWriteStillSetsFolder()
{
    TestEnvironment env;
    auto form = env.makeForm();
    // The settings file turns into a folder: every write fails from now on.
    QVERIFY(QFile::remove(env.settingsFile()));
    QVERIFY(QDir().mkpath(env.settingsFile()));
    env.platform.folderAnswers.enqueue(QStringLiteral("/data/out"));
    QTest::mouseClick(form->PushButton10, Qt::LeftButton);
    QCOMPARE(env.reports().size(), 1);
    QCOMPARE(reportedStatement(env.reports().first()), 104);
    // Only the box is checked, because with a folder in place of the settings file the store
    // cannot be read back.
    QCOMPARE(form->Text2->text(), QStringLiteral("/data/out/"));
}

void TestOutputFolder::typedFolderIsKeptAsTyped()
{
    TestEnvironment env;
    auto form = env.makeForm();
    form->Text2->clear();
    QTest::keyClicks(form->Text2, QStringLiteral("/no/separator"));
    QCOMPARE(form->Text2->text(), QStringLiteral("/no/separator"));
    // Nothing is clicked and the box is not left before this check, so typing alone must store the
    // text.
    QCOMPARE(stored(QStringLiteral("Text2")), QStringLiteral("/no/separator"));
}

// The class is declared in a .cpp file, so its moc output has to be included after it, or its
// meta-object code would be missing at link time.
QTEST_MAIN(TestOutputFolder)
#include "test_output_folder.moc"
