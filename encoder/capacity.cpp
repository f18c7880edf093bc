#include "capacity.h"

#include "failure.h"
#include "symbol.h"

namespace encoder {

namespace {

// Data codewords of a version 40 symbol per level (ISO/IEC 18004, table 7).
int dataBits(Level level)
{
    switch (level) {
    case Level::L:
        return 2956 * 8;
    case Level::M:
        return 2334 * 8;
    case Level::Q:
        return 1666 * 8;
    case Level::H:
        return 1276 * 8;
    }
    return 2334 * 8;
}

// Bits of a segment of n characters at versions 27 to 40: mode indicator, count, data.
long long segmentBits(Mode mode, long long n)
{
    switch (mode) {
    case Mode::Numeric:
        return 4 + 14 + 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0);
    case Mode::AlphaNumeric:
        return 4 + 13 + 11 * (n / 2) + 6 * (n % 2);
    case Mode::Byte:
    case Mode::Automatic:
        break;
    }
    return 4 + 16 + 8 * n;
}

constexpr int kEciBits = 4 + 8; // mode indicator and a one-byte designator

} // namespace

int textCapacity(Mode mode, Level level, bool eciHeader)
{
    const long long room = dataBits(level) - (eciHeader ? kEciBits : 0);
    // The segment grows with n: the largest n that fits, by halving.
    int low = 0;
    int high = kMaxTextBytes;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (segmentBits(mode, middle) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

bool textFits(const EncodeRequest& request, const std::string& text)
{
    const long long n = static_cast<long long>(text.size());
    if (n <= textCapacity(request.mode, request.level, takesEciHeader(request, text)))
        return true;
    if (request.mode != Mode::Automatic)
        return false;
    EncodeRequest probe = request;
    probe.text = text;
    try {
        encodeSymbol(probe);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

} // namespace encoder
