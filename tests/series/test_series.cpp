// The rules of a numbered series: how many items it makes or why it is
// refused, how its numbers are written, and its items and example line.
#include "table/Series.h"

#include <QtTest>

#include <limits>

using table::SeriesSpec;

// Lets a SeriesSpec travel in a QVariant, which addColumn and QFETCH need to carry it from the
// data rows to the tests.
Q_DECLARE_METATYPE(SeriesSpec)

namespace {

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Builds a spec in one expression for the data rows. The numbers come first and the texts last, so
// a row that is only about counting can leave out padding, prefix and suffix.
SeriesSpec series(qint64 start, qint64 end, qint64 step, int padding = 0,
                  const QString& prefix = QString(), const QString& suffix = QString())
{
    SeriesSpec spec;
    spec.prefix = prefix;
    spec.start = start;
    spec.end = end;
    spec.step = step;
    spec.padding = padding;
    spec.suffix = suffix;
    return spec;
}

// The refusals are compared whole, and both the count rows and the example rows use them, so a
// change of wording in the series code has to be made here too.
const QString kStepZero = QStringLiteral("The step cannot be 0.");
const QString kEndBeforeStart =
    QStringLiteral("The end comes before the start: use a negative step.");
const QString kEndAfterStart =
    QStringLiteral("The end comes after the start: use a positive step.");
const QString kTooMany =
    QStringLiteral("More than 1,000,000 items: use a larger step or a shorter range.");
const QString kTooLong = QStringLiteral(
    "The items would be too long to hold: shorten the prefix or the suffix, or make fewer items.");
const QString kPaddingTooWide = QStringLiteral("The padding must be from 0 to 20 digits.");

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once for
// each row it added.
class TestSeries : public QObject
{
    Q_OBJECT

private slots:
    void count_data()
    {
        QTest::addColumn<SeriesSpec>("spec");
        QTest::addColumn<qint64>("count");    // 0 when refused
        QTest::addColumn<QString>("problem"); // empty when accepted

        QTest::newRow("one to ten") << series(1, 10, 1) << qint64(10) << QString();
        // The items are 1, 5 and 9; the next, 13, would pass the end, so an end that the step does
        // not hit is simply not reached.
        QTest::newRow("step past the end") << series(1, 10, 4) << qint64(3) << QString();
        QTest::newRow("negative step") << series(10, 1, -3) << qint64(4) << QString();
        QTest::newRow("single item, start == end") << series(5, 5, 1) << qint64(1) << QString();
        QTest::newRow("single item, start == end, negative step")
            << series(5, 5, -7) << qint64(1) << QString();
        QTest::newRow("step wider than the range") << series(1, 5, 100) << qint64(1) << QString();
        QTest::newRow("step 0") << series(1, 10, 0) << qint64(0) << kStepZero;
        // A step of 0 is refused even here, where one item would satisfy the range; the check does
        // not depend on start and end.
        QTest::newRow("step 0, start == end") << series(3, 3, 0) << qint64(0) << kStepZero;
        QTest::newRow("end before start") << series(10, 1, 1) << qint64(0) << kEndBeforeStart;
        QTest::newRow("end after start, negative step")
            << series(1, 10, -1) << qint64(0) << kEndAfterStart;
        QTest::newRow("exactly 1,000,000") << series(1, 1000000, 1) << qint64(1000000) << QString();
        QTest::newRow("1,000,001") << series(1, 1000001, 1) << qint64(0) << kTooMany;
        // 2999999 / 3 rounds down to 999999 steps, and the start itself makes it 1,000,000 items.
        // One more in the end, 3000000, gives 1,000,000 steps and so one item too many.
        QTest::newRow("exactly 1,000,000 by threes")
            << series(0, 2999999, 3) << qint64(1000000) << QString();
        QTest::newRow("1,000,001 by threes") << series(0, 3000000, 3) << qint64(0) << kTooMany;
        QTest::newRow("exactly 1,000,000 downwards")
            << series(0, -999999, -1) << qint64(1000000) << QString();
        QTest::newRow("1,000,001 downwards") << series(0, -1000000, -1) << qint64(0) << kTooMany;
        // The whole 64-bit range: its width does not fit a signed number.
        QTest::newRow("whole range by ones") << series(kMin, kMax, 1) << qint64(0) << kTooMany;
        QTest::newRow("whole range downwards by ones")
            << series(kMax, kMin, -1) << qint64(0) << kTooMany;
        // The items are kMin, then kMin + kMax = -1, then -1 + kMax = kMax - 1. Another step would
        // pass the end.
        QTest::newRow("whole range, largest step")
            << series(kMin, kMax, kMax) << qint64(3) << QString();
        // kMax + kMin = -1 is the second and last item. This step has no positive counterpart in
        // 64 bits, so negating it as a signed number would overflow.
        QTest::newRow("whole range downwards, smallest step")
            << series(kMax, kMin, kMin) << qint64(2) << QString();
        // The width is 18446744073709551615. Divided by this step it gives 999,999 whole steps,
        // because 1,000,000 steps would need 18446744073710000000. With the step one smaller,
        // 1,000,000 steps need 18446744073709000000, which fits, and the series has one item too
        // many.
        QTest::newRow("whole range in 1,000,000 items")
            << series(kMin, kMax, 18446744073710) << qint64(1000000) << QString();
        QTest::newRow("whole range in 1,000,001 items")
            << series(kMin, kMax, 18446744073709) << qint64(0) << kTooMany;
        // The direction has to come from comparing start with end: kMin - kMax does not fit a
        // signed number, so the sign of that difference cannot be relied on.
        QTest::newRow("end before start at the extremes")
            << series(kMax, kMin, kMax) << qint64(0) << kEndBeforeStart;
        // Both ends of the allowed padding are pinned: 0 is the default of the other rows and 20
        // is accepted here, while 21 and -1 are refused.
        QTest::newRow("padding 20") << series(1, 2, 1, 20) << qint64(2) << QString();
        QTest::newRow("padding 21") << series(1, 2, 1, 21) << qint64(0) << kPaddingTooWide;
        QTest::newRow("negative padding") << series(1, 2, 1, -1) << qint64(0) << kPaddingTooWide;
        // 1,000,000 items of up to 100 characters: the most text a series holds.
        QTest::newRow("1,000,000 items of 100 characters")
            << series(1, 1000000, 1, 0, QString(93, u'x')) << qint64(1000000) << QString();
        // 90 + 7 + 4 = 101 characters, but only for the last item, 1000000; the others have 100 or
        // fewer. The series is refused all the same, so the longest item decides.
        QTest::newRow("1,000,000 items of 101 characters")
            << series(1, 1000000, 1, 0, QString(90, u'x'), QStringLiteral("yyyy")) << qint64(0)
            << kTooLong;
    }
    void count()
    {
        QFETCH(SeriesSpec, spec);
        QFETCH(qint64, count);
        QFETCH(QString, problem);
        const table::SeriesCount result = table::seriesCount(spec);
        // A failed QCOMPARE leaves the function, so the problem is compared first: its text tells
        // more about a wrong row than a wrong count does.
        QCOMPARE(result.problem, problem);
        QCOMPARE(result.ok(), problem.isEmpty());
        QCOMPARE(result.count, count);
        // The items are as many as counted; a refused series makes none.
        QCOMPARE(qint64(table::seriesItems(spec).size()), count);
    }

