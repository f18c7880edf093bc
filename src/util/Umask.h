#pragma once

#include <sys/types.h>

// The permission bits a newly made file gets: read and write for all, less
// the process's umask. The umask can only be read by setting it, which would
// change it for every thread for a moment, so it is read once when the
// program loads, before any thread runs.
mode_t newFileMode();
