#pragma once

// Waits the given seconds on a monotonic clock, handling window events the
// whole time without keeping a processor busy. Zero or less returns at once.
void Pause(double seconds);
