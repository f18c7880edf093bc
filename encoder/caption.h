// A caption under the image of a symbol: a band of the image's width added below the quiet
// zone. The front end lays the text out (it has the fonts); the encoder only adds the band,
// as drawn pixels in JPEG and PNG and as text in SVG.
#pragma once

#include <string>
#include <vector>

namespace encoder {

// The tallest band a caption may add, in pixels.
constexpr int kMaxCaptionHeight = 10000;
// The most lines a caption has.
constexpr int kMaxCaptionLines = 2;

struct CaptionLine
{
    std::string text; // UTF-8, without line breaks
    int baseline = 0; // pixels from the band's top
};

struct CaptionBand
{
    int width = 0;  // pixels: the image's width
    int height = 0; // pixels; 0: no caption
    // The ink of the text, width * height bytes row by row: 0 is the background, 255 full
    // ink. What JPEG and PNG draw; may be left empty for SVG, which draws the lines.
    std::vector<unsigned char> coverage;
    int fontPixels = 0;              // the text's size in pixels, for SVG
    std::vector<CaptionLine> lines;  // centred across the image, for SVG

    bool empty() const { return height == 0; }
    bool hasCoverage() const
    {
        return coverage.size() == std::size_t(width) * std::size_t(height) && height > 0;
    }
};

// Refuses a band that is not empty and is not as wide as the image (side pixels), would make
// the image taller than kMaxImageWidth, or has no pixels where they are drawn (needsCoverage).
// Failure names the key "caption".
void checkCaptionBand(const CaptionBand& caption, int side, bool needsCoverage);

// The band's rows as gray pixels, width * height bytes: the ink dark on the light background.
void drawCaptionRows(const CaptionBand& caption, unsigned char* gray);

// The caption= file the QRCode program reads: a header of text lines, then the coverage.
//   VARNHOLT-CAPTION 1
//   WIDTH HEIGHT FONTPIXELS LINES COVERAGE(0|1)
//   BASELINE TEXT            (one per line)
//   <WIDTH * HEIGHT bytes>   (when COVERAGE is 1)
std::string captionFileBytes(const CaptionBand& band);
// Reads such a file's bytes. Throws Failure (key "caption") when they are not one.
CaptionBand parseCaptionFile(const std::string& bytes);
// Reads the file at path. Throws Failure (key "caption") when it cannot be read or is not one.
CaptionBand readCaptionFile(const std::string& path);

} // namespace encoder
