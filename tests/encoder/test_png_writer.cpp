// The PNG image without a caption written without libpng has the very chunks libpng's row
// writer makes of the same symbol, whatever its size, quiet zone, stated resolution and
// colours: every chunk but the compressed pixels byte for byte, and the pixels' rows, once
// inflated by zlib, byte for byte too. Each of its pixels is the module it lies in.
#include "encoder/colour.h"
#include "encoder/png_image.h"
#include "encoder/request.h"
#include "encoder/symbol.h"

#include <QImage>
#include <QtTest>

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Chunks
{
    std::vector<std::pair<std::string, std::vector<unsigned char>>> others; // in file order
    std::vector<unsigned char> rows; // the IDAT chunks' stream inflated
    bool read = false;
};

quint32 bigEndian32(const unsigned char* at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

// The chunks of a PNG file, each CRC checked; the IDAT chunks joined and inflated by zlib,
// which must end exactly at their end.
Chunks chunksOf(const std::vector<unsigned char>& png)
{
    Chunks chunks;
    std::vector<unsigned char> stream;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = bigEndian32(png.data() + at);
        if (at + 12 + length > png.size())
            return chunks;
        const unsigned char* type = png.data() + at + 4;
        if (crc32(0, type, length + 4) != bigEndian32(type + 4 + length))
            return chunks;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (name == "IDAT") {
            stream.insert(stream.end(), type + 4, type + 4 + length);
            if (chunks.others.empty() || chunks.others.back().first != "IDAT")
                chunks.others.emplace_back(name, std::vector<unsigned char>());
        } else {
            chunks.others.emplace_back(name, std::vector<unsigned char>(type + 4, type + 4 + length));
        }
        at += 12 + length;
    }
    z_stream zlib{};
    if (at != png.size() || inflateInit(&zlib) != Z_OK)
        return chunks;
    zlib.next_in = stream.data();
    zlib.avail_in = uInt(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        unsigned char buffer[65536];
        zlib.next_out = buffer;
        zlib.avail_out = sizeof buffer;
        status = inflate(&zlib, Z_NO_FLUSH);
        chunks.rows.insert(chunks.rows.end(), buffer, buffer + (sizeof buffer - zlib.avail_out));
    }
    chunks.read = status == Z_STREAM_END && zlib.avail_in == 0;
    inflateEnd(&zlib);
    return chunks;
}

} // namespace

class TestPngWriter : public QObject
{
    Q_OBJECT

private slots:
    void sameImageAsLibpng_data();
    void sameImageAsLibpng();
};

void TestPngWriter::sameImageAsLibpng_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("moduleSize");
    // Version 1 at 1 pixel is the smallest image; version 40 at 10 pixels runs over many
    // IDAT chunks.
    for (const int version : {1, 2, 7, 10, 25, 40}) {
        for (const int size : {1, 2, 3, 4, 7, 10})
            QTest::addRow("version %d, %d px", version, size) << version << size;
    }
}

void TestPngWriter::sameImageAsLibpng()
{
    QFETCH(int, version);
    QFETCH(int, moduleSize);

    encoder::EncodeRequest request;
    request.minVersion = version;
    request.level = encoder::Level::M;
    request.format = encoder::Format::Png;
    // Black on white (gray), two colours (a palette) and a transparent background (tRNS).
    encoder::Colours brand;
    brand.foreground = encoder::parseColour("foreground", "#003366");
    brand.background = encoder::parseColour("background", "#fff5e1");
    encoder::Colours clear;
    clear.foreground = encoder::parseColour("foreground", "navy");
    encoder::parseBackground("transparent", clear);
    const encoder::Colours colourings[] = {{}, brand, clear};
    // Texts of several lengths give other masks and module patterns.
    for (const int length : {1, 10, 40}) {
        request.text = std::string(std::size_t(length), 'x') + std::to_string(version * 131 + length);
        const encoder::Symbol symbol = encoder::encodeSymbol(request);
        QVERIFY(symbol);
        for (const int quietZone : {0, 1, 4, 10}) {
            for (const int dpi : {0, 300, 1}) {
                for (const encoder::Colours& colours : colourings) {
                    const std::vector<unsigned char> direct =
                        encoder::renderPng(*symbol, moduleSize, dpi, quietZone, colours, {}, {});
                    const std::vector<unsigned char> libpng = encoder::renderPngThroughLibpng(
                        *symbol, moduleSize, dpi, quietZone, colours, {});
                    const QString where = QStringLiteral("text length %1, quiet zone %2, %3 dpi, %4")
                                              .arg(length)
                                              .arg(quietZone)
                                              .arg(dpi)
                                              .arg(QString::fromStdString(
                                                  encoder::colourText(colours.foreground)));
                    const Chunks own = chunksOf(direct);
                    const Chunks reference = chunksOf(libpng);
                    QVERIFY2(own.read && reference.read, qPrintable(where));
                    QVERIFY2(own.others == reference.others, qPrintable(where));
                    QVERIFY2(own.rows == reference.rows, qPrintable(where));
                    if (dpi != 0 || !colours.plain())
                        continue;
                    const QImage image = QImage::fromData(direct.data(), int(direct.size()), "PNG");
                    const int side = (symbol->width + 2 * quietZone) * moduleSize;
                    QCOMPARE(image.width(), side);
                    QCOMPARE(image.height(), side);
                    for (int y = 0; y < side; ++y) {
                        for (int x = 0; x < side; ++x) {
                            const int mx = x / moduleSize - quietZone;
                            const int my = y / moduleSize - quietZone;
                            const bool dark = mx >= 0 && my >= 0 && mx < symbol->width &&
                                              my < symbol->width &&
                                              (symbol->data[my * symbol->width + mx] & 1);
                            if (qGray(image.pixel(x, y)) != (dark ? 0 : 255))
                                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
                        }
                    }
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestPngWriter)
#include "test_png_writer.moc"
