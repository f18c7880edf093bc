// The plain PNG image written straight through zlib is byte for byte the image libpng's row
// writer makes of the same symbol, whatever its size, quiet zone and stated resolution, and
// each of its pixels is the module it lies in.
#include "encoder/png_image.h"
#include "encoder/request.h"
#include "encoder/symbol.h"

#include <QImage>
#include <QtTest>

#include <string>

class TestPngWriter : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsLibpng_data();
    void sameBytesAsLibpng();
};

void TestPngWriter::sameBytesAsLibpng_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("moduleSize");
    // Version 1 at 1 pixel is the smallest zlib window; version 40 at 10 pixels runs over
    // many IDAT chunks.
    for (const int version : {1, 2, 7, 10, 25, 40}) {
        for (const int size : {1, 2, 3, 4, 7, 10})
            QTest::addRow("version %d, %d px", version, size) << version << size;
    }
}

void TestPngWriter::sameBytesAsLibpng()
{
    QFETCH(int, version);
    QFETCH(int, moduleSize);

    encoder::EncodeRequest request;
    request.minVersion = version;
    request.level = encoder::Level::M;
    request.format = encoder::Format::Png;
    // Texts of several lengths give other masks and module patterns.
    for (const int length : {1, 10, 40}) {
        request.text = std::string(std::size_t(length), 'x') + std::to_string(version * 131 + length);
        const encoder::Symbol symbol = encoder::encodeSymbol(request);
        QVERIFY(symbol);
        for (const int quietZone : {0, 1, 4, 10}) {
            for (const int dpi : {0, 300, 1}) {
                const std::vector<unsigned char> direct =
                    encoder::renderPng(*symbol, moduleSize, dpi, quietZone, {}, {}, {});
                const std::vector<unsigned char> libpng =
                    encoder::renderPngThroughLibpng(*symbol, moduleSize, dpi, quietZone, {}, {});
                if (dpi == 0) {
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
                QVERIFY2(direct == libpng, qPrintable(QStringLiteral("text length %1, quiet zone "
                                                                     "%2, %3 dpi: %4 bytes, not %5")
                                                          .arg(length)
                                                          .arg(quietZone)
                                                          .arg(dpi)
                                                          .arg(direct.size())
                                                          .arg(libpng.size())));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestPngWriter)
#include "test_png_writer.moc"
