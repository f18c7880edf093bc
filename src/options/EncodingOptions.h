#pragma once

class Form1;
class GuardedHandler;

namespace options {

// Start-up statements 128 to 154: fill the three lists, restore the four options.
void restoreOptions(Form1& form, GuardedHandler& guard);
// Focus-loss check of the module size.
void Text1_LostFocus(Form1& form);
// The numeric test itself: a module size that is no number becomes "4".
void checkModuleSize(Form1& form);

} // namespace options
