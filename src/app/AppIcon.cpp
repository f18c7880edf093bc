#include "app/AppIcon.h"

#include <QPainter>

namespace {

// A 9 × 9 grid: three finder squares and a few data modules, enough to read
// as a QR code at 16 pixels.
void drawFinder(QPainter& p, qreal x, qreal y, qreal m)
{
    p.fillRect(QRectF(x, y, 3 * m, 3 * m), Qt::black);
    p.fillRect(QRectF(x + m * 0.5, y + m * 0.5, 2 * m, 2 * m), Qt::white);
    p.fillRect(QRectF(x + m, y + m, m, m), Qt::black);
}

} // namespace

QImage drawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x6f, 0xb2));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.12, size * 0.12);
    const qreal margin = size * 0.1;
    const qreal inner = size - 2 * margin;
    p.fillRect(QRectF(margin, margin, inner, inner), Qt::white);
    const qreal m = inner / 9.0;
    drawFinder(p, margin + m * 0.5, margin + m * 0.5, m);
    drawFinder(p, margin + m * 5.5, margin + m * 0.5, m);
    drawFinder(p, margin + m * 0.5, margin + m * 5.5, m);
    const int data[][2] = {{5, 5}, {6, 6}, {7, 5}, {5, 7}, {7, 7}, {4, 4}, {4, 6}, {6, 4}};
    for (const auto& cell : data)
        p.fillRect(QRectF(margin + m * (cell[0] + 0.5), margin + m * (cell[1] + 0.5), m, m),
                   Qt::black);
    return image;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(drawAppIcon(size)));
    return icon;
}
