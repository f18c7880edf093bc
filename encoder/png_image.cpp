#include "png_image.h"

#include "caption.h"
#include "failure.h"
#include "logo.h"
#include "request.h"
#include "run_deflate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

namespace encoder {

namespace {

// Rows of a 1-bit image of this kind are runs of whole modules repeated row after row:
// deflate finds each row again one row back at its fastest level, libdeflate's (the images
// without a caption) as zlib's (libpng's, for captions).
constexpr int kCompressionLevel = 1;
// A smaller hash table than zlib's default (8): fewer fresh pages to touch in a process that
// makes one small image, at the same size of file.
constexpr int kCompressionMemLevel = 6;
// Gray bit values: 0 is black, 1 white; palette indexes: 0 the foreground, 1 the background.
constexpr unsigned char kLightByte = 0xFF;
// A captioned image has 16 shades of gray: enough for the edges of its letters, and half
// the bytes of 8-bit pixels for deflate, most of a captioned image's time.
constexpr int kGrayBits = 4;
constexpr unsigned char kGrayLight = (1u << kGrayBits) - 1;

// What the error handler leaves for the code that called into the library.
struct ErrorReport
{
    char message[200] = "";
};

void onError(png_structp png, png_const_charp message)
{
    auto* report = static_cast<ErrorReport*>(png_get_error_ptr(png));
    std::string_view text = message ? message : "unknown error";
    text = text.substr(0, sizeof report->message - 1);
    text.copy(report->message, text.size());
    report->message[text.size()] = '\0';
    png_longjmp(png, 1);
}

// Warnings are not errors, and the encoder's standard error carries only its one line.
void onWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Outside the handler: png_error does not return.
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// The write and info structures of one image, freed together.
class PngWriter
{
public:
    explicit PngWriter(ErrorReport& report)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &report, onError, onWarning))
    {
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// The pixel rows the image is made of, packed 8 pixels to a byte, leftmost in the high bit.
struct PackedRows
{
    int side = 0;                       // pixels per row and rows in the image
    std::vector<unsigned char> light;   // a row of the quiet zone
    std::vector<unsigned char> modules; // one row per module row of the symbol, in order
    std::size_t rowBytes = 0;
};

// Pixels appended to a row packed 8 to a byte, leftmost in the high bit; the last byte's
// unused bits are light. Branch-free per module: a symbol's modules are as good as random,
// and a branch on each one is mispredicted half the time. Bits gather in a 64-bit word and
// leave it 32 at a time.
class BitRow
{
public:
    explicit BitRow(unsigned char* out) : out_(out) {}
    // Appends `count` pixels, light when bit 0 of `light` is 1, dark when it is 0.
    void put(unsigned light, int count)
    {
        const std::uint64_t value = 0 - static_cast<std::uint64_t>(light & 1u);
        for (; count > 32; count -= 32)
            add(value, 32);
        if (count > 0)
            add(value, count);
    }
    void finish()
    {
        while (held_ >= 8) {
            held_ -= 8;
            *out_++ = static_cast<unsigned char>(bits_ >> held_);
        }
        if (held_ > 0)
            *out_ = static_cast<unsigned char>((bits_ << (8 - held_)) | (0xFFu >> held_));
    }

private:
    // 1 to 32 pixels of one value (all ones or all zeros).
    void add(std::uint64_t value, int count)
    {
        bits_ = (bits_ << count) | (value >> (64 - count));
        held_ += count;
        if (held_ >= 32) {
            held_ -= 32;
            const auto word = static_cast<std::uint32_t>(bits_ >> held_);
            out_[0] = static_cast<unsigned char>(word >> 24);
            out_[1] = static_cast<unsigned char>(word >> 16);
            out_[2] = static_cast<unsigned char>(word >> 8);
            out_[3] = static_cast<unsigned char>(word);
            out_ += 4;
        }
    }

    unsigned char* out_;
    std::uint64_t bits_ = 0;
    int held_ = 0;
};

PackedRows packRows(const QRcode& symbol, int moduleSize, int quietZone)
{
    PackedRows rows;
    rows.side = (symbol.width + 2 * quietZone) * moduleSize;
    rows.rowBytes = (static_cast<std::size_t>(rows.side) + 7) / 8;
    rows.light.assign(rows.rowBytes, kLightByte);
    rows.modules.assign(rows.rowBytes * symbol.width, kLightByte);
    const int margin = quietZone * moduleSize;
    for (int y = 0; y < symbol.width; ++y) {
        BitRow row(rows.modules.data() + rows.rowBytes * static_cast<std::size_t>(y));
        row.put(1, margin);
        const unsigned char* modules = symbol.data + static_cast<std::size_t>(y) * symbol.width;
        // Bit 0 of each libqrencode module is set for a dark module.
        for (int x = 0; x < symbol.width; ++x)
            row.put(~modules[x], moduleSize);
        row.put(1, margin);
        row.finish();
    }
    return rows;
}

// Dots per inch as PNG states them: dots per metre, rounded to the nearest whole number.
png_uint_32 dotsPerMetre(int dpi)
{
    // dpi / 0.0254 = dpi * 10000 / 254, rounded half up in whole numbers.
    return static_cast<png_uint_32>((static_cast<long long>(dpi) * 10000 + 127) / 254);
}

// The entries of a palette and, where any is not opaque, their opacity (a tRNS chunk).
struct PaletteEntries
{
    png_color colours[256];
    png_byte alpha[256];
    int count = 0;
    bool transparent = false;

    void add(unsigned char red, unsigned char green, unsigned char blue, unsigned char opacity)
    {
        colours[count] = {red, green, blue};
        alpha[count] = opacity;
        transparent = transparent || opacity != 0xFF;
        ++count;
    }
};

// The steps from the foreground to the background of an image of `depth` bits: entry 0 the
// foreground, the last the background, as gray 0 is black. Over a transparent background a
// step is the foreground, as opaque as its coverage; the background's own entry keeps its
// colour, fully transparent.
void addSteps(PaletteEntries& palette, int depth, const Colours& colours)
{
    const int last = (1 << depth) - 1;
    const Colour& ink = colours.foreground;
    const Colour& paper = colours.background;
    for (int entry = 0; entry <= last; ++entry) {
        const int coverage = (last - entry) * 255 / last;
        const int mix = colours.transparent && coverage > 0 ? 255 : coverage;
        palette.add(mixedByte(paper.red, ink.red, mix), mixedByte(paper.green, ink.green, mix),
                    mixedByte(paper.blue, ink.blue, mix),
                    static_cast<unsigned char>(colours.transparent ? coverage : 0xFF));
    }
}

// The header of an image of width by height pixels of `depth` bits, gray or with the palette,
// and the settings every image is written with. Called within a writer's setjmp.
void writeHeader(png_structp png, png_infop info, int width, int height, int depth,
                 const PaletteEntries* palette, int dpi, int filters)
{
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_set_PLTE(png, info, palette->colours, palette->count);
        if (palette->transparent)
            png_set_tRNS(png, info, palette->alpha, palette->count, nullptr);
    }
    if (dpi > 0)
        png_set_pHYs(png, info, dotsPerMetre(dpi), dotsPerMetre(dpi), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_mem_level(png, kCompressionMemLevel);
    png_write_info(png, info);
}

// The header of a symbol's image of `depth` bits. Black on white is a grayscale image, its
// samples running from black (0) to white; other colours are a palette of as many entries,
// running the same way from the foreground to the background (addSteps). A 1-bit palette
// image has the same rows as the grayscale one. Called within the writer's setjmp.
void startImage(png_structp png, png_infop info, int width, int height, int depth, int dpi,
                const Colours& colours, int filters)
{
    PaletteEntries palette;
    if (!colours.plain())
        addSteps(palette, depth, colours);
    writeHeader(png, info, width, height, depth, colours.plain() ? nullptr : &palette, dpi,
                filters);
}

// The libpng calls. On an error libpng jumps back to the setjmp here and false is returned;
// nothing in this function has a destructor for that jump to skip.
bool writeImage(png_structp png, png_infop info, const PackedRows& rows, int moduleSize, int dpi,
                int quietZone, const Colours& colours)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Filters predict bytes of 8-bit samples; on packed bits they only cost time.
    startImage(png, info, rows.side, rows.side, 1, dpi, colours, PNG_FILTER_NONE);

    const int quietRows = quietZone * moduleSize;
    const int moduleRows = rows.side / moduleSize - 2 * quietZone;
    for (int row = 0; row < quietRows; ++row)
        png_write_row(png, rows.light.data());
    for (int y = 0; y < moduleRows; ++y) {
        const unsigned char* row = rows.modules.data() + rows.rowBytes * y;
        for (int repeat = 0; repeat < moduleSize; ++repeat)
            png_write_row(png, row);
    }
    for (int row = 0; row < quietRows; ++row)
        png_write_row(png, rows.light.data());
    png_write_end(png, nullptr);
    return true;
}


// A deflate compressor kept for the thread: making one (and touching its tables) costs more
// than compressing one small image, so a run's images share it.
libdeflate_compressor* threadCompressor()
{
    struct Owned
    {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(kCompressionLevel);
        ~Owned() { libdeflate_free_compressor(compressor); }
    };
    thread_local const Owned owned;
    return owned.compressor;
}

// How the rows are deflated. Matches: libdeflate's fastest level, which finds each row of a
// 1-bit image again one row back, in about half the time of zlib's fastest level. Runs:
// run-length matching only (zlibByRuns), for the 8-bit rows of an image with a logo, whose
// Up filter leaves most rows all zeros: a smaller file in less time than looking for matches
// over its many bytes.
enum class Deflate { Matches, Runs };

bool deflateMatches(const std::vector<unsigned char>& filtered, std::vector<unsigned char>& stream)
{
    libdeflate_compressor* compressor = threadCompressor();
    if (!compressor)
        return false;
    stream.resize(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    stream.resize(libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(),
                                           stream.data(), stream.size()));
    return !stream.empty();
}

// A PNG written chunk by chunk without libpng: the header chunks, then the filtered rows,
// deflated whole (Deflate) and cut into IDAT chunks of 8 KB, as libpng's buffer cuts them.
class DirectPng
{
public:
    explicit DirectPng(std::vector<unsigned char>& out) : out_(out)
    {
        static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out_.insert(out_.end(), signature, signature + sizeof signature);
    }

