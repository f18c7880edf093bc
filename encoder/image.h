// One request made into the bytes of its image file, in memory: the encoder's whole work
// short of writing the file.
#pragma once

#include "request.h"

#include <vector>

namespace encoder {

// Checks the text against the mode, encodes the symbol, checks the image width and draws
// the image in the requested format (request.outputPath is not used). Throws Failure with
// the same status and message the QRCode program gives for the request. Safe to call from
// several threads at once.
std::vector<unsigned char> makeImage(const EncodeRequest& request);

} // namespace encoder
