/*
 * Works out from numbers alone what a progress bar shows during a long wait, keeping no state
 * between calls. The caller passes the same count and starting value in every cycle; creepValue
 * gets step and cap from creepFor.
 */
#include "batch/Creep.h"

#include <cmath>
#include <limits>

namespace batch {

namespace {

constexpr int kCreepEvery = 150;

} // namespace

int roundHalfEven(double value)
{
    // The default floating-point rounding mode rounds halves to even.
    const double rounded = std::nearbyint(value);
    // Negated so that NaN also stops here and never reaches the cast.
    if (!(rounded > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(rounded < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

Creep creepFor(int count, int value)
{
    Creep creep;
    const double share = 100.0 / count;
    // With 4 items and value 25 the share is 25, the step 2 (2.5 rounds to even) and the cap 48.
    creep.step = roundHalfEven(share / 10.0);
    creep.cap = roundHalfEven(share + value - creep.step);
    return creep;
}

std::optional<int> creepValue(int count, int value, int cycle)
{
    const int waited = cycle - kFirstWaitingCycle;
    if (count < 1 || waited < 0 || waited % kCreepEvery != 0)
        return std::nullopt;
    const Creep creep = creepFor(count, value);
    // Counts from the starting value, not the bar's last one: with step 2, cycle 350 gives 25 + 2
    // * 2 = 29.
    const double estimate = value + double(waited) / kCreepEvery * creep.step;
    if (estimate < creep.cap)
        return roundHalfEven(estimate);
    return creep.cap;
}

QString waitingText(const QString& savedText, int cycle)
{
    QString text = savedText;
    if (!text.isEmpty())
        text += QStringLiteral(", ");
    return text + QStringLiteral("Please wait.. ") + QString::number(cycle - kFirstWaitingCycle);
}

} // namespace batch