    void chunk(const char* type, const unsigned char* data, std::size_t size)
    {
        put32(static_cast<std::uint32_t>(size));
        const std::size_t start = out_.size();
        out_.insert(out_.end(), type, type + 4);
        out_.insert(out_.end(), data, data + size);
        put32(static_cast<std::uint32_t>(
            crc32(0, out_.data() + start, static_cast<uInt>(size + 4))));
    }

    // The IHDR chunk: deflate, the standard filters, not interlaced.
    void header(int width, int height, int depth, int colourType)
    {
        unsigned char content[13] = {0};
        putAt(content, static_cast<std::uint32_t>(width));
        putAt(content + 4, static_cast<std::uint32_t>(height));
        content[8] = static_cast<unsigned char>(depth);
        content[9] = static_cast<unsigned char>(colourType);
        chunk("IHDR", content, sizeof content);
    }

    // The PLTE chunk, and the tRNS chunk where an entry is not opaque.
    void palette(const PaletteEntries& palette)
    {
        unsigned char colours[3 * 256];
        for (int entry = 0; entry < palette.count; ++entry) {
            colours[3 * entry] = palette.colours[entry].red;
            colours[3 * entry + 1] = palette.colours[entry].green;
            colours[3 * entry + 2] = palette.colours[entry].blue;
        }
        chunk("PLTE", colours, std::size_t(3 * palette.count));
        if (palette.transparent)
            chunk("tRNS", palette.alpha, std::size_t(palette.count));
    }

