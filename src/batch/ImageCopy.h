#pragma once

#include <QString>

namespace batch {

// Copies a temporary image to its target path, replacing an earlier file
// there, and may use the source up: on the same file system it is renamed
// into place. Otherwise the copy is written under a temporary name beside the
// target and renamed over it. Either way a failed copy leaves an earlier file
// whole and no partial file behind. A target marked read-only is not
// replaced. Throws StatementFailure with the system's reason.
void copyReplacing(const QString& source, const QString& target);

} // namespace batch
