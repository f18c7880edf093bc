// The Help message, Help ▸ Help with what applies on Linux, and the four "?"
// buttons that open the help pictures with the desktop or, where it cannot,
// in a window of the program's own.
#include "TestEnvironment.h"

#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "options/Help.h"
#include "platform/QtPlatform.h"
#include "report/SupportInfo.h"
#include "settings/SettingsStore.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedPlatform::Kind;

namespace {

// Shows the form and waits until it is exposed, so the clicks that follow reach a window that is
// really on screen. If the wait times out, QVERIFY records the failure but returns only from this
// helper, not from the test that called it.
void showForm(Form1& form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Finds a push button by its object name anywhere below the form. A wrong name ends the whole run
// through qFatal, so callers can use the result without a null check.
QPushButton* button(Form1& form, const QString& name)
{
    auto* b = form.findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

} // namespace

// The click tests build their own TestEnvironment and form, so no settings or recorded calls pass
// from one row to the next. The last test needs neither, since it works on the real QtPlatform
// instead of the scripted one.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void helpShowsTheMessage();
    void helpUsesTheDefaultAddresses();
    void questionButtonsOpenTheirPicture_data();
    void questionButtonsOpenTheirPicture();
    void failingCallIsReported_data();
    void failingCallIsReported();
    void helpMenuAddsWhatAppliesOnLinux();
    void pictureWindowWhenTheDesktopCannotOpen_data();
    void pictureWindowWhenTheDesktopCannotOpen();
    void pictureWindowSaysWhenThePictureIsMissing();
    void desktopWithoutAnOpenerCannotOpen();
};

// Puts two known addresses into the settings and compares the whole message, so a change to any
// word, paragraph break or address place shows up here.
void TestHelp::helpShowsTheMessage()
{
    TestEnvironment env;
    // Both addresses are stored before the form exists, so the check holds whether they are read
    // when the form is made or when the button is clicked.
    writeOwnSetting(QStringLiteral("FrameworkDownloadAddress"),
                    QStringLiteral("https://download.test/framework"));
    writeOwnSetting(QStringLiteral("ContactAddress"), QStringLiteral("https://maker.test/contact"));
    auto form = env.makeForm();
    showForm(*form);

    QTest::mouseClick(form->PushButton9, Qt::LeftButton);

    // The count is checked before first() is called, because first() must not be used on an empty
    // list.
    QCOMPARE(env.platform.shown.size(), 1);
    const ScriptedPlatform::Shown& box = env.platform.shown.first();
    QCOMPARE(box.kind, Kind::Message);
    QCOMPARE(box.title, applicationTitle());
    QCOMPARE(box.title, QStringLiteral("Varnholt"));
    // Paragraphs are parted by two carriage returns with no line feed, and the expected text has
    // to keep them exactly.
    QCOMPARE(box.text,
             QStringLiteral(
                 "Please click on the '?' buttons below to find out the meaning of datatype, "
                 "version, error correction level, module size.\r\r"
                 "If the software gives a \"QRCode.exe has stopped working\" error, you may need "
                 "to download and install the latest .NET Framework found at: "
                 "https://download.test/framework\r\r"
                 "Questions? Please contact Team Ostrevin at https://maker.test/contact"));
}

// Runs with neither address written, so the message must fall back on what the two address
// functions give. The message is split at its double carriage returns: paragraph 0 is the
// introduction, 1 ends with the download address and 2 with the contact address.
void TestHelp::helpUsesTheDefaultAddresses()
{
    TestEnvironment env;
    auto form = env.makeForm();
    showForm(*form);

    QTest::mouseClick(form->PushButton9, Qt::LeftButton);

    const QStringList messages = env.platform.texts(Kind::Message);
    QCOMPARE(messages.size(), 1);
    const QStringList paragraphs = messages.first().split(QStringLiteral("\r\r"));
    QCOMPARE(paragraphs.size(), 3);
    // An empty default would let the two comparisons below pass with no address in the text at
    // all, so both are ruled out first.
    QVERIFY(!frameworkDownloadAddress().isEmpty());
    QVERIFY(!contactAddress().isEmpty());
    QVERIFY(paragraphs[1].endsWith(QStringLiteral("found at: ") + frameworkDownloadAddress()));
    QCOMPARE(paragraphs[2],
             QStringLiteral("Questions? Please contact Team Ostrevin at ") + contactAddress());
    QVERIFY(!messages.first().contains(u'\n'));
}

// Pairs each "?" button's object name with the picture it must open. The plain literals are stored
// as QString by QTestData, which is why they fit the QString columns.
void TestHelp::questionButtonsOpenTheirPicture_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");

