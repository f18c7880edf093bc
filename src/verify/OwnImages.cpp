#include "verify/OwnImages.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace verify {

namespace {

// Far beyond any image the encoder writes, as the general decoders' limit.
constexpr qint64 kMaxPixels = qint64(10000) * 10000;
constexpr std::size_t kMaxSvgSide = 4096;

quint32 bigEndian32(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The Up filter undone: the row and the one above never overlap, which lets the
// compiler add many bytes at a time.
void addAbove(unsigned char* __restrict row, const unsigned char* __restrict above,
              std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        row[i] = static_cast<unsigned char>(row[i] + above[i]);
}

// Undoes one row's PNG filter; each pixel takes at most one byte, so the byte to the
// left is the pixel to the left.
bool unfilterRow(unsigned char filter, unsigned char* row, const unsigned char* above,
                 std::size_t size)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (std::size_t i = 1; i < size; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - 1]);
        return true;
    case 2:
        addAbove(row, above, size);
        return true;
    case 3:
        for (std::size_t i = 0; i < size; ++i)
            row[i] = static_cast<unsigned char>(row[i] + ((i ? row[i - 1] : 0) + above[i]) / 2);
        return true;
    case 4:
        for (std::size_t i = 0; i < size; ++i) {
            const int a = i ? row[i - 1] : 0;
            const int b = above[i];
            const int c = i ? above[i - 1] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = static_cast<unsigned char>(row[i] + predicted);
        }
        return true;
    }
    return false;
}

// A decompressor kept for the thread: making one costs more than inflating a small image.
libdeflate_decompressor* threadDecompressor()
{
    struct Owned
    {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        ~Owned() { libdeflate_free_decompressor(decompressor); }
    };
    thread_local const Owned owned;
    return owned.decompressor;
}

// The zlib stream of a PNG's IDAT chunks, inflated whole (libdeflate checks its Adler-32)
// into exactly the bytes its header asks: no fewer, no more, nothing after the stream.
class IdatStream
{
public:
    explicit IdatStream(std::size_t size) : m_raw(size) {}

    void add(const unsigned char* data, quint32 size)
    {
        // One chunk, the common case, is inflated where it lies.
        if (m_chunks++ == 0) {
            m_first = data;
            m_firstSize = size;
            return;
        }
        if (m_chunks == 2)
            m_joined.assign(m_first, m_first + m_firstSize);
        m_joined.insert(m_joined.end(), data, data + size);
    }
    bool complete()
    {
        libdeflate_decompressor* decompressor = threadDecompressor();
        const unsigned char* data = m_chunks > 1 ? m_joined.data() : m_first;
        const std::size_t size = m_chunks > 1 ? m_joined.size() : m_firstSize;
        std::size_t used = 0;
        return decompressor && m_chunks > 0 &&
               libdeflate_zlib_decompress_ex(decompressor, data, size, m_raw.data(), m_raw.size(),
                                             &used, nullptr) == LIBDEFLATE_SUCCESS &&
               used == size;
    }
    std::vector<unsigned char>& raw() { return m_raw; }

private:
    std::vector<unsigned char> m_raw;
    const unsigned char* m_first = nullptr;
    std::size_t m_firstSize = 0;
    std::vector<unsigned char> m_joined;
    int m_chunks = 0;
};

// The pixels of each packed byte of samples `depth` bits deep: gray samples scaled to
// 0...255, or palette indexes given the gray of their entry (an index past the entries
// marks its byte bad).
struct SpreadTable
{
    explicit SpreadTable(int depth) : perByte(std::size_t(8 / depth))
    {
        const int maximum = (1 << depth) - 1;
        for (int byte = 0; byte < 256; ++byte) {
            for (std::size_t i = 0; i < perByte; ++i) {
                const int value = (byte >> (8 - depth * int(i + 1))) & maximum;
                pixels[byte][i] = static_cast<unsigned char>(value * 255 / maximum);
            }
        }
    }
    SpreadTable(int depth, const std::array<unsigned char, 256>& grays, int entries)
        : perByte(std::size_t(8 / depth))
    {
        const int maximum = (1 << depth) - 1;
        for (int byte = 0; byte < 256; ++byte) {
            for (std::size_t i = 0; i < perByte; ++i) {
                const int index = (byte >> (8 - depth * int(i + 1))) & maximum;
                pixels[byte][i] = grays[std::size_t(index)];
                bad[byte] = bad[byte] || index >= entries;
            }
        }
    }
    std::size_t perByte;
    unsigned char pixels[256][8] = {};
    bool bad[256] = {};
};

void appendChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data,
                 std::size_t size)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(size >> shift));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    const auto crc = quint32(crc32(0, out.data() + start, uInt(size + 4)));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(crc >> shift));
}

// The gray libpng gives each entry of a palette (the PLTE chunk's content, and the tRNS
// chunk's or none), laid on white: it decodes an image of one pixel of each entry with
// exactly these chunks. An image's pixels are its entries', so they come out as libpng
// gives the whole image. The last palette asked is kept, as a run's images share one.
bool paletteGrays(std::string_view plte, std::string_view trns,
                  std::array<unsigned char, 256>* grays)
{
    static std::mutex lock;
    static std::string lastKey;
    static std::array<unsigned char, 256> lastGrays{};
    std::string key;
    key.reserve(plte.size() + trns.size() + 2);
    key.append(plte).append(1, '|').append(trns).append(1, trns.empty() ? '-' : '+');
    {
        const std::lock_guard<std::mutex> locked(lock);
        if (key == lastKey) {
            *grays = lastGrays;
            return true;
        }
    }
    const std::size_t entries = plte.size() / 3;
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // entries by 1 pixels, 8-bit palette indexes.
    const unsigned char header[13] = {0, 0, static_cast<unsigned char>(entries >> 8),
                                      static_cast<unsigned char>(entries), 0, 0, 0, 1,
                                      8, 3, 0, 0, 0};
    appendChunk(png, "IHDR", header, sizeof header);
    appendChunk(png, "PLTE", reinterpret_cast<const unsigned char*>(plte.data()), plte.size());
    if (!trns.empty())
        appendChunk(png, "tRNS", reinterpret_cast<const unsigned char*>(trns.data()), trns.size());
    std::vector<unsigned char> row(entries + 1, 0);
    for (std::size_t i = 0; i < entries; ++i)
        row[i + 1] = static_cast<unsigned char>(i);
    uLongf packedSize = compressBound(uLong(row.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, row.data(), uLong(row.size())) != Z_OK)
        return false;
    appendChunk(png, "IDAT", packed.data(), packedSize);
    appendChunk(png, "IEND", nullptr, 0);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    image.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    const png_color white = {255, 255, 255};
    if (!png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) ||
        pixels.size() != entries)
        return false;
    grays->fill(0);
    std::copy(pixels.begin(), pixels.end(), grays->begin());
    const std::lock_guard<std::mutex> locked(lock);
    lastKey = std::move(key);
    lastGrays = *grays;
    return true;
}

} // namespace

