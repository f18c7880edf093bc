// The item list: Add Text, the samples, Clear List, removal by double-click
// and by the Delete key, and the list's column, driven through the window.
#include "TestEnvironment.h"
#include "util/ApplicationInfo.h"
#include "app/Form1.h"
#include "items/ItemListModel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

namespace {

using Kind = ScriptedPlatform::Kind;

QStringList itemsOf(const Form1& form)
{
    return form.items->texts();
}

// What the tests expect one press of PushButton2 to append, in this order. The lists are compared
// whole, so a change to the wording or order of the samples needs the same change here.
const QStringList kSamples = {QStringLiteral("This is some sample text"),
                              QStringLiteral("Jane Doe 555-123-4567 jane.doe@example.com"),
                              QStringLiteral("Here is another test")};

// Shows the window for the tests that aim at places in the list, since a row's rectangle counts
// only once the view is laid out. A window that is not exposed in time gives just a warning,
// because QVERIFY returns without a value and so cannot stand in a function that returns the form.
std::unique_ptr<Form1> shownForm(const TestEnvironment& env)
{
    auto form = env.makeForm();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    return form;
}

} // namespace

// Each test builds its own TestEnvironment and form, or a bare model, so no items, queued answers
// or recorded prompts pass from one to the next. QTest pairs a slot with the slot of the same name
// ending in _data and runs it once for each row.
class TestItemList : public QObject
{
    Q_OBJECT

private slots:
    void columnIsSetUpAtStartUp();
    void addText_data();
    void addText();
    void addTextPromptFailureIsReported();
    void samplesAppendBehindItemsAtEveryPress();
    void clearList();
    void removal_data();
    void removal();
    void removalOnEmptyListDoesNothing();
    void addingStaysOpenDuringRun();
    void longTextIsKeptWholeButShownCut();
    void failedMarksFollowTheirItems();
};

void TestItemList::columnIsSetUpAtStartUp()
{
    // The window is never shown here: caption, width and empty list are what makeForm alone gives.
    TestEnvironment env;
    auto form = env.makeForm();
    QCOMPARE(form->items->columnCount(), 1);
    QCOMPARE(form->items->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Text To Put In QR Code"));
    QCOMPARE(form->ListView1->header()->sectionSize(0), 467);
    QCOMPARE(form->items->count(), 0);
    QVERIFY(env.reports().isEmpty());
}

void TestItemList::addText_data()
{
    QTest::addColumn<QStringList>("answers"); // one press of Add Text for each
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("typed text") << QStringList{"Hello, world"} << QStringList{"Hello, world"};
    // Cancel and an empty field both reach the program as an empty answer, so one row covers the
    // two.
    QTest::newRow("cancel or empty field") << QStringList{""} << QStringList{};
    // Only an answer of no characters counts as empty. Text is not trimmed, neither here nor in
    // the next row.
    QTest::newRow("three spaces kept") << QStringList{"   "} << QStringList{"   "};
    QTest::newRow("spaces and tab around kept")
        << QStringList{" \tpadded\t "} << QStringList{" \tpadded\t "};
    QTest::newRow("same text twice")
        << QStringList{"twice", "twice"} << QStringList{"twice", "twice"};
    QTest::newRow("empty between others")
        << QStringList{"first", "", "second"} << QStringList{"first", "second"};
}

void TestItemList::addText()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    auto form = shownForm(env);
    for (const QString& answer : answers) {
        // The answer has to be queued before the press: the click is handled, prompt included,
        // before mouseClick returns.
        env.platform.inputAnswers.enqueue(answer);
        QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    }
    QCOMPARE(itemsOf(*form), expected);

    const auto prompts = env.platform.ofKind(Kind::Input);
    // Empty answers count as prompts too: the row "empty between others" makes three prompts but
    // two items.
    QCOMPARE(prompts.size(), answers.size());
    for (const auto& prompt : prompts) {
        QCOMPARE(prompt.text, QStringLiteral("Enter data to add: "));
        QCOMPARE(prompt.title, applicationTitle());
    }
    // Nothing else is shown, not even for Cancel.
    QCOMPARE(env.platform.shown.size(), answers.size());
}

void TestItemList::addTextPromptFailureIsReported()
{
    TestEnvironment env;
    auto form = env.makeForm();
    // No answer is queued; the next input prompt fails with this message instead, and the click
    // has to turn that into a report and add nothing.
    env.platform.failNext(Kind::Input, QStringLiteral("prompt broke"));
    QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    QCOMPARE(form->items->count(), 0);
    const QStringList reports = env.reports();
    QCOMPARE(reports.size(), 1);
    // The report opens with the message of the failure on a line of its own, ended by CR LF. The
    // procedure and statement read from the rest must name the place that asked for the text.
    QVERIFY(reports.first().startsWith(QStringLiteral("prompt broke\r\n")));
    QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("PushButton6_Click"));
    QCOMPARE(reportedStatement(reports.first()), 104);
}

