#include "verify/ReadBack.h"

#include "util/DisplayText.h"
#include "util/SvgPointers.h"
#include "verify/OwnImages.h"

// Takes ZXing's coming text() API (UTF-8), which also silences its header's notice about
// the change; only the raw bytes() are used here.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QXmlStreamReader>

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace verify {

namespace {

// Far beyond any image the encoder writes (at most 10000 pixels wide); a larger file or
// picture is refused rather than read into memory.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
constexpr qint64 kMaxPixels = qint64(10000) * 10000;

// An SVG image is drawn 2 pixels per unit of its view box, which is 2 per module when the
// view box counts modules, as the encoder's does: whole pixels per module keep the edges
// sharp, and drawing time grows with the picture's area. Its longer side is at most 4096
// pixels. When that finds nothing in a smaller picture, it is drawn again 740 pixels wide:
// 4 pixels per module even for a version 40 symbol with its quiet zone (185 modules).
constexpr double kSvgPixelsPerUnit = 2.0;
constexpr double kSvgMaxSide = 4096.0;
constexpr double kSvgLargeSide = 740.0;

constexpr unsigned char kJpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The last chunk of every PNG file, always these 12 bytes (no data, a fixed checksum).
constexpr unsigned char kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr unsigned char kGzipSignature[] = {0x1F, 0x8B};

ReadBack unreadable(const QString& problem)
{
    ReadBack result;
    result.outcome = ReadBack::Outcome::Unreadable;
    result.problem = problem;
    return result;
}

template <std::size_t N>
bool startsWith(const QByteArray& bytes, const unsigned char (&signature)[N])
{
    return std::size_t(bytes.size()) >= N && std::memcmp(bytes.constData(), signature, N) == 0;
}

template <std::size_t N> bool endsWith(const QByteArray& bytes, const unsigned char (&tail)[N])
{
    return std::size_t(bytes.size()) >= N &&
           std::memcmp(bytes.constData() + bytes.size() - N, tail, N) == 0;
}

// What a file that is not of the claimed format holds instead, when it is plain to see.
QString contentKind(const QByteArray& bytes)
{
    if (startsWith(bytes, kJpegSignature))
        return QStringLiteral("a JPEG image");
    if (startsWith(bytes, kPngSignature))
        return QStringLiteral("a PNG image");
    if (startsWith(bytes, kGzipSignature))
        return QStringLiteral("gzip-compressed data");
    if (bytes.trimmed().startsWith('<'))
        return QStringLiteral("XML or HTML text");
    return QString();
}

ReadBack notOfFormat(const QString& formatName, const QByteArray& bytes)
{
    const QString kind = contentKind(bytes);
    return unreadable(QStringLiteral("the file is not ") + formatName +
                      (kind.isEmpty() ? QString() : QStringLiteral(" but ") + kind));
}

ReadBack tooLarge(qint64 width, qint64 height)
{
    return unreadable(QStringLiteral("the image is too large to check (%1 × %2 pixels)")
                          .arg(QLocale(QLocale::English).toString(width),
                               QLocale(QLocale::English).toString(height)));
}

// Pure reading: one axis-aligned symbol on a plain ground, as the encoder draws it, the
// pixels split by `binarizer`.
ZXing::DecodeHints pureReading(ZXing::Binarizer binarizer)
{
    return ZXing::DecodeHints()
        .setFormats(ZXing::BarcodeFormat::QRCode)
        .setIsPure(true)
        .setBinarizer(binarizer)
        .setTryHarder(false)
        .setTryRotate(false)
        .setTryDownscale(false);
}

// Pure reading is several times faster than searching the picture. The pixels are split
// at mid-gray: the encoder draws black on white, and the local averaging of the search
// mistakes the soft edges of an SVG image drawn at a fractional scale. Only when this
// finds nothing is the picture searched as a general reader would, so that a readable
// image never fails on the shortcut.
const ZXing::DecodeHints& pureHints()
{
    static const ZXing::DecodeHints hints = pureReading(ZXing::Binarizer::FixedThreshold);
    return hints;
}

const ZXing::DecodeHints& searchHints()
{
    static const ZXing::DecodeHints hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    return hints;
}

// Pure reading split at the picture's own histogram valley instead of mid-gray: a pale
// ink on white lies wholly on the light side of mid-gray, and the search's local
// averaging takes its low contrast for flat ground, where a global split reads it, as
// other readers (zbar) do.
const ZXing::DecodeHints& paleHints()
{
    static const ZXing::DecodeHints hints = pureReading(ZXing::Binarizer::GlobalHistogram);
    return hints;
}

// The picture's gray pixels on a light margin `margin` pixels wide, light and
// dark swapped when asked.
std::vector<unsigned char> grayCopy(const ZXing::ImageView& view, int margin, bool swapped,
                                    int* width, int* height)
{
    *width = view.width() + 2 * margin;
    *height = view.height() + 2 * margin;
    std::vector<unsigned char> gray(std::size_t(*width) * std::size_t(*height), 0xFF);
    const int green = ZXing::GreenIndex(view.format());
    const unsigned char flip = swapped ? 0xFF : 0;
    for (int y = 0; y < view.height(); ++y) {
        unsigned char* row = gray.data() + std::size_t(y + margin) * std::size_t(*width) + margin;
        for (int x = 0; x < view.width(); ++x)
            row[x] = view.data(x, y)[green] ^ flip;
    }
    return gray;
}

// The picture's gray pixels on a light margin a quarter of its longer side wide
// (at least 8 pixels): the light label an image with a narrow quiet zone sits on.
// Every drawn module takes a whole number of pixels, so the margin is at least
// four modules of any symbol the picture holds.
std::vector<unsigned char> onLightMargin(const ZXing::ImageView& view, int* width, int* height)
{
    const int margin = std::max(8, std::max(view.width(), view.height()) / 4);
    return grayCopy(view, margin, false, width, height);
}

// The size of a module of the symbol at `position` in the view, in pixels: the dark run
// along the symbol's top edge from its top-left corner is the finder pattern's seven
// modules, and the symbol's width is a whole number of modules (17 + 4 a version).
double modulePixels(const ZXing::ImageView& view, const ZXing::Position& position)
{
    const ZXing::PointI start = position.topLeft();
    const ZXing::PointI end = position.topRight();
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double width = std::hypot(dx, dy) + 1;
    if (width < 21)
        return 0;
    const int green = ZXing::GreenIndex(view.format());
    const int steps = int(width);
    std::vector<int> row;
    row.reserve(std::size_t(steps));
    for (int i = 0; i < steps; ++i) {
        const int x = int(std::lround(start.x + dx * i / width));
        const int y = int(std::lround(start.y + dy * i / width));
        if (x < 0 || y < 0 || x >= view.width() || y >= view.height())
            break;
        row.push_back(view.data(x, y)[green]);
    }
    if (row.empty())
        return 0;
    const auto [low, high] = std::minmax_element(row.begin(), row.end());
    const int threshold = (*low + *high) / 2;
    const auto run =
        std::find_if(row.begin(), row.end(), [threshold](int v) { return v > threshold; });
    const double finder = double(run - row.begin());
    if (finder < 7)
        return width / 21;
    const double modules = width * 7 / finder;
    const double version = std::clamp(std::round((modules - 17) / 4), 1.0, 40.0);
    return width / (17 + 4 * version);
}

// Compares the raw data bytes of the symbol, not a text decoded through a guessed
// character set, so any UTF-8 text compares exactly. A picture in which no symbol
// is found is read once more on a light margin, as a code with a narrow quiet zone
// is read on its label, and then with light and dark swapped, as a reader that
// tries reversed codes reads one.
ReadBack decodeSymbol(const ZXing::ImageView& view, const QByteArray& expected,
                      Split split = Split::OwnLevels, bool tryReversed = true)
{
    ReadBack result;
    int paddedWidth = 0;
    int paddedHeight = 0;
    std::vector<unsigned char> padded;
    // An image taller than wide carries a caption under the square of its code and
    // quiet zone, which the pure reading takes alone: the text is no plain ground.
    const ZXing::ImageView square =
        view.height() > view.width() ? view.cropped(0, 0, view.width(), view.width()) : view;
    // Pure, then searched; then both again on the margin; then pure split at the
    // picture's own gray levels.
    const int attempts = split == Split::OwnLevels ? 5 : 4;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt == 2)
            padded = onLightMargin(view, &paddedWidth, &paddedHeight);
        const ZXing::ImageView read =
            attempt == 0 || attempt == 4 ? square
            : attempt == 1               ? view
                                         : ZXing::ImageView(padded.data(), paddedWidth,
                                                            paddedHeight, ZXing::ImageFormat::Lum);
        const ZXing::Result symbol = ZXing::ReadBarcode(
            read, attempt == 4 ? paleHints() : attempt % 2 == 0 ? pureHints() : searchHints());
        if (!symbol.isValid())
            continue;
        result.modulePixels = modulePixels(read, symbol.position());
        // In the picture's own pixels: the margin read around it is taken off.
        const int shift = attempt == 2 || attempt == 3 ? (paddedWidth - view.width()) / 2 : 0;
        const ZXing::PointI corner = symbol.position().topLeft();
        const ZXing::PointI across = symbol.position().topRight();
        const ZXing::PointI down = symbol.position().bottomLeft();
        result.symbol = QRectF(corner.x - shift, corner.y - shift,
                               std::hypot(across.x - corner.x, across.y - corner.y) + 1,
                               std::hypot(down.x - corner.x, down.y - corner.y) + 1);
        const ZXing::ByteArray& bytes = symbol.bytes();
        const QByteArray found(reinterpret_cast<const char*>(bytes.data()),
                               qsizetype(bytes.size()));
        result.eci = symbol.hasECI();
        if (found == expected) {
            result.outcome = ReadBack::Outcome::Match;
        } else {
            result.outcome = ReadBack::Outcome::Mismatch;
            result.found = found;
        }
        return result;
    }
    if (tryReversed) {
        int width = 0;
        int height = 0;
        const std::vector<unsigned char> swapped = grayCopy(view, 0, true, &width, &height);
        result =
            decodeSymbol(ZXing::ImageView(swapped.data(), width, height, ZXing::ImageFormat::Lum),
                         expected, split, false);
        result.reversed = result.outcome != ReadBack::Outcome::NoSymbol;
        return result;
    }
    result.outcome = ReadBack::Outcome::NoSymbol;
    return result;
}