bool ownPngPicture(const QByteArray& bytes, GrayPicture* picture)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    if (size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return false;

    quint32 width = 0, height = 0;
    int depth = 0;
    bool paletted = false;
    std::string_view plte, trns;
    std::size_t rowBytes = 0;
    std::unique_ptr<IdatStream> stream;
    bool idatSeen = false;
    bool idatDone = false;
    bool ended = false;
    for (std::size_t at = sizeof signature; at < size;) {
        if (ended || size - at < 12)
            return false;
        const quint32 length = bigEndian32(data + at);
        if (length > size - at - 12)
            return false;
        const unsigned char* type = data + at + 4;
        const unsigned char* content = type + 4;
        if (crc32(0, type, length + 4) != bigEndian32(content + length))
            return false;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        const std::string_view text(reinterpret_cast<const char*>(content), length);
        if (!stream && name != "IHDR")
            return false;
        if (idatSeen && name != "IDAT")
            idatDone = true;
        if (name == "IHDR") {
            if (stream || length != 13)
                return false;
            width = bigEndian32(content);
            height = bigEndian32(content + 4);
            depth = content[8];
            paletted = content[9] == 3;
            // Gray or palette, deflate, the standard filters, not interlaced.
            if (width == 0 || height == 0 || qint64(width) * height > kMaxPixels ||
                (depth != 1 && depth != 2 && depth != 4 && depth != 8) ||
                (content[9] != 0 && !paletted) || content[10] != 0 || content[11] != 0 ||
                content[12] != 0)
                return false;
            rowBytes = (std::size_t(width) * std::size_t(depth) + 7) / 8;
            stream = std::make_unique<IdatStream>(std::size_t(height) * (rowBytes + 1));
        } else if (name == "PLTE") {
            // Once, before the pixels, whole entries, no more than the bits can index.
            if (!paletted || !plte.empty() || idatSeen || length == 0 || length % 3 != 0 ||
                length / 3 > (1u << depth))
                return false;
            plte = text;
        } else if (name == "tRNS") {
            // After the palette, before the pixels, no more entries than it has.
            if (plte.empty() || !trns.empty() || idatSeen || length == 0 ||
                length > plte.size() / 3)
                return false;
            trns = text;
        } else if (name == "pHYs") {
            if (length != 9 || idatSeen)
                return false;
        } else if (name == "IDAT") {
            if (idatDone || (paletted && plte.empty()))
                return false;
            stream->add(content, length);
            idatSeen = true;
        } else if (name == "IEND") {
            if (length != 0)
                return false;
            ended = true;
        } else {
            return false; // any other chunk may change the pixels: the general decoder reads it
        }
        at += std::size_t(length) + 12;
    }
    if (!ended || !stream || !stream->complete())
        return false;

    std::vector<unsigned char>& raw = stream->raw();
    const std::vector<unsigned char> none(rowBytes, 0);
    // A row the Up filter made all zeros repeats the row above (each pixel row of a
    // module row after its first): copied, here and as pixels.
    std::vector<bool> repeats(height, false);
    for (quint32 y = 0; y < height; ++y) {
        unsigned char* line = raw.data() + std::size_t(y) * (rowBytes + 1);
        const unsigned char* above = y ? line - rowBytes : none.data();
        if (y && line[0] == 2 && std::memcmp(line + 1, none.data(), rowBytes) == 0) {
            std::memcpy(line + 1, above, rowBytes);
            repeats[y] = true;
            continue;
        }
        if (!unfilterRow(line[0], line + 1, above, rowBytes))
            return false;
    }

    // Each packed byte spreads into its pixels by one table look-up: 8 of 1 bit,
    // 4 of 2, 2 of 4 or 1 of 8, each scaled to 0...255 or its palette entry's gray.
    static const SpreadTable tables[4] = {SpreadTable(1), SpreadTable(2), SpreadTable(4),
                                          SpreadTable(8)};
    std::unique_ptr<SpreadTable> ownTable;
    if (paletted) {
        std::array<unsigned char, 256> grays{};
        if (!paletteGrays(plte, trns, &grays))
            return false;
        ownTable = std::make_unique<SpreadTable>(depth, grays, int(plte.size() / 3));
    }
    const SpreadTable& spread =
        ownTable ? *ownTable : tables[depth == 1 ? 0 : depth == 2 ? 1 : depth == 4 ? 2 : 3];
    // An index past the palette: libpng says what it makes of that. (8-bit indexes are
    // checked as they are spread.)
    const bool checkEach = ownTable && depth == 8 && plte.size() / 3 < 256;
    if (ownTable && depth < 8 && plte.size() / 3 < (1u << depth)) {
        bool bad = false;
        for (quint32 y = 0; y < height; ++y) {
            const unsigned char* line = raw.data() + std::size_t(y) * (rowBytes + 1) + 1;
            for (std::size_t b = 0; b < rowBytes; ++b)
                bad |= spread.bad[line[b]];
        }
        if (bad)
            return false;
    }

    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height));
    const std::size_t perByte = spread.perByte;
    const std::size_t whole = width / perByte;
    const std::size_t rest = width % perByte;
    for (quint32 y = 0; y < height; ++y) {
        const unsigned char* line = raw.data() + std::size_t(y) * (rowBytes + 1) + 1;
        unsigned char* out = pixels.data() + std::size_t(y) * width;
        if (repeats[y]) {
            std::memcpy(out, out - width, width);
            continue;
        }
        if (perByte == 8) {
            for (std::size_t b = 0; b < whole; ++b, out += 8)
                std::memcpy(out, spread.pixels[line[b]], 8);
        } else if (checkEach) {
            unsigned char highest = 0;
            for (std::size_t b = 0; b < whole; ++b) {
                out[b] = spread.pixels[line[b]][0];
                highest = std::max(highest, line[b]);
            }
            if (highest >= plte.size() / 3)
                return false;
        } else if (perByte == 1) {
            for (std::size_t b = 0; b < whole; ++b)
                out[b] = spread.pixels[line[b]][0];
        } else {
            for (std::size_t b = 0; b < whole; ++b, out += perByte)
                std::memcpy(out, spread.pixels[line[b]], perByte);
        }
        if (rest)
            std::memcpy(out, spread.pixels[line[whole]], rest);
    }
    picture->width = int(width);
    picture->height = int(height);
    picture->problem.clear();
    picture->pixels = std::move(pixels);
    return true;
}