    // The pHYs chunk of a dpi above 0, in dots per metre; none for 0.
    void resolution(int dpi)
    {
        if (dpi <= 0)
            return;
        unsigned char physical[9];
        putAt(physical, dotsPerMetre(dpi));
        putAt(physical + 4, dotsPerMetre(dpi));
        physical[8] = 1; // per metre
        chunk("pHYs", physical, sizeof physical);
    }

    // The IDAT chunks of the filtered rows (each row its filter byte, then its bytes), and IEND.
    void finish(const std::vector<unsigned char>& filtered, Deflate deflate = Deflate::Matches)
    {
        std::vector<unsigned char> stream;
        if (deflate == Deflate::Runs)
            stream = zlibByRuns(filtered.data(), filtered.size());
        else if (!deflateMatches(filtered, stream))
            throw Failure(ExitStatus::Internal, "output: cannot compress the PNG image");
        for (std::size_t at = 0; at < stream.size(); at += kIdatBytes)
            chunk("IDAT", stream.data() + at, std::min(kIdatBytes, stream.size() - at));
        chunk("IEND", nullptr, 0);
    }

private:
    static constexpr std::size_t kIdatBytes = 8192;

    static void putAt(unsigned char* at, std::uint32_t n)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(n >> (24 - 8 * i));
    }

