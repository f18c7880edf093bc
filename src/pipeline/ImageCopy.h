#pragma once

#include <QString>

namespace batch {

// Copies a temporary image to its target path, replacing an earlier file
// there, and may use the source up: on the same file system it is renamed
// into place. Otherwise the copy is written under a temporary name beside the
// target and renamed over it. Either way a failed copy leaves an earlier file
// whole and no partial file behind. A target marked read-only is not
// replaced, and neither is a path that holds a NUL. Throws StatementFailure
// naming the target and the system's reason.
void copyReplacing(const QString& source, const QString& target);

// Saves image bytes made in memory at the target path under the same rules:
// written beside the target under a temporary name and renamed over it.
void saveReplacing(const QByteArray& image, const QString& target);

// Why no file can be made in the folder, in the system's words; empty when
// one can (a file is made there under the writers' temporary name and removed).
QString fileCreationProblem(const QString& folder);

// Replaces the call that closes the copy's file (nullptr: the system's
// close()), so that tests can make a late failure happen.
void setCloseForTesting(int (*close)(int));

} // namespace batch
