// The series dialog filled in as a user does: the example line and the OK
// button follow every field, and numbers take the whole 64-bit range.
#include "SeriesFill.h"
#include "dialogs/SeriesDialog.h"

#include <QLabel>
#include <QtTest>

using table::SeriesDialog;

namespace {

// Gives the line as the label shows it now. A refused series puts its reason in the same label, so
// tests read both through here.
QString example(SeriesDialog& dialog)
{
    return child<QLabel>(dialog, "exampleLabel")->text();
}

bool okEnabled(SeriesDialog& dialog)
{
    return dialogButton(dialog, QDialogButtonBox::Ok)->isEnabled();
}

// The wording is the same for the three number fields; what is the field's name in the sentence:
// start, end or step.
QString notANumber(const char* what)
{
    return QStringLiteral("The %1 must be a whole number from -9223372036854775808 to "
                          "9223372036854775807.")
        .arg(QLatin1String(what));
}

} // namespace

class TestSeriesDialog : public QObject
{
    Q_OBJECT

private slots:
    void opensWithOneToTen()
    {
        SeriesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Series"));
        QCOMPARE(example(dialog), QStringLiteral("10 items: 1 … 10"));
        QVERIFY(okEnabled(dialog));
        // spec() is optional and is checked before it is read, since it holds nothing while a
        // number field has no valid number.
        const std::optional<table::SeriesSpec> spec = dialog.spec();
        QVERIFY(spec);
        QCOMPARE(spec->start, qint64(1));
        QCOMPARE(spec->end, qint64(10));
        QCOMPARE(spec->step, qint64(1));
        QCOMPARE(spec->padding, 0);
        QVERIFY(spec->prefix.isEmpty());
        QVERIFY(spec->suffix.isEmpty());
    }

    void exampleFollowsTheFields_data()
    {
        QTest::addColumn<SeriesFields>("fields");
        QTest::addColumn<QString>("example");
        QTest::addColumn<bool>("ok");

        QTest::newRow("padded with prefix") << SeriesFields{"A-", "1", "1000", "1", "4", ""}
                                            << "1,000 items: A-0001 … A-1000" << true;
        // The numbers are 10, 7, 4 and 1, so this step lands exactly on the end.
        QTest::newRow("negative step with suffix")
            << SeriesFields{"", "10", "1", "-3", "0", ".png"} << "4 items: 10.png … 1.png" << true;
        QTest::newRow("single item")
            << SeriesFields{"n", "-7", "-7", "1", "3", ""} << "1 item: n-007" << true;
        QTest::newRow("exactly 1,000,000") << SeriesFields{"", "1", "1000000", "1", "0", ""}
                                           << "1,000,000 items: 1 … 1000000" << true;
        QTest::newRow("1,000,001")
            << SeriesFields{"", "1", "1000001", "1", "0", ""}
            << "More than 1,000,000 items: use a larger step or a shorter range." << false;
        QTest::newRow("step 0") << SeriesFields{"", "1", "10", "0", "0", ""}
                                << "The step cannot be 0." << false;
        QTest::newRow("end before start")
            << SeriesFields{"", "10", "1", "1", "0", ""}
            << "The end comes before the start: use a negative step." << false;
        QTest::newRow("end after start, negative step")
            << SeriesFields{"", "1", "10", "-1", "0", ""}
            << "The end comes after the start: use a positive step." << false;
        // Adding the step twice to the smallest number gives -1 and then 9223372036854775806.
        // Padding 20 puts one zero before the 19 digits, after the sign.
        QTest::newRow("64-bit extremes")
            << SeriesFields{"",
                            "-9223372036854775808",
                            "9223372036854775807",
                            "9223372036854775807",
                            "20",
                            ""}
            << "3 items: -09223372036854775808 … 09223372036854775806" << true;
        QTest::newRow("start empty")
            << SeriesFields{"", "", "10", "1", "0", ""} << notANumber("start") << false;
        // One more than the largest 64-bit number. It has 19 digits, so the field lets it be
        // typed, and it is refused only when the text is turned into a number.
        QTest::newRow("end beyond 64 bits")
            << SeriesFields{"", "1", "9223372036854775808", "1", "0", ""} << notANumber("end")
            << false;
        // A lone minus sign has to be allowed in the field, or no negative number could be typed;
        // until a digit follows, it counts as no number.
        QTest::newRow("step only a minus sign")
            << SeriesFields{"", "1", "10", "-", "0", ""} << notANumber("step") << false;
    }
    void exampleFollowsTheFields()
    {
        QFETCH(SeriesFields, fields);
        QFETCH(QString, example);
        QFETCH(bool, ok);
        SeriesDialog dialog;
        fillSeriesDialog(dialog, fields);
        // The fetched variable example hides the function of that name, so the function is reached
        // through the global scope.
        QCOMPARE(::example(dialog), example);
        QCOMPARE(okEnabled(dialog), ok);
    }

