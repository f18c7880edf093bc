#include "png_image.h"

#include "caption.h"
#include "failure.h"
#include "logo.h"
#include "request.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <png.h>
#include <zlib.h>

namespace encoder {

namespace {

// Rows of a 1-bit image of this kind are runs of whole modules repeated row after row:
// deflate finds each row again one row back at its fastest level. Level 6 makes a version 7
// image at 4 pixels 16% smaller (581 bytes instead of 693) for 25% more instructions per call.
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

// Clears the bits of pixels first to end - 1 (dark) in a row packed 8 pixels to a byte.
void clearBits(unsigned char* row, int first, int end)
{
    const auto mask = [](int from, int to) { // bits from..to-1 of one byte, leftmost high
        return static_cast<unsigned char>((0xFFu >> from) & ~(0xFFu >> to));
    };
    const int firstByte = first >> 3;
    const int lastByte = (end - 1) >> 3;
    if (firstByte == lastByte) {
        row[firstByte] &= static_cast<unsigned char>(~mask(first & 7, ((end - 1) & 7) + 1));
        return;
    }
    row[firstByte] &= static_cast<unsigned char>(~mask(first & 7, 8));
    std::fill(row + firstByte + 1, row + lastByte, static_cast<unsigned char>(0));
    row[lastByte] &= static_cast<unsigned char>(~mask(0, ((end - 1) & 7) + 1));
}

PackedRows packRows(const QRcode& symbol, int moduleSize, int quietZone)
{
    PackedRows rows;
    rows.side = (symbol.width + 2 * quietZone) * moduleSize;
    rows.rowBytes = (static_cast<std::size_t>(rows.side) + 7) / 8;
    rows.light.assign(rows.rowBytes, kLightByte);
    rows.modules.assign(rows.rowBytes * symbol.width, kLightByte);
    for (int y = 0; y < symbol.width; ++y) {
        unsigned char* row = rows.modules.data() + rows.rowBytes * y;
        const unsigned char* modules = symbol.data + static_cast<std::size_t>(y) * symbol.width;
        // Each run of dark modules clears its pixels' bits a byte at a time.
        for (int x = 0; x < symbol.width;) {
            // Bit 0 of each libqrencode module is set for a dark module.
            if (!(modules[x] & 1)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < symbol.width && (modules[end] & 1))
                ++end;
            clearBits(row, (quietZone + x) * moduleSize, (quietZone + end) * moduleSize);
            x = end;
        }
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


// The plain 1-bit gray image written straight through zlib, byte for byte as libpng writes
// it (writeImage): the same header chunks, deflate with the same settings and zlib header,
// and the stream cut into IDAT chunks where libpng's 8 KB buffer fills. It skips libpng's
// per-row work: copying, transforming and handing each 28-byte row to deflate on its own.
class DirectPng
{
public:
    explicit DirectPng(std::vector<unsigned char>& out) : out_(out) {}
    ~DirectPng()
    {
        if (started_)
            deflateEnd(&zlib_);
    }
    DirectPng(const DirectPng&) = delete;
    DirectPng& operator=(const DirectPng&) = delete;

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

    // libpng's deflate settings for `dataSize` bytes of filtered rows: its window made as
    // small as the data allow (png_deflate_claim).
    bool start(std::size_t dataSize)
    {
        dataSize_ = dataSize;
        int windowBits = 15;
        if (dataSize <= 16384) {
            unsigned halfWindow = 1u << (windowBits - 1);
            while (dataSize + 262 <= halfWindow) {
                halfWindow >>= 1;
                --windowBits;
            }
        }
        if (windowBits == 8)
            windowBits = 9;
        if (deflateInit2(&zlib_, kCompressionLevel, Z_DEFLATED, windowBits, kCompressionMemLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        started_ = true;
        zlib_.next_out = buffer_;
        zlib_.avail_out = sizeof buffer_;
        return true;
    }

    bool add(const unsigned char* data, std::size_t size, bool last)
    {
        zlib_.next_in = const_cast<unsigned char*>(data);
        zlib_.avail_in = static_cast<uInt>(size);
        for (;;) {
            const int status = deflate(&zlib_, last ? Z_FINISH : Z_NO_FLUSH);
            if (zlib_.avail_out == 0) {
                writeIdat(sizeof buffer_);
                if (status == Z_OK)
                    continue;
            }
            if (status == Z_STREAM_END && last) {
                const std::size_t size = sizeof buffer_ - zlib_.avail_out;
                if (size > 0)
                    writeIdat(size);
                return true;
            }
            if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            if (zlib_.avail_in == 0 && !last)
                return true;
        }
    }

private:
    static void putAt(unsigned char* at, std::uint32_t n)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<unsigned char>(n >> (24 - 8 * i));
    }

    void put32(std::uint32_t n)
    {
        const unsigned char bytes[4] = {static_cast<unsigned char>(n >> 24),
                                        static_cast<unsigned char>(n >> 16),
                                        static_cast<unsigned char>(n >> 8),
                                        static_cast<unsigned char>(n)};
        out_.insert(out_.end(), bytes, bytes + 4);
    }

    // The first IDAT's zlib header states the smallest window the data allow, as libpng's
    // optimize_cmf makes it.
    void writeIdat(std::size_t size)
    {
        if (!idatWritten_ && dataSize_ <= 16384 && (buffer_[0] & 0x0F) == 8 &&
            (buffer_[0] & 0xF0) <= 0x70) {
            unsigned info = buffer_[0] >> 4u;
            unsigned halfWindow = 1u << (info + 7);
            if (dataSize_ <= halfWindow) {
                do {
                    halfWindow >>= 1;
                    --info;
                } while (info > 0 && dataSize_ <= halfWindow);
                const unsigned cmf = (buffer_[0] & 0x0Fu) | (info << 4);
                buffer_[0] = static_cast<unsigned char>(cmf);
                unsigned flags = buffer_[1] & 0xE0u;
                flags += 0x1F - ((cmf << 8) + flags) % 0x1F;
                buffer_[1] = static_cast<unsigned char>(flags);
            }
        }
        idatWritten_ = true;
        chunk("IDAT", buffer_, size);
        zlib_.next_out = buffer_;
        zlib_.avail_out = sizeof buffer_;
    }

    std::vector<unsigned char>& out_;
    z_stream zlib_{};
    bool started_ = false;
    bool idatWritten_ = false;
    std::size_t dataSize_ = 0;
    unsigned char buffer_[8192]; // libpng's zlib buffer (PNG_ZBUF_SIZE)
};

std::vector<unsigned char> writePlainDirect(const PackedRows& rows, int moduleSize, int dpi,
                                            int quietZone)
{
    std::vector<unsigned char> out;
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + sizeof signature);
    DirectPng png(out);
    png.header(rows.side, rows.side, 1, PNG_COLOR_TYPE_GRAY);
    png.resolution(dpi);

    // Each row with its filter byte (none); a module row's rows go to deflate together.
    const std::size_t line = rows.rowBytes + 1;
    if (!png.start(line * static_cast<std::size_t>(rows.side)))
        throw Failure(ExitStatus::Internal, "output: cannot start the PNG compressor");
    const int quietRows = quietZone * moduleSize;
    const int moduleRows = rows.side / moduleSize - 2 * quietZone;
    std::vector<unsigned char> block(line * static_cast<std::size_t>(std::max(quietRows, moduleSize)));
    const auto repeated = [&](const unsigned char* row, int count) {
        for (int r = 0; r < count; ++r) {
            block[line * static_cast<std::size_t>(r)] = 0;
            std::copy_n(row, rows.rowBytes, block.data() + line * static_cast<std::size_t>(r) + 1);
        }
        return line * static_cast<std::size_t>(count);
    };
    bool ok = png.add(block.data(), repeated(rows.light.data(), quietRows), false);
    for (int y = 0; ok && y < moduleRows; ++y)
        ok = png.add(block.data(), repeated(rows.modules.data() + rows.rowBytes * y, moduleSize),
                     false);
    ok = ok && png.add(block.data(), repeated(rows.light.data(), quietRows), true);
    if (!ok)
        throw Failure(ExitStatus::Internal, "output: cannot compress the PNG image");
    png.chunk("IEND", nullptr, 0);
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

// An image with a logo straight through zlib (DirectPng): its palette, each row packed to
// the image's depth and Up-filtered. A row like the one above (each pixel row of a module
// row after its first) is all zeros without a subtraction, and zlib's default matching
// takes such rows as long matches; libpng's row writer would copy and filter every row.
std::vector<unsigned char> writeIndexedDirect(const IndexedImage& image, int dpi)
{
    std::vector<unsigned char> out;
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + sizeof signature);
    DirectPng png(out);
    png.header(image.side, image.height, image.depth, PNG_COLOR_TYPE_PALETTE);
    const PaletteEntries& palette = image.palette;
    unsigned char colours[3 * 256];
    for (int entry = 0; entry < palette.count; ++entry) {
        colours[3 * entry] = palette.colours[entry].red;
        colours[3 * entry + 1] = palette.colours[entry].green;
        colours[3 * entry + 2] = palette.colours[entry].blue;
    }
    png.chunk("PLTE", colours, std::size_t(3 * palette.count));
    if (palette.transparent)
        png.chunk("tRNS", palette.alpha, std::size_t(palette.count));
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
        if (perByte == 1) {
            std::copy_n(pixels, side, row.data());
        } else {
            // Leftmost pixel in the high bits.
            std::fill(row.begin(), row.end(), static_cast<unsigned char>(0));
            for (std::size_t x = 0; x < side; ++x)
                row[x / std::size_t(perByte)] |= static_cast<unsigned char>(
                    pixels[x] << (8 - image.depth * int(x % std::size_t(perByte) + 1)));
        }
        unsigned char* to = filtered.data() + line * std::size_t(y);
        to[0] = 2; // Up
        if (y == 0 || row != above) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                to[1 + i] = static_cast<unsigned char>(row[i] - above[i]);
            row.swap(above);
        }
    }
    if (!png.start(filtered.size()) || !png.add(filtered.data(), filtered.size(), true))
        throw Failure(ExitStatus::Internal, "output: cannot compress the PNG image");
    png.chunk("IEND", nullptr, 0);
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
    if (caption.empty() && colours.plain()) {
        checkCaptionBand(caption, (symbol.width + 2 * quietZone) * moduleSize, true);
        return writePlainDirect(packRows(symbol, moduleSize, quietZone), moduleSize, dpi,
                                quietZone);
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