void TestItemList::samplesAppendBehindItemsAtEveryPress()
{
    TestEnvironment env;
    auto form = env.makeForm();
    env.platform.inputAnswers.enqueue(QStringLiteral("mine"));
    QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    QTest::mouseClick(form->PushButton2, Qt::LeftButton);
    QTest::mouseClick(form->PushButton2, Qt::LeftButton);
    // Seven items: the typed one, then three samples for each of the two presses. Positions in
    // textAt count from 1, so the contact sample of the first press is item 3 below.
    QCOMPARE(itemsOf(*form), QStringList{"mine"} + kSamples + kSamples);
    // The contact sample: first and last name, 3-3-4 digits, an address on a
    // reserved example domain.
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\w+ \\w+ \\d{3}-\\d{3}-\\d{4} \\S+@example\\.com$"))
            .match(form->items->textAt(3))
            .hasMatch());
    QCOMPARE(env.platform.shown.size(), 1); // the prompt of Add Text only
}

void TestItemList::clearList()
{
    TestEnvironment env;
    auto form = env.makeForm();
    QTest::mouseClick(form->PushButton2, Qt::LeftButton);

    // The hourglass pointer is what tells the window that a run is on. Clear List must then leave
    // the list alone, and the same press works again once the pointer is back to Default.
    form->setWindowPointer(WindowPointer::Hourglass);
    QTest::mouseClick(form->PushButton1, Qt::LeftButton);
    QCOMPARE(itemsOf(*form), kSamples);

    form->setWindowPointer(WindowPointer::Default);
    QTest::mouseClick(form->PushButton1, Qt::LeftButton);
    QCOMPARE(form->items->count(), 0);
    QTest::mouseClick(form->PushButton1, Qt::LeftButton); // an empty list stays empty
    QCOMPARE(form->items->count(), 0);
    QVERIFY(env.platform.shown.isEmpty());

    // The list fills again after a clear.
    QTest::mouseClick(form->PushButton2, Qt::LeftButton);
    QCOMPARE(itemsOf(*form), kSamples);
}

void TestItemList::removal_data()
{
    // The double-click rows leave key at 0, as it is not read for them, but they need a
    // selectedRow of 0 or more, since that row is also the place of the double-click.
    QTest::addColumn<QString>("way"); // "double-click" or "key"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("selectedRow"); // -1: nothing selected
    QTest::addColumn<bool>("hourglass");
    QTest::addColumn<QStringList>("expected");

    const QStringList all = {"one", "two", "three"};
    const int none = Qt::NoModifier;
    QTest::newRow("double-click second")
        << "double-click" << 0 << none << 1 << false << QStringList{"one", "three"};
    QTest::newRow("double-click during run") << "double-click" << 0 << none << 1 << true << all;
    QTest::newRow("Delete second")
        << "key" << int(Qt::Key_Delete) << none << 1 << false << QStringList{"one", "three"};
    QTest::newRow("Delete last") << "key" << int(Qt::Key_Delete) << none << 2 << false
                                 << QStringList{"one", "two"};
    // Modifiers make no difference to Delete: this row and the next expect the same removal as the
    // plain key.
    QTest::newRow("Shift+Delete") << "key" << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << 0
                                  << false << QStringList{"two", "three"};
    QTest::newRow("Ctrl+Alt+Delete")
        << "key" << int(Qt::Key_Delete) << int(Qt::ControlModifier | Qt::AltModifier) << 0 << false
        << QStringList{"two", "three"};
    QTest::newRow("Delete during run") << "key" << int(Qt::Key_Delete) << none << 1 << true << all;
    QTest::newRow("Delete with nothing selected")
        << "key" << int(Qt::Key_Delete) << none << -1 << false << all;
    // This row and the next select an item first, so that the list stays whole because of the key
    // and not for want of a selection.
    QTest::newRow("Backspace removes nothing")
        << "key" << int(Qt::Key_Backspace) << none << 1 << false << all;
    QTest::newRow("letter removes nothing") << "key" << int(Qt::Key_D) << none << 1 << false << all;
}

