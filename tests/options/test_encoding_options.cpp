// The four encoding options: list contents, restore at start-up, write-through
// to the settings store and the focus-loss check of the module size.
#include "NumericCases.h"
#include "TestEnvironment.h"

#include "app/Form1.h"
#include "pipeline/NumericTest.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps index order, so comparing the result with an expected list checks the order of the items
// as well as their text.
QStringList itemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

// Finds the box by its Qt object name. The tests use the same string as the key in the settings
// store, so "Combo3" names both the control and its stored value. findChild returns null for a
// name that no combo box has, and callers use the result unchecked.
QComboBox* listNamed(Form1& form, const QString& name)
{
    return form.findChild<QComboBox*>(name);
}

// Shows the window and makes it the active one, so focus moves for real.
void showActive(Form1& form)
{
    form.show();
    // A widget has the keyboard focus only while its window is active, so the focus checks in the
    // tests depend on this step and on the wait after it.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Makes another top-level window the active one, as the window system does
// when the user switches between programs.
void switchTo(QWidget& window)
{
    // windowHandle() is null until the widget has a native window, so the window must have been
    // shown before it is passed in. The request is only passed on to the window system, hence the
    // wait on the next line.
    window.windowHandle()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Shows the window, puts the focus into the module size box and empties it.
void startEditingModuleSize(Form1& form)
{
    // The window has to be active first: in an inactive window setFocus() only marks the box for
    // later, and the hasFocus() check would fail.
    showActive(form);
    form.Text1->setFocus();
    QVERIFY(form.Text1->hasFocus());
    // After a start with an empty store the box holds "4", so clearing it is a text change and
    // writes the empty text to the store as well.
    form.Text1->clear();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data first to get the rows for the slot of the same name. The class has no fields: each test
// that needs a window builds its own TestEnvironment and form.
class TestEncodingOptions : public QObject
{
    Q_OBJECT

private slots:
    void listContents();
    void firstStartWithEmptyStore();
    void restoresStoredValues_data();
    void restoresStoredValues();
    void refusesValueThatIsNoItem_data();
    void refusesValueThatIsNoItem();
    void unreadableStoreLeavesControlsAsTheyWere();
    void userChoiceWritesThrough();
    void isNumeric_data();
    void isNumeric();
    void typingWritesEveryKeystroke();
    void focusLossResetsNonNumber_data();
    void focusLossResetsNonNumber();
    void popupOfTheBoxIsNoFocusLoss();
    void switchingToAnotherWindowIsNoFocusLoss();
    void closingTheWindowChecksTheBox();
};

void TestEncodingOptions::listContents()
{
    TestEnvironment env;
    // The environment is declared before the form in each test, so the form is destroyed first and
    // the environment outlives it.
    auto form = env.makeForm();

    QCOMPARE(itemsOf(form->Combo1),
             QStringList({QStringLiteral("Binary/byte"), QStringLiteral("Alphanumeric"),
                          QStringLiteral("Numeric only")}));
    QCOMPARE(itemsOf(form->Combo2), QStringList({QStringLiteral("L"), QStringLiteral("M"),
                                                 QStringLiteral("Q"), QStringLiteral("H")}));
    // Versions run from 2 to 40 without gaps, which gives 40 - 2 + 1 = 39 entries. Version v
    // therefore sits at index v - 2.
    QStringList versions;
    for (int v = 2; v <= 40; ++v)
        versions.append(QString::number(v));
    QCOMPARE(itemsOf(form->Combo3), versions);
    QCOMPARE(form->Combo3->count(), 39);

    // The lists accept only their own items.
    for (QComboBox* list : {form->Combo1, form->Combo2, form->Combo3})
        QVERIFY(!list->isEditable());
}

void TestEncodingOptions::firstStartWithEmptyStore()
{
    TestEnvironment env;
    // The keys must be missing before the form is built; otherwise the values checked below could
    // come from the store and not from the defaults.
    for (const char* key : {"Combo1", "Combo2", "Combo3", "Text1"})
        QCOMPARE(stored(QLatin1String(key)), kNoValue);

    auto form = env.makeForm();

    QVERIFY(env.reports().isEmpty());
    QCOMPARE(form->Combo1->currentText(), QStringLiteral("Binary/byte"));
    QCOMPARE(form->Combo2->currentText(), QStringLiteral("M"));
    // The defaults are not simply the first items: "M" is at index 1 and "7" at index 5 of their
    // lists.
    QCOMPARE(form->Combo3->currentText(), QStringLiteral("7"));
    QCOMPARE(form->Text1->text(), QStringLiteral("4"));
    // The restore counts as a change: all four values are in the store now.
    QCOMPARE(stored(QStringLiteral("Combo1")), QStringLiteral("Binary/byte"));
    QCOMPARE(stored(QStringLiteral("Combo2")), QStringLiteral("M"));
    QCOMPARE(stored(QStringLiteral("Combo3")), QStringLiteral("7"));
    QCOMPARE(stored(QStringLiteral("Text1")), QStringLiteral("4"));
}

void TestEncodingOptions::restoresStoredValues_data()
{
    // Column names and types must match the QFETCH lines of the test, and each row must stream its
    // values in column order. Plain literals fit the QString columns because Qt Test turns them
    // into QString.
    QTest::addColumn<QString>("combo1");
    QTest::addColumn<QString>("combo2");
    QTest::addColumn<QString>("combo3");
    QTest::addColumn<QString>("text1");

    QTest::newRow("last items") << "Numeric only"
                                << "H"
                                << "40"
                                << "8";
    QTest::newRow("first items") << "Binary/byte"
                                 << "L"
                                 << "2"
                                 << "1";
    QTest::newRow("middle items") << "Alphanumeric"
                                  << "Q"
                                  << "15"
                                  << "2.5";
    // The module size is restored without any check, the empty text as empty.
    QTest::newRow("module size not a number") << "Alphanumeric"
                                              << "Q"
                                              << "7"
                                              << "abc";
    QTest::newRow("module size empty") << "Binary/byte"
                                       << "M"
                                       << "7"
                                       << "";
    QTest::newRow("module size with blanks") << "Binary/byte"
                                             << "M"
                                             << "7"
                                             << " 8 ";
}

void TestEncodingOptions::restoresStoredValues()
{
    QFETCH(QString, combo1);
    QFETCH(QString, combo2);
    QFETCH(QString, combo3);
    QFETCH(QString, text1);
    TestEnvironment env;
    // The values must be in the store before makeForm(), since the form restores its controls
    // while it is being made.
    writeOwnSetting(QStringLiteral("Combo1"), combo1);
    writeOwnSetting(QStringLiteral("Combo2"), combo2);
    writeOwnSetting(QStringLiteral("Combo3"), combo3);
    writeOwnSetting(QStringLiteral("Text1"), text1);

    auto form = env.makeForm();

    QVERIFY(env.reports().isEmpty());
    QCOMPARE(form->Combo1->currentText(), combo1);
    QCOMPARE(form->Combo2->currentText(), combo2);
    QCOMPARE(form->Combo3->currentText(), combo3);
    QCOMPARE(form->Text1->text(), text1);
    // The write-through during the restore must not alter anything: "2.5", " 8 " and the empty
    // text come back exactly as they were stored.
    QCOMPARE(stored(QStringLiteral("Combo1")), combo1);
    QCOMPARE(stored(QStringLiteral("Combo2")), combo2);
    QCOMPARE(stored(QStringLiteral("Combo3")), combo3);
    QCOMPARE(stored(QStringLiteral("Text1")), text1);
}

void TestEncodingOptions::refusesValueThatIsNoItem_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("value");
    // The expected statement number depends only on the list, not on the bad value: 134 for
    // Combo1, 144 for Combo2 and 152 for Combo3.
    QTest::addColumn<int>("statement");

    QTest::newRow("version 41") << "Combo3"
                                << "41" << 152;
    QTest::newRow("version 1") << "Combo3"
                               << "1" << 152;
    // Items are matched as text, not as numbers, so "07" is refused although "7" is in the list.
    // The rows below show the same for letter case and for a trailing blank.
    QTest::newRow("version 07") << "Combo3"
                                << "07" << 152;
    QTest::newRow("version empty") << "Combo3"
                                   << "" << 152;
    QTest::newRow("level X") << "Combo2"
                             << "X" << 144;
    QTest::newRow("level in small letters") << "Combo2"
                                            << "q" << 144;
    QTest::newRow("datatype Kanji") << "Combo1"
                                    << "Kanji" << 134;
    QTest::newRow("datatype with a blank after") << "Combo1"
                                                 << "Numeric only " << 134;
}

void TestEncodingOptions::refusesValueThatIsNoItem()
{
    QFETCH(QString, list);
    QFETCH(QString, value);
    QFETCH(int, statement);
    TestEnvironment env;
    // Valid values for all three lists; the loop below swaps in the bad one for the list under
    // test. For the row "version 41" the store gets "Numeric only", "Q" and "41".
    const QHash<QString, QString> others = {
        {QStringLiteral("Combo1"), QStringLiteral("Numeric only")},
        {QStringLiteral("Combo2"), QStringLiteral("Q")},
        {QStringLiteral("Combo3"), QStringLiteral("10")}};
    for (auto it = others.begin(); it != others.end(); ++it)
        writeOwnSetting(it.key(), it.key() == list ? value : it.value());
    writeOwnSetting(QStringLiteral("Text1"), QStringLiteral("6"));

    auto form = env.makeForm();

    const QStringList reports = env.reports();
    // Exactly one report means that the refused value did not stop the load: the restores after it
    // still ran, as the checks on the other controls confirm.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reportedProcedure(reports.first()), QStringLiteral("Form_Load"));
    QCOMPARE(reportedStatement(reports.first()), statement);

    QComboBox* refused = listNamed(*form, list);
    // Index -1 is a combo box without a selection. The form does not fall back to the default item
    // when the stored value is refused.
    QCOMPARE(refused->currentIndex(), -1);
    QCOMPARE(refused->currentText(), QString());
    // The refused value stays in the store until the user picks an item.
    QCOMPARE(stored(list), value);

    // The other options are restored normally.
    for (auto it = others.begin(); it != others.end(); ++it) {
        if (it.key() == list)
            continue;
        QCOMPARE(listNamed(*form, it.key())->currentText(), it.value());
        QCOMPARE(stored(it.key()), it.value());
    }
    QCOMPARE(form->Text1->text(), QStringLiteral("6"));
    // The full item lists were still filled.
    QCOMPARE(form->Combo1->count(), 3);
    QCOMPARE(form->Combo2->count(), 4);
    QCOMPARE(form->Combo3->count(), 39);

    // Picking an item saves a valid value, and the next start has no report.
    refused->setCurrentIndex(1);
    const QString picked = refused->itemText(1);
    QCOMPARE(stored(list), picked);
    form.reset();
    // Drops the report of the first start, so that the check below speaks only for the second one.
    env.platform.shown.clear();
    form = env.makeForm();
    QVERIFY(env.reports().isEmpty());
    QCOMPARE(listNamed(*form, list)->currentText(), picked);
}

void TestEncodingOptions::unreadableStoreLeavesControlsAsTheyWere()
{
    TestEnvironment env;
    // A folder where the settings file should be: every read and write fails.
    QVERIFY(QDir().mkpath(env.settingsFile()));

    auto form = env.makeForm();

    QList<int> statements;
    // Only reports up to statement 154 count here, because the test is about the four restores.
    // Reports with higher numbers are left out of the comparison.
    for (const QString& report : env.reports())
        if (reportedStatement(report) <= 154)
            statements.append(reportedStatement(report));
    // Each failed read is reported on its own and the load goes on to the next control, so the
    // numbers appear in the order Combo1, Combo2, Combo3, Text1.
    QCOMPARE(statements, QList<int>({134, 144, 152, 154}));
    for (QComboBox* list : {form->Combo1, form->Combo2, form->Combo3})
        QCOMPARE(list->currentIndex(), -1);
    // The default "4" stands in for a missing value only. When the read fails, nothing is assigned
    // and the box keeps the text it had before the restore.
    QCOMPARE(form->Text1->text(), QStringLiteral("Text1"));
    // The lists are still filled.
    QCOMPARE(form->Combo3->count(), 39);
}

void TestEncodingOptions::userChoiceWritesThrough()
{
    TestEnvironment env;
    auto form = env.makeForm();
    showActive(*form);

    // Keyboard selection in a closed list changes the selection and saves it.
    form->Combo2->setFocus();
    // The store started empty, so the list stands on its default "M" and one step down reaches
    // "Q".
    QTest::keyClick(form->Combo2, Qt::Key_Down);
    QCOMPARE(form->Combo2->currentText(), QStringLiteral("Q"));
    QCOMPARE(stored(QStringLiteral("Combo2")), QStringLiteral("Q"));

    form->Combo3->setFocus();
    QTest::keyClick(form->Combo3, Qt::Key_End);
    QCOMPARE(stored(QStringLiteral("Combo3")), QStringLiteral("40"));

    form->Combo1->setFocus();
    // "Binary/byte" is already the first item, so Up has nowhere to go and the stored value must
    // stay the same. End then jumps to the last item.
    QTest::keyClick(form->Combo1, Qt::Key_Up);
    QCOMPARE(stored(QStringLiteral("Combo1")), QStringLiteral("Binary/byte"));
    QTest::keyClick(form->Combo1, Qt::Key_End);
    QCOMPARE(stored(QStringLiteral("Combo1")), QStringLiteral("Numeric only"));
}

void TestEncodingOptions::isNumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");

    // The same table checks the encoder's reading of size=.
    for (const numeric_cases::NumericCase& row : numeric_cases::kNumericCases)
        QTest::newRow(row.name) << QString::fromUtf8(row.text) << row.numeric;
}

void TestEncodingOptions::isNumeric()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(options::isNumeric(text), numeric);
}

