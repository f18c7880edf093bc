// Writes the program's generated assets:
//   APPLICATION_FOLDER/HAND-M.CUR  the hand pointer, a 32 × 32 Windows cursor file
//   ICON_FOLDER/hicolor/...        the application icon for the desktop entry, as
//                                  PNG images of the theme's sizes and as SVG
#include "app/AppIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr int kSize = 32;
constexpr int kHotX = 9;
constexpr int kHotY = 1;
// The sizes of the icon theme's folders that get a PNG image.
constexpr int kIconSizes[] = {48, 64, 128, 256};

// A pointing hand: the index finger up, the other fingers folded.
QImage drawHand()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(7.5, 0.5, 4, 15), 2, 2);    // index finger
    hand.addRoundedRect(QRectF(11.5, 8.5, 4, 9), 2, 2);    // middle finger
    hand.addRoundedRect(QRectF(15.5, 9.5, 4, 8), 2, 2);    // ring finger
    hand.addRoundedRect(QRectF(19.5, 10.5, 4, 8), 2, 2);   // little finger
    hand.addRoundedRect(QRectF(2.5, 12.5, 6, 4), 2, 2);    // thumb
    hand.addRoundedRect(QRectF(5.5, 13.5, 18, 14), 4, 4);  // palm
    hand.setFillRule(Qt::WindingFill);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(hand.simplified());
    return image;
}

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// One 32-bit image with its AND mask, as a cursor file with a hotspot.
QByteArray cursorFile(const QImage& image, int hotX, int hotY)
{
    const int w = image.width();
    const int h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray bitmap;
    put32(bitmap, 40);
    put32(bitmap, w);
    put32(bitmap, h * 2); // colour and mask halves
    put16(bitmap, 1);
    put16(bitmap, 32);
    put32(bitmap, 0);
    put32(bitmap, w * h * 4 + maskStride * h);
    put32(bitmap, 0);
    put32(bitmap, 0);
    put32(bitmap, 0);
    put32(bitmap, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            put32(bitmap, image.pixel(x, y));
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        bitmap.append(row);
    }

    QByteArray file;
    put16(file, 0); // reserved
    put16(file, 2); // cursor
    put16(file, 1); // one image
    file.append(static_cast<char>(w));
    file.append(static_cast<char>(h));
    file.append('\0'); // colour count
    file.append('\0'); // reserved
    put16(file, static_cast<quint16>(hotX));
    put16(file, static_cast<quint16>(hotY));
    put32(file, static_cast<quint32>(bitmap.size()));
    put32(file, 6 + 16);
    file.append(bitmap);
    return file;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_assets APPLICATION_FOLDER ICON_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    if (!writeFile(folder + QStringLiteral("/HAND-M.CUR"), cursorFile(drawHand(), kHotX, kHotY)))
        return 1;
    const QString theme = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hicolor");
    for (const int size : kIconSizes) {
        const QString apps = theme + QStringLiteral("/%1x%1/apps").arg(size);
        QDir().mkpath(apps);
        if (!drawAppIcon(size).save(apps + QStringLiteral("/varnholt.png"))) {
            std::fprintf(stderr, "make_assets: cannot write the %d-pixel icon\n", size);
            return 1;
        }
    }
    QDir().mkpath(theme + QStringLiteral("/scalable/apps"));
    return writeFile(theme + QStringLiteral("/scalable/apps/varnholt.svg"), appIconSvg()) ? 0 : 1;
}