    void put32(std::uint32_t n)
    {
        unsigned char bytes[4];
        putAt(bytes, n);
        out_.insert(out_.end(), bytes, bytes + 4);
    }

    std::vector<unsigned char>& out_;
};

// The image of 1-bit rows without libpng (DirectPng): gray, or a palette of the two colours,
// in the very chunks libpng writes for it (writeImage). Rows are not filtered: filters predict
// bytes of 8-bit samples and on packed bits only cost time.
std::vector<unsigned char> writePlainDirect(const PackedRows& rows, int moduleSize, int dpi,
                                            int quietZone, const Colours& colours)
{
    std::vector<unsigned char> out;
    DirectPng png(out);
    if (colours.plain()) {
        png.header(rows.side, rows.side, 1, PNG_COLOR_TYPE_GRAY);
    } else {
        png.header(rows.side, rows.side, 1, PNG_COLOR_TYPE_PALETTE);
        PaletteEntries palette;
        addSteps(palette, 1, colours);
        png.palette(palette);
    }
    png.resolution(dpi);

    // Each row with its filter byte (none), each module row's row repeated.
    const std::size_t line = rows.rowBytes + 1;
    std::vector<unsigned char> filtered(line * static_cast<std::size_t>(rows.side));
    unsigned char* to = filtered.data();
    const auto repeated = [&](const unsigned char* row, int count) {
        for (int r = 0; r < count; ++r, to += line) {
            to[0] = 0;
            std::copy_n(row, rows.rowBytes, to + 1);
        }
    };
    const int quietRows = quietZone * moduleSize;
    const int moduleRows = rows.side / moduleSize - 2 * quietZone;
    repeated(rows.light.data(), quietRows);
    for (int y = 0; y < moduleRows; ++y)
        repeated(rows.modules.data() + rows.rowBytes * static_cast<std::size_t>(y), moduleSize);
    repeated(rows.light.data(), quietRows);
    png.finish(filtered);
    return out;
}

// The rows of a captioned image, one byte a pixel of 0 to kGrayLight (libpng packs them):
// the light quiet zone row, one row per module row of the symbol, and the caption band's rows.
struct GrayRows
{
    int side = 0;
    std::vector<unsigned char> light;
    std::vector<unsigned char> modules;
    std::vector<unsigned char> caption;
};

