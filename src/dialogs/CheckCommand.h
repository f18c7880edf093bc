#pragma once

class WindowControls;

namespace check {

// File ▸ Check Codes…: the folders, images and PDFs chosen are read on a
// thread of their own, with a progress that can be cancelled, and held
// against the window's list; the result shows the counts and every problem.
void checkCodesCommand(WindowControls& form);

} // namespace check
