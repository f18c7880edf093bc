/*
 * Fits a logo picture into the middle of a QR symbol and draws it there. A picture arrives as RGBA
 * pixels or as a PNG and is held in a shared LogoPicture, which caches its latest scaled and
 * paletted forms under one lock. placeLogo looks for a central rectangle free of function
 * patterns, in larger versions if need be, counts what it costs each error-correction block, and
 * only then turns its modules light. For drawing, logoBox converts that area from modules to
 * pixels, scaled resizes the picture to it, and blendLogo lays the result over the finished symbol
 * pixels.
 */
#include "logo.h"

#include "failure.h"
#include "palette.h"
#include "png_image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// libqrencode's table of error-correction blocks (not in its public header; the library is
// built from third_party/ in both its forms).
extern "C" {
#include <qrtables.h>
}

namespace encoder {

namespace {

Failure refused(const std::string& problem)
{
    return Failure(ExitStatus::BadArgument, "logo", problem);
}

// Unlike refused, which blames the picture or its file, this reports a usable picture that the
// symbol cannot take, so it carries the status of a failed encoding.
Failure cannotPlace(const std::string& problem)
{
    return Failure(ExitStatus::CannotEncode, "logo", problem);
}

// libqrencode marks each module that is not data by bit 7, and which pattern it belongs to by
// the bits below.
constexpr unsigned char kFunctionModule = 0x80;

// Expects a module with bit 7 set: a data module would fall through to the last name.
const char* patternName(unsigned char module)
{
    if (module & 0x40)
        return "finder pattern";
    if (module & 0x20)
        return "alignment pattern";
    if (module & 0x10)
        return "timing pattern";
    if (module & 0x08)
        return "version information";
    return "format information";
}

// The first function module in the rectangle, or 0 when it holds none.
unsigned char functionModuleIn(const QRcode& symbol, int left, int top, int width, int height)
{
    // There is no bounds check: the rectangle must lie inside the symbol. logoArea sees to that by
    // capping both sides at the symbol's width and centring them.
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const unsigned char module = symbol.data[std::size_t(y) * std::size_t(symbol.width) + std::size_t(x)];
            if (module & kFunctionModule)
                return module;
        }
    }
    return 0;
}

// The smallest odd whole number of modules that holds `modules`.
int oddCeiling(double modules)
{
    // The small subtraction absorbs floating-point noise, so a 7 computed as 7.0000000001 stays 7
    // and does not become 9. Otherwise 7.3 rounds up to 8 and then to 9. The result has to be odd
    // because a symbol's width is odd, and only an odd rectangle can sit exactly on its central
    // module.
    int whole = static_cast<int>(std::ceil(modules - 1e-9));
    return whole % 2 == 0 ? whole + 1 : whole;
}

std::string percentText(int percent)
{
    return std::to_string(percent) + "%";
}

// The version of a symbol from its width.
int versionOf(const QRcode& symbol)
{
    // Version 1 is 21 modules wide and each version adds 4, so a width of 25 gives (25 - 17) / 4 =
    // 2.
    return (symbol.width - 17) / 4;
}

} // namespace

int parseLogoPercent(std::string_view value)
{
    int percent = 0;
    // Two characters at most, so the sum below cannot overflow and "100" is refused before its
    // digits count. Signs, spaces and decimal points fail the digit test; a leading zero passes
    // it, and "05" is read as 5 before the range is checked.
    bool valid = !value.empty() && value.size() <= 2;
    for (const char c : value) {
        valid = valid && c >= '0' && c <= '9';
        if (valid)
            percent = percent * 10 + (c - '0');
    }
    if (!valid || percent < kMinLogoPercent || percent > kMaxLogoPercent)
        throw Failure(ExitStatus::BadArgument, "logosize",
                      quoted(value) + " is not a whole number of percent from " +
                          std::to_string(kMinLogoPercent) + " to " +
                          std::to_string(kMaxLogoPercent));
    return percent;
}

// An empty png means that none exists yet; png() then encodes one from the pixels when first
// asked.
LogoPicture::LogoPicture(int width, int height, std::vector<unsigned char> rgba,
                         std::vector<unsigned char> png)
    : width_(width), height_(height), rgba_(std::move(rgba)), png_(std::move(png))
{
}

