#include "table/Series.h"

#include "util/DisplayText.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace table {

namespace {

// The size of a number without its sign; the smallest 64-bit number too.
quint64 magnitude(qint64 value)
{
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

// The 64-bit number with this two's-complement bit pattern.
qint64 fromBits(quint64 bits)
{
    if (bits <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(bits);
    return -qint64(~bits) - 1;
}

QString countText(qint64 count)
{
    return QLocale(QLocale::English).toString(count);
}

SeriesCount refused(const QString& problem)
{
    SeriesCount result;
    result.problem = problem;
    return result;
}

} // namespace

SeriesCount seriesCount(const SeriesSpec& spec)
{
    if (spec.step == 0)
        return refused(QStringLiteral("The step cannot be 0."));
    if (spec.padding < 0 || spec.padding > kMaxSeriesPadding)
        return refused(
            QStringLiteral("The padding must be from 0 to %1 digits.").arg(kMaxSeriesPadding));
    if (spec.step > 0 && spec.end < spec.start)
        return refused(QStringLiteral("The end comes before the start: use a negative step."));
    if (spec.step < 0 && spec.end > spec.start)
        return refused(QStringLiteral("The end comes after the start: use a positive step."));

    // Unsigned arithmetic: the distance between the two extreme 64-bit
    // numbers does not fit a signed one.
    const quint64 distance = spec.step > 0 ? quint64(spec.end) - quint64(spec.start)
                                           : quint64(spec.start) - quint64(spec.end);
    const quint64 steps = distance / magnitude(spec.step);
    if (steps >= quint64(kMaxSeriesItems))
        return refused(QStringLiteral("More than %1 items: use a larger step or a shorter range.")
                           .arg(countText(kMaxSeriesItems)));

    SeriesCount result;
    result.count = qint64(steps) + 1;
    // No item is longer than the first or the last: the numbers between are
    // no larger, and those of the same sign no longer.
    const qint64 longest =
        std::max(seriesItem(spec, 0).size(), seriesItem(spec, result.count - 1).size());
    if (result.count * longest > kMaxSeriesCharacters)
        return refused(QStringLiteral("The items would be too long to hold: shorten the prefix "
                                      "or the suffix, or make fewer items."));
    return result;
}

QString seriesNumber(qint64 value, int padding)
{
    QString digits = QString::number(magnitude(value));
    if (digits.size() < padding)
        digits.prepend(QString(padding - digits.size(), u'0'));
    if (value < 0)
        digits.prepend(u'-');
    return digits;
}

QString seriesItem(const SeriesSpec& spec, qint64 index)
{
    // Wraps around in unsigned arithmetic and lands on the item's number,
    // which lies between start and end, even where index * step alone would
    // not fit.
    const qint64 value = fromBits(quint64(spec.start) + quint64(index) * quint64(spec.step));
    return spec.prefix + seriesNumber(value, spec.padding) + spec.suffix;
}

QStringList seriesItems(const SeriesSpec& spec)
{
    const SeriesCount count = seriesCount(spec);
    QStringList items;
    if (!count.ok())
        return items;
    items.reserve(count.count);
    for (qint64 index = 0; index < count.count; ++index)
        items.append(seriesItem(spec, index));
    return items;
}

QString seriesExample(const SeriesSpec& spec)
{
    const SeriesCount count = seriesCount(spec);
    if (!count.ok())
        return count.problem;
    const QString first = shortenedForDisplay(seriesItem(spec, 0));
    if (count.count == 1)
        return QStringLiteral("1 item: %1").arg(first);
    const QString last = shortenedForDisplay(seriesItem(spec, count.count - 1));
    return QStringLiteral("%1 items: %2 … %3").arg(countText(count.count), first, last);
}

} // namespace table
