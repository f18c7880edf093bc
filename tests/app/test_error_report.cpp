/*
 * Checks how a failed statement becomes a warning box: a message is built from the description,
 * the procedure and the statement number, it is shown through the platform, and the handler then
 * carries on. Tests that expect a box create a TestEnvironment first, whose scripted platform
 * records what would be shown, and read the reports back from it. A GuardedHandler runs single
 * statements under a number and turns their exceptions into such reports. The first two tests need
 * no environment, since they only build and convert text.
 */
#include "TestEnvironment.h"

#include "report/ProcedureError.h"
#include "util/StatementFailure.h"
#include "report/SupportInfo.h"
#include "platform/QtPlatform.h"
#include "settings/SettingsStore.h"

#include <QtTest>

using Kind = ScriptedPlatform::Kind;

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void messageLayout()
    {
        const QString text = procedureErrorMessage(locationText("PushButton10_Click"), 106,
                                                   "Path not found", "help@example.org");
        QCOMPARE(text, QString("Path not found\r\nin Varnholt2021/08/31.Form1.PushButton10_Click "
                               "at line 106\r\rPlease email screenshot of this message to "
                               "help@example.org"));
    }

    // The report's line breaks (CR LF, then CR CR) show as lines in a Qt box.
    void reportShowsItsLinesOnScreen()
    {
        const QString shown = displayText(procedureErrorMessage(
            locationText("Form_Load"), 108, "Invalid picture", "help@example.org"));
        // CR LF counts as one line break and each CR of the later pair as one, so the pair leaves
        // an empty third line and the text splits into four parts.
        QCOMPARE(shown.split('\n'),
                 QStringList({"Invalid picture", "in Varnholt2021/08/31.Form1.Form_Load at line 108",
                              "", "Please email screenshot of this message to help@example.org"}));
    }

    void reportIsAWarningTitledApplicationError()
    {
        TestEnvironment env;
        ReportProcedureError(nullptr, locationText("Form_Load"), 100, "");
        QCOMPARE(env.platform.shown.size(), 1);
        const auto shown = env.platform.shown.first();
        QCOMPARE(shown.kind, Kind::Warning);
        QCOMPARE(shown.title, QString("Application Error"));
        // An empty description still gives the report, its first line empty.
        QVERIFY(shown.text.startsWith("\r\nin Varnholt2021/08/31.Form1.Form_Load at line 100\r\r"));
        QVERIFY(shown.text.endsWith("Please email screenshot of this message to "
                                    + supportAddress()));
    }

    void supportAddressIsASetting()
    {
        TestEnvironment env;
        // Read before the write, while the new environment holds no such setting, so this is the
        // fallback address. It is only checked for an @ sign.
        const QString builtIn = supportAddress();
        QVERIFY(builtIn.contains('@'));
        writeOwnSetting("SupportAddress", "desk@example.net");
        QCOMPARE(supportAddress(), QString("desk@example.net"));
        ReportProcedureError(nullptr, locationText("Form_Load"), 100, "x");
        QVERIFY(env.reports().first().endsWith("to desk@example.net"));
    }

    void failingStatementsAreReportedInOrderAndTheHandlerGoesOn()
    {
        TestEnvironment env;
        GuardedHandler guard(nullptr, "PushButton3_Click");
        QStringList ran;
        // The three failing runs share the number 140, as one statement in a loop does. Each adds
        // to ran before it throws, so the list shows that every one of them was started.
        for (int file = 1; file <= 3; ++file)
            guard.run(140, [&] {
                ran << QString("start %1").arg(file);
                throw StatementFailure(QString("failure %1").arg(file));
            });
        guard.run(142, [&] { ran << "after"; });
        QCOMPARE(ran, QStringList({"start 1", "start 2", "start 3", "after"}));
        const QStringList reports = env.reports();
        QCOMPARE(reports.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(reports[i].startsWith(QString("failure %1\r\n").arg(i + 1)));
            QCOMPARE(reportedStatement(reports[i]), 140);
            QCOMPARE(reportedProcedure(reports[i]), QString("PushButton3_Click"));
        }
    }

    void failingTestCountsAsPassed()
    {
        TestEnvironment env;
        GuardedHandler guard(nullptr, "Form_Load");
        // A condition that throws is reported and yields true, so a branch that depends on it is
        // entered. One that returns false stays false and adds no report, which is why a single
        // report is expected in all.
        QVERIFY(guard.test(106, []() -> bool { throw StatementFailure("denied"); }));
        QVERIFY(!guard.test(106, [] { return false; }));
        QCOMPARE(env.reports().size(), 1);
        QCOMPARE(reportedStatement(env.reports().first()), 106);
    }

    void assignmentOfAFailingStatementKeepsTheOldValue()
    {
        TestEnvironment env;
        GuardedHandler guard(nullptr, "PushButton6_Click");
        QString value = "old";
        // The inner lambda throws before answer has a value, so the assignment to value is never
        // reached, and run() returns false.
        const bool completed = guard.run(104, [&] {
            const QString answer = [] () -> QString { throw StatementFailure("no prompt"); }();
            value = answer;
        });
        QVERIFY(!completed);
        QCOMPARE(value, QString("old"));
    }

    void otherExceptionsAreReportedToo()
    {
        TestEnvironment env;
        GuardedHandler guard(nullptr, "PushButton17_Click");
        // This exception is not a StatementFailure, yet it takes the same path: its what() text
        // becomes the first line of the report.
        guard.run(194, [] { throw std::runtime_error("disk full"); });
        QCOMPARE(env.reports().size(), 1);
        QVERIFY(env.reports().first().startsWith("disk full\r\n"));
    }
};

QTEST_MAIN(TestErrorReport)
#include "test_error_report.moc"
