/*
 * Turns a logo file into the RGBA picture the encoder draws, or into one sentence saying why it
 * cannot. loadLogoFile checks the file, reads it whole and picks a decoder by its first bytes:
 * rasterLogo for PNG and JPEG, svgLogo for SVG. Both end in fromImage, which fits the pixels to
 * the encoder's limit and hands them over. Failures travel back as a LoadedLogo with a problem
 * text. LogoCache keeps the last result and repeats the load when the path or the file's size or
 * time differs.
 */
#include "pipeline/LogoFile.h"

#include "encoder/failure.h"
#include "util/SvgPointers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace logos {

namespace {

QString shown(const QString& path)
{
    return QStringLiteral("\"%1\"").arg(path);
}

// A refusal leaves the picture null, so a caller can test either the picture or the problem.
LoadedLogo refused(const QString& problem)
{
    LoadedLogo logo;
    logo.problem = problem;
    return logo;
}

// The signature is taken as a C string and ends at its first NUL, so a signature with a zero byte
// in it would be cut short and match too much.
bool startsWith(const QByteArray& bytes, const char* signature)
{
    return bytes.startsWith(QByteArray(signature));
}

// An SVG file: XML whose first element is <svg>, perhaps after a prolog,
// comments or a document type.
bool looksLikeSvg(const QByteArray& bytes)
{
    // Malformed input makes the reader report its end, so the loop stops on bytes that are not XML
    // at all. The name compared is the local one: both <svg> and <svg:svg> count.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("svg");
    }
    return false;
}

// A reference that stays inside the file: to one of its own elements, or
// data embedded in it.
bool inside(QStringView reference)
{
    // Blanks around the value are dropped first, and the scheme may be in any case: " #a" and
    // "DATA:image/png;..." both count as inside, while "pic.png" does not.
    const QStringView trimmed = reference.trimmed();
    return trimmed.startsWith(u'#') ||
           trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// The first url(...) in a style text that leads outside the file; empty when
// none does.
QString outsideUrl(const QString& style)
{
    // Captures what follows the parenthesis and an optional quote, up to the closing quote or
    // parenthesis: url('#a') gives #a, which passes, and url(pic.png) gives pic.png, which is
    // returned. Being static, the pattern is built once.
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*['"]?([^'")]*))"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatchIterator it = url.globalMatch(style); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!inside(target))
            return target;
    }
    // An @import can name its sheet as a plain quoted string, with no url(...) for the pattern
    // above to find.
    if (style.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return QStringLiteral("@import");
    return QString();
}

// What in an SVG file refers to something outside it, or why it is no SVG;
// empty when it stands alone.
QString outsideReference(const QByteArray& bytes, bool* notXml)
{
    // notXml is written only when the scan runs to the end, so the caller must set it beforehand,
    // as svgLogo does.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // An entity declared with a system or public identifier has its content elsewhere; one
            // with its text in the declaration has neither and passes.
            for (const QXmlStreamEntityDeclaration& entity : xml.entityDeclarations()) {
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return entity.systemId().isEmpty() ? entity.publicId().toString()
                                                       : entity.systemId().toString();
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (xml.processingInstructionTarget() == QLatin1String("xml-stylesheet"))
                return xml.processingInstructionData().toString().trimmed();
            break;
        case QXmlStreamReader::StartElement:
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                // The name is compared without its prefix, so xlink:href is caught as well as
                // href.
                if (attribute.name() == QLatin1String("href") && !inside(attribute.value()))
                    return attribute.value().toString();
                // Other attributes can carry url(...) too, such as style, fill or filter.
                if (const QString url = outsideUrl(attribute.value().toString()); !url.isEmpty())
                    return url;
            }
            break;
        // This is where the content of a <style> element arrives. The element is not looked at, so
        // a url(...) in ordinary text is tested the same way.
        case QXmlStreamReader::Characters:
            if (const QString url = outsideUrl(xml.text().toString()); !url.isEmpty())
                return url;
            break;
        default:
            break;
        }
    }
    *notXml = xml.hasError();
    return QString();
}