const std::vector<unsigned char>& LogoPicture::png() const
{
    // Several threads may share one picture, so the encoding runs under a once flag. If it throws,
    // the flag stays unset and the next call tries again. After success png_ no longer changes,
    // and the returned reference is good for as long as the picture lives.
    std::call_once(pngMade_, [this] {
        if (png_.empty())
            png_ = encodeRgbaPng(width_, height_, rgba_);
    });
    return png_;
}

// Returns premultiplied RGBA of the given size, which must be at least 1 by 1 because both sides
// are divisors. Only the latest size is cached. The lock is not held while averaging, so two
// threads may do the same work at once; each still gets a complete result, and the shared pointer
// keeps it alive after the cache moves on.
std::shared_ptr<const std::vector<unsigned char>> LogoPicture::scaled(int width, int height) const
{
    {
        const std::lock_guard<std::mutex> lock(cacheLock_);
        if (cached_ && cachedWidth_ == width && cachedHeight_ == height)
            return cached_;
    }
    // Premultiplied, so that the colour of a transparent pixel adds nothing; then each
    // target pixel is the average of the source pixels under it, across then down.
    const auto sourceWidth = std::size_t(width_);
    // The intermediate image has the new width but still the old height; the second pass then
    // averages its rows.
    std::vector<unsigned> across(std::size_t(width) * std::size_t(height_) * 4, 0);
    for (int y = 0; y < height_; ++y) {
        const unsigned char* row = rgba_.data() + std::size_t(y) * sourceWidth * 4;
        for (int x = 0; x < width; ++x) {
            // Target pixel x covers the source pixels from..to-1. Reducing 10 pixels to 4 gives
            // the runs 0-1, 2-4, 5-6 and 7-9, with no gap or overlap. When enlarging, a run could
            // be empty; the max makes it one pixel, so source pixels repeat and count is never 0.
            const int from = static_cast<int>(static_cast<long long>(x) * width_ / width);
            const int to = std::max(from + 1, static_cast<int>(static_cast<long long>(x + 1) * width_ / width));
            unsigned sum[4] = {0, 0, 0, 0};
            for (int source = from; source < to; ++source) {
                const unsigned char* pixel = row + std::size_t(source) * 4;
                // An opaque red pixel averaged with a fully transparent white one gives red 128,
                // alpha 128 and no green or blue: half-covered pure red, not pink.
                const unsigned alpha = pixel[3];
                for (int c = 0; c < 3; ++c)
                    sum[c] += (pixel[c] * alpha + 127) / 255;
                sum[3] += alpha;
            }
            unsigned* out = across.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            const auto count = unsigned(to - from);
            for (int c = 0; c < 4; ++c)
                out[c] = (sum[c] + count / 2) / count;
        }
    }
    auto pixels = std::make_shared<std::vector<unsigned char>>(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const int from = static_cast<int>(static_cast<long long>(y) * height_ / height);
        const int to = std::max(from + 1, static_cast<int>(static_cast<long long>(y + 1) * height_ / height));
        const auto count = unsigned(to - from);
        for (int x = 0; x < width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int source = from; source < to; ++source) {
                const unsigned* pixel = across.data() + (std::size_t(source) * std::size_t(width) + std::size_t(x)) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += pixel[c];
            }
            unsigned char* out = pixels->data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            // The colours stay premultiplied, and none exceeds its pixel's alpha, since both
            // passes round colour and alpha alike. blendLogo relies on this to stay within a byte.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
    }
    const std::lock_guard<std::mutex> lock(cacheLock_);
    cached_ = pixels;
    cachedWidth_ = width;
    cachedHeight_ = height;
    return pixels;
}