    QTest::newRow("Datatype or Mode") << "PushButton4"
                                      << "datatype.png";
    QTest::newRow("Version") << "PushButton8"
                             << "version.png";
    QTest::newRow("Error Correction Level") << "PushButton7"
                                            << "error correction.png";
    QTest::newRow("Module Size") << "PushButton5"
                                 << "module size.png";
}

void TestHelp::questionButtonsOpenTheirPicture()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    TestEnvironment env; // its application folder has no png folder at all
    auto form = env.makeForm();
    showForm(*form);
    // The leading :: is needed because QFETCH has declared a local QString called button, which
    // hides the helper of the same name.
    QPushButton* questionButton = ::button(*form, button);
    QCOMPARE(questionButton->text(), QStringLiteral("?"));

    // A second click asks the desktop again.
    QTest::mouseClick(questionButton, Qt::LeftButton);
    QTest::mouseClick(questionButton, Qt::LeftButton);

    // The path is expected inside double quotes. Two of the names hold a space, such as "error
    // correction.png", and the quotes keep such a path in one piece.
    const QString expected = u'"' + env.appDir() + QStringLiteral("/png/") + picture + u'"';
    QCOMPARE(env.platform.texts(Kind::OpenDocument), QStringList({expected, expected}));
    // A missing picture shows nothing of the program's own.
    QCOMPARE(env.platform.shown.size(), 2);
    // The desktop opened it: no window of the program's own.
    QVERIFY(form->findChildren<QDialog*>(QStringLiteral("HelpPictureWindow")).isEmpty());
}

// The call kind travels as an int, so the enum needs no metatype declaration to be a column; the
// test casts it back to Kind. Help fails in its message box, the four "?" buttons in the request
// to open a document.
void TestHelp::failingCallIsReported_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");

    QTest::newRow("Help") << "PushButton9" << int(Kind::Message);
    QTest::newRow("Datatype or Mode") << "PushButton4" << int(Kind::OpenDocument);
    QTest::newRow("Version") << "PushButton8" << int(Kind::OpenDocument);
    QTest::newRow("Error Correction Level") << "PushButton7" << int(Kind::OpenDocument);
    QTest::newRow("Module Size") << "PushButton5" << int(Kind::OpenDocument);
}

void TestHelp::failingCallIsReported()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    TestEnvironment env;
    auto form = env.makeForm();
    showForm(*form);
    // The failure is armed only after the form is up, so nothing the form does while starting can
    // use it up before the click.
    env.platform.failNext(Kind(kind), QStringLiteral("No application is associated"));

    QTest::mouseClick(::button(*form, button), Qt::LeftButton);

    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    // The report names the handler after the button, for example PushButton9_Click, and gives
    // statement 100 for all five buttons. Renaming a button or handler therefore changes what this
    // test expects.
    QCOMPARE(reportedProcedure(reports.first()), button + QStringLiteral("_Click"));
    QCOMPARE(reportedStatement(reports.first()), 100);
    QVERIFY(reports.first().startsWith(QStringLiteral("No application is associated")));
    QCOMPARE(env.platform.shown.size(), 1); // the report and nothing else
}

// Calls the menu handler directly and checks that its text is the button's message followed by a
// Linux section. The order of the lines in that section matters, since each is checked by its
// index.
void TestHelp::helpMenuAddsWhatAppliesOnLinux()
{
    TestEnvironment env;
    auto form = env.makeForm();
    showForm(*form);

    options::helpMenu_Click(*form);

    const QStringList messages = env.platform.texts(Kind::Message);
    QCOMPARE(messages.size(), 1);
    const QString text = messages.first();
    // The help message as the Help button shows it, then the Linux section.
    QVERIFY(text.startsWith(options::helpMessage() + QStringLiteral("\r\rOn Linux:\r")));
    QVERIFY(!text.contains(u'\n'));
    const QStringList lines = text.section(QStringLiteral("\r\r"), 3).split(u'\r');
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[1].contains(env.settingsFile()), qPrintable(lines[1]));
    QVERIFY(lines[1].contains(QStringLiteral("XDG_CONFIG_HOME")));
    QVERIFY(lines[1].contains(QStringLiteral("VARNHOLT_SETTINGS_DIR")));
    QVERIFY2(lines[2].contains(env.appDir()), qPrintable(lines[2]));
    QVERIFY(lines[3].contains(QStringLiteral("QRCode")));
    QVERIFY(lines[4].contains(QStringLiteral("varnholt-batch --help")));
}

