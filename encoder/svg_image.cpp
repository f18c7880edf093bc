#include "svg_image.h"

#include "request.h"

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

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
// decimals. to_chars writes "." whatever the locale: the application's front ends set the
// user's locale, and this runs in their process too.
std::string outerLength(int pixels, int dpi)
{
    if (dpi <= 0)
        return std::to_string(pixels);
    char text[32];
    const std::to_chars_result end = std::to_chars(
        text, text + sizeof text, pixels * kMillimetresPerInch / dpi, std::chars_format::fixed, 3);
    return std::string(text, end.ec == std::errc() ? end.ptr : text) + "mm";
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
std::string captionText(const CaptionBand& caption, int sidePixels, int moduleSize,
                        const std::string& fill)
{
    std::string svg = "<g font-family=\"" + std::string(kCaptionFontFamilies) + "\" font-size=\"" +
                      units(caption.fontPixels, moduleSize) +
                      "\" text-anchor=\"middle\" fill=\"" + fill + "\">\n";
    const std::string middle = units(sidePixels / 2.0, moduleSize);
    for (const CaptionLine& line : caption.lines)
        svg += "<text x=\"" + middle + "\" y=\"" + units(sidePixels + line.baseline, moduleSize) +
               "\">" + escapedText(line.text) + "</text>\n";
    svg += "</g>\n";
    return svg;
}

// Bytes as base64 (RFC 4648), for a data: address.
std::string base64(const std::vector<unsigned char>& bytes)
{
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned group = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kDigits[(group >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const unsigned group =
            unsigned(bytes[i]) << 16 | (rest > 1 ? unsigned(bytes[i + 1]) << 8 : 0u);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += rest > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The logo as an image element over its cleared area: the picture's own PNG, embedded, so
// that the file stands alone.
std::string logoImage(const LogoDrawing& logo, int quietZone)
{
    const LogoArea& area = logo.area;
    const auto number = [](double value) {
        char text[32];
        const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
        return std::string(text, end.ec == std::errc() ? end.ptr : text);
    };
    return "<image x=\"" + number(quietZone + area.boxLeft) + "\" y=\"" +
           number(quietZone + area.boxTop) + "\" width=\"" + number(area.boxWidth) +
           "\" height=\"" + number(area.boxHeight) +
           "\" preserveAspectRatio=\"none\" shape-rendering=\"auto\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"data:image/png;base64," +
           base64(logo.picture->png()) + "\"/>\n";
}

} // namespace

std::string renderSvg(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                      const Colours& colours, const CaptionBand& caption,
                      const LogoDrawing& logo)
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
    const std::string foreground = shortColourText(colours.foreground);
    if (!colours.transparent)
        svg += "<rect width=\"" + sideUnits + "\" height=\"" + heightUnits + "\" fill=\"" +
               shortColourText(colours.background) + "\"/>\n";
    svg += "<path fill=\"" + foreground + "\" d=\"" + darkModulesPath(symbol, quietZone) + "\"/>\n";
    if (!logo.empty())
        svg += logoImage(logo, quietZone);
    if (!caption.empty())
        svg += captionText(caption, side * moduleSize, moduleSize, foreground);
    svg += "</svg>\n";
    return svg;
}

} // namespace encoder