namespace {

// Reads the SVG text from the front, strictly: each call takes exactly what it
// asks for or fails, after which nothing more is taken.
class Strict
{
public:
    explicit Strict(std::string_view text) : m_rest(text) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_rest.empty(); }
    bool peek(char c) const { return m_ok && !m_rest.empty() && m_rest.front() == c; }
    // Whether the text goes on with the literal; nothing is taken.
    bool next(std::string_view literal) const
    {
        return m_ok && m_rest.substr(0, literal.size()) == literal;
    }

    // The literal text, exactly.
    bool take(std::string_view literal)
    {
        if (m_ok && m_rest.substr(0, literal.size()) == literal)
            m_rest.remove_prefix(literal.size());
        else
            m_ok = false;
        return m_ok;
    }
    // A whole number as the encoder writes it: digits without a needless
    // leading zero, a minus sign when asked for and then not before 0.
    bool number(int* value, bool negativeAllowed = false)
    {
        bool negative = false;
        if (negativeAllowed && peek('-')) {
            negative = true;
            m_rest.remove_prefix(1);
        }
        std::size_t digits = 0;
        while (digits < m_rest.size() && m_rest[digits] >= '0' && m_rest[digits] <= '9')
            ++digits;
        if (!m_ok || digits == 0 || digits > 6 || (digits > 1 && m_rest[0] == '0') ||
            (negative && m_rest[0] == '0'))
            return m_ok = false;
        int n = 0;
        for (std::size_t i = 0; i < digits; ++i)
            n = n * 10 + (m_rest[i] - '0');
        m_rest.remove_prefix(digits);
        *value = negative ? -n : n;
        return true;
    }
    // The text up to the next quote, which is left in place.
    std::string_view attribute()
    {
        const std::size_t end = m_rest.find('"');
        if (!m_ok || end == std::string_view::npos) {
            m_ok = false;
            return {};
        }
        const std::string_view value = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return value;
    }

private:
    std::string_view m_rest;
    bool m_ok = true;
};

// The green part of "#rgb" or "#rrggbb": the gray the check reads of the colour.
bool greenOf(std::string_view colour, unsigned char* green)
{
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    if ((colour.size() != 4 && colour.size() != 7) || colour[0] != '#')
        return false;
    for (const char c : colour.substr(1)) {
        if (hex(c) < 0)
            return false;
    }
    *green = colour.size() == 4 ? static_cast<unsigned char>(hex(colour[2]) * 17)
                                : static_cast<unsigned char>(hex(colour[3]) * 16 + hex(colour[4]));
    return true;
}