    void seriesHoldsTheFields()
    {
        SeriesDialog dialog;
        // The end lies 808 above the smallest number and would be rounded if it passed through a
        // double. The blanks at the ends of the prefix and suffix check that neither is trimmed.
        fillSeriesDialog(
            dialog, {"Lot %1 ", "-9223372036854775808", "-9223372036854775000", "7", "12", " end"});
        const std::optional<table::SeriesSpec> spec = dialog.spec();
        QVERIFY(spec);
        QCOMPARE(spec->prefix, QStringLiteral("Lot %1 "));
        QCOMPARE(spec->start, std::numeric_limits<qint64>::min());
        QCOMPARE(spec->end, qint64(-9223372036854775000));
        QCOMPARE(spec->step, qint64(7));
        QCOMPARE(spec->padding, 12);
        QCOMPARE(spec->suffix, QStringLiteral(" end"));

        // None while a number field holds no number.
        typeInto(child<QLineEdit>(dialog, "endEdit"), QStringLiteral("-"));
        QVERIFY(!dialog.spec());
    }

    void numberFieldsTakeOnlyNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");

        // A refused key is dropped and the keys after it still count, so 1a2b3 leaves 123 instead
        // of stopping at the first letter.
        QTest::newRow("letters") << "1a2b3"
                                 << "123";
        QTest::newRow("plus sign") << "+5"
                                   << "5";
        // A minus sign is taken only at the front, so the second key is dropped and 55 remains.
        QTest::newRow("minus after digits") << "5-5"
                                            << "55";
        QTest::newRow("group separators") << "1,000"
                                          << "1000";
        QTest::newRow("blanks") << " 4 2 "
                                << "42";
        // 20 digits are typed and the last, 0, is dropped. The sign is not counted among the 19.
        QTest::newRow("more than 19 digits") << "-12345678901234567890"
                                             << "-1234567890123456789";
    }
    void numberFieldsTakeOnlyNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SeriesDialog dialog;
        // The same typing goes into each of the three fields, so a field without the shared rule
        // fails by itself.
        for (const char* name : {"startEdit", "endEdit", "stepEdit"}) {
            auto* field = child<QLineEdit>(dialog, name);
            typeInto(field, typed);
            QCOMPARE(field->text(), kept);
        }
    }

    void paddingSpinStopsAtTwenty()
    {
        SeriesDialog dialog;
        auto* padding = child<QSpinBox>(dialog, "paddingSpin");
        QCOMPARE(padding->minimum(), 0);
        QCOMPARE(padding->maximum(), 20);
        // 2 alone is in range, but 25 is not. The check below only bounds the value and leaves
        // open whether the second key is refused or the value is corrected.
        typeInto(padding->findChild<QLineEdit*>(), QStringLiteral("25"));
        QVERIFY(padding->value() <= 20);
        QVERIFY(okEnabled(dialog));
    }

    // Enter in a field presses OK only while OK is enabled.
    void enterAcceptsOnlyASeriesThatCanBeMade()
    {
        SeriesDialog dialog;
        // show() returns at once, unlike exec(), so the test can send keys itself. The dialog must
        // really be on screen, because visibility is what tells whether Enter closed it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* step = child<QLineEdit>(dialog, "stepEdit");
        typeInto(step, QStringLiteral("0"));
        QVERIFY(!okEnabled(dialog));
        QTest::keyClick(step, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that nobody has answered, so it is the
        // visibility check before it that shows Enter did nothing.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // The same dialog goes on with a step that works: 1, 3, 5, 7, 9. This also shows that OK
        // comes back after a refusal.
        typeInto(step, QStringLiteral("2"));
        QCOMPARE(example(dialog), QStringLiteral("5 items: 1 … 9"));
        QVERIFY(okEnabled(dialog));
        QTest::keyClick(step, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestSeriesDialog)
#include "test_series_dialog.moc"