    void number_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("text");

        QTest::newRow("no padding") << qint64(7) << 0 << "7";
        QTest::newRow("padded") << qint64(7) << 3 << "007";
        // Padding counts digits only. The sign is written in front and takes none of the width, so
        // -7 at padding 3 has four characters.
        QTest::newRow("negative, sign before the zeros") << qint64(-7) << 3 << "-007";
        QTest::newRow("narrower than the number") << qint64(12345) << 3 << "12345";
        QTest::newRow("negative, narrower than the number") << qint64(-12345) << 2 << "-12345";
        QTest::newRow("as wide as the number") << qint64(-123) << 3 << "-123";
        QTest::newRow("zero") << qint64(0) << 0 << "0";
        QTest::newRow("zero padded") << qint64(0) << 4 << "0000";
        QTest::newRow("no group separators") << qint64(1234567) << 0 << "1234567";
        // The magnitude 9223372036854775808 is one more than kMax, so the digits cannot be had by
        // negating the value as a qint64.
        QTest::newRow("smallest") << qint64(kMin) << 0 << "-9223372036854775808";
        // 19 digits are filled up to 20 with one zero, and the sign makes 21 characters.
        QTest::newRow("smallest padded") << qint64(kMin) << 20 << "-09223372036854775808";
        QTest::newRow("largest padded") << qint64(kMax) << 20 << "09223372036854775807";
    }
    void number()
    {
        QFETCH(qint64, value);
        QFETCH(int, padding);
        QFETCH(QString, text);
        QCOMPARE(table::seriesNumber(value, padding), text);
    }