// A width or height as the encoder writes it: pixels, or millimetres to three decimals.
bool isOuterLength(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9)
        return false;
    if (digits == text.size())
        return true;
    const std::string_view decimals = text.substr(digits);
    if (decimals.size() != 6 || decimals[0] != '.' || decimals.substr(4) != "mm")
        return false;
    for (const char c : decimals.substr(1, 3)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

bool ownSvgPicture(const QByteArray& bytes, int pixelsPerUnit, GrayPicture* picture)
{
    if (pixelsPerUnit < 1)
        return false;
    Strict svg(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    svg.take("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    const std::string_view width = svg.attribute();
    svg.take("\" height=\"");
    const std::string_view height = svg.attribute();
    int side = 0, sideAgain = 0;
    svg.take("\" viewBox=\"0 0 ");
    svg.number(&side);
    svg.take(" ");
    svg.number(&sideAgain);
    svg.take("\" shape-rendering=\"crispEdges\">\n");
    // A square image: its outer size and its view box have the same shape, so
    // the view box fills the picture.
    if (!svg.ok() || width != height || !isOuterLength(width) || side != sideAgain || side < 1 ||
        std::size_t(side) * std::size_t(pixelsPerUnit) > kMaxSvgSide)
        return false;

    unsigned char light = 0xFF; // drawn on white
    if (svg.next("<rect ")) {
        int w = 0, h = 0;
        svg.take("<rect width=\"");
        svg.number(&w);
        svg.take("\" height=\"");
        svg.number(&h);
        svg.take("\" fill=\"");
        const std::string_view fill = svg.attribute();
        svg.take("\"/>\n");
        if (!svg.ok() || w != side || h != side || !greenOf(fill, &light))
            return false;
    }
    unsigned char dark = 0;
    svg.take("<path fill=\"");
    const std::string_view fill = svg.attribute();
    svg.take("\" d=\"");
    if (!svg.ok() || !greenOf(fill, &dark))
        return false;

    const std::size_t pixels = std::size_t(side) * std::size_t(pixelsPerUnit);
    std::vector<unsigned char> modules(std::size_t(side) * std::size_t(side), 0);
    // Each piece is one rectangle a module high, "m dx dy h w v1 h-w z" ("M x y"
    // first): the move is from the previous rectangle's top left corner, where
    // "z" left the pen.
    int penX = 0, penY = 0;
    bool first = true;
    while (svg.ok() && !svg.peek('"')) {
        int dx = 0, dy = 0, run = 0, back = 0;
        svg.take(first ? "M" : "m");
        svg.number(&dx, !first);
        svg.take(" ");
        svg.number(&dy, !first);
        svg.take("h");
        svg.number(&run);
        svg.take("v1h-");
        svg.number(&back);
        svg.take("z");
        penX += dx;
        penY += dy;
        if (!svg.ok() || run < 1 || back != run || penX < 0 || penY < 0 || penX + run > side ||
            penY >= side)
            return false;
        std::memset(modules.data() + std::size_t(penY) * std::size_t(side) + std::size_t(penX), 1,
                    std::size_t(run));
        first = false;
    }
    svg.take("\"/>\n</svg>\n");
    if (first || !svg.atEnd())
        return false;

    picture->width = int(pixels);
    picture->height = int(pixels);
    picture->problem.clear();
    picture->pixels.resize(pixels * pixels);
    for (std::size_t y = 0; y < std::size_t(side); ++y) {
        unsigned char* row = picture->pixels.data() + y * std::size_t(pixelsPerUnit) * pixels;
        for (std::size_t x = 0; x < std::size_t(side); ++x)
            std::memset(row + x * std::size_t(pixelsPerUnit),
                        modules[y * std::size_t(side) + x] ? dark : light,
                        std::size_t(pixelsPerUnit));
        for (int copy = 1; copy < pixelsPerUnit; ++copy)
            std::memcpy(row + std::size_t(copy) * pixels, row, pixels);
    }
    return true;
}

} // namespace verify
