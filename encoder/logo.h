// A logo in the centre of a symbol: the picture, the light area of whole modules cleared for
// it, and the rule that keeps the symbol readable.
//
// The area is centred on the symbol, an odd number of modules wide and tall so that it sits
// on the module grid, one module of margin around the picture. It never covers a finder,
// timing or alignment pattern nor the format or version information: where it would, it
// shrinks, and the picture with it; where no room is left the symbol is refused.
//
// Room to spare: the error correction of a block restores half as many codewords as it has
// error-correction codewords. A logo may clear modules of at most half of that in any block,
// so that as much again is left for wear, print and reading errors. A logo that needs more is
// refused, with the level or logo size that would take it; the level is never raised for it.
#pragma once

#include "request.h"
#include "symbol.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <qrencode.h>

namespace encoder {

inline constexpr int kMinLogoPercent = 5;
inline constexpr int kMaxLogoPercent = 30;
inline constexpr int kDefaultLogoPercent = 20;
// The largest side of the picture a front end hands the encoder: a logo is at most 30% of an
// image at most kMaxImageWidth wide, and is drawn sharp enough from this.
inline constexpr int kMaxLogoPictureSide = 1024;

// A logo size as the logosize= and --logo-size values give it: a whole number of percent,
// kMinLogoPercent to kMaxLogoPercent. Throws Failure (key "logosize") otherwise.
int parseLogoPercent(std::string_view value);

// The picture as drawn over the light colour, in a palette of few colours: what a palette
// image takes.
struct PalettedLogo
{
    int width = 0;
    int height = 0;
    int channels = 3;                   // bytes of a colour: 3 opaque, 4 with straight alpha
    std::vector<unsigned char> colours; // channels bytes an entry
    std::vector<unsigned char> indexes; // width * height, row by row
    int colourCount() const { return static_cast<int>(colours.size()) / channels; }
};

// A logo's pixels, read once per run. Shared by every item of the run (and threads).
class LogoPicture
{
public:
    // width * height pixels of red, green, blue, alpha (not premultiplied), row by row; png
    // is the same pixels as a PNG file, which SVG images embed; empty: made from the pixels
    // when first asked.
    LogoPicture(int width, int height, std::vector<unsigned char> rgba,
                std::vector<unsigned char> png);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& rgba() const { return rgba_; }
    // Made once, when first asked: a run of PNG or JPEG images never needs it. Throws
    // Failure when the PNG library fails.
    const std::vector<unsigned char>& png() const;

    // The picture resampled to width * height pixels (each the average of the source pixels
    // it covers, weighted by their opacity), premultiplied by alpha. Kept for the size last
    // asked, since the items of a run mostly share one.
    std::shared_ptr<const std::vector<unsigned char>> scaled(int width, int height) const;

    // The picture at width * height pixels laid over `paper` (channels bytes: 3 opaque, 4
    // with straight alpha) as blendLogo draws it, in at most maxColours colours
    // (quantisePixels). Kept for what was last asked, as the items of a run mostly share it.
    std::shared_ptr<const PalettedLogo> paletted(int width, int height, int channels,
                                                 const unsigned char* paper,
                                                 int maxColours) const;

private:
    int width_;
    int height_;
    std::vector<unsigned char> rgba_;
    mutable std::once_flag pngMade_;
    mutable std::vector<unsigned char> png_;
    mutable std::mutex cacheLock_;
    mutable int cachedWidth_ = 0;
    mutable int cachedHeight_ = 0;
    mutable std::shared_ptr<const std::vector<unsigned char>> cached_;
    mutable std::shared_ptr<const PalettedLogo> palettedCache_;
    mutable unsigned char palettedPaper_[4] = {};
    mutable int palettedLimit_ = 0;
};

// The picture from pixels (its PNG file made when first asked). Throws Failure (key "logo")
// when the size is out of range or the pixels do not match it.
std::shared_ptr<const LogoPicture> makeLogoPicture(int width, int height,
                                                  std::vector<unsigned char> rgba);
// The picture from a PNG file's bytes (the logo= file of the QRCode program). Throws Failure
// (key "logo") when they are not a PNG image of an allowed size.
std::shared_ptr<const LogoPicture> logoPictureFromPng(const std::vector<unsigned char>& png);
// The same from the file at path.
std::shared_ptr<const LogoPicture> readLogoFile(const std::string& path);

// Where a logo sits on a symbol, in modules from the symbol's top left corner (its quiet
// zone not counted).
struct LogoArea
{
    int left = 0;
    int top = 0;
    int width = 0; // modules cleared; 0: no logo
    int height = 0;
    // The picture's box, centred in the area with at least one module of margin.
    double boxLeft = 0;
    double boxTop = 0;
    double boxWidth = 0;
    double boxHeight = 0;

    bool empty() const { return width == 0; }
    bool contains(int x, int y) const
    {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
};

// The area for a picture of pictureWidth by pictureHeight pixels whose larger side is percent
// of the symbol's width, shrunk away from the function patterns (libqrencode marks them in
// the symbol). Throws Failure (key "logo") when the patterns leave too little room.
LogoArea logoArea(const QRcode& symbol, int percent, int pictureWidth, int pictureHeight);

// What an area costs a symbol's error correction.
struct LogoDamage
{
    int touched = 0;   // codewords with a module in the area, in the block with the most
    int restored = 0;  // codewords that block's error correction restores
    int allowed = 0;   // half of them: the room to spare
    bool fits() const { return touched <= allowed; }
};
// Follows the modules' placement (ISO/IEC 18004, 7.7.3) to the codewords and blocks.
LogoDamage logoDamage(const QRcode& symbol, Level level, const LogoArea& area);

// A logo as an image is drawn: its picture and its area on the symbol (cleared already).
struct LogoDrawing
{
    const LogoPicture* picture = nullptr;
    LogoArea area;
    bool empty() const { return picture == nullptr || area.empty(); }
};

// The picture's box in pixels of an image whose symbol starts quietZone modules in.
struct LogoBox
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
LogoBox logoBox(const LogoDrawing& logo, int moduleSize, int quietZone);

// Lays `scaled` (the picture's pixels at width * height, premultiplied: LogoPicture::scaled)
// over pixels of `channels` bytes (3: red, green, blue; 4: with straight alpha) whose rows
// are stride bytes apart, from the first.
void blendLogo(const unsigned char* scaled, int width, int height, int channels,
               unsigned char* pixels, std::size_t stride);

// Lays the picture over pixels of an image with `channels` bytes a pixel (3: red, green,
// blue; 4: with straight alpha), side pixels wide, whose symbol starts quietZone modules in.
void drawLogoPixels(const LogoDrawing& logo, int moduleSize, int quietZone, int side,
                    int channels, unsigned char* pixels);

// The symbol of a request with a logo: the area cleared of modules. A symbol whose centre is
// an alignment pattern (versions 7-13, 21-27, 35-40) is made in the next version whose centre
// is free, as a longer text would grow it. Throws Failure when the function patterns leave no
// room, or the area needs more error correction than the level has to spare; the message then
// names the level or logo size that would take it.
LogoArea placeLogo(const EncodeRequest& request, Symbol& symbol);

} // namespace encoder