struct DecompressorDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};

// One TurboJPEG decompressor per thread, made on first use: a handle is reusable but not
// shareable between threads.
tjhandle decompressor()
{
    thread_local const std::unique_ptr<void, DecompressorDeleter> handle(tjInitDecompress());
    return handle.get();
}

} // namespace

GrayPicture jpegPicture(const QByteArray& bytes)
{
    GrayPicture picture;
    if (!startsWith(bytes, kJpegSignature)) {
        picture.problem = notOfFormat(QStringLiteral("a JPEG image"), bytes).problem;
        return picture;
    }
    tjhandle handle = decompressor();
    if (!handle) {
        picture.problem = QStringLiteral("the JPEG decoder could not be started (%1)")
                              .arg(QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));
        return picture;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    auto failed = [handle, &picture] {
        picture.pixels.clear();
        picture.problem = QStringLiteral("the JPEG image could not be decoded (%1)")
                              .arg(QString::fromLocal8Bit(tjGetErrorStr2(handle)));
        return picture;
    };
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(handle, data, size, &picture.width, &picture.height, &subsampling,
                            &colourSpace) != 0)
        return failed();
    if (qint64(picture.width) * picture.height > kMaxPixels) {
        picture.problem = tooLarge(picture.width, picture.height).problem;
        return picture;
    }
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    // Any warning (a cut-off file, corrupt data) ends the decoding: the picture of a
    // damaged file is not the image that was written.
    if (tjDecompress2(handle, data, size, picture.pixels.data(), picture.width, picture.width,
                      picture.height, TJPF_GRAY, TJFLAG_STOPONWARNING) != 0)
        return failed();
    return picture;
}

