#pragma once

class WindowControls;
class GuardedHandler;

namespace options {

// Start-up statements 128 to 154: fill the three lists, restore the four options.
void restoreOptions(WindowControls& form, GuardedHandler& guard);
// Focus-loss check of the module size.
void Text1_LostFocus(WindowControls& form);
// The numeric test itself: a module size that is no number becomes "4".
void checkModuleSize(WindowControls& form);

} // namespace options
