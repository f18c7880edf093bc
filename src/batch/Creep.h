#pragma once

#include <QString>

#include <optional>

namespace batch {

// Rounds to the nearest whole number, halves to the even one.
int roundHalfEven(double value);

// The bar's creep during a long encoder wait: from the 50th wait cycle on the
// bar shows how long it has waited, and at cycles 50, 200, 350 ... its value
// moves on by one step (a tenth of one item's share), never beyond the cap.
struct Creep
{
    int step = 0;
    int cap = 0;
};

// Step and cap for a batch of `count` items whose bar stood at `value`.
Creep creepFor(int count, int value);

// The value the bar is set to in a wait cycle, or nothing in cycles that
// leave it alone.
std::optional<int> creepValue(int count, int value, int cycle);

// The bar's text in a wait cycle from the 50th on.
QString waitingText(const QString& savedText, int cycle);

// The first cycle that shows the waiting text.
inline constexpr int kFirstWaitingCycle = 50;

} // namespace batch
