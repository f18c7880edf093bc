#pragma once

class Form1;
class GuardedHandler;

namespace items {

void PushButton6_Click(Form1& form); // Add Text
void PushButton2_Click(Form1& form); // Load Sample/Example Data
void PushButton1_Click(Form1& form); // Clear List
void ListView1_DblClick(Form1& form);
void ListView1_KeyDown(Form1& form, int key);
// Start-up statements 158 and 160: the list's single column.
void setUpColumn(Form1& form, GuardedHandler& guard);

} // namespace items
