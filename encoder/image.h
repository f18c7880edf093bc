// One request made into the bytes of its image file, in memory: the encoder's whole work
// short of writing the file.
#pragma once

#include "caption.h"
#include "logo.h"
#include "request.h"
#include "symbol.h"

#include <cstddef>
#include <vector>

namespace encoder {

// Checks the text against the mode, encodes the symbol, checks the image width and draws
// the image in the requested format (request.outputPath is not used). Throws Failure with
// the same status and message the QRCode program gives for the request. Safe to call from
// several threads at once.
std::vector<unsigned char> makeImage(const EncodeRequest& request);

// The same with a caption band under the image (none when it is empty); the band must be as
// wide as the image (SymbolImage::side).
std::vector<unsigned char> makeImage(const EncodeRequest& request, const CaptionBand& caption);

// A request's symbol made and its module size worked out, before it is drawn: what a caption
// needs to know of the image it goes under. Throws Failure as makeImage does.
class SymbolImage
{
public:
    explicit SymbolImage(const EncodeRequest& request);

    int symbolModules() const { return symbol_->width; }
    int moduleSize() const { return moduleSize_; }
    // The image's width in pixels, and its height without a caption.
    int side() const { return (symbol_->width + 2 * request_.quietZone) * moduleSize_; }
    // The symbol's own width in pixels, without its quiet zone.
    int codeWidth() const { return symbol_->width * moduleSize_; }

    // The image file's bytes in the request's format, with the caption band under it.
    std::vector<unsigned char> draw(const CaptionBand& caption = {}) const;
    // Where the request's logo sits; empty without one.
    const LogoArea& logoArea() const { return logoArea_; }

private:
    EncodeRequest request_;
    Symbol symbol_;
    int moduleSize_ = 1;
    LogoArea logoArea_;
};

// The modules of a symbol, without its quiet zone: width rows of width modules, row by row,
// 1 for dark.
struct Modules
{
    int width = 0;
    std::vector<unsigned char> dark;
    LogoArea logo; // cleared already; empty without a logo
    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

// Checks the text and the colours' contrast and encodes the symbol as makeImage does,
// without drawing it (request.moduleSize and the format are not used). Throws Failure as
// makeImage does.
Modules makeModules(const EncodeRequest& request);

} // namespace encoder
