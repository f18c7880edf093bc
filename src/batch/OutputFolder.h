#pragma once

#include "pipeline/OutputPath.h"

#include <QString>

class WindowControls;
class GuardedHandler;

namespace batch {

// The separator that the default and every browsed output folder end with.
inline constexpr char16_t kFolderSeparator = u'/';

// The desktop folder followed by one separator; the home folder when the
// platform knows no desktop or it does not exist. Throws StatementFailure when
// the platform fails.
QString DefaultOutputFolder();

// Start-up statement 156: restore the output folder.
void restoreOutputFolder(WindowControls& form, GuardedHandler& guard);
void PushButton10_Click(WindowControls& form); // browse for the output folder

} // namespace batch