// Gives the logo as it looks on the paper colour, reduced to at most maxColours colours and an
// index for each pixel. One result is cached, and it is reused only if size, channels, paper and
// colour limit all match.
std::shared_ptr<const PalettedLogo> LogoPicture::paletted(int width, int height, int channels,
                                                       const unsigned char* paper,
                                                       int maxColours) const
{
    // Reads the cache fields, so it must be called with cacheLock_ held. The null test has to come
    // first, and the channels test before memcmp, whose length depends on it.
    const auto same = [&] {
        return palettedCache_ && palettedCache_->width == width &&
               palettedCache_->height == height && palettedCache_->channels == channels &&
               palettedLimit_ == maxColours &&
               std::memcmp(palettedPaper_, paper, std::size_t(channels)) == 0;
    };
    {
        // The lock ends with this block because scaled() below takes the same mutex, which is not
        // recursive: holding it across that call would deadlock.
        const std::lock_guard<std::mutex> lock(cacheLock_);
        if (same())
            return palettedCache_;
    }
    const std::shared_ptr<const std::vector<unsigned char>> pixels = scaled(width, height);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const auto pixelBytes = std::size_t(channels);
    // The picture is flattened onto paper before its colours are counted, so that half-transparent
    // edges enter the palette as the blended colours that will be seen.
    std::vector<unsigned char> drawn(count * pixelBytes);
    for (std::size_t at = 0; at < drawn.size(); at += pixelBytes)
        std::memcpy(drawn.data() + at, paper, pixelBytes);
    blendLogo(pixels->data(), width, height, channels, drawn.data(), std::size_t(width) * pixelBytes);
    QuantisedPixels quantised = quantisePixels(drawn.data(), count, channels, maxColours);
    auto logo = std::make_shared<PalettedLogo>();
    logo->width = width;
    logo->height = height;
    logo->channels = channels;
    logo->colours = std::move(quantised.colours);
    logo->indexes = std::move(quantised.indexes);
    // The finished logo is published in one step under the lock, with the paper and limit that it
    // was made for, so no other thread can match new keys against an old logo.
    const std::lock_guard<std::mutex> lock(cacheLock_);
    palettedCache_ = logo;
    std::memcpy(palettedPaper_, paper, pixelBytes);
    palettedLimit_ = maxColours;
    return logo;
}

std::shared_ptr<const LogoPicture> makeLogoPicture(int width, int height,
                                                  std::vector<unsigned char> rgba)
{
    if (width < 1 || height < 1 || width > kMaxLogoPictureSide || height > kMaxLogoPictureSide)
        throw refused("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels; each side must be 1 to " + std::to_string(kMaxLogoPictureSide));
    // scaled() indexes the pixels by width and height alone, so a short buffer would be read past
    // its end. The sides are checked first, which also bounds this product.
    if (rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        throw refused("the picture's pixels do not match its size");
    return std::make_shared<const LogoPicture>(width, height, std::move(rgba),
                                               std::vector<unsigned char>());
}

std::shared_ptr<const LogoPicture> logoPictureFromPng(const std::vector<unsigned char>& png)
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    if (!decodeRgbaPng(png, kMaxLogoPictureSide, width, height, rgba))
        throw refused("the file is not a PNG picture of at most " +
                      std::to_string(kMaxLogoPictureSide) + " pixels a side");
    // The original bytes are kept beside the decoded pixels, so png() hands back the file as it
    // came and does not encode it again.
    return std::make_shared<const LogoPicture>(width, height, std::move(rgba), png);
}

