#pragma once

#include "pipeline/ItemImage.h"
#include "pipeline/LogoFile.h"

#include <QImage>
#include <QSize>
#include <QString>

// The preview of one item: its image made exactly as the run writes it, then
// decoded for display.
namespace preview {

// The longest side of a decoded picture: a window shows no more, and a large
// image decoded whole would take hundreds of megabytes.
inline constexpr int kMaxPictureSide = 1024;

struct Preview
{
    QImage picture; // the image as decoded, at most kMaxPictureSide across; null when none
    QString reason; // why there is no picture, in the window's words
    QString info;   // format, version, modules, pixels and printed size
    bool made() const { return !picture.isNull(); }
};

// Decodes an image file's bytes of that format for display, scaled down to at
// most maxSide across. `pixels` gets the image's own size in pixels (an SVG
// image's at the stated dpi). Null when the bytes cannot be read.
QImage decodePicture(const QByteArray& bytes, options::ImageFormat format, int dpi, int maxSide,
                     QSize* pixels = nullptr);

// "PNG, version 7 (45 × 45 modules), 212 × 212 px, 18.0 × 18.0 mm at 300 dpi";
// without a resolution the printed size is left out and said so.
QString previewInfo(options::ImageFormat format, int symbolModules, const QSize& pixels, int dpi);

// Makes the item's image with the run's pipeline (encoderRequestFor, makeItemImage)
// and decodes it. Options the encoder refuses and items it cannot encode give
// the encoder's reason in the window's words. Safe to call on any thread.
// With a caption, the picture shows it under the code as the run draws it.
// When the options name a logo file whose picture is not read yet (as the
// window's stored options do), it is read through `logos` and drawn as the
// run draws it; one that cannot be read gives the run's message. Without
// `logos` such a logo is not drawn.
Preview makePreview(const batch::ImageOptions& options, const QString& itemText,
                    const batch::ItemCaption& caption = {}, logos::LogoCache* logos = nullptr);

} // namespace preview
