#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace table {

// The most items one series adds.
inline constexpr qint64 kMaxSeriesItems = 1000000;
// The widest zero padding: wider than any 64-bit number's digits.
inline constexpr int kMaxSeriesPadding = 20;
// The most characters all items of one series may hold together, so that a
// long prefix or suffix times a million items cannot exhaust the memory.
inline constexpr qint64 kMaxSeriesCharacters = 100000000;

// Numbered texts: prefix, number, suffix for each number from start towards
// end in steps of step, end included when a step lands on it.
struct SeriesSpec
{
    QString prefix;
    qint64 start = 1;
    qint64 end = 10;
    qint64 step = 1;
    int padding = 0; // the number's digits are padded with zeros to this width
    QString suffix;
};

// How many items a series makes, or why it is refused.
struct SeriesCount
{
    qint64 count = 0; // 0 when refused
    QString problem;  // empty when the series can be made
    bool ok() const { return problem.isEmpty(); }
};

SeriesCount seriesCount(const SeriesSpec& spec);

// A number as items show it: plain digits padded with zeros to the width, a
// minus sign before them ("-007" for -7 at width 3). A width narrower than the
// number leaves the number whole.
QString seriesNumber(qint64 value, int padding);

// The text of the item at index (from 0, below the count).
QString seriesItem(const SeriesSpec& spec, qint64 index);

// Every item in order; none when the series is refused.
QStringList seriesItems(const SeriesSpec& spec);

// One line about the series: its count with the first and the last item
// ("1,000 items: A-0001 … A-1000"), or the reason it is refused.
QString seriesExample(const SeriesSpec& spec);

} // namespace table
