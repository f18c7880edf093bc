#include "options/Help.h"

#include "app/Form1.h"

namespace options {

void PushButton9_Click(Form1&) {}
void PushButton4_Click(Form1&) {}
void PushButton8_Click(Form1&) {}
void PushButton7_Click(Form1&) {}
void PushButton5_Click(Form1&) {}

} // namespace options