// The topic column is the second half of the expected window title, so "Version" stands for
// "Varnholt - Version".
void TestHelp::pictureWindowWhenTheDesktopCannotOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("topic");

    QTest::newRow("Datatype or Mode") << "PushButton4" << "datatype.png" << "Datatype or Mode";
    QTest::newRow("Version") << "PushButton8" << "version.png" << "Version";
    QTest::newRow("Error Correction Level")
        << "PushButton7" << "error correction.png" << "Error Correction Level";
    QTest::newRow("Module Size") << "PushButton5" << "module size.png" << "Module Size";
}

void TestHelp::pictureWindowWhenTheDesktopCannotOpen()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    QFETCH(QString, topic);
    TestEnvironment env;
    // The png folder is made first so that the picture copied on the next line has a place to go.
    QVERIFY(QDir(env.appDir()).mkdir(QStringLiteral("png")));
    env.copyFromBuiltApp(QStringLiteral("png/") + picture);
    const QImage expected(env.appDir() + QStringLiteral("/png/") + picture);
    // A null image compares equal to another null image, so without this check a picture that
    // failed to load could pass the comparison further down.
    QVERIFY(!expected.isNull());
    // From here on the scripted desktop refuses to open documents, which is what makes the program
    // fall back on its own window.
    env.platform.documentsOpen = false;
    auto form = env.makeForm();
    showForm(*form);

    QTest::mouseClick(::button(*form, button), Qt::LeftButton);

    // The desktop was asked first.
    QCOMPARE(env.platform.texts(Kind::OpenDocument),
             QStringList{u'"' + env.appDir() + QStringLiteral("/png/") + picture + u'"'});
    const auto windows = form->findChildren<QDialog*>(QStringLiteral("HelpPictureWindow"));
    QCOMPARE(windows.size(), 1);
    QDialog* window = windows.first();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The window must not be modal: the form stays usable beside it, and the second click below
    // depends on that.
    QVERIFY(!window->isModal());
    QCOMPARE(window->windowTitle(), QStringLiteral("Varnholt - ") + topic);
    auto* shown = window->findChild<QLabel*>(QStringLiteral("HelpPicture"));
    QVERIFY(shown);
    // Going through a pixmap may change the pixel format, so the shown picture is brought back to
    // the format of the loaded one before the two are compared.
    QCOMPARE(shown->pixmap().toImage().convertToFormat(expected.format()), expected);
    QVERIFY(env.reports().isEmpty());

    // Asked again: the same window, not a second one.
    QTest::mouseClick(::button(*form, button), Qt::LeftButton);
    // The desktop is asked again on the second click, hence two requests, but its refusal leads
    // back to the window that is already open.
    QCOMPARE(form->findChildren<QDialog*>(QStringLiteral("HelpPictureWindow")).size(), 1);
    QCOMPARE(env.platform.texts(Kind::OpenDocument).size(), 2);

    // Closed, it goes.
    window->close();
    // The window may be deleted only once the event loop runs again, so this polls instead of
    // checking at once. The window pointer must not be used after the close.
    QTRY_VERIFY(form->findChildren<QDialog*>(QStringLiteral("HelpPictureWindow")).isEmpty());
}

// With neither a desktop opener nor a picture file, the window still appears and its label names
// the full path that cannot be shown. This counts as an answer to the user, not as an error, so no
// report is expected.
void TestHelp::pictureWindowSaysWhenThePictureIsMissing()
{
    TestEnvironment env; // no png folder
    env.platform.documentsOpen = false;
    auto form = env.makeForm();
    showForm(*form);

    QTest::mouseClick(form->PushButton8, Qt::LeftButton);

    auto* window = form->findChild<QDialog*>(QStringLiteral("HelpPictureWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    const QString text = window->findChild<QLabel*>(QStringLiteral("HelpPicture"))->text();
    QVERIFY2(text.startsWith(QStringLiteral("The picture ") + env.appDir() +
                             QStringLiteral("/png/version.png cannot be shown")),
             qPrintable(text));
    QVERIFY(env.reports().isEmpty());
}

void TestHelp::desktopWithoutAnOpenerCannotOpen()
{
    // With no xdg-open to hand the file to, the real platform says it cannot
    // open it instead of only warning on standard error.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    // PATH is pointed at an empty folder, so a search for a program finds nothing there. This
    // changes the environment of the whole process, not just of this test.
    qputenv("PATH", QFile::encodeName(empty.path()));
    QtPlatform platform;
    const bool opened = platform.tryOpenDocument(QStringLiteral("\"/tmp/picture.png\""));
    // PATH is restored before the result is checked, because a failing QVERIFY returns at once and
    // would leave the tests after it with the empty PATH.
    qputenv("PATH", path);
    QVERIFY(!opened);
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
