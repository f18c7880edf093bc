// The QR symbol of a request, made with libqrencode.
#pragma once

#include "request.h"

#include <memory>
#include <string>

#include <qrencode.h>

namespace encoder {

struct SymbolDeleter
{
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};
using Symbol = std::unique_ptr<QRcode, SymbolDeleter>;

// True when the request puts an ECI designator before the text: UTF-8 marking was asked
// for and the text holds a byte of 0x80 or more.
bool takesEciHeader(const EncodeRequest& request, const std::string& text);

// libqrencode's name of an error correction level.
QRecLevel libraryLevel(Level level);

// Encodes the text in the requested mode at the smallest version from request.minVersion up
// that holds it. Throws Failure when no version holds it; a text of more than
// kMaxTextBytes bytes is refused at once, unencoded.
Symbol encodeSymbol(const EncodeRequest& request);

} // namespace encoder
