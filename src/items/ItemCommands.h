#pragma once

class WindowControls;
class GuardedHandler;

namespace items {

// The text column's width from start-up: 7000 twips at 15 twips to the pixel.
inline constexpr int kTextColumnWidth = (7000 + 7) / 15;

void PushButton6_Click(WindowControls& form); // Add Text
void PushButton2_Click(WindowControls& form); // Load Sample/Example Data
void PushButton1_Click(WindowControls& form); // Clear List
void ListView1_DblClick(WindowControls& form);
void ListView1_KeyDown(WindowControls& form, int key);
// Start-up statements 158 and 160: the list's single column.
void setUpColumn(WindowControls& form, GuardedHandler& guard);

} // namespace items
