#include "check/CodeReading.h"

#include "sheet/PdfPages.h"
#include "verify/ReadBack.h"
#include "verify/Stress.h"
#include "verify/SymbolSearch.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>

namespace check {

namespace {

// As the read-back check: far beyond any image a code is written in.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
// An SVG image in which nothing is found at first is drawn again this wide,
// 4 pixels a module for the largest symbol with its quiet zone.
constexpr int kSvgLargeSide = 740;

// The margin read around each label, for a sheet printed or scanned a little
// shifted or turned (2 degrees move a code near the edge of an A4 page by
// 6 mm): a share of the label's shorter side, at least kMinLabelMarginMm.
constexpr double kLabelMarginShare = 0.25;
constexpr double kMinLabelMarginMm = 3.0;

Finding failure(int file, int page, const QString& problem)
{
    Finding finding;
    finding.file = file;
    finding.page = page;
    finding.problem = problem;
    return finding;
}

// The pixels the codes of a piece are found in, and whether their margins are asked for.
struct Pixels
{
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool margins = false;
};

void addSymbols(std::vector<Finding>& findings, int file, int page,
                const std::vector<verify::FoundSymbol>& symbols, const Pixels& pixels)
{
    for (const verify::FoundSymbol& symbol : symbols) {
        Finding finding;
        finding.file = file;
        finding.page = page;
        finding.area = symbol.area;
        finding.decoded = symbol.decoded;
        finding.data = symbol.data;
        finding.problem = symbol.problem;
        if (pixels.margins && symbol.decoded)
            finding.margin = verify::marginOfArea(pixels.data, pixels.width, pixels.height,
                                                  pixels.stride, symbol.area, symbol.data);
        findings.push_back(std::move(finding));
    }
}

// The label of a layout whose rectangle holds the point (mm), or else the one
// whose centre is nearest.
int labelAt(const sheet::LabelLayout& layout, const QPointF& point)
{
    int nearest = 0;
    double distance = -1;
    for (int i = 0; i < layout.labelsPerPage(); ++i) {
        const QRectF label = layout.labelRect(i);
        if (label.contains(point))
            return i;
        const QPointF d = label.center() - point;
        const double squared = d.x() * d.x() + d.y() * d.y();
        if (distance < 0 || squared < distance) {
            distance = squared;
            nearest = i;
        }
    }
    return nearest;
}

// Every code on a page of the layout, read label area by label area, or in
// tiles when the label areas give none; each on the label it lies on.
void addLabelSymbols(std::vector<Finding>& findings, int file, int page, const Pixels& pixels,
                     const sheet::LabelLayout& layout)
{
    const int width = pixels.width;
    const int height = pixels.height;
    const QSizeF pageMm = layout.pageMm();
    const double xScale = width / pageMm.width();
    const double yScale = height / pageMm.height();
    std::vector<QRect> areas;
    for (int i = 0; i < layout.labelsPerPage(); ++i) {
        const QRectF label = layout.labelRect(i);
        const double margin =
            std::max(kMinLabelMarginMm, kLabelMarginShare * std::min(label.width(), label.height()));
        const QRectF area = label.adjusted(-margin, -margin, margin, margin);
        areas.push_back(QRectF(area.left() * xScale, area.top() * yScale, area.width() * xScale,
                               area.height() * yScale)
                            .toAlignedRect());
    }
    std::vector<verify::FoundSymbol> symbols =
        verify::findSymbolsInAreas(pixels.data, width, height, pixels.stride, areas);
    if (symbols.empty())
        symbols = verify::findSymbols(pixels.data, width, height, pixels.stride);
    const std::size_t first = findings.size();
    addSymbols(findings, file, page, symbols, pixels);
    for (std::size_t i = first; i < findings.size(); ++i) {
        const QPointF centre = QRectF(findings[i].area).center();
        findings[i].label =
            labelAt(layout, QPointF(centre.x() / xScale, centre.y() / yScale));
    }
}

std::vector<verify::FoundSymbol> symbolsIn(const verify::GrayPicture& picture)
{
    return verify::findSymbols(picture.pixels.data(), picture.width, picture.height,
                               picture.width);
}

bool anyDecoded(const std::vector<verify::FoundSymbol>& symbols)
{
    for (const verify::FoundSymbol& symbol : symbols) {
        if (symbol.decoded)
            return true;
    }
    return false;
}

// A picture of another format, read by Qt; transparency laid on white.
verify::GrayPicture otherPicture(const QString& path)
{
    verify::GrayPicture picture;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        picture.problem = QStringLiteral("the image could not be decoded (%1)").arg(reader.errorString());
        return picture;
    }
    if (image.hasAlphaChannel()) {
        QImage onWhite(image.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        onWhite.setDevicePixelRatio(image.devicePixelRatio());
        QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(converted.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(onWhite.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(from[x]);
                to[x] = qRgb(qRed(from[x]) + 255 - a, qGreen(from[x]) + 255 - a,
                             qBlue(from[x]) + 255 - a);
            }
        }
        image = onWhite;
    }
    image = image.convertToFormat(QImage::Format_Grayscale8);
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.pixels.data() + std::size_t(y) * std::size_t(picture.width),
                    image.constScanLine(y), std::size_t(picture.width));
    return picture;
}

Pixels pixelsOf(const verify::GrayPicture& picture, bool margins)
{
    return {picture.pixels.data(), picture.width, picture.height, picture.width, margins};
}

std::vector<Finding> readImage(const SourceFile& source, int file,
                               const sheet::LabelLayout* labels, bool margins)
{
    std::vector<Finding> findings;
    if (source.kind == FileKind::Empty) {
        findings.push_back(failure(file, 0, QStringLiteral("the file is empty")));
        return findings;
    }
    QByteArray bytes;
    if (source.kind != FileKind::OtherImage) {
        QFile in(source.path);
        if (!in.open(QIODevice::ReadOnly)) {
            findings.push_back(failure(
                file, 0, QStringLiteral("the file could not be opened (%1)").arg(in.errorString())));
            return findings;
        }
        if (in.size() > kMaxFileBytes) {
            findings.push_back(failure(file, 0,
                                       QStringLiteral("the file is too large to check (%1 bytes)")
                                           .arg(QLocale(QLocale::English).toString(in.size()))));
            return findings;
        }
        bytes = in.readAll();
    }
    verify::GrayPicture picture;
    switch (source.kind) {
    case FileKind::Jpeg:
        picture = verify::jpegPicture(bytes);
        break;
    case FileKind::Png:
        picture = verify::pngPicture(bytes);
        break;
    case FileKind::Svg:
        picture = verify::svgPicture(bytes);
        break;
    default:
        picture = otherPicture(source.path);
        break;
    }
    if (!picture.isValid()) {
        findings.push_back(failure(file, 0, picture.problem));
        return findings;
    }
    if (labels) {
        addLabelSymbols(findings, file, 0, pixelsOf(picture, margins), *labels);
        return findings;
    }
    std::vector<verify::FoundSymbol> symbols = symbolsIn(picture);
    // An SVG image whose view box counts more than modules can be drawn with too
    // few pixels a module at first.
    if (source.kind == FileKind::Svg && !anyDecoded(symbols) &&
        std::max(picture.width, picture.height) < kSvgLargeSide) {
        picture = verify::svgPicture(bytes, kSvgLargeSide);
        if (picture.isValid())
            symbols = symbolsIn(picture);
    }
    if (symbols.empty())
        findings.push_back(failure(file, 0, QStringLiteral("no QR code was found in the image")));
    addSymbols(findings, file, 0, symbols, pixelsOf(picture, margins));
    return findings;
}

std::vector<Finding> readPages(const SourceFile& source, const ReadUnit& unit, double dpi,
                               const sheet::LabelLayout* labels, bool margins)
{
    std::vector<Finding> findings;
    const std::unique_ptr<sheet::PdfPages> pdf = sheet::PdfPages::openFile(source.path);
    if (!pdf || !pdf->isOk()) {
        findings.push_back(
            failure(unit.file, 0, QStringLiteral("the file is not a PDF document that can be read")));
        return findings;
    }
    const int end = std::min(pdf->pageCount(), unit.firstPage + unit.pages);
    for (int index = unit.firstPage; index < end; ++index) {
        const sheet::GrayPage page = pdf->draw(index, dpi);
        if (!page.isValid()) {
            findings.push_back(
                failure(unit.file, index + 1, QStringLiteral("the page could not be drawn")));
            continue;
        }
        const Pixels pixels{page.pixels, page.width, page.height, page.bytesPerRow, margins};
        if (labels)
            addLabelSymbols(findings, unit.file, index + 1, pixels, *labels);
        else
            addSymbols(findings, unit.file, index + 1,
                       verify::findSymbols(page.pixels, page.width, page.height, page.bytesPerRow),
                       pixels);
    }
    return findings;
}

} // namespace

std::vector<ReadUnit> readUnits(const std::vector<SourceFile>& files)
{
    std::vector<ReadUnit> units;
    for (int i = 0; i < int(files.size()); ++i) {
        if (files[std::size_t(i)].kind != FileKind::Pdf) {
            units.push_back({i, 0, 0});
            continue;
        }
        const std::unique_ptr<sheet::PdfPages> pdf = sheet::PdfPages::openFile(files[std::size_t(i)].path);
        const int pages = pdf && pdf->isOk() ? pdf->pageCount() : 0;
        if (pages == 0) {
            units.push_back({i, 0, 1});
            continue;
        }
        for (int first = 0; first < pages; first += sheet::PdfPages::kPagesPerOpening)
            units.push_back({i, first, std::min(sheet::PdfPages::kPagesPerOpening, pages - first)});
    }
    return units;
}

std::vector<Finding> readUnit(const std::vector<SourceFile>& files, const ReadUnit& unit,
                              double dpi, const sheet::LabelLayout* labels, bool margins)
{
    const SourceFile& source = files[std::size_t(unit.file)];
    if (source.kind == FileKind::Pdf)
        return readPages(source, unit, dpi, labels, margins);
    return readImage(source, unit.file, labels, margins);
}

} // namespace check
