/*
 * Checks, draws and stores a caption band, the strip of ink added to a symbol's image.
 * checkCaptionBand judges a band against the image's side, and drawCaptionRows turns its coverage
 * into gray pixels. captionFileBytes writes a band as text lines followed by raw pixels.
 * readCaptionFile loads such a file up to a size limit and hands the bytes to parseCaptionFile,
 * which consumes them front to back. Refusals are thrown as Failure with the key "caption".
 */
#include "caption.h"

#include "failure.h"
#include "request.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace encoder {

namespace {

// The "\n" is part of the match, so a first line ending in "10" is not taken for "1".
constexpr std::string_view kMagic = "VARNHOLT-CAPTION 1\n";
// A caption file is a band of at most kMaxImageWidth by kMaxCaptionHeight pixels and a few
// lines of text: anything longer is not one.
constexpr long kMaxFileBytes = long(kMaxImageWidth) * kMaxCaptionHeight + 1024 * 1024;

Failure refused(const std::string& problem)
{
    return Failure(ExitStatus::BadArgument, "caption", problem);
}

// Reads the next line (without its "\n") from text at `at`; false at the end.
bool nextLine(std::string_view text, std::size_t& at, std::string_view& line)
{
    const std::size_t end = text.find('\n', at);
    // A last line without its "\n" counts as missing, and at stays where it was.
    if (end == std::string_view::npos)
        return false;
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

// Reads a whole number from the start of text, then skips one blank; false when there is none
// or it is outside low..high.
bool number(std::string_view& text, int low, int high, int& value)
{
    // from_chars takes no leading blank or plus sign and reports overflow through ec. The value
    // may already be overwritten when the range check fails, so callers use it only on true.
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || value < low || value > high)
        return false;
    text.remove_prefix(std::size_t(read.ptr - text.data()));
    // Only one blank goes: "12  Hi" gives 12 and leaves " Hi", so a caption's own leading blanks
    // survive.
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return true;
}

} // namespace

void checkCaptionBand(const CaptionBand& caption, int side, bool needsCoverage)
{
    if (caption.empty())
        return;
    if (caption.width != side)
        throw Failure(ExitStatus::BadArgument, "caption",
                      "the band is " + std::to_string(caption.width) +
                          " pixels wide, the image " + std::to_string(side));
    if (long(side) + caption.height > kMaxImageWidth)
        throw Failure(ExitStatus::CannotEncode, "caption",
                      "the caption makes the image " + std::to_string(long(side) + caption.height) +
                          " pixels tall, more than " + std::to_string(kMaxImageWidth));
    if (needsCoverage && !caption.hasCoverage())
        throw Failure(ExitStatus::BadArgument, "caption", "the band holds no pixels to draw");
}

// Writes coverage.size() bytes, so gray must have room for them; an empty coverage writes nothing.
// Full ink 255 becomes 0 (black), and 0 becomes 255 (white).
void drawCaptionRows(const CaptionBand& caption, unsigned char* gray)
{
    const std::size_t count = caption.coverage.size();
    for (std::size_t i = 0; i < count; ++i)
        gray[i] = static_cast<unsigned char>(255 - caption.coverage[i]);
}

std::string captionFileBytes(const CaptionBand& band)
{
    // Coverage of the wrong size is left out and flagged 0, so the pixel count always agrees with
    // the header.
    const bool coverage = band.hasCoverage();
    std::string file(kMagic);
    file += std::to_string(band.width) + ' ' + std::to_string(band.height) + ' ' +
            std::to_string(band.fontPixels) + ' ' + std::to_string(band.lines.size()) + ' ' +
            (coverage ? '1' : '0') + '\n';
    for (const CaptionLine& line : band.lines)
        file += std::to_string(line.baseline) + ' ' + line.text + '\n';
    if (coverage)
        file.append(reinterpret_cast<const char*>(band.coverage.data()), band.coverage.size());
    return file;
}

CaptionBand parseCaptionFile(const std::string& bytes)
{
    const std::string_view text = bytes;
    if (text.substr(0, kMagic.size()) != kMagic)
        throw refused("the file is not a caption band");
    std::size_t at = kMagic.size();
    std::string_view line;
    CaptionBand band;
    int lines = 0;
    int coverage = 0;
    // Each number() call cuts its field off the front of line, so the calls must stay in the order
    // of the header's fields. Anything left after the last field is refused.
    if (!nextLine(text, at, line) || !number(line, 1, kMaxImageWidth, band.width) ||
        !number(line, 1, kMaxCaptionHeight, band.height) ||
        !number(line, 1, kMaxCaptionHeight, band.fontPixels) ||
        !number(line, 1, kMaxCaptionLines, lines) || !number(line, 0, 1, coverage) ||
        !line.empty())
        throw refused("the caption band's size is missing or out of range");
    // Lines are counted, not searched for, because the pixel bytes after them may contain "\n"
    // too.
    for (int i = 0; i < lines; ++i) {
        int baseline = 0;
        if (!nextLine(text, at, line) || !number(line, -kMaxCaptionHeight, 2 * kMaxCaptionHeight,
                                                 baseline))
            throw refused("the caption band's lines are cut short");
        band.lines.push_back({std::string(line), baseline});
    }
    const std::size_t pixels = std::size_t(band.width) * std::size_t(band.height);
    // The rest must match exactly: a 300 by 40 band needs 12000 bytes with coverage and none
    // without.
    const std::size_t rest = text.size() - at;
    if (rest != (coverage ? pixels : 0))
        throw refused("the caption band holds " + std::to_string(rest) + " bytes of pixels, not " +
                      std::to_string(coverage ? pixels : 0));
    if (coverage)
        band.coverage.assign(text.begin() + std::ptrdiff_t(at), text.end());
    return band;
}

CaptionBand readCaptionFile(const std::string& path)
{
    // Closes the file on each way out, the throws below included; unique_ptr does not call it for
    // a null pointer.
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw refused("cannot read " + quoted(path) + ": " + std::strerror(errno));
    std::string bytes;
    char block[65536];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, file.get())) > 0;) {
        bytes.append(block, read);
        // Tested after each block, so an oversized or endless input is dropped at most one block
        // past the limit.
        if (long(bytes.size()) > kMaxFileBytes)
            throw refused(quoted(path) + " is too large for a caption band");
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart, so a partly read
    // file is not parsed.
    if (std::ferror(file.get()))
        throw refused("cannot read " + quoted(path) + ": " + std::strerror(errno));
    return parseCaptionFile(bytes);
}

} // namespace encoder