GrayPicture pngPicture(const QByteArray& bytes)
{
    GrayPicture picture;
    if (!startsWith(bytes, kPngSignature)) {
        picture.problem = notOfFormat(QStringLiteral("a PNG image"), bytes).problem;
        return picture;
    }
    // libpng stops after the pixels, so a file cut short after them would still decode.
    if (!endsWith(bytes, kPngEnd)) {
        picture.problem = QStringLiteral("the PNG file does not end with its IEND chunk (it is "
                                         "cut short or followed by other data)");
        return picture;
    }
    // The encoder's own gray PNG, read straight from its chunks; libpng reads the rest
    // and says what is wrong with a file the narrow reader does not take.
    if (ownPngPicture(bytes, &picture))
        return picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    auto failed = [&image, &picture] {
        picture.pixels.clear();
        picture.problem = QStringLiteral("the PNG image could not be decoded (%1)")
                              .arg(QString::fromLocal8Bit(image.message));
        return picture;
    };
    // libpng frees its reader itself when one of these calls fails.
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), std::size_t(bytes.size())))
        return failed();
    if (qint64(image.width) * image.height > kMaxPixels) {
        picture.problem = tooLarge(image.width, image.height).problem;
        png_image_free(&image);
        return picture;
    }
    // Any colour type and depth comes out as 8-bit gray; transparency is laid on white,
    // as on paper.
    image.format = PNG_FORMAT_GRAY;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    const png_color white = {255, 255, 255};
    if (!png_image_finish_read(&image, &white, picture.pixels.data(), 0, nullptr))
        return failed();
    picture.width = int(image.width);
    picture.height = int(image.height);
    return picture;
}

