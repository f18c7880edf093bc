// The icon theme's SVG icon is the same drawing as the pixel icons: librsvg
// (rsvg-convert) draws the SVG at each installed size and it is compared with
// the icon the program paints.
#include "app/AppIcon.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

class TestAppIcon : public QObject
{
    Q_OBJECT

private slots:
    void svgMatchesPixels_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {48, 64, 128, 256})
            QTest::addRow("%d px", size) << size;
    }
    void svgMatchesPixels()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        QFile svg(dir.filePath("varnholt.svg"));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        QCOMPARE(svg.write(appIconSvg()), appIconSvg().size());
        svg.close();
        const QString png = dir.filePath("varnholt.png");
        QProcess rsvg;
        rsvg.start(QStringLiteral(RSVG_CONVERT_PATH),
                   {"-w", QString::number(size), "-h", QString::number(size), "-o", png,
                    svg.fileName()});
        QVERIFY2(rsvg.waitForFinished(30000) && rsvg.exitStatus() == QProcess::NormalExit &&
                     rsvg.exitCode() == 0,
                 qPrintable("rsvg-convert failed: " + rsvg.errorString() + " " +
                            QString::fromLocal8Bit(rsvg.readAllStandardError())));

        const QImage drawn = QImage(png).convertToFormat(QImage::Format_ARGB32);
        const QImage painted = drawAppIcon(size).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.size(), painted.size());
        // Edges are smoothed a little differently; a missing or misplaced module
        // changes a whole square of pixels by far more.
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = painted.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                    std::abs(qBlue(a) - qBlue(b)) > 64 || std::abs(qAlpha(a) - qAlpha(b)) > 64)
                    ++differing;
            }
        }
        // One module of the 9 × 9 grid is about 0.8% of the icon's pixels.
        QVERIFY2(differing <= size * size / 500,
                 qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(size * size)));
    }
};

QTEST_MAIN(TestAppIcon)
#include "test_app_icon.moc"
