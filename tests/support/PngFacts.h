#pragma once

// What libpng reads from a PNG file's header chunks, for tests that check the
// kind of image a writer made. A test that includes this links libpng.

#include <QByteArray>

#include <png.h>

#include <cstring>
#include <optional>
#include <vector>

// The header, palette and transparency of a PNG file.
struct PngFacts
{
    int colourType = -1;
    int bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<png_byte> alpha; // tRNS entries
};

struct PngMemory
{
    const QByteArray* bytes;
    qsizetype at = 0;
};

inline void readPngMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (source->at + qsizetype(length) > source->bytes->size())
        png_error(png, "cut short");
    std::memcpy(out, source->bytes->constData() + source->at, length);
    source->at += qsizetype(length);
}

// None when libpng cannot read the header.
inline std::optional<PngFacts> pngFacts(const QByteArray& bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    PngFacts facts;
    PngMemory source{&bytes};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &source, readPngMemory);
    png_read_info(png, info);
    facts.colourType = png_get_color_type(png, info);
    facts.bitDepth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) & PNG_INFO_PLTE)
        facts.palette.assign(palette, palette + entries);
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) & PNG_INFO_tRNS)
        facts.alpha.assign(alpha, alpha + alphas);
    png_destroy_read_struct(&png, &info, nullptr);
    return facts;
}