namespace {

ReadBack decodePicture(const GrayPicture& picture, const QByteArray& expected)
{
    if (!picture.problem.isEmpty())
        return unreadable(picture.problem);
    return decodeSymbol(ZXing::ImageView(picture.pixels.data(), picture.width, picture.height,
                                         ZXing::ImageFormat::Lum),
                        expected);
}

// Why the bytes are no SVG document, as plainly as can be told; empty when they are one.
QString svgProblem(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    QString root;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && root.isEmpty())
            root = xml.name().toString();
    }
    if (xml.hasError())
        return QStringLiteral("the file is not well-formed XML (line %1: %2)")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    if (root != QLatin1String("svg"))
        return QStringLiteral("the file is not an SVG image (its root element is <%1>)").arg(root);
    return QString();
}

// Draws the image `scale` pixels per view box unit on white: one 32-bit word 0x00RRGGBB a
// pixel. Null with the reason when it cannot be drawn.
svg::Surface drawSvg(RsvgHandle* document, const RsvgRectangle& box, double scale, QString* problem)
{
    const int width = std::max(1, int(std::lround(box.width * scale)));
    const int height = std::max(1, int(std::lround(box.height * scale)));
    if (qint64(width) * height > kMaxPixels) {
        *problem = tooLarge(width, height).problem;
        return nullptr;
    }
    svg::Surface picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
        *problem = tooLarge(width, height).problem;
        return nullptr;
    }
    {
        const svg::Context cairo(cairo_create(picture.get()));
        cairo_set_source_rgb(cairo.get(), 1, 1, 1);
        cairo_paint(cairo.get());
        const RsvgRectangle viewport{0, 0, double(width), double(height)};
        GError* error = nullptr;
        if (!rsvg_handle_render_document(document, cairo.get(), &viewport, &error)) {
            const QString reason = QString::fromUtf8(error ? error->message : "");
            g_clear_error(&error);
            *problem = QStringLiteral("the SVG image could not be drawn (%1)").arg(reason);
            return nullptr;
        }
    }
    cairo_surface_flush(picture.get());
    return picture;
}

