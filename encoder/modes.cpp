/*
 * Keeps the encoding modes in one table built on first use, which modeInfo searches row by row;
 * callers get references into it, not copies.
 */
#include "modes.h"

namespace encoder {

const std::vector<ModeInfo>& encodingModes()
{
    static const std::vector<ModeInfo> modes = {
        {Mode::Byte, "Byte", "Byte", "byte", "Binary/byte"},
        {Mode::AlphaNumeric, "AlphaNumeric", "AlphaNumeric", "alphanumeric", "Alphanumeric"},
        {Mode::Numeric, "Numeric", "Numeric", "numeric", "Numeric only"},
        {Mode::Automatic, "", "automatic", "auto", nullptr},
    };
    return modes;
}

const ModeInfo& modeInfo(Mode mode)
{
    for (const ModeInfo& info : encodingModes()) {
        if (info.mode == mode)
            return info;
    }
    // A mode without a row gets the first one, Byte.
    return encodingModes().front();
}

} // namespace encoder
