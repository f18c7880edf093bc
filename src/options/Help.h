#pragma once

#include <QString>

class WindowControls;

namespace options {

// The three paragraphs of the help message, separated by two carriage returns.
QString helpMessage();

void PushButton9_Click(WindowControls& form); // Help
void PushButton4_Click(WindowControls& form); // "?" of Datatype or Mode
void PushButton8_Click(WindowControls& form); // "?" of Version
void PushButton7_Click(WindowControls& form); // "?" of Error Correction Level
void PushButton5_Click(WindowControls& form); // "?" of Module Size

} // namespace options
