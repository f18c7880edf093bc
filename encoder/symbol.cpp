#include "symbol.h"

#include "failure.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace encoder {

namespace {

struct InputDeleter
{
    void operator()(QRinput* input) const { QRinput_free(input); }
};
using Input = std::unique_ptr<QRinput, InputDeleter>;

// One segment in a single mode. The library raises the version itself when the text does
// not fit the one given.
QRcode* encodeSingleMode(const EncodeRequest& request, QRencodeMode mode)
{
    const Input input(QRinput_new2(request.minVersion, libraryLevel(request.level)));
    if (!input)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(request.text.data());
    if (QRinput_append(input.get(), mode, static_cast<int>(request.text.size()), bytes) != 0)
        return nullptr;
    return QRcode_encodeInput(input.get());
}

} // namespace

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
    const QRecLevel level = libraryLevel(request.level);
    errno = 0;
    QRcode* symbol = nullptr;
    switch (request.mode) {
    case Mode::Byte:
        symbol = QRcode_encodeData(static_cast<int>(request.text.size()),
                                   reinterpret_cast<const unsigned char*>(request.text.data()),
                                   request.minVersion, level);
        break;
    case Mode::Automatic:
        // Numeric, alphanumeric and 8-bit runs as the library finds best; no Kanji guessing.
        symbol = QRcode_encodeString(request.text.c_str(), request.minVersion, level, QR_MODE_8, 1);
        break;
    case Mode::AlphaNumeric:
        symbol = encodeSingleMode(request, QR_MODE_AN);
        break;
    case Mode::Numeric:
        symbol = encodeSingleMode(request, QR_MODE_NUM);
        break;
    }
    if (symbol)
        return Symbol(symbol);

    const int error = errno;
    if (error == ERANGE)
        throw Failure(ExitStatus::CannotEncode,
                      "data: the text (" + std::to_string(request.text.size()) +
                          " bytes) does not fit a version 40 symbol at level " +
                          levelName(request.level) + " in " + modeName(request.mode) + " mode");
    if (error == ENOMEM)
        throw Failure(ExitStatus::Internal, "data: out of memory while encoding the text");
    throw Failure(ExitStatus::Internal, std::string("data: the QR library refused the text (") +
                                            std::strerror(error) + ")");
}

} // namespace encoder
