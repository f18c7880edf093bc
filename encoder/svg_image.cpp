#include "svg_image.h"

#include "request.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace encoder {

namespace {

constexpr double kMillimetresPerInch = 25.4;

// A short piece of path data formatted on the stack, so that it goes into the path with one
// append: a path has thousands of pieces. Anything past the buffer is dropped, which the
// sizes used here never reach.
class PathPiece
{
public:
    void put(char c)
    {
        if (size_ < sizeof text_)
            text_[size_++] = c;
    }
    void put(std::string_view text)
    {
        for (const char c : text)
            put(c);
    }
    void put(int number)
    {
        const std::to_chars_result end = std::to_chars(text_ + size_, text_ + sizeof text_, number);
        if (end.ec == std::errc())
            size_ = static_cast<std::size_t>(end.ptr - text_);
    }
    void appendTo(std::string& out) const { out.append(text_, size_); }

private:
    char text_[64];
    std::size_t size_ = 0;
};

// The width or height attribute's value: pixels as a plain number, or millimetres to three
// decimals. The program never calls setlocale, so the decimal point is ".".
std::string outerLength(int pixels, int dpi)
{
    if (dpi <= 0)
        return std::to_string(pixels);
    char text[32];
    std::snprintf(text, sizeof text, "%.3fmm", pixels * kMillimetresPerInch / dpi);
    return text;
}

// Path data for the dark modules: each horizontal run of dark modules in a row is one
// rectangle, "h w v1 h-w z". After "z" the pen is back at the rectangle's top left corner,
// and the next rectangle starts with a move relative to it.
std::string darkModulesPath(const QRcode& symbol, int quietZone)
{
    std::string d;
    int penX = 0;
    int penY = 0;
    for (int y = 0; y < symbol.width; ++y) {
        const unsigned char* modules = symbol.data + static_cast<std::size_t>(y) * symbol.width;
        for (int x = 0; x < symbol.width;) {
            // Bit 0 of each libqrencode module is set for a dark module.
            if (!(modules[x] & 1)) {
                ++x;
                continue;
            }
            int runEnd = x + 1;
            while (runEnd < symbol.width && (modules[runEnd] & 1))
                ++runEnd;
            const int left = quietZone + x;
            const int top = quietZone + y;
            PathPiece piece;
            piece.put(d.empty() ? 'M' : 'm');
            piece.put(left - penX);
            piece.put(' ');
            piece.put(top - penY);
            piece.put('h');
            piece.put(runEnd - x);
            piece.put("v1h-");
            piece.put(runEnd - x);
            piece.put('z');
            piece.appendTo(d);
            penX = left;
            penY = top;
            x = runEnd;
        }
    }
    return d;
}

// A length in user units (modules) of `pixels` pixels: the shortest decimal that reads back
// as the same number, whatever the locale.
std::string units(double pixels, int moduleSize)
{
    char text[32];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, pixels / moduleSize);
    return std::string(text, end.ec == std::errc() ? end.ptr : text);
}

// The text as XML character data: markup characters as references, and characters XML does
// not allow (control characters other than tab) left out.
std::string escapedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

// The caption's lines as text elements, centred across the image, below the square of the
// symbol and its quiet zone.
std::string captionText(const CaptionBand& caption, int sidePixels, int moduleSize)
{
    std::string svg = "<g font-family=\"" + std::string(kCaptionFontFamilies) + "\" font-size=\"" +
                      units(caption.fontPixels, moduleSize) +
                      "\" text-anchor=\"middle\" fill=\"#000\">\n";
    const std::string middle = units(sidePixels / 2.0, moduleSize);
    for (const CaptionLine& line : caption.lines)
        svg += "<text x=\"" + middle + "\" y=\"" + units(sidePixels + line.baseline, moduleSize) +
               "\">" + escapedText(line.text) + "</text>\n";
    svg += "</g>\n";
    return svg;
}

} // namespace

std::string renderSvg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                      const CaptionBand& caption)
{
    const int side = symbol.width + 2 * quietZone;
    checkCaptionBand(caption, side * moduleSize, false);
    const std::string width = outerLength(side * moduleSize, dpi);
    const std::string height = outerLength(side * moduleSize + caption.height, dpi);
    const std::string sideUnits = std::to_string(side);
    const std::string heightUnits =
        caption.empty() ? sideUnits : units(side * moduleSize + caption.height, moduleSize);

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    svg += width + "\" height=\"" + height + "\" viewBox=\"0 0 " + sideUnits + ' ' +
           heightUnits + "\" shape-rendering=\"crispEdges\">\n";
    svg += "<rect width=\"" + sideUnits + "\" height=\"" + heightUnits + "\" fill=\"#fff\"/>\n";
    svg += "<path fill=\"#000\" d=\"" + darkModulesPath(symbol, quietZone) + "\"/>\n";
    if (!caption.empty())
        svg += captionText(caption, side * moduleSize, moduleSize);
    svg += "</svg>\n";
    return svg;
}

} // namespace encoder
