#include "symbol.h"

#include "failure.h"

// The library's own splitting of a text into modes, as QRcode_encodeString uses it;
// its header, unlike qrencode.h, declares no C linkage.
extern "C" {
#include <split.h>
}

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

namespace encoder {

namespace {

struct InputDeleter
{
    void operator()(QRinput* input) const { QRinput_free(input); }
};
using Input = std::unique_ptr<QRinput, InputDeleter>;

// The ECI assignment number of UTF-8.
constexpr unsigned int kEciUtf8 = 26;

// The text in one segment of the mode or, with QR_MODE_NUL, split into runs as
// QRcode_encodeString splits it (8-bit hint, case kept); after ECI 26 when `utf8Eci`. The
// library raises the version itself when the text does not fit the one given.
QRcode* encodeInput(const EncodeRequest& request, QRencodeMode mode, bool utf8Eci)
{
    const Input input(QRinput_new2(request.minVersion, libraryLevel(request.level)));
    if (!input)
        return nullptr;
    if (utf8Eci && QRinput_appendECIheader(input.get(), kEciUtf8) != 0)
        return nullptr;
    if (mode == QR_MODE_NUL) {
        if (Split_splitStringToQRinput(request.text.c_str(), input.get(), QR_MODE_8, 1) != 0)
            return nullptr;
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(request.text.data());
        if (QRinput_append(input.get(), mode, static_cast<int>(request.text.size()), bytes) != 0)
            return nullptr;
    }
    return QRcode_encodeInput(input.get());
}

// The refusal of a text that no version holds at the request's level and mode.
Failure doesNotFit(const EncodeRequest& request)
{
    return Failure(ExitStatus::CannotEncode,
                   "data: the text (" + std::to_string(request.text.size()) +
                       " bytes) does not fit a version 40 symbol at level " +
                       levelName(request.level) + " in " + modeName(request.mode) + " mode");
}

} // namespace

bool takesEciHeader(const EncodeRequest& request, const std::string& text)
{
    return request.eci == Eci::Utf8 &&
           std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

QRecLevel libraryLevel(Level level)
{
    switch (level) {
    case Level::L:
        return QR_ECLEVEL_L;
    case Level::M:
        return QR_ECLEVEL_M;
    case Level::Q:
        return QR_ECLEVEL_Q;
    case Level::H:
        return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}

Symbol encodeSymbol(const EncodeRequest& request)
{
    // No symbol holds more bytes in any mode: such a text is refused in the
    // same words without the library's work on it, so that a caller can have
    // the refusal of a text of any length at no cost.
    if (request.text.size() > std::size_t(kMaxTextBytes))
        throw doesNotFit(request);
    const QRecLevel level = libraryLevel(request.level);
    errno = 0;
    QRcode* symbol = nullptr;
    // Only Byte and Automatic texts can hold bytes that take the designator.
    const bool eci = takesEciHeader(request, request.text);
    switch (request.mode) {
    case Mode::Byte:
        if (eci) {
            symbol = encodeInput(request, QR_MODE_8, true);
            break;
        }
        symbol = QRcode_encodeData(static_cast<int>(request.text.size()),
                                   reinterpret_cast<const unsigned char*>(request.text.data()),
                                   request.minVersion, level);
        break;
    case Mode::Automatic:
        if (eci) {
            symbol = encodeInput(request, QR_MODE_NUL, true);
            break;
        }
        // Numeric, alphanumeric and 8-bit runs as the library finds best; no Kanji guessing.
        symbol = QRcode_encodeString(request.text.c_str(), request.minVersion, level, QR_MODE_8, 1);
        break;
    case Mode::AlphaNumeric:
        symbol = encodeInput(request, QR_MODE_AN, false);
        break;
    case Mode::Numeric:
        symbol = encodeInput(request, QR_MODE_NUM, false);
        break;
    }
    if (symbol)
        return Symbol(symbol);

    const int error = errno;
    if (error == ERANGE)
        throw doesNotFit(request);
    if (error == ENOMEM)
        throw Failure(ExitStatus::Internal, "data: out of memory while encoding the text");
    throw Failure(ExitStatus::Internal, std::string("data: the QR library refused the text (") +
                                            std::strerror(error) + ")");
}

} // namespace encoder