std::shared_ptr<const LogoPicture> readLogoFile(const std::string& path)
{
    struct FileCloser
    {
        // unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw refused("cannot read " + quoted(path) + ": " + std::strerror(errno));
    // A picture of kMaxLogoPictureSide pixels a side, stored without compression, with room
    // for its chunks.
    constexpr std::size_t kMaxBytes = std::size_t(kMaxLogoPictureSide) * kMaxLogoPictureSide * 5;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    for (std::size_t read; (read = std::fread(block, 1, sizeof block, file.get())) > 0;) {
        bytes.insert(bytes.end(), block, block + read);
        // Checked after each block, so an oversized or endless input stops at most one block past
        // the limit instead of filling memory.
        if (bytes.size() > kMaxBytes)
            throw refused(quoted(path) + " is too large for a logo picture");
    }
    // fread returns 0 both at the end of the file and on an error; without this test a read cut
    // short would be passed on as a whole file.
    if (std::ferror(file.get()))
        throw refused("cannot read " + quoted(path) + ": " + std::strerror(errno));
    return logoPictureFromPng(bytes);
}

// Works in modules and leaves the symbol untouched. The picture's longer side takes percent of the
// symbol's width and the other keeps the proportion. On a 25-module symbol, 20 percent of a square
// picture is a box of 5 by 5; with one clear module on each side the rectangle is 7 by 7, from
// module 9 to 15, and the box starts at 10.
LogoArea logoArea(const QRcode& symbol, int percent, int pictureWidth, int pictureHeight)
{
    const int n = symbol.width;
    const double side = n * percent / 100.0;
    const int larger = std::max(pictureWidth, pictureHeight);
    double boxWidth = side * pictureWidth / larger;
    double boxHeight = side * pictureHeight / larger;
    int width = std::min(n, oddCeiling(boxWidth + 2));
    int height = std::min(n, oddCeiling(boxHeight + 2));
    const int centre = (n - 1) / 2;
    unsigned char hit = 0;
    while (width >= 3 && height >= 3) {
        const unsigned char module =
            functionModuleIn(symbol, centre - width / 2, centre - height / 2, width, height);
        if (module == 0)
            break;
        // Only the first pattern met is remembered, as it is the one that stood in the way of the
        // size asked for; the failure message names it.
        if (hit == 0)
            hit = module;
        // Taking 2 off a side keeps it odd and centred. The longer side gives way first, and width
        // on a tie, so a square goes from 9 x 9 to 7 x 9 to 7 x 7.
        if (width >= height)
            width -= 2;
        else
            height -= 2;
    }
    // The box shrinks with the rectangle, by one factor for both sides so that the picture is not
    // distorted, and never grows. If a 7-module box in a 9-module square is cut to a 7-module
    // square, the factor is 5/7 and the box becomes 5.
    const double scale =
        std::min({1.0, (width - 2) / boxWidth, (height - 2) / boxHeight});
    boxWidth *= scale;
    boxHeight *= scale;
    if (width < 3 || height < 3 || std::max(boxWidth, boxHeight) < n * kMinLogoPercent / 100.0)
        throw cannotPlace(std::string("the ") + patternName(hit) + " of a version " +
                          std::to_string(versionOf(symbol)) +
                          " symbol leaves no room for a logo at its centre");
    LogoArea area;
    area.left = centre - width / 2;
    area.top = centre - height / 2;
    area.width = width;
    area.height = height;
    area.boxWidth = boxWidth;
    area.boxHeight = boxHeight;
    area.boxLeft = area.left + (width - boxWidth) / 2;
    area.boxTop = area.top + (height - boxHeight) / 2;
    return area;
}

// Counts, for the worst-hit block, the codewords with at least one module under the area. A module
// counts even if clearing it would not change it, so the figure is an upper bound that does not
// depend on the text.
LogoDamage logoDamage(const QRcode& symbol, Level level, const LogoArea& area)
{
    // spec: blocks of the first kind, their data codewords, the error-correction codewords of
    // every block, blocks of the second kind, their data codewords.
    int spec[5];
    QRspec_getEccSpec(versionOf(symbol), libraryLevel(level), spec);
    const int blocks = spec[0] + spec[3];
    const int eccPerBlock = spec[2];
    const int longestData = std::max(spec[1], spec[4]);
    // The block of each codeword, in the order they are placed: the data codewords taken from
    // each block in turn, then the error-correction codewords likewise.
    std::vector<int> blockOf;
    // Blocks of the second kind can be longer, and shorter blocks drop out of the last round.
    // Version 5 at level Q has 2 blocks of 15 data codewords and 2 of 16, each with 18 for
    // correction: 15 rounds of 4 and one of 2 give 62, then 72 more make 134.
    for (int i = 0; i < longestData; ++i) {
        for (int block = 0; block < blocks; ++block) {
            const int dataCodewords = block < spec[0] ? spec[1] : spec[4];
            if (i < dataCodewords)
                blockOf.push_back(block);
        }
    }
    for (int i = 0; i < eccPerBlock; ++i) {
        for (int block = 0; block < blocks; ++block)
            blockOf.push_back(block);
    }
    // The modules are filled two columns at a time from the right, upward then downward,
    // skipping the vertical timing pattern and every function module; each codeword is eight
    // modules in a row of that path, and the remainder bits after the last belong to none.
    const int n = symbol.width;
    std::vector<bool> touched(blockOf.size(), false);
    std::size_t bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing pattern. Stepping over it shifts the remaining pairs to
        // 5-4, 3-2 and 1-0.
        if (right == 6)
            right = 5;
        // The width is one more than a multiple of 4, so the first pair, at right = n - 1, runs
        // upward and the direction then alternates; the shift at column 6 does not break this.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int y = upward ? n - 1 - step : step;
            for (int column = 0; column < 2; ++column) {
                const int x = right - column;
                if (symbol.data[std::size_t(y) * std::size_t(n) + std::size_t(x)] & kFunctionModule)
                    continue;
                const std::size_t codeword = bit / 8;
                ++bit;
                if (codeword < touched.size() && area.contains(x, y))
                    touched[codeword] = true;
            }
        }
    }
    std::vector<int> perBlock(std::size_t(blocks), 0);
    for (std::size_t i = 0; i < touched.size(); ++i) {
        // A codeword counts once however many of its modules are covered, because error correction
        // repairs whole codewords.
        if (touched[i])
            ++perBlock[std::size_t(blockOf[i])];
    }
    LogoDamage damage;
    damage.touched = *std::max_element(perBlock.begin(), perBlock.end());
    // Two correction codewords are needed to repair one wrong codeword at an unknown place. With
    // 18 per block, 9 can be restored and the logo may use 4; the rest is left for print and
    // camera errors.
    damage.restored = eccPerBlock / 2;
    damage.allowed = damage.restored / 2;
    return damage;
}

