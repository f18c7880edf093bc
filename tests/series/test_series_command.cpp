// File ▸ Add Series… on the real window: the dialog is filled in through the
// scripted platform, and the series lands at the end of the list at once.
#include "SeriesFill.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "items/ItemListModel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using Kind = ScriptedPlatform::Kind;
using DialogAnswer = std::function<bool(QDialog&)>;

// Lets a data row carry a function, so that each row can bring its own way of answering the
// dialog.
Q_DECLARE_METATYPE(DialogAnswer)

namespace {

// An answer that fills in the dialog and presses one of its buttons; the
// dialog counts as accepted only when OK was enabled to be pressed.
DialogAnswer fillAndPress(const SeriesFields& fields, QDialogButtonBox::StandardButton button)
{
    // The fields and the button are captured by value: the answer runs later, when the command
    // opens its dialog, and by then the row's temporary SeriesFields is gone.
    return [fields, button](QDialog& dialog) {
        fillSeriesDialog(dialog, fields);
        // click() does nothing on a disabled button, so result() then keeps its starting value,
        // Rejected.
        dialogButton(dialog, button)->click();
        return dialog.result() == QDialog::Accepted;
    };
}

// The real window with items.
struct Window : WindowFixture
{
    // The items are appended while the window is built, before a test attaches its signal spy, so
    // the spy sees only what the command inserts.
    explicit Window(const QStringList& items) : list(form->items) { list->append(items); }
    void addSeries() const { trigger("actionAddSeries"); }

    ItemListModel* list;
};

} // namespace

class TestSeriesCommand : public QObject
{
    Q_OBJECT

private slots:
    void fileMenuHasTheCommandAfterTheLoadCommands()
    {
        TestEnvironment env;
        MainWindow window;
        QMenu* file = window.menuBar()->actions().first()->menu();
        QVERIFY(file);
        const QList<QAction*> actions = file->actions();
        const qsizetype at = actions.indexOf(window.action("actionAddSeries"));
        // indexOf gives -1 for a missing command, and 0 would mean that no load command comes
        // before it; both fail here.
        QVERIFY(at > 0);
        // Every command above it loads items; the separator and Quit follow it.
        for (qsizetype i = 0; i < at; ++i)
            QVERIFY2(actions.at(i)->objectName().startsWith(QLatin1String("actionLoad")),
                     qPrintable(actions.at(i)->objectName()));
        QCOMPARE(actions.first()->objectName(), QStringLiteral("actionLoadText"));
        QVERIFY(at + 1 < actions.size());
        QVERIFY(actions.at(at + 1)->isSeparator());
        QCOMPARE(actions.last()->objectName(), QStringLiteral("actionQuit"));
        // The ampersand marks the shortcut letter in a menu text and is removed before comparing.
        QCOMPARE(actions.at(at)->text().remove(u'&'), QStringLiteral("Add Series…"));
    }