// The pixels of a drawn SVG image as ZXing sees them; the byte order of each word
// follows the machine's.
ZXing::ImageView svgView(cairo_surface_t* picture)
{
    constexpr ZXing::ImageFormat layout =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
    return ZXing::ImageView(cairo_image_surface_get_data(picture),
                            cairo_image_surface_get_width(picture),
                            cairo_image_surface_get_height(picture), layout,
                            cairo_image_surface_get_stride(picture));
}

ReadBack readSvgAt(RsvgHandle* document, const RsvgRectangle& box, double scale,
                   const QByteArray& expected)
{
    QString problem;
    const svg::Surface picture = drawSvg(document, box, scale, &problem);
    if (!picture)
        return unreadable(problem);
    return decodeSymbol(svgView(picture.get()), expected);
}

// An SVG document with its view box. SVG images are drawn by librsvg, which takes
// paths of any length (Qt SVG cuts a path of more than 32,767 elements short, as a
// large symbol's is). Null with the reason when the bytes are no SVG image.
svg::Document openSvg(const QByteArray& bytes, RsvgRectangle* box, QString* problem)
{
    if (startsWith(bytes, kJpegSignature) || startsWith(bytes, kPngSignature) ||
        startsWith(bytes, kGzipSignature)) {
        *problem = notOfFormat(QStringLiteral("an SVG image"), bytes).problem;
        return nullptr;
    }
    // A document that is not well-formed XML (a cut-off one included) or whose
    // root is not <svg> is no SVG image, whatever a lenient reader makes of it.
    if (*problem = svgProblem(bytes); !problem->isEmpty())
        return nullptr;
    GError* error = nullptr;
    svg::Document document(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(bytes.constData()), gsize(bytes.size()), &error));
    if (!document) {
        const QString reason = QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
        *problem = QStringLiteral("the SVG image could not be read (%1)").arg(reason);
        return nullptr;
    }
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength width{}, height{};
    rsvg_handle_get_intrinsic_dimensions(document.get(), &hasWidth, &width, &hasHeight, &height,
                                         &hasViewBox, box);
    if (!hasViewBox) {
        // Without a view box the size in pixels stands for it.
        gdouble w = 0, h = 0;
        if (rsvg_handle_get_intrinsic_size_in_pixels(document.get(), &w, &h))
            *box = RsvgRectangle{0, 0, w, h};
    }
    if (!std::isfinite(std::max(box->width, box->height)) ||
        !(std::min(box->width, box->height) > 0)) {
        *problem = QStringLiteral("the SVG image has no size");
        return nullptr;
    }
    return document;
}

ReadBack readSvg(const QByteArray& bytes, const QByteArray& expected)
{
    // The encoder's own SVG, its modules read from its path as librsvg would draw them.
    // Only a match is taken from it; anything else is judged on librsvg's drawing.
    GrayPicture own;
    if (ownSvgPicture(bytes, int(kSvgPixelsPerUnit), &own)) {
        const ReadBack result = decodePicture(own, expected);
        if (result.outcome == ReadBack::Outcome::Match && !result.reversed)
            return result;
    }
    RsvgRectangle box{};
    QString problem;
    const svg::Document document = openSvg(bytes, &box, &problem);
    if (!document)
        return unreadable(problem);
    const double longer = std::max(box.width, box.height);
    ReadBack result = readSvgAt(document.get(), box,
                                std::min(kSvgPixelsPerUnit, kSvgMaxSide / longer), expected);
    // A view box in units larger than a module can leave too few pixels per module: such an
    // image is drawn once more, large enough for any symbol.
    if (result.outcome == ReadBack::Outcome::NoSymbol && longer * kSvgPixelsPerUnit < kSvgLargeSide)
        result = readSvgAt(document.get(), box, kSvgLargeSide / longer, expected);
    return result;
}

} // namespace

