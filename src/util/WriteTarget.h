#pragma once

#include <QString>

#include <sys/types.h>

// The one check every writer of the program makes before it replaces a file:
// images, sheets, reports and the settings file.

// Why nothing may be written at the path, or an empty text when it may: there
// is nothing there, a regular file, or a symbolic link to a regular file or to
// nothing (a link is replaced, not followed). A folder, a device, a pipe or a
// socket is never replaced.
QString writeTargetProblem(const QString& path);

// The permission bits a file written in place of the one at the path gets:
// the permission bits of that file itself (not of a link's target, and never
// set-id or sticky bits), but never more than a new file gets under the umask.
mode_t replacementMode(const QString& path);