// The size a picture of `size` is drawn at for the encoder.
QSize pictureSize(QSize size)
{
    // Only shrinks: a picture within the limit keeps its size. With a limit of S, one of 4S x S
    // becomes S x S/4. A very long, thin picture could round to a height of 0, so each side is
    // held to at least 1.
    const int side = encoder::kMaxLogoPictureSide;
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

LoadedLogo fromImage(QImage image, const QString& path)
{
    const QSize size = pictureSize(image.size());
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The encoder gets bytes in the order red, green, blue, alpha, with colours not multiplied by
    // alpha. An SVG arrives here premultiplied, so this step also undoes that.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    // Rows are copied one by one at four bytes a pixel, 1200 bytes for a width of 300, so the
    // buffer has no gaps whatever the image's own line length is.
    const auto rowBytes = std::size_t(image.width()) * 4;
    std::vector<unsigned char> rgba;
    rgba.reserve(rowBytes * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rgba.insert(rgba.end(), image.constScanLine(y), image.constScanLine(y) + rowBytes);
    try {
        LoadedLogo logo;
        logo.picture = encoder::makeLogoPicture(image.width(), image.height(), std::move(rgba));
        return logo;
    } catch (const encoder::Failure& failure) {
        // The encoder reports a refusal by throwing; here it becomes a problem text like the
        // others, so callers need no handler for it.
        return refused(QStringLiteral("the logo %1 cannot be used: %2")
                           .arg(shown(path), QString::fromStdString(failure.problem())));
    }
}

LoadedLogo rasterLogo(const QByteArray& bytes, const char* format, const QString& path)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The format is the one found from the signature, so the file's name plays no part. The reader
    // opens the buffer itself.
    QImageReader reader(&buffer, format);
    // Applies the orientation stored in a photo, which would otherwise be drawn on its side.
    reader.setAutoTransform(true);
    // Asks for the size before decoding, so that an oversized picture is refused without its
    // pixels being unpacked. When the size cannot be told in advance it is invalid, and fromImage
    // does the scaling instead.
    const QSize size = reader.size();
    if (size.width() > kMaxPixels || size.height() > kMaxPixels)
        return refused(QStringLiteral("the logo %1 is %2 x %3 pixels, more than %4 on a side")
                           .arg(shown(path))
                           .arg(size.width())
                           .arg(size.height())
                           .arg(kMaxPixels));
    // Decoded at the size the encoder takes, never larger.
    if (size.isValid() && pictureSize(size) != size)
        reader.setScaledSize(pictureSize(size));
    const QImage image = reader.read();
    if (image.isNull())
        return refused(QStringLiteral("the logo file %1 cannot be decoded: %2")
                           .arg(shown(path), reader.errorString()));
    return fromImage(image, path);
}

LoadedLogo svgLogo(const QByteArray& bytes, const QString& path)
{
    // The scan comes before librsvg is given the bytes. An outside reference found before a syntax
    // error is the problem reported. The quoted reference is cut to 80 characters to keep the
    // message short.
    bool notXml = false;
    if (const QString outside = outsideReference(bytes, &notXml); !outside.isEmpty())
        return refused(QStringLiteral("the SVG logo %1 refers to something outside it (%2); "
                                      "only what is embedded in it (#... or data:) is taken")
                           .arg(shown(path), outside.left(80)));
    if (notXml)
        return refused(QStringLiteral("the logo file %1 is not well-formed SVG").arg(shown(path)));
    // From memory, with no base file: librsvg has nowhere to load anything from.
    GError* error = nullptr;
    const svg::Document document(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(bytes.constData()), gsize(bytes.size()), &error));
    // The message is copied before g_clear_error frees it. Clearing also sets the pointer back to
    // null, which the render call below needs because it uses the same variable.
    const QString reason = QString::fromUtf8(error ? error->message : "");
    g_clear_error(&error);
    if (!document)
        return refused(
            QStringLiteral("the logo file %1 cannot be decoded: %2").arg(shown(path), reason));
    gdouble width = 0, height = 0;
    // Fails when the size cannot be expressed in pixels, as with width="100%". The viewBox then
    // supplies it: "0 0 200 100" gives 200 x 100. With no viewBox either, the size stays 0 and is
    // refused below.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(document.get(), &width, &height)) {
        gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
        RsvgLength w{}, h{};
        RsvgRectangle box{};
        rsvg_handle_get_intrinsic_dimensions(document.get(), &hasWidth, &w, &hasHeight, &h,
                                             &hasViewBox, &box);
        width = hasViewBox ? box.width : 0;
        height = hasViewBox ? box.height : 0;
    }
    if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0))
        return refused(QStringLiteral("the SVG logo %1 has no size").arg(shown(path)));
    // This limits the size the SVG states for itself, not the size it is drawn at, which is set
    // below.
    if (width > kMaxPixels || height > kMaxPixels)
        return refused(QStringLiteral("the logo %1 is %2 x %3 pixels, more than %4 on a side")
                           .arg(shown(path))
                           .arg(std::lround(width))
                           .arg(std::lround(height))
                           .arg(kMaxPixels));
    // Drawn at the largest size the encoder takes: an SVG logo is sharp at any size.
    const QSize size = QSizeF(width, height)
                           .scaled(encoder::kMaxLogoPictureSide, encoder::kMaxLogoPictureSide,
                                   Qt::KeepAspectRatio)
                           .toSize()
                           .expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and whatever the SVG leaves unpainted must come out
    // transparent.
    image.fill(Qt::transparent);
    // Cairo's ARGB32 is Qt's premultiplied ARGB32: a 32-bit word 0xAARRGGBB.
    bool drawn = false;
    {
        // The surface draws straight into the image's memory and does not own it. The image must
        // therefore outlive the surface and stay unmodified by Qt meanwhile; the enclosing block
        // ends the context and the surface before fromImage uses the image.
        const svg::Surface surface(
            cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, size.width(),
                                                size.height(), int(image.bytesPerLine())));
        const svg::Context cairo(cairo_create(surface.get()));
        const RsvgRectangle viewport{0, 0, double(size.width()), double(size.height())};
        drawn = rsvg_handle_render_document(document.get(), cairo.get(), &viewport, &error);
        const QString drawReason = QString::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
        // Makes cairo finish any pending drawing into the image's memory before Qt reads it.
        cairo_surface_flush(surface.get());
        if (!drawn)
            return refused(QStringLiteral("the SVG logo %1 cannot be drawn: %2")
                               .arg(shown(path), drawReason));
    }
    return fromImage(image, path);
}

} // namespace