GrayRows grayRows(const QRcode& symbol, int moduleSize, int quietZone, const CaptionBand& caption)
{
    GrayRows rows;
    rows.side = (symbol.width + 2 * quietZone) * moduleSize;
    const auto side = static_cast<std::size_t>(rows.side);
    rows.light.assign(side, kGrayLight);
    rows.modules.assign(side * symbol.width, kGrayLight);
    for (int y = 0; y < symbol.width; ++y) {
        unsigned char* row = rows.modules.data() + side * y;
        const unsigned char* modules = symbol.data + static_cast<std::size_t>(y) * symbol.width;
        for (int x = 0; x < symbol.width; ++x) {
            // Bit 0 of each libqrencode module is set for a dark module.
            if (modules[x] & 1)
                std::fill_n(row + (quietZone + x) * moduleSize, moduleSize, 0);
        }
    }
    rows.caption.resize(caption.coverage.size());
    drawCaptionRows(caption, rows.caption.data());
    // 255 / kGrayLight = 17: each shade rounded to the nearest of the 16.
    for (unsigned char& gray : rows.caption)
        gray = static_cast<unsigned char>((gray + 8) / 17);
    return rows;
}

// writeImage for a captioned image, kGrayBits a pixel.
bool writeGrayImage(png_structp png, png_infop info, const GrayRows& rows, int moduleSize,
                    int dpi, int quietZone, int captionHeight, const Colours& colours)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Each module row repeats moduleSize times: the Up filter makes the repeats zeros,
    // which run-length matching takes at once.
    png_set_compression_strategy(png, Z_RLE);
    startImage(png, info, rows.side, rows.side + captionHeight, kGrayBits, dpi, colours,
               PNG_FILTER_UP);
    png_set_packing(png);
    const auto side = static_cast<std::size_t>(rows.side);
    const int quietRows = quietZone * moduleSize;
    const int moduleRows = rows.side / moduleSize - 2 * quietZone;
    for (int row = 0; row < quietRows; ++row)
        png_write_row(png, rows.light.data());
    for (int y = 0; y < moduleRows; ++y) {
        for (int repeat = 0; repeat < moduleSize; ++repeat)
            png_write_row(png, rows.modules.data() + side * y);
    }
    for (int row = 0; row < quietRows; ++row)
        png_write_row(png, rows.light.data());
    for (int row = 0; row < captionHeight; ++row)
        png_write_row(png, rows.caption.data() + side * row);
    png_write_end(png, nullptr);
    return true;
}

// An image with a logo as palette indexes, one byte a pixel: the steps from the foreground to
// the background first (2, or 16 for a caption's edges), then the logo's colours as drawn
// over the background, quantised once for the run (LogoPicture::paletted).
struct IndexedImage
{
    int side = 0;
    int height = 0;
    int depth = 8; // the fewest bits a pixel that hold every entry
    PaletteEntries palette;
    std::vector<unsigned char> pixels; // side * height
};

IndexedImage indexedImage(const QRcode& symbol, int moduleSize, int quietZone,
                          const Colours& colours, const CaptionBand& caption,
                          const LogoDrawing& logo)
{
    IndexedImage image;
    image.side = (symbol.width + 2 * quietZone) * moduleSize;
    image.height = image.side + caption.height;
    const int stepBits = caption.empty() ? 1 : kGrayBits;
    addSteps(image.palette, stepBits, colours);
    const unsigned char light = static_cast<unsigned char>((1 << stepBits) - 1);

    const int channels = colours.transparent ? 4 : 3;
    const Colour& back = colours.background;
    const unsigned char paper[] = {back.red, back.green, back.blue,
                                   static_cast<unsigned char>(colours.transparent ? 0 : 0xFF)};
    const LogoBox box = logoBox(logo, moduleSize, quietZone);
    const std::shared_ptr<const PalettedLogo> picture =
        logo.picture->paletted(box.width, box.height, channels, paper, 256 - image.palette.count);
    const int first = image.palette.count;
    for (int entry = 0; entry < picture->colourCount(); ++entry) {
        const unsigned char* colour = picture->colours.data() + std::size_t(entry * channels);
        image.palette.add(colour[0], colour[1], colour[2], channels == 4 ? colour[3] : 0xFF);
    }
    const int count = image.palette.count;
    image.depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;

    const auto side = std::size_t(image.side);
    image.pixels.assign(side * std::size_t(image.height), light);
    const auto quietPixels = std::size_t(quietZone) * std::size_t(moduleSize);
    for (int y = 0; y < symbol.width; ++y) {
        unsigned char* row = image.pixels.data() + (quietPixels + std::size_t(y) * std::size_t(moduleSize)) * side;
        const unsigned char* modules = symbol.data + std::size_t(y) * std::size_t(symbol.width);
        for (int x = 0; x < symbol.width; ++x) {
            // Bit 0 of each libqrencode module is set for a dark module (entry 0).
            if (modules[x] & 1)
                std::fill_n(row + quietPixels + std::size_t(x) * std::size_t(moduleSize),
                            moduleSize, static_cast<unsigned char>(0));
        }
        for (int repeat = 1; repeat < moduleSize; ++repeat)
            std::copy_n(row, side, row + std::size_t(repeat) * side);
    }
    if (caption.hasCoverage()) {
        unsigned char* band = image.pixels.data() + side * side;
        drawCaptionRows(caption, band);
        // Each shade rounded to the nearest of the 16 steps, as a captioned image has them.
        for (std::size_t at = 0; at < side * std::size_t(caption.height); ++at)
            band[at] = static_cast<unsigned char>((band[at] + 8) / 17);
    }
    for (int y = 0; y < box.height; ++y) {
        unsigned char* row = image.pixels.data() + std::size_t(box.top + y) * side + std::size_t(box.left);
        const unsigned char* indexes = picture->indexes.data() + std::size_t(y) * std::size_t(box.width);
        for (int x = 0; x < box.width; ++x)
            row[x] = static_cast<unsigned char>(first + indexes[x]);
    }
    return image;
}

