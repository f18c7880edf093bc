#pragma once

#include <functional>

// Runs work on a thread of its own and handles the window's events in short
// slices (50 ms) until it is done, calling `between` after each; rethrows
// what the work threw. The window goes on answering meanwhile.
void runWhileAnswering(const std::function<void()>& work, const std::function<void()>& between);
