/*
 * Turns an item into a picture for display: makePreview builds the encode request, has the image's
 * bytes made, decodes those same bytes through decodePicture and describes them with previewInfo.
 * A logo, request, image or decode that fails ends the call with a reason and no picture. SVG goes
 * to librsvg and Cairo, PNG and JPEG to Qt's reader. Both paths report the image's own size apart
 * from the reduced picture, so the info line speaks of the file's pixels.
 */
#include "view/PreviewImage.h"

#include "batch/RunMessages.h"
#include "util/DisplayText.h"
#include "util/SvgPointers.h"

#include "encoder/failure.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <memory>

namespace preview {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The resolution an SVG image without one is drawn at: its lengths are pixels.
constexpr double kScreenDpi = 96.0;

QSize fitted(const QSize& size, int maxSide)
{
    if (size.width() <= maxSide && size.height() <= maxSide)
        return size;
    // A very thin image can scale to a side of 0, which would be an empty picture: 5000 × 2 held
    // to 1024 gives 1024 × 0, raised here to 1024 × 1.
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage decodeRaster(const QByteArray& bytes, options::ImageFormat format, int maxSide,
                    QSize* pixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format == options::ImageFormat::Png ? "png" : "jpeg");
    const QSize size = reader.size();
    if (!size.isValid())
        return QImage();
    // The JPEG reader decodes straight to the smaller size.
    if (fitted(size, maxSide) != size)
        reader.setScaledSize(fitted(size, maxSide));
    QImage picture = reader.read();
    // The caller gets the size stated in the file, not the scaled one, and only when decoding
    // succeeded.
    if (!picture.isNull() && pixels)
        *pixels = size;
    return picture;
}

// SVG images are drawn by librsvg, as the read-back draws them.
QImage decodeSvg(const QByteArray& bytes, int dpi, int maxSide, QSize* pixels)
{
    GError* error = nullptr;
    const svg::Document document(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(bytes.constData()), gsize(bytes.size()), &error));
    // The same error pointer is passed to the render call below, and GLib wants it null by then.
    g_clear_error(&error);
    if (!document)
        return QImage();
    // Must come before the size is asked for, since lengths in physical units become pixels by it:
    // 25.4 mm is 300 px at 300 dpi but 96 px at 96.
    rsvg_handle_set_dpi(document.get(), dpi > 0 ? dpi : kScreenDpi);
    gdouble width = 0, height = 0;
    // Written as a negated test so that NaN fails it too; infinity is turned away before the
    // rounding to int.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(document.get(), &width, &height) ||
        !(width >= 1 && height >= 1) || !std::isfinite(width) || !std::isfinite(height))
        return QImage();
    const QSize size(int(std::lround(width)), int(std::lround(height)));
    const QSize shown = fitted(size, maxSide);
    QImage picture(shown, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, and whatever the drawing leaves transparent shows
    // this white.
    picture.fill(Qt::white);
    // Cairo's RGB24 pixels are Qt's RGB32 ones: a 32-bit word 0xffRRGGBB.
    const svg::Surface surface(
        cairo_image_surface_create_for_data(picture.bits(), CAIRO_FORMAT_RGB24, shown.width(),
                                            shown.height(), int(picture.bytesPerLine())));
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be asked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return QImage();
    bool drawn = false;
    {
        const svg::Context cairo(cairo_create(surface.get()));
        // The viewport is the reduced size, so librsvg scales the whole drawing into it instead of
        // cropping it.
        const RsvgRectangle viewport{0, 0, double(shown.width()), double(shown.height())};
        drawn = rsvg_handle_render_document(document.get(), cairo.get(), &viewport, &error);
        g_clear_error(&error);
    }
    // Finishes any pending drawing into the picture's own memory, which the surface borrows,
    // before Qt reads it.
    cairo_surface_flush(surface.get());
    if (!drawn)
        return QImage();
    if (pixels)
        *pixels = size;
    return picture;
}

QString printed(int pixels, int dpi)
{
    // 212 px at 300 dpi is 212 × 25.4 / 300 = 17.95, shown as 18.0. The dpi must not be 0.
    return QString::number(pixels * kMillimetresPerInch / dpi, 'f', 1);
}

// A reason as the run gives it: the encoder's, a mode named as the window's list names it.
QString inWindowWords(const QString& reason)
{
    return shortenedForDisplay(batch::inWindowWords(reason));
}

} // namespace

QImage decodePicture(const QByteArray& bytes, options::ImageFormat format, int dpi, int maxSide,
                     QSize* pixels)
{
    if (format == options::ImageFormat::Svg)
        return decodeSvg(bytes, dpi, maxSide, pixels);
    return decodeRaster(bytes, format, maxSide, pixels);
}

QString previewInfo(options::ImageFormat format, int symbolModules, const QSize& pixels, int dpi)
{
    // A QR symbol's side is 17 + 4 × version modules, so 45 modules give (45 - 17) / 4 = 7.
    const int version = (symbolModules - 17) / 4;
    QString info = QStringLiteral("%1, version %2 (%3 × %3 modules), %4 × %5 px")
                       .arg(options::formatWord(format))
                       .arg(version)
                       .arg(symbolModules)
                       .arg(pixels.width())
                       .arg(pixels.height());
    // Leaving here also keeps a dpi of 0 out of the division in printed.
    if (dpi <= 0)
        return info + QStringLiteral(", no printed size without a resolution");
    return info + QStringLiteral(", %1 × %2 mm at %3 dpi")
                      .arg(printed(pixels.width(), dpi), printed(pixels.height(), dpi))
                      .arg(dpi);
}

Preview makePreview(const batch::ImageOptions& chosen, const QString& itemText,
                    const batch::ItemCaption& caption, logos::LogoCache* logos)
{
    Preview preview;
    // A copy, so that the loaded logo does not end up in the caller's options.
    batch::ImageOptions options = chosen;
    if (logos && !options.logoFile.isEmpty() && !options.logo) {
        const logos::LoadedLogo loaded = logos->load(options.logoFile);
        if (!loaded.picture) {
            preview.reason = batch::logoProblemMessage(loaded.problem);
            return preview;
        }
        options.logo = loaded.picture;
    }
    encoder::EncodeRequest request;
    try {
        // Refused options arrive as an exception; an item that cannot be made is told by
        // image.made() below.
        request = batch::encoderRequestFor(options);
    } catch (const encoder::Failure& failure) {
        preview.reason = inWindowWords(QString::fromStdString(failure.what()));
        return preview;
    }
    const batch::ItemImage image = batch::makeItemImage(request, itemText, caption);
    if (!image.made()) {
        preview.reason = inWindowWords(image.reason);
        return preview;
    }
    QSize pixels;
    preview.picture =
        decodePicture(image.bytes, options.format, options.dpi, kMaxPictureSide, &pixels);
    if (preview.picture.isNull()) {
        preview.reason = QStringLiteral("The %1 image that was made could not be decoded.")
                             .arg(options::formatWord(options.format));
        return preview;
    }
    // The symbol alone tells its version, whatever is drawn around it.
    const batch::ItemModules symbol = batch::makeItemModules(request, itemText);
    preview.info = previewInfo(options.format, symbol.modules.width, pixels, options.dpi);
    return preview;
}

} // namespace preview
