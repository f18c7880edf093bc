#pragma once

#include <QString>

class Form1;

namespace options {

// The three paragraphs of the help message, separated by two carriage returns.
QString helpMessage();

void PushButton9_Click(Form1& form); // Help
void PushButton4_Click(Form1& form); // "?" of Datatype or Mode
void PushButton8_Click(Form1& form); // "?" of Version
void PushButton7_Click(Form1& form); // "?" of Error Correction Level
void PushButton5_Click(Form1& form); // "?" of Module Size

} // namespace options