void TestItemList::removal()
{
    QFETCH(QString, way);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, selectedRow);
    QFETCH(bool, hourglass);
    QFETCH(QStringList, expected);

    TestEnvironment env;
    auto form = shownForm(env);
    for (const char* text : {"one", "two", "three"}) {
        env.platform.inputAnswers.enqueue(QString::fromLatin1(text));
        QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    }
    QTreeView* list = form->ListView1;
    if (selectedRow >= 0) {
        // A click selects the item, as the user does.
        const QRect place = list->visualRect(form->items->index(selectedRow, 0));
        // Without this check a row that is not laid out would give a meaningless centre, and the
        // click would miss the item.
        QVERIFY(place.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(list->currentIndex().row(), selectedRow);
    } else {
        // clear() drops the current index as well as the selection; clearSelection() would leave a
        // current row behind.
        list->selectionModel()->clear();
    }
    // Set only after the list is filled and the row selected, so that the run touches nothing but
    // the removal being tested.
    if (hourglass)
        form->setWindowPointer(WindowPointer::Hourglass);

    if (way == QLatin1String("double-click")) {
        const QRect place = list->visualRect(form->items->index(selectedRow, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
    } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(itemsOf(*form), expected);
    QVERIFY(env.reports().isEmpty());
}

void TestItemList::removalOnEmptyListDoesNothing()
{
    TestEnvironment env;
    auto form = shownForm(env);
    QTreeView* list = form->ListView1;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(form->items->count(), 0);

    // Removing the only item, then pressing Delete again on the empty list.
    env.platform.inputAnswers.enqueue(QStringLiteral("only"));
    QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    // setCurrentIndex also selects the row, which gives Delete something to remove without a
    // click.
    list->setCurrentIndex(form->items->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(form->items->count(), 0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(form->items->count(), 0);
    QVERIFY(env.platform.ofKind(Kind::Warning).isEmpty());
}

void TestItemList::failedMarksFollowTheirItems()
{
    ItemListModel model;
    model.addColumn(QStringLiteral("Text"));
    model.append(QStringList{"a", "b", "c", "d", "e"});
    QList<QList<int>> changedRoles;
    connect(&model, &QAbstractItemModel::dataChanged, &model,
            [&changedRoles](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                changedRoles.append(roles);
            });
    // Positions count from 1, so 2 and 4 are "b" and "d"; 9 lies past the five items.
    model.markFailed({2, 4, 9}); // a position past the end marks nothing
    // Both marks come in one dataChanged signal that names just the colour, which is what makes a
    // view repaint the rows.
    QCOMPARE(changedRoles, QList<QList<int>>{{Qt::ForegroundRole}});
    // Reads each mark in two ways, as the red colour by row from 0 and as isMarkedFailed by
    // position from 1. If they differ it returns a sentence that equals no expected list, so the
    // comparison fails and shows why.
    const auto marked = [&model]() -> QStringList {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const bool red = model.data(index, Qt::ForegroundRole).value<QColor>() == Qt::red;
            if (red != model.isMarkedFailed(row + 1))
                return {QStringLiteral("the colour and the mark differ")};
            if (red)
                texts.append(model.data(index).toString());
        }
        return texts;
    };
    QCOMPARE(marked(), (QStringList{"b", "d"}));
    // Takes out "a": "b" moves from position 2 to 1 and "d" from 4 to 3, and the marks have to
    // move with them.
    model.removeAt(1);
    QCOMPARE(marked(), (QStringList{"b", "d"}));
    model.append(QStringLiteral("f")); // a new item is not marked
    QCOMPARE(marked(), (QStringList{"b", "d"}));
    // The list is b, c, d, e, f by now; keeping two leaves b and c, and the mark of "d" goes with
    // its item.
    model.truncate(2);
    QCOMPARE(marked(), QStringList{"b"});
    model.clearMarks();
    QCOMPARE(marked(), QStringList());
    // Marks position 1 and then empties the list, so that "new" lands on the very position that
    // was marked and must not inherit the mark.
    model.markFailed({1});
    model.clear();
    model.append(QStringLiteral("new"));
    QCOMPARE(marked(), QStringList());
}

void TestItemList::addingStaysOpenDuringRun()
{
    TestEnvironment env;
    auto form = env.makeForm();
    // Unlike Clear List and removal, adding goes on under the hourglass, since new items go behind
    // those already there.
    form->setWindowPointer(WindowPointer::Hourglass);
    env.platform.inputAnswers.enqueue(QStringLiteral("added during a run"));
    QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    QTest::mouseClick(form->PushButton2, Qt::LeftButton);
    QCOMPARE(itemsOf(*form), QStringList{"added during a run"} + kSamples);
    // Adding must not reset the pointer: the other commands go by it to tell that the run is still
    // on.
    QCOMPARE(form->windowPointer(), WindowPointer::Hourglass);
}

void TestItemList::longTextIsKeptWholeButShownCut()
{
    TestEnvironment env;
    auto form = shownForm(env);
    // The different ending shows up a text that was cut anywhere, which a row of equal letters
    // would show by its length alone.
    const QString longText = QString(300000, u'w') + QStringLiteral("end");
    env.platform.inputAnswers.enqueue(longText);
    QTest::mouseClick(form->PushButton6, Qt::LeftButton);
    QCOMPARE(form->items->textAt(1), longText);
    // The cut is made in what data() hands to the view; textAt above still gives all 300,003
    // characters.
    const QString shown = form->items->data(form->items->index(0, 0)).toString();
    QCOMPARE(shown, longText.left(ItemListModel::kShownCharacters));
    // The window paints the row without laying out the whole text.
    form->ListView1->viewport()->repaint();
}

// The .moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestItemList)
#include "test_item_list.moc"
