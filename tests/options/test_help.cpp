// The Help message and the four "?" buttons that open the help pictures.
#include "TestEnvironment.h"

#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "report/SupportInfo.h"
#include "settings/SettingsStore.h"

#include <QPushButton>
#include <QTest>

using Kind = ScriptedPlatform::Kind;

namespace {

void showForm(Form1& form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

QPushButton* button(Form1& form, const QString& name)
{
    auto* b = form.findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

} // namespace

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
};

void TestHelp::helpShowsTheMessage()
{
    TestEnvironment env;
    writeOwnSetting(QStringLiteral("FrameworkDownloadAddress"),
                    QStringLiteral("https://download.test/framework"));
    writeOwnSetting(QStringLiteral("ContactAddress"), QStringLiteral("https://maker.test/contact"));
    auto form = env.makeForm();
    showForm(*form);

    QTest::mouseClick(form->PushButton9, Qt::LeftButton);

    QCOMPARE(env.platform.shown.size(), 1);
    const ScriptedPlatform::Shown& box = env.platform.shown.first();
    QCOMPARE(box.kind, Kind::Message);
    QCOMPARE(box.title, applicationTitle());
    QCOMPARE(box.title, QStringLiteral("Varnholt"));
    QCOMPARE(box.text,
             QStringLiteral(
                 "Please click on the '?' buttons below to find out the meaning of datatype, "
                 "version, error correction level, module size.\r\r"
                 "If the software gives a \"QRCode.exe has stopped working\" error, you may need "
                 "to download and install the latest .NET Framework found at: "
                 "https://download.test/framework\r\r"
                 "Questions? Please contact Team Ostrevin at https://maker.test/contact"));
}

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
    QVERIFY(!frameworkDownloadAddress().isEmpty());
    QVERIFY(!contactAddress().isEmpty());
    QVERIFY(paragraphs[1].endsWith(QStringLiteral("found at: ") + frameworkDownloadAddress()));
    QCOMPARE(paragraphs[2],
             QStringLiteral("Questions? Please contact Team Ostrevin at ") + contactAddress());
    QVERIFY(!messages.first().contains(u'\n'));
}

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
    QPushButton* questionButton = ::button(*form, button);
    QCOMPARE(questionButton->text(), QStringLiteral("?"));

    // A second click asks the desktop again.
    QTest::mouseClick(questionButton, Qt::LeftButton);
    QTest::mouseClick(questionButton, Qt::LeftButton);

    const QString expected = u'"' + env.appDir() + QStringLiteral("/png/") + picture + u'"';
    QCOMPARE(env.platform.texts(Kind::OpenDocument), QStringList({expected, expected}));
    // A missing picture shows nothing of the program's own.
    QCOMPARE(env.platform.shown.size(), 2);
}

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
    env.platform.failNext(Kind(kind), QStringLiteral("No application is associated"));

    QTest::mouseClick(::button(*form, button), Qt::LeftButton);

    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedProcedure(reports.first()), button + QStringLiteral("_Click"));
    QCOMPARE(reportedStatement(reports.first()), 100);
    QVERIFY(reports.first().startsWith(QStringLiteral("No application is associated")));
    QCOMPARE(env.platform.shown.size(), 1); // the report and nothing else
}

QTEST_MAIN(TestHelp)
#include "test_help.moc"