// An image with a logo without libpng (DirectPng): its palette, each row packed to the
// image's depth and Up-filtered. A row like the one above (each pixel row of a module row
// after its first) is all zeros without a subtraction, which deflate takes as long matches;
// libpng's row writer would copy and filter every row.
std::vector<unsigned char> writeIndexedDirect(const IndexedImage& image, int dpi)
{
    std::vector<unsigned char> out;
    DirectPng png(out);
    png.header(image.side, image.height, image.depth, PNG_COLOR_TYPE_PALETTE);
    png.palette(image.palette);
    png.resolution(dpi);

    const auto side = std::size_t(image.side);
    const std::size_t rowBytes = (side * std::size_t(image.depth) + 7) / 8;
    const std::size_t line = rowBytes + 1;
    std::vector<unsigned char> filtered(line * std::size_t(image.height), 0);
    std::vector<unsigned char> above(rowBytes, 0);
    std::vector<unsigned char> row(rowBytes, 0);
    const int perByte = 8 / image.depth;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* pixels = image.pixels.data() + side * std::size_t(y);
        unsigned char* to = filtered.data() + line * std::size_t(y);
        to[0] = 2; // Up
        if (perByte == 1) {
            // The pixels are the row's bytes: filtered straight from the image.
            const unsigned char* up = y > 0 ? pixels - side : nullptr;
            if (up && std::equal(pixels, pixels + side, up))
                continue;
            for (std::size_t i = 0; i < side; ++i)
                to[1 + i] = static_cast<unsigned char>(pixels[i] - (up ? up[i] : 0));
            continue;
        }
        // Packed, the leftmost pixel in the high bits.
        std::fill(row.begin(), row.end(), static_cast<unsigned char>(0));
        for (std::size_t x = 0; x < side; ++x)
            row[x / std::size_t(perByte)] |= static_cast<unsigned char>(
                pixels[x] << (8 - image.depth * int(x % std::size_t(perByte) + 1)));
        if (y == 0 || row != above) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                to[1 + i] = static_cast<unsigned char>(row[i] - above[i]);
            row.swap(above);
        }
    }
    png.finish(filtered, Deflate::Runs);
    return out;
}

// The rows of a picture of width by height pixels, 4 bytes each.
bool writeRgbaImage(png_structp png, png_infop info, int width, int height,
                    const unsigned char* rgba)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row)
        png_write_row(png, rgba + std::size_t(row) * std::size_t(width) * 4);
    png_write_end(png, nullptr);
    return true;
}

