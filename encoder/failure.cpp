/*
 * Makes a value fit for a one-line message by cutting it at a byte limit and then escaping it.
 */
#include "failure.h"

namespace encoder {

namespace {
// Counted before escaping, so the shown text can be longer.
constexpr std::size_t kMaxShownBytes = 60;
}

std::string quoted(std::string_view value)
{
    bool cut = false;
    if (value.size() > kMaxShownBytes) {
        std::size_t end = kMaxShownBytes;
        // Do not split a UTF-8 sequence: back up over continuation bytes.
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            --end;
        // With a two-byte character at bytes 59 and 60, end backs up to 59 and the whole character
        // is dropped.
        value = value.substr(0, end);
        cut = true;
    }
    std::string out = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The unsigned byte keeps UTF-8 bytes from 0x80 up out of this test, so they are
            // copied unchanged; 0x1B becomes \x1B.
            if (byte < 0x20 || byte == 0x7F) {
                static const char hex[] = "0123456789ABCDEF";
                out += "\\x";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += cut ? "\"..." : "\"";
    return out;
}

} // namespace encoder
