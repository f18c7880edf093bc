#include "app/AppIcon.h"

#include <QPainter>

#include <vector>

namespace {

// One filled rectangle of the icon, in units of the icon's side (0 to 1).
struct Shape
{
    QRectF rect;
    QColor colour;
    qreal radius; // of the corners; 0 for square ones
};

// The icon as shapes painted in order, so that the pixel and the SVG forms are
// one drawing: a blue tile and, on white, a 9 × 9 grid of three finder squares
// and a few data modules, enough to read as a QR code at 16 pixels.
std::vector<Shape> iconShapes()
{
    const QColor blue(0x1f, 0x6f, 0xb2);
    std::vector<Shape> shapes{{QRectF(0, 0, 1, 1), blue, 0.12}};
    const qreal margin = 0.1;
    const qreal inner = 1 - 2 * margin;
    shapes.push_back({QRectF(margin, margin, inner, inner), Qt::white, 0});
    const qreal m = inner / 9.0;
    auto module = [&](qreal x, qreal y, qreal side, const QColor& colour) {
        shapes.push_back(
            {QRectF(margin + m * (x + 0.5), margin + m * (y + 0.5), m * side, m * side), colour, 0});
    };
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}}) {
        module(x, y, 3, Qt::black);
        module(x + 0.5, y + 0.5, 2, Qt::white);
        module(x + 1, y + 1, 1, Qt::black);
    }
    const int data[][2] = {{5, 5}, {6, 6}, {7, 5}, {5, 7}, {7, 7}, {4, 4}, {4, 6}, {6, 4}};
    for (const auto& cell : data)
        module(cell[0], cell[1], 1, Qt::black);
    return shapes;
}

} // namespace

QImage drawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Shape& shape : iconShapes()) {
        const QRectF rect(shape.rect.topLeft() * size, shape.rect.size() * size);
        if (shape.radius > 0) {
            p.setBrush(shape.colour);
            p.drawRoundedRect(rect, shape.radius * size, shape.radius * size);
        } else {
            p.fillRect(rect, shape.colour);
        }
    }
    return image;
}

QByteArray appIconSvg()
{
    constexpr int kSide = 256;
    QByteArray svg = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n");
    for (const Shape& shape : iconShapes()) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                   .arg(shape.rect.x() * kSide)
                   .arg(shape.rect.y() * kSide)
                   .arg(shape.rect.width() * kSide)
                   .arg(shape.rect.height() * kSide)
                   .toUtf8();
        if (shape.radius > 0)
            svg += QStringLiteral(" rx=\"%1\"").arg(shape.radius * kSide).toUtf8();
        svg += " fill=\"" + shape.colour.name().toUtf8() + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(drawAppIcon(size)));
    return icon;
}