    void okAppendsTheSeries_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<SeriesFields>("fields");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("empty list grows")
            << QStringList() << SeriesFields{"A-", "1", "3", "1", "2", ""} << 3 << "A-01"
            << "A-03";
        // The series is 10, 6, 2: it stops before 0, so the last item is 2.x.
        QTest::newRow("after the items there")
            << QStringList{"first", "second"} << SeriesFields{"", "10", "0", "-4", "0", ".x"} << 3
            << "10.x"
            << "2.x";
        QTest::newRow("one item") << QStringList{"first"}
                                  << SeriesFields{"Box ", "-5", "-5", "1", "3", ""} << 1
                                  << "Box -005"
                                  << "Box -005";
        QTest::newRow("1,000,000 items")
            << QStringList{"first"} << SeriesFields{"", "1", "1000000", "1", "7", ""} << 1000000
            << "0000001"
            << "1000000";
    }
    void okAppendsTheSeries()
    {
        QFETCH(QStringList, before);
        QFETCH(SeriesFields, fields);
        QFETCH(int, added);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Window w(before);
        QSignalSpy inserted(w.list, &QAbstractItemModel::rowsInserted);
        // The answer has to be queued before the command is triggered, because the dialog is
        // opened and answered while addSeries runs.
        w.env.platform.dialogAnswers.enqueue(fillAndPress(fields, QDialogButtonBox::Ok));
        w.addSeries();

        QCOMPARE(w.env.platform.texts(Kind::Dialog), QStringList{QStringLiteral("Add Series")});
        QCOMPARE(w.list->count(), before.size() + added);
        QCOMPARE(w.list->texts().mid(0, before.size()), before);
        // textAt counts from 1. With 2 items before and 3 added, the series is at 3 to 5, and
        // count() is the position of its last item.
        QCOMPARE(w.list->textAt(before.size() + 1), first);
        QCOMPARE(w.list->textAt(w.list->count()), last);
        // One insertion for the whole series, after the items there were.
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row, counted from 0: with 2
        // items before and 3 added they are 2 and 4.
        QCOMPARE(inserted.first().at(1).toInt(), int(before.size()));
        QCOMPARE(inserted.first().at(2).toInt(), int(before.size()) + added - 1);
        QVERIFY(w.env.reports().isEmpty());
    }

    void nothingAddedWithoutOk_data()
    {
        QTest::addColumn<DialogAnswer>("answer"); // none: no answer planned

        // A series that could be made, so in the Cancel row only the button keeps it out of the
        // list.
        const SeriesFields good{"A-", "1", "3", "1", "0", ""};
        QTest::newRow("Cancel") << fillAndPress(good, QDialogButtonBox::Cancel);
        QTest::newRow("closed without an answer") << DialogAnswer();
        QTest::newRow("OK disabled for step 0")
            << fillAndPress({"A-", "1", "3", "0", "0", ""}, QDialogButtonBox::Ok);
        // Accepted by other means while refused: the handler still adds nothing.
        QTest::newRow("refused series accepted anyway") << DialogAnswer([](QDialog& dialog) {
            fillSeriesDialog(dialog, {"", "1", "1000001", "1", "0", ""});
            return true;
        });
        // With the end left empty there is no series to make, even though the answer claims that
        // the dialog was accepted.
        QTest::newRow("number field not a number accepted anyway")
            << DialogAnswer([](QDialog& dialog) {
                   fillSeriesDialog(dialog, {"", "1", "", "1", "0", ""});
                   return true;
               });
    }
    void nothingAddedWithoutOk()
    {
        QFETCH(DialogAnswer, answer);
        Window w({QStringLiteral("kept")});
        QSignalSpy inserted(w.list, &QAbstractItemModel::rowsInserted);
        // An empty function tests as false, so this row queues nothing and the platform has no
        // planned answer for the dialog.
        if (answer)
            w.env.platform.dialogAnswers.enqueue(answer);
        w.addSeries();
        // The dialog must have been shown once; otherwise an unchanged list would prove nothing
        // about the answer.
        QCOMPARE(w.env.platform.ofKind(Kind::Dialog).size(), 1);
        QCOMPARE(w.list->texts(), QStringList{QStringLiteral("kept")});
        // Not even an empty insertion may be signalled, which comparing the texts alone would not
        // show.
        QCOMPARE(inserted.size(), 0);
        QVERIFY(w.env.reports().isEmpty());
    }

    void dialogFailureIsReported()
    {
        // The braces matter: Window w(QStringList()) would declare a function instead of a window.
        Window w{QStringList()};
        // Makes the platform's next dialog fail with this text, which must then open the single
        // report, with the list left empty.
        w.env.platform.failNext(Kind::Dialog, QStringLiteral("No display"));
        w.addSeries();
        const QStringList reports = w.env.reports();
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith(QStringLiteral("No display\r\n")));
        QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("addSeries"));
        QCOMPARE(reportedStatement(reports.first()), 100);
        QCOMPARE(w.list->count(), 0);
    }
};

// The tests open real widgets, so they need the full GUI application that QTEST_MAIN creates.
QTEST_MAIN(TestSeriesCommand)
#include "test_series_command.moc"