void TestEncodingOptions::typingWritesEveryKeystroke()
{
    TestEnvironment env;
    auto form = env.makeForm();
    startEditingModuleSize(*form);
    // The box was emptied, not removed from the store: the key now holds an empty text, which the
    // next start restores as empty instead of using the default.
    QCOMPARE(stored(QStringLiteral("Text1")), QString());

    // Connected after the window's own write-through, so it sees each stored value.
    QStringList seen;
    QObject::connect(form->Text1, &QLineEdit::textChanged, form.get(),
                     [&seen] { seen.append(stored(QStringLiteral("Text1"))); });

    QTest::keyClicks(form->Text1, QStringLiteral("12"));

    // One entry per key: "1" was already stored before "2" arrived, so saving does not wait for
    // the focus to leave the box.
    QCOMPARE(seen, QStringList({QStringLiteral("1"), QStringLiteral("12")}));
    QCOMPARE(stored(QStringLiteral("Text1")), QStringLiteral("12"));
    QVERIFY(env.platform.shown.isEmpty());
}

void TestEncodingOptions::focusLossResetsNonNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("after");

    const QStringList ways = {QStringLiteral("Tab key"), QStringLiteral("click on Text2"),
                              QStringLiteral("focus to Combo3")};
    // Every typed text is combined with every way of leaving the box, 3 times 9 rows. The way is
    // part of the row name, as in "letters, Tab key", which keeps the names distinct.
    for (const QString& how : ways) {
        auto row = [&](const char* name, const QString& typed, const QString& after) {
            QTest::addRow("%s, %s", name, qPrintable(how)) << typed << how << after;
        };
        row("letters", QStringLiteral("abc"), QStringLiteral("4"));
        row("number then letters", QStringLiteral("4px"), QStringLiteral("4"));
        row("emptied", QString(), QStringLiteral("4"));
        row("blanks only", QStringLiteral("   "), QStringLiteral("4"));
        // Numbers stay exactly as typed, with their sign, exponent or blanks. The check asks only
        // whether the text is a number, not whether it makes sense as a size, so "-3" and "0" stay
        // too.
        row("2.5", QStringLiteral("2.5"), QStringLiteral("2.5"));
        row("-3", QStringLiteral("-3"), QStringLiteral("-3"));
        row("0", QStringLiteral("0"), QStringLiteral("0"));
        row("1E2", QStringLiteral("1E2"), QStringLiteral("1E2"));
        row("8 with blanks", QStringLiteral(" 8 "), QStringLiteral(" 8 "));
    }
}

