#pragma once

#include <chrono>

class WindowControls;

namespace batch {

void PushButton17_Click(WindowControls& form); // Start Creating

// The length of one wait cycle while the encoder runs (100 ms unless a test
// shortens it).
std::chrono::milliseconds encoderWaitCycle();
void setEncoderWaitCycle(std::chrono::milliseconds cycle);

} // namespace batch