GrayPicture svgPicture(const QByteArray& bytes, int longerSide)
{
    GrayPicture picture;
    RsvgRectangle box{};
    const svg::Document document = openSvg(bytes, &box, &picture.problem);
    if (!document)
        return picture;
    const double longer = std::max(box.width, box.height);
    const double scale = longerSide > 0 ? longerSide / longer
                                        : std::min(kSvgPixelsPerUnit, kSvgMaxSide / longer);
    const svg::Surface drawn = drawSvg(document.get(), box, scale, &picture.problem);
    if (!drawn)
        return picture;
    picture.pixels = grayCopy(svgView(drawn.get()), 0, false, &picture.width, &picture.height);
    return picture;
}

ReadBack readBackGray(const unsigned char* pixels, int width, int height, int stride,
                      const QByteArray& expected, Split split)
{
    return decodeSymbol(ZXing::ImageView(pixels, width, height, ZXing::ImageFormat::Lum, stride),
                        expected, split);
}

ReadBack readBack(const QString& imagePath, ImageFormat format, const QByteArray& expected,
                  GrayPicture* picture)
{
    const QFileInfo info(imagePath);
    if (!info.exists())
        return unreadable(QStringLiteral("the file does not exist"));
    if (info.isDir())
        return unreadable(QStringLiteral("the path is a folder"));
    if (!info.isFile()) // a pipe or device could block or never end
        return unreadable(QStringLiteral("the path is not a regular file"));
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(
            QStringLiteral("the file could not be opened (%1)").arg(file.errorString()));
    if (file.size() > kMaxFileBytes)
        return unreadable(QStringLiteral("the file is too large to check (%1 bytes)")
                              .arg(QLocale(QLocale::English).toString(file.size())));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable(
            QStringLiteral("the file could not be read (%1)").arg(file.errorString()));
    return readBackBytes(bytes, format, expected, picture);
}

ReadBack readBackBytes(const QByteArray& bytes, ImageFormat format, const QByteArray& expected,
                       GrayPicture* picture)
{
    if (bytes.isEmpty())
        return unreadable(QStringLiteral("the file is empty"));
    if (bytes.size() > kMaxFileBytes)
        return unreadable(QStringLiteral("the file is too large to check (%1 bytes)")
                              .arg(QLocale(QLocale::English).toString(bytes.size())));
    // The pixels read, kept where the caller asks for them.
    const auto decoded = [&](GrayPicture pixels) {
        const ReadBack result = decodePicture(pixels, expected);
        if (picture)
            *picture = std::move(pixels);
        return result;
    };
    switch (format) {
    case ImageFormat::Jpeg:
        return decoded(jpegPicture(bytes));
    case ImageFormat::Png:
        return decoded(pngPicture(bytes));
    case ImageFormat::Svg:
        return readSvg(bytes, expected);
    }
    return unreadable(QStringLiteral("the image format is unknown"));
}

QString readBackMessage(const QString& itemText, const ReadBack& result)
{
    const QString start = QStringLiteral("String ") + shortenedForDisplay(itemText) +
                          QStringLiteral(" was encoded, ");
    const QString end = QStringLiteral(". It was not saved.");
    switch (result.outcome) {
    case ReadBack::Outcome::Match:
        return QString();
    case ReadBack::Outcome::Mismatch:
        return start + QStringLiteral("but the image does not read back as the same text (read: ") +
               shortenedForDisplay(QString::fromUtf8(result.found)) + QStringLiteral(")") + end;
    case ReadBack::Outcome::NoSymbol:
        return start + QStringLiteral("but no QR code could be read from the image") + end;
    case ReadBack::Outcome::Unreadable:
        return start + QStringLiteral("but the image file could not be read: ") + result.problem +
               end;
    }
    return QString();
}

} // namespace verify