LogoBox logoBox(const LogoDrawing& logo, int moduleSize, int quietZone)
{
    const LogoArea& area = logo.area;
    LogoBox box;
    // With a quiet zone of 4 modules, 4 pixels a module and a box that starts at module 10, the
    // left edge is (4 + 10) * 4 = 56 pixels. The sizes below are kept at 1 or more because
    // scaled() divides by them.
    box.left = static_cast<int>(std::lround((quietZone + area.boxLeft) * moduleSize));
    box.top = static_cast<int>(std::lround((quietZone + area.boxTop) * moduleSize));
    box.width = std::max(1, static_cast<int>(std::lround(area.boxWidth * moduleSize)));
    box.height = std::max(1, static_cast<int>(std::lround(area.boxHeight * moduleSize)));
    return box;
}

// Lays premultiplied RGBA over pixels of 3 channels, or of 4 with alpha that is not premultiplied.
// Any count other than 3 is handled as 4, so gray pixels must not be passed.
void blendLogo(const unsigned char* scaled, int width, int height, int channels,
               unsigned char* pixels, std::size_t stride)
{
    const auto pixelBytes = std::size_t(channels);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + std::size_t(y) * stride;
        const unsigned char* source = scaled + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x, row += pixelBytes, source += 4) {
            const unsigned alpha = source[3];
            if (alpha == 0)
                continue;
            const unsigned rest = 255 - alpha;
            if (channels == 3) {
                // The source already carries its alpha, so only the pixel below is weighted. A
                // source of 100 at alpha 128 over white gives 100 + 127 = 227.
                for (int c = 0; c < 3; ++c)
                    row[c] = static_cast<unsigned char>(source[c] + (row[c] * rest + 127) / 255);
                continue;
            }
            // Over a pixel of its own opacity: the colours weighted by what each shows.
            const unsigned below = (row[3] * rest + 127) / 255;
            // Cannot be 0, as pixels with no alpha were skipped above. Dividing by it undoes the
            // premultiplication: over a fully transparent pixel, 100 at alpha 128 becomes 199.
            const unsigned total = alpha + below;
            for (int c = 0; c < 3; ++c)
                row[c] = static_cast<unsigned char>(
                    std::min(255u, ((source[c] * 255 + row[c] * below) + total / 2) / total));
            row[3] = static_cast<unsigned char>(total);
        }
    }
}

