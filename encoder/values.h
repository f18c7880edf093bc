// The rules for each value of a request: what the encoder accepts and the one-line refusal
// ("key: what is wrong") for what it does not. The command line and in-process callers share
// them, so a value is judged the same way whoever asks.
#pragma once

#include "request.h"

#include <optional>
#include <string>
#include <string_view>

namespace encoder {

// Each throws Failure naming its key ("encoding", "version", "correctionlevel", "size",
// "format", "dpi") and the value when the value is refused.
Mode parseMode(std::string_view value); // Byte, AlphaNumeric, Numeric or empty (automatic)
int parseVersion(std::string_view value);
Level parseLevel(std::string_view value);
Format parseFormat(std::string_view value);
int parseDpi(std::string_view value);
// A number rounded to the nearest whole pixel, halves up.
int parseModuleSize(std::string_view value);

// The numeric test for the module size, the same rule as the application's: blanks (spaces)
// around it ignored, an optional sign, digits with an optional decimal point and fraction
// (".5" and "5." too), an optional exponent.
std::optional<double> parseNumber(std::string_view text);

// Refuses an empty text: there is nothing to encode.
void checkTextNotEmpty(const std::string& text);

// Refuses a text holding a character the mode cannot encode (AlphaNumeric and Numeric).
void checkTextFitsMode(const std::string& text, Mode mode);

// Refuses a module size that makes the image of a symbol with the given number of modules
// wider than kMaxImageWidth.
void checkImageWidth(int modules, int moduleSize);
// The same with a quiet zone of quietZone modules.
void checkImageWidth(int modules, int moduleSize, int quietZone);

// The quiet zone in modules: a whole number from 0 to kMaxQuietZone (key "quietzone").
int parseQuietZone(std::string_view value);

// The code's width (key "codemm"): a number of millimetres above 0 by the numeric test,
// returned in whole micrometres (rounded to the nearest).
long long parseCodeWidth(std::string_view value);

// The module size in dots of a request with a code width (print_size.h) for a symbol of
// symbolModules modules. Throws Failure (key "codemm") when the request has no dpi, when the
// modules would be too small to print, or when the image would be wider than kMaxImageWidth.
int printModuleSize(const EncodeRequest& request, int symbolModules);

// The character-set marker (key "eci"): none or utf8.
Eci parseEci(std::string_view value);

// The colours (keys "foreground", "background"): checkContrast's refusal, and a
// transparent background refused for a format that has none (JPEG).
void checkColours(const EncodeRequest& request);

} // namespace encoder