void TestEncodingOptions::focusLossResetsNonNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, after);
    TestEnvironment env;
    auto form = env.makeForm();
    startEditingModuleSize(*form);
    QTest::keyClicks(form->Text1, typed);
    QCOMPARE(form->Text1->text(), typed);
    // The unchecked text is in the store by now, so the comparison at the end can tell whether the
    // reset reached the store too.
    QCOMPARE(stored(QStringLiteral("Text1")), typed);

    if (how == QLatin1String("Tab key"))
        QTest::keyClick(form->Text1, Qt::Key_Tab);
    else if (how == QLatin1String("click on Text2"))
        QTest::mouseClick(form->Text2, Qt::LeftButton);
    else
        form->Combo3->setFocus(Qt::OtherFocusReason);
    // Makes sure the focus has really moved; without this, a number that stays unchanged would
    // pass even if the box had never been left.
    QVERIFY(!form->Text1->hasFocus());

    QCOMPARE(form->Text1->text(), after);
    QCOMPARE(stored(QStringLiteral("Text1")), after);
    // No message either way.
    QVERIFY(env.platform.shown.isEmpty());
}

void TestEncodingOptions::popupOfTheBoxIsNoFocusLoss()
{
    TestEnvironment env;
    auto form = env.makeForm();
    startEditingModuleSize(*form);

    // A popup menu (like the box's context menu, used to paste) takes the
    // keyboard for a moment; the box keeps the focus and the emptied text.
    QMenu menu(form.get());
    menu.addAction(QStringLiteral("Paste"));
    menu.popup(form->Text1->mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // An empty text counts as no number, so the box would show "4" here if opening the popup had
    // run the check.
    QCOMPARE(form->Text1->text(), QString());
    menu.close();
    QCOMPARE(form->Text1->text(), QString());

    // Leaving the box for real still applies the check.
    QTest::keyClick(form->Text1, Qt::Key_Tab);
    QCOMPARE(form->Text1->text(), QStringLiteral("4"));
}

void TestEncodingOptions::switchingToAnotherWindowIsNoFocusLoss()
{
    TestEnvironment env;
    auto form = env.makeForm();
    startEditingModuleSize(*form);
    QTest::keyClicks(form->Text1, QStringLiteral("2."));

    // The user looks something up in another program's window and comes back.
    QWidget other;
    other.show();
    switchTo(other);
    QVERIFY(!form->Text1->hasFocus());
    QCOMPARE(form->Text1->text(), QStringLiteral("2."));
    switchTo(*form);
    // Qt gives the focus back to the widget that had it when the window becomes active again, so
    // the "5" typed next continues "2." to "2.5".
    QVERIFY(form->Text1->hasFocus());
    QTest::keyClicks(form->Text1, QStringLiteral("5"));
    QCOMPARE(form->Text1->text(), QStringLiteral("2.5"));
    QCOMPARE(stored(QStringLiteral("Text1")), QStringLiteral("2.5"));

    // A half-typed non-number left by switching away is checked once the user
    // moves on within the window.
    form->Text1->setText(QStringLiteral("2x"));
    switchTo(other);
    // "2x" is no number and would have turned into "4" if switching windows had run the check.
    // Only the Tab key below brings the reset.
    QCOMPARE(form->Text1->text(), QStringLiteral("2x"));
    switchTo(*form);
    QTest::keyClick(form->Text1, Qt::Key_Tab);
    QCOMPARE(form->Text1->text(), QStringLiteral("4"));
}

void TestEncodingOptions::closingTheWindowChecksTheBox()
{
    TestEnvironment env;
    auto form = env.makeForm();
    startEditingModuleSize(*form);
    QTest::keyClicks(form->Text1, QStringLiteral("abc"));
    // Confirms that "abc" was stored before closing, so the "4" found afterwards must come from
    // the close itself.
    QCOMPARE(stored(QStringLiteral("Text1")), QStringLiteral("abc"));
    form->close();
    QVERIFY(env.platform.ended);
    // The next start finds a number, as after any other way of leaving the box.
    QCOMPARE(stored(QStringLiteral("Text1")), QStringLiteral("4"));
}

// Creates the QApplication that the widgets need and runs the class. The .moc include after it
// brings in the meta-object code, which is needed there because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestEncodingOptions)
#include "test_encoding_options.moc"
