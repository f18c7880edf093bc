// The image formats the encoder writes: one row each, read by the encoder, the
// application's options and menus, the read-back check and the command lines.
// A new format is a new row and its writer.
#pragma once

#include "caption.h"
#include "logo.h"
#include "request.h"

#include <qrencode.h>

#include <string>
#include <vector>

namespace encoder {

struct ImageFormatInfo
{
    Format format;
    const char* word;      // the format= value and --format word: "jpeg"
    const char* stored;    // the settings value and the menu's label: "JPEG"
    const char* extension; // of the file: ".jpg"
    const char* mimeType;  // "image/jpeg"
    // Draws the symbol with a quiet zone of quietZone modules, moduleSize pixels a
    // module, stating dpi (0: none), in the colours, and the caption band under it unless it
    // is empty, the logo over its cleared area unless there is none.
    std::vector<unsigned char> (*write)(const QRcode& symbol, int moduleSize, int dpi,
                                        int quietZone, const Colours& colours,
                                        const CaptionBand& caption, const LogoDrawing& logo);
};

// Every format, the default (JPEG) first.
const std::vector<ImageFormatInfo>& imageFormats();
const ImageFormatInfo& formatInfo(Format format);
// The words of every format for a refusal: "jpeg, png or svg".
std::string formatWords();

} // namespace encoder
