#include "verify/SymbolSearch.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>

namespace verify {

namespace {

// The general search, turned every way, that also reports symbols it finds but
// cannot decode (with their place), so that a damaged code is told apart from
// a missing one.
const ZXing::DecodeHints& searchAllHints()
{
    static const ZXing::DecodeHints hints = ZXing::DecodeHints()
                                                .setFormats(ZXing::BarcodeFormat::QRCode)
                                                .setTryHarder(true)
                                                .setTryRotate(true)
                                                .setMaxNumberOfSymbols(255)
                                                .setReturnErrors(true);
    return hints;
}

QRect boundsOf(const ZXing::Position& position, int dx, int dy)
{
    int left = position[0].x, right = left, top = position[0].y, bottom = top;
    for (const auto& corner : position) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return QRect(QPoint(left + dx, top + dy), QPoint(right + dx, bottom + dy));
}

// Two findings are the same symbol when their centres lie closer than half the
// smaller one's side.
bool sameSymbol(const QRect& a, const QRect& b)
{
    const QPoint d = a.center() - b.center();
    const double limit = 0.5 * std::min(std::min(a.width(), a.height()),
                                        std::min(b.width(), b.height()));
    return std::hypot(double(d.x()), double(d.y())) <= std::max(limit, 2.0);
}

void addFinding(std::vector<FoundSymbol>& found, FoundSymbol finding)
{
    for (FoundSymbol& known : found) {
        if (!sameSymbol(known.area, finding.area))
            continue;
        if (!known.decoded && finding.decoded)
            known = std::move(finding);
        return;
    }
    found.push_back(std::move(finding));
}

void readPart(const ZXing::ImageView& picture, const QRect& part, std::vector<FoundSymbol>& found)
{
    const ZXing::ImageView view =
        picture.cropped(part.left(), part.top(), part.width(), part.height());
    for (const ZXing::Result& symbol : ZXing::ReadBarcodes(view, searchAllHints())) {
        FoundSymbol finding;
        finding.area = boundsOf(symbol.position(), part.left(), part.top());
        if (symbol.isValid()) {
            finding.decoded = true;
            const ZXing::ByteArray& bytes = symbol.bytes();
            finding.data = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      qsizetype(bytes.size()));
        } else {
            finding.problem = QString::fromStdString(ZXing::ToString(symbol.error()));
        }
        addFinding(found, std::move(finding));
    }
}

// The starts of tiles of `side` along a length, half a tile apart, the last
// one ending with the length.
std::vector<int> tileStarts(int start, int length, int side)
{
    std::vector<int> starts;
    if (length <= side) {
        starts.push_back(start);
        return starts;
    }
    for (int at = 0; at + side < length; at += side / 2)
        starts.push_back(start + at);
    starts.push_back(start + length - side);
    return starts;
}

// Reads the area whole and, when it is larger than a tile, in tiles that
// overlap by half.
void readArea(const ZXing::ImageView& picture, const QRect& area, std::vector<FoundSymbol>& found)
{
    readPart(picture, area, found);
    if (area.width() > kSearchTileSide || area.height() > kSearchTileSide) {
        const int tileWidth = std::min(kSearchTileSide, area.width());
        const int tileHeight = std::min(kSearchTileSide, area.height());
        for (int top : tileStarts(area.top(), area.height(), tileHeight)) {
            for (int left : tileStarts(area.left(), area.width(), tileWidth))
                readPart(picture, QRect(left, top, tileWidth, tileHeight), found);
        }
    }
}

// A tile's or area's edge can cut a symbol so that only part of it is seen,
// which cannot be decoded: such a finding overlapping a decoded symbol is that
// symbol, not another one. The rest in reading order: from the top, then from
// the left.
std::vector<FoundSymbol> finished(std::vector<FoundSymbol> found)
{
    std::vector<FoundSymbol> kept;
    for (FoundSymbol& finding : found) {
        const bool part = !finding.decoded &&
                          std::any_of(found.begin(), found.end(), [&finding](const FoundSymbol& other) {
                              return other.decoded && other.area.intersects(finding.area);
                          });
        if (!part)
            kept.push_back(finding);
    }
    std::sort(kept.begin(), kept.end(), [](const FoundSymbol& a, const FoundSymbol& b) {
        const QPoint p = a.area.center(), q = b.area.center();
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    });
    return kept;
}

} // namespace

std::vector<FoundSymbol> findSymbols(const unsigned char* pixels, int width, int height,
                                     int stride, QRect area)
{
    const QRect whole(0, 0, width, height);
    return findSymbolsInAreas(pixels, width, height, stride,
                              {area.isEmpty() ? whole : area.intersected(whole)});
}

std::vector<FoundSymbol> findSymbolsInAreas(const unsigned char* pixels, int width, int height,
                                            int stride, const std::vector<QRect>& areas)
{
    const QRect whole(0, 0, width, height);
    const ZXing::ImageView picture(pixels, width, height, ZXing::ImageFormat::Lum, stride);
    std::vector<FoundSymbol> found;
    for (const QRect& area : areas) {
        const QRect inside = area.intersected(whole);
        if (!inside.isEmpty())
            readArea(picture, inside, found);
    }
    return finished(std::move(found));
}

} // namespace verify
