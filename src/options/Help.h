#pragma once

#include <QString>

class WindowControls;

namespace options {

// The three paragraphs of the help message, separated by two carriage returns.
QString helpMessage();

// What the help says of the program on Linux: where the settings and the
// application folder are, how images are made, the command-line program.
QString linuxHelp();
// The help message and then linuxHelp, as Help ▸ Help shows them.
QString helpContents();

void helpMenu_Click(WindowControls& form);   // Help ▸ Help
void PushButton9_Click(WindowControls& form); // Help
void PushButton4_Click(WindowControls& form); // "?" of Datatype or Mode
void PushButton8_Click(WindowControls& form); // "?" of Version
void PushButton7_Click(WindowControls& form); // "?" of Error Correction Level
void PushButton5_Click(WindowControls& form); // "?" of Module Size

} // namespace options
