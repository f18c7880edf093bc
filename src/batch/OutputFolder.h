#pragma once

class Form1;
class GuardedHandler;

namespace batch {

// Start-up statement 156: restore the output folder.
void restoreOutputFolder(Form1& form, GuardedHandler& guard);
void PushButton10_Click(Form1& form); // browse for the output folder

} // namespace batch