LoadedLogo loadLogoFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refused(QStringLiteral("the logo file %1 does not exist").arg(shown(path)));
    if (!info.isFile())
        return refused(QStringLiteral("the logo %1 is not a file").arg(shown(path)));
    if (info.size() > kMaxFileBytes)
        return refused(QStringLiteral("the logo file %1 is larger than %2 MB")
                           .arg(shown(path))
                           .arg(kMaxFileBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("the logo file %1 cannot be read: %2")
                           .arg(shown(path), file.errorString()));
    // Asks for one byte more than the limit, so a file that grew after the size check above is
    // still noticed: at 20971520 bytes allowed, reading 20971521 means it is too large.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return refused(QStringLiteral("the logo file %1 is larger than %2 MB")
                           .arg(shown(path))
                           .arg(kMaxFileBytes / (1024 * 1024)));
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n"))
        return rasterLogo(bytes, "png", path);
    if (startsWith(bytes, "\xff\xd8\xff"))
        return rasterLogo(bytes, "jpeg", path);
    // Tried last, since it has to parse XML rather than compare a few bytes. An empty file matches
    // none of the three and gets the refusal below.
    if (looksLikeSvg(bytes))
        return svgLogo(bytes, path);
    return refused(
        QStringLiteral("the logo file %1 is not a PNG, JPEG or SVG image").arg(shown(path)));
}

LoadedLogo LogoCache::load(const QString& path)
{
    // Size and time are taken before the file is read. If it changes during the load, the older
    // stamp is what gets kept, and the next call sees a difference and reads again.
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime changed = info.exists() ? info.lastModified() : QDateTime();
    // Held during the load as well, so threads asking for the same logo at once wait for one read
    // instead of each doing their own.
    const std::lock_guard<std::mutex> lock(m_lock);
    // A missing file has size -1 and is tried again on every call. A refusal of an existing file
    // is kept like a picture, until the file changes.
    if (path != m_path || size != m_size || changed != m_changed || size < 0) {
        m_loaded = loadLogoFile(path);
        m_path = path;
        m_size = size;
        m_changed = changed;
    }
    // The caller gets a copy that shares the picture, which stays valid after the cache moves on
    // to another file.
    return m_loaded;
}

} // namespace logos