    void items_data()
    {
        QTest::addColumn<SeriesSpec>("spec");
        QTest::addColumn<QStringList>("items");

        QTest::newRow("prefix, padding, suffix")
            << series(1, 3, 1, 4, QStringLiteral("A-"), QStringLiteral(".txt"))
            << QStringList{"A-0001.txt", "A-0002.txt", "A-0003.txt"};
        // After 2 the next number would be -2, below the end of 0, so the end itself is not among
        // the items.
        QTest::newRow("negative step stops before the end")
            << series(10, 0, -4) << QStringList{"10", "6", "2"};
        QTest::newRow("across zero, padded")
            << series(-2, 2, 2, 2) << QStringList{"-02", "00", "02"};
        QTest::newRow("padding narrower than the numbers")
            << series(998, 1001, 1, 3) << QStringList{"998", "999", "1000", "1001"};
        QTest::newRow("single item")
            << series(5, 5, 1, 0, QStringLiteral("n")) << QStringList{"n5"};
        // Typed text such as %1 must not be taken for a place marker. Chained QString::arg calls
        // would replace markers that came in with the prefix or suffix.
        QTest::newRow("placeholders in the texts stay as typed")
            << series(1, 2, 1, 0, QStringLiteral("%1 "), QStringLiteral(" %2"))
            << QStringList{"%1 1 %2", "%1 2 %2"};
        QTest::newRow("whole range, largest step")
            << series(kMin, kMax, kMax)
            << QStringList{"-9223372036854775808", "-1", "9223372036854775806"};
        QTest::newRow("whole range downwards, smallest step")
            << series(kMax, kMin, kMin) << QStringList{"9223372036854775807", "-1"};
        // The last item is kMax itself. Code that adds the step first and compares with the end
        // afterwards would overflow here; the next row is the same case at kMin.
        QTest::newRow("up to the largest")
            << series(kMax - 2, kMax, 1)
            << QStringList{"9223372036854775805", "9223372036854775806", "9223372036854775807"};
        QTest::newRow("down to the smallest")
            << series(kMin + 1, kMin, -1)
            << QStringList{"-9223372036854775807", "-9223372036854775808"};
        QTest::newRow("refused") << series(1, 10, 0) << QStringList();
    }
    void items()
    {
        QFETCH(SeriesSpec, spec);
        QFETCH(QStringList, items);
        QCOMPARE(table::seriesItems(spec), items);
    }

    void largestSeries_data()
    {
        QTest::addColumn<SeriesSpec>("spec");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("one to a million, padded") << series(1, 1000000, 1, 7) << "0000001"
                                                  << "1000000";
        // index * step passes the 64-bit range; the items do not.
        QTest::newRow("whole range") << series(kMin, kMax, 18446744073710) << "-9223372036854775808"
                                     << "9223353590111150482";
    }
    // Checks the length and both ends of a series of the greatest size, since listing a million
    // expected items is not practical.
    void largestSeries()
    {
        QFETCH(SeriesSpec, spec);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList items = table::seriesItems(spec);
        QCOMPARE(qint64(items.size()), table::kMaxSeriesItems);
        QCOMPARE(items.first(), first);
        QCOMPARE(items.last(), last);
        // Indexes count from 0, so the last is 999,999. In the whole range row, 999,999 *
        // 18446744073710 = 18446725626965926290 exceeds a signed 64-bit number, yet added to kMin
        // it gives 9223353590111150482, which fits. A single item asked for by index must agree
        // with the list.
        QCOMPARE(table::seriesItem(spec, table::kMaxSeriesItems - 1), last);
    }

    void example_data()
    {
        QTest::addColumn<SeriesSpec>("spec");
        QTest::addColumn<QString>("example");

        // The count is written with group separators, but the numbers inside the items are not:
        // 1,000 items end in A-1000.
        QTest::newRow("first and last with the count")
            << series(1, 1000, 1, 4, QStringLiteral("A-")) << "1,000 items: A-0001 … A-1000";
        // The line shows the last item made, 9, and not the end that was asked for, 10.
        QTest::newRow("the last the step lands on") << series(0, 10, 3) << "4 items: 0 … 9";
        QTest::newRow("one item") << series(5, 5, 1, 2) << "1 item: 05";
        QTest::newRow("two items") << series(-1, 1, 2) << "2 items: -1 … 1";
        // The prefix %1, the number 1 and the suffix %3 join to %11%3, which a further arg call
        // could read as marker 11.
        QTest::newRow("placeholders stay as typed")
            << series(1, 2, 1, 0, QStringLiteral("%1"), QStringLiteral("%3"))
            << "2 items: %11%3 … %12%3";
        // For a refused series the example line is the refusal itself, so one text serves both
        // cases.
        QTest::newRow("step 0") << series(1, 10, 0) << kStepZero;
        QTest::newRow("end before start") << series(10, 1, 1) << kEndBeforeStart;
        QTest::newRow("1,000,001 items") << series(0, 1000000, 1) << kTooMany;
        // 300 letters and one digit make 301 characters. The first 200 are shown with the full
        // length after them, so the number is cut off and both items look alike.
        QTest::newRow("long items are cut for the example")
            << series(1, 2, 1, 0, QString(300, u'p'))
            << QStringLiteral("2 items: %1… (301 characters) … %2… (301 characters)")
                   .arg(QString(200, u'p'), QString(200, u'p'));
    }
    void example()
    {
        QFETCH(SeriesSpec, spec);
        QFETCH(QString, example);
        QCOMPARE(table::seriesExample(spec), example);
    }
};

// These rules need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSeries)
#include "test_series.moc"
