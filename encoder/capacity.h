// How much text the largest symbol holds: a text is judged before any symbol is made.
#pragma once

#include "request.h"

#include <string>

namespace encoder {

// The most characters of a single mode (bytes in Byte mode, digits in Numeric mode) that a
// version 40 symbol at the level holds; a smaller version grows into it. Automatic counts
// as Byte mode, which its mixing never does worse than by much. eciHeader: the text is
// preceded by an ECI designator, which takes 12 bits.
int textCapacity(Mode mode, Level level, bool eciHeader = false);

// True when the text fits a symbol of the request's mode and level at some version. Exact
// for the single modes; for Automatic a text beyond the Byte capacity is encoded to tell.
bool textFits(const EncodeRequest& request, const std::string& text);

} // namespace encoder