void drawLogoPixels(const LogoDrawing& logo, int moduleSize, int quietZone, int side,
                    int channels, unsigned char* pixels)
{
    // renderJpeg passes 3 channels even when its buffer is gray, which it is only without a logo,
    // so this return has to come before the pixels are touched.
    if (logo.empty())
        return;
    const LogoBox box = logoBox(logo, moduleSize, quietZone);
    const std::shared_ptr<const std::vector<unsigned char>> scaled =
        logo.picture->scaled(box.width, box.height);
    const std::size_t stride = std::size_t(side) * std::size_t(channels);
    blendLogo(scaled->data(), box.width, box.height, channels,
              pixels + std::size_t(box.top) * stride + std::size_t(box.left) * std::size_t(channels),
              stride);
}

// Needs request.logo to be set. The symbol may be replaced by one of a larger version, so callers
// must read its width only afterwards.
LogoArea placeLogo(const EncodeRequest& request, Symbol& symbol)
{
    const LogoPicture& picture = *request.logo;
    const int percent = request.logoPercent;
    LogoArea area;
    std::unique_ptr<Failure> first;
    for (;;) {
        try {
            area = logoArea(*symbol, percent, picture.width(), picture.height());
            break;
        } catch (const Failure& failure) {
            // A larger version may have its centre free; when none has, the first symbol's
            // reason is given.
            if (!first)
                first = std::make_unique<Failure>(failure);
            const int version = versionOf(*symbol);
            if (version >= kMaxVersion)
                throw Failure(*first);
            // Each retry raises the minimum version by one. A failure of encodeSymbol here leaves
            // the loop and reaches the caller.
            EncodeRequest larger = request;
            larger.minVersion = version + 1;
            symbol = encodeSymbol(larger);
        }
    }
    const LogoDamage damage = logoDamage(*symbol, request.level, area);
    if (!damage.fits()) {
        // What would take it: a higher level (the text may grow into a larger version there),
        // or a smaller logo on this symbol.
        std::string advice;
        // The lowest higher level that works is offered, as the loop ends once there is advice. A
        // level where encoding or placing fails is passed over: it is only a suggestion, and must
        // not hide the real refusal.
        for (int level = int(request.level) + 1; level <= int(Level::H) && advice.empty(); ++level) {
            EncodeRequest other = request;
            other.level = Level(level);
            try {
                Symbol otherSymbol = encodeSymbol(other);
                const LogoArea otherArea =
                    logoArea(*otherSymbol, percent, picture.width(), picture.height());
                if (logoDamage(*otherSymbol, other.level, otherArea).fits())
                    advice = std::string("level ") + levelName(other.level) + " takes it";
            } catch (const Failure&) {
            }
        }
        // Counts down, so the first size that fits is the largest one, and it is tried on the
        // current symbol and level. Both hints can appear together, joined by "or".
        for (int smaller = percent - 1; smaller >= kMinLogoPercent; --smaller) {
            try {
                const LogoArea smallerArea =
                    logoArea(*symbol, smaller, picture.width(), picture.height());
                if (!logoDamage(*symbol, request.level, smallerArea).fits())
                    continue;
            } catch (const Failure&) {
                continue;
            }
            advice += std::string(advice.empty() ? "" : ", or ") + "a logo of " +
                      percentText(smaller) + " fits at level " + levelName(request.level);
            break;
        }
        if (advice.empty())
            advice = "no level or logo size takes it on this symbol";
        throw cannotPlace("a " + percentText(percent) + " logo clears modules of " +
                          std::to_string(damage.touched) +
                          " codewords in one error-correction block, more than the " +
                          std::to_string(damage.allowed) + " level " +
                          levelName(request.level) + " can spare (half of the " +
                          std::to_string(damage.restored) + " it restores); " + advice);
    }
    // Clearing waits until every check has passed. Only bit 0, the dark bit, is reset, so the
    // renderers draw these modules light while the bits that tell function modules from data stay
    // as they were.
    const std::size_t n = std::size_t(symbol->width);
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x)
            symbol->data[std::size_t(y) * n + std::size_t(x)] &= static_cast<unsigned char>(~1u);
    }
    return area;
}

} // namespace encoder
