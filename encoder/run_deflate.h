#pragma once

#include <cstddef>
#include <vector>

namespace encoder {

// The zlib stream (RFC 1950) of the bytes deflated (RFC 1951) as zlib's run-length strategy
// deflates them: each byte that repeats the one before it at least three times is a match
// one byte back, every other byte a literal, all in one block with Huffman codes made for
// these bytes. It is what zlib's Z_RLE writes, within a few bytes, in about a third of the
// time: for the Up-filtered 8-bit rows of an image with a logo, mostly runs of zeros.
std::vector<unsigned char> zlibByRuns(const unsigned char* data, std::size_t size);

} // namespace encoder
