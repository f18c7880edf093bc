// What one call of the encoder is asked to make, after every argument has been checked.
#pragma once

#include "colour.h"

#include <memory>
#include <string>

namespace encoder {

// How the text is put into the symbol; modes.h has each one's names.
enum class Mode {
    Automatic,    // the library splits the text into the best modes
    Byte,         // the whole text as 8-bit bytes
    AlphaNumeric, // 0-9, A-Z, space and $%*+-./:
    Numeric,      // 0-9
};

enum class Level { L, M, Q, H };

class LogoPicture; // logo.h

// The kind of file written; formats.h has each one's names and writer.
enum class Format { Jpeg, Png, Svg };

// The character-set marker before the text. Utf8 puts ECI 26 before a text that is not
// plain ASCII (a byte of 0x80 or more), which readers that honour ECI decode as UTF-8;
// a plain ASCII text, and every text with None, is encoded without one.
enum class Eci { None, Utf8 };

constexpr int kMinVersion = 1;
constexpr int kMaxVersion = 40;
constexpr int kQuietZoneModules = 4; // blank modules around the symbol on every side
constexpr int kMaxQuietZone = 16;    // the widest quiet zone a request may ask for
constexpr int kMaxImageWidth = 10000;
constexpr int kMaxDpi = 10000;
// The most bytes of text any symbol holds: 7089 digits at version 40, level L.
// A longer text fits no symbol in any mode.
constexpr int kMaxTextBytes = 7089;

struct EncodeRequest
{
    std::string text; // the bytes to encode, the escapes of the data value already decoded
    Mode mode = Mode::Byte;
    int minVersion = kMinVersion; // a longer text grows into a larger version
    Level level = Level::M;
    int moduleSize = 1; // pixels per module, at least 1
    std::string outputPath;
    Format format = Format::Jpeg;
    int dpi = 0; // resolution stated in the file, 1 to kMaxDpi; 0 states none
    int quietZone = kQuietZoneModules; // light modules around the symbol, 0 to kMaxQuietZone
    // The width of the symbol (without its quiet zone) in micrometres; with a dpi it sets
    // the module size in whole dots per symbol (print_size.h) and moduleSize is not used.
    // 0: none.
    long long codeMicrometres = 0;
    // A caption band file (caption.h) to draw under the image; empty: none. Only the QRCode
    // program reads it: in process the band is handed to makeImage.
    std::string captionPath;
    Colours colours; // black on white unless chosen
    Eci eci = Eci::None;
    // A logo in the centre (logo.h), its larger side logoPercent of the symbol's width; none
    // when null. The QRcode program reads it from logoPath.
    std::shared_ptr<const LogoPicture> logo;
    int logoPercent = 20;
    std::string logoPath;
};

// Side of a symbol of the given version, in modules.
constexpr int symbolModules(int version)
{
    return 17 + 4 * version;
}

const char* modeName(Mode mode);
const char* levelName(Level level);
const char* formatName(Format format);
const char* eciWord(Eci eci); // "none", "utf8": the eci= value

} // namespace encoder
