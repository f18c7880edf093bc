#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <vector>

namespace verify {

// One QR symbol found in a picture.
struct FoundSymbol
{
    QRect area;           // its bounding box, in the picture's pixels
    bool decoded = false; // its data could be read
    QByteArray data;      // the data bytes, when decoded
    QString problem;      // why it could not be decoded, when it could not
};

// Finds every QR symbol in 8-bit gray pixels (rows `stride` bytes apart) within
// `area` (the whole picture when it is empty). A large picture read at once
// loses symbols (the search settles on the strongest finder patterns), so the
// area is read whole and then in tiles that overlap by half, each large enough
// to hold any symbol whose side is at most half a tile; a symbol seen more than
// once is kept once, decoded where any reading decoded it. Safe to call from
// several threads at once.
std::vector<FoundSymbol> findSymbols(const unsigned char* pixels, int width, int height,
                                     int stride, QRect area = QRect());

// The same search in each of the areas (parts of the picture, which may
// overlap), a symbol seen in several kept once: a page of labels read label
// by label, each reader seeing one code and its surroundings.
std::vector<FoundSymbol> findSymbolsInAreas(const unsigned char* pixels, int width, int height,
                                            int stride, const std::vector<QRect>& areas);

// The side of the tiles a picture is read in, in pixels.
inline constexpr int kSearchTileSide = 1024;

} // namespace verify