// The bytes handed to libpng's reader, and how many it has taken.
struct ByteSource
{
    const std::vector<unsigned char>* bytes = nullptr;
    std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (source->bytes->size() - source->at < length)
        png_error(png, "the file is cut short");
    std::copy_n(source->bytes->data() + source->at, length, data);
    source->at += length;
}

// The libpng calls of decodeRgbaPng: any PNG image made 8-bit red, green, blue, alpha.
bool readRgbaImage(png_structp png, png_infop info, ByteSource& source, int maxSide, int& width,
                   int& height, std::vector<unsigned char>& rgba)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, readBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        return false;
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int row = 0; row < height; ++row)
            png_read_row(png, rgba.data() + std::size_t(row) * std::size_t(width) * 4, nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::vector<unsigned char> encodeRgbaPng(int width, int height,
                                         const std::vector<unsigned char>& rgba)
{
    std::vector<unsigned char> out;
    ErrorReport report;
    const PngWriter writer(report);
    if (!writer.png() || !writer.info())
        throw Failure(ExitStatus::Internal, "output: cannot start the PNG writer");
    png_set_write_fn(writer.png(), &out, appendBytes, flushNothing);
    if (!writeRgbaImage(writer.png(), writer.info(), width, height, rgba.data()))
        throw Failure(ExitStatus::Internal,
                      std::string("logo: cannot make the PNG picture: ") + report.message);
    return out;
}

bool decodeRgbaPng(const std::vector<unsigned char>& png, int maxSide, int& width, int& height,
                   std::vector<unsigned char>& rgba)
{
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0)
        return false;
    ErrorReport report;
    png_structp reader =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &report, onError, onWarning);
    if (!reader)
        return false;
    png_infop info = png_create_info_struct(reader);
    ByteSource source{&png, 0};
    const bool read = info && readRgbaImage(reader, info, source, maxSide, width, height, rgba);
    png_destroy_read_struct(&reader, &info, nullptr);
    return read;
}

std::vector<unsigned char> renderPng(const QRcode& symbol, int moduleSize, int dpi, int quietZone,
                                     const Colours& colours, const CaptionBand& caption,
                                     const LogoDrawing& logo)
{
    if (!logo.empty()) {
        checkCaptionBand(caption, (symbol.width + 2 * quietZone) * moduleSize, true);
        return writeIndexedDirect(
            indexedImage(symbol, moduleSize, quietZone, colours, caption, logo), dpi);
    }
    if (caption.empty()) {
        checkCaptionBand(caption, (symbol.width + 2 * quietZone) * moduleSize, true);
        return writePlainDirect(packRows(symbol, moduleSize, quietZone), moduleSize, dpi,
                                quietZone, colours);
    }
    return renderPngThroughLibpng(symbol, moduleSize, dpi, quietZone, colours, caption);
}

std::vector<unsigned char> renderPngThroughLibpng(const QRcode& symbol, int moduleSize, int dpi,
                                                  int quietZone, const Colours& colours,
                                                  const CaptionBand& caption)
{
    const int side = (symbol.width + 2 * quietZone) * moduleSize;
    checkCaptionBand(caption, side, true);
    std::vector<unsigned char> out;
    ErrorReport report;
    const PngWriter writer(report);
    if (!writer.png() || !writer.info())
        throw Failure(ExitStatus::Internal, "output: cannot start the PNG writer");
    png_set_write_fn(writer.png(), &out, appendBytes, flushNothing);
    bool written = false;
    if (caption.empty()) {
        const PackedRows rows = packRows(symbol, moduleSize, quietZone);
        written =
            writeImage(writer.png(), writer.info(), rows, moduleSize, dpi, quietZone, colours);
    } else {
        const GrayRows rows = grayRows(symbol, moduleSize, quietZone, caption);
        written = writeGrayImage(writer.png(), writer.info(), rows, moduleSize, dpi, quietZone,
                                 caption.height, colours);
    }
    if (!written)
        throw Failure(ExitStatus::Internal,
                      std::string("output: cannot make the PNG image: ") + report.message);
    return out;
}

} // namespace encoder
