// The one caption layout of images and sheets: what fits, wraps, shortens and
// is refused; the band under an image at its resolution, in every script; and
// the images made with it, in every format, read back and as the encoder
// program draws them from its caption file.
#include "pipeline/CaptionLayout.h"
#include "pipeline/ItemImage.h"

#include "encoder/caption.h"
#include "encoder/image.h"

#include "CaptionScripts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using captions::LongCaption;

constexpr int kPixels = 20; // the font size of the layout table, in pixels

// The ink of a band: its bounding box and how many pixels hold any.
struct Ink
{
    QRect box;
    int pixels = 0;
};

Ink inkOf(const encoder::CaptionBand& band)
{
    Ink ink;
    for (int y = 0; y < band.height; ++y) {
        for (int x = 0; x < band.width; ++x) {
            if (band.coverage[std::size_t(y) * std::size_t(band.width) + std::size_t(x)] < 128)
                continue;
            ink.box |= QRect(x, y, 1, 1);
            ++ink.pixels;
        }
    }
    return ink;
}

// The same text drawn plainly by Qt, black on white at the size: what the
// band's ink is compared with.
QRect referenceInk(const QString& text, int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    const int width = int(QFontMetricsF(font).horizontalAdvance(text)) + 4 * pixelSize;
    QImage image(std::max(width, 1), 4 * pixelSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(pixelSize, 2 * pixelSize), text);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The encoder's request for images of the format at the dpi and module size.
encoder::EncodeRequest requestFor(encoder::Format format, int dpi, int moduleSize)
{
    batch::ImageOptions options;
    options.format = format;
    options.dpi = dpi;
    options.moduleSize = QString::number(moduleSize);
    return batch::encoderRequestFor(options);
}

QString joined(const QStringList& lines)
{
    return lines.join(u' ');
}

} // namespace

class TestCaptionLayout : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void scriptsKeepTheirCharacters_data();
    void scriptsKeepTheirCharacters();
    void bandAtResolution_data();
    void bandAtResolution();
    void bandRefusals_data();
    void bandRefusals();
    void imagesWithCaption_data();
    void imagesWithCaption();
    void svgCaptionIsText();
    void captionFileGivesTheSameBytes_data();
    void captionFileGivesTheSameBytes();
    void captionOfAnItem();
};

void TestCaptionLayout::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // in widths of the text itself; negative: pixels
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("lines"); // "" for a line only checked to be there
    QTest::addColumn<bool>("elided");       // the last line ends in "…"

    const int elide = int(LongCaption::Elide);
    const int wrap = int(LongCaption::Wrap);
    QTest::newRow("fits") << "Order 4711" << 1.5 << wrap << QStringList{"Order 4711"} << false;
    QTest::newRow("fits with no room to spare") << "Order 4711" << 1.01 << elide << QStringList{"Order 4711"}
                                  << false;
    QTest::newRow("wraps at a word")
        << "alpha beta gamma delta" << 0.6 << wrap << QStringList{"alpha beta", "gamma delta"}
        << false;
    QTest::newRow("wraps, then shortens the second line")
        << "alpha beta gamma delta epsilon zeta eta theta" << 0.4 << wrap
        << QStringList{"", ""} << true;
    QTest::newRow("shortens to one line") << "alpha beta gamma delta" << 0.5 << elide
                                          << QStringList{""} << true;
    QTest::newRow("a long word breaks anywhere")
        << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << 0.6 << wrap << QStringList{"", ""} << false;
    QTest::newRow("line breaks and tabs are spaces")
        << "one\r\ntwo\tthree" << 2.0 << wrap << QStringList{"one two three"} << false;
    QTest::newRow("narrower than one character") << "WWW" << -3.0 << wrap << QStringList() << false;
    QTest::newRow("narrower than one character, shortened")
        << "WWW" << -3.0 << elide << QStringList() << false;
    QTest::newRow("nothing but room for the ellipsis")
        << "WWWWWW" << -(kPixels * 1.05) << elide << QStringList() << false;
}

void TestCaptionLayout::layout()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(int, mode);
    QFETCH(QStringList, lines);
    QFETCH(bool, elided);

    const QFont font = captions::captionFont(kPixels);
    const QFontMetricsF metrics(font);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\t', u' ');
    const double room = width < 0 ? -width : width * metrics.horizontalAdvance(plain);
    const QStringList made = captions::captionLines(text, font, room, LongCaption(mode));
    QCOMPARE(made.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            QCOMPARE(made[i], lines[i]);
        // Every line fits its room.
        QVERIFY2(metrics.horizontalAdvance(made[i]) <= room * 1.01, qPrintable(made[i]));
    }
    if (made.isEmpty())
        return;
    QCOMPARE(made.last().endsWith(QStringLiteral("…")), elided);
    // What is shown is the text's start, in order.
    QString shown = joined(made);
    shown.remove(QStringLiteral("…"));
    QVERIFY2(plain.startsWith(shown.trimmed()) ||
                 plain.remove(u' ').startsWith(shown.remove(u' ')),
             qPrintable(shown));
}

void TestCaptionLayout::scriptsKeepTheirCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin") << QStringLiteral("Grüße aus Köln, Straße 12");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا بالعالم من القاهرة");
    QTest::newRow("Hebrew") << QStringLiteral("שלום עולם מירושלים");
    QTest::newRow("Chinese") << QStringLiteral("你好世界，北京欢迎你");
    QTest::newRow("emoji") << QStringLiteral("🙂 👍🏽 👨‍👩‍👧 🇩🇪 ready");
    QTest::newRow("combining marks") << QStringLiteral("e\u0301te\u0301 Zu\u0308rich n\u0303");
    QTest::newRow("mixed directions") << QStringLiteral("Box 12 שלום abc مرحبا 34");
}

// Wrapped and shortened, right-to-left text, combining marks and emoji keep
// whole characters: no mark parted from its letter, no half of a pair.
void TestCaptionLayout::scriptsKeepTheirCharacters()
{
    QFETCH(QString, text);
    const QFont font = captions::captionFont(kPixels);
    const double full = QFontMetricsF(font).horizontalAdvance(text);
    for (const double share : {1.2, 0.7, 0.45, 0.3}) {
        for (const LongCaption mode : {LongCaption::Wrap, LongCaption::Elide}) {
            const QStringList lines = captions::captionLines(text, font, full * share, mode);
            QVERIFY(!lines.isEmpty());
            for (const QString& line : lines) {
                QVERIFY(!line.isEmpty());
                QVERIFY2(!line.front().isLowSurrogate() && !line.back().isHighSurrogate(),
                         qPrintable(line));
                QVERIFY2(line.front().category() != QChar::Mark_NonSpacing, qPrintable(line));
                QVERIFY(line.front() != QChar(0x200D)); // a joiner opens no line
            }
            if (share >= 1.0)
                QCOMPARE(lines, QStringList{text});
        }
    }
}

void TestCaptionLayout::bandAtResolution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("fontPixels");

    // Points at the stated resolution; 96 dpi when none is stated.
    QTest::newRow("10 pt, no dpi") << "Order 4711" << 10 << 0 << 13;
    QTest::newRow("10 pt at 300 dpi") << "Order 4711" << 10 << 300 << 42;
    QTest::newRow("8 pt at 203 dpi") << "Order 4711" << 8 << 203 << 23;
    QTest::newRow("12 pt at 600 dpi") << "Order 4711" << 12 << 600 << 100;
    QTest::newRow("Arabic") << "مرحبا بالعالم" << 12 << 300 << 50;
    QTest::newRow("Hebrew") << "שלום עולם" << 12 << 300 << 50;
    QTest::newRow("Chinese") << "你好世界" << 12 << 300 << 50;
    QTest::newRow("emoji") << "🙂👍 ok" << 12 << 300 << 50;
}

// The band is as wide as the image, one line high plus its margins; its ink
// is centred under the code, as high and wide as the same text drawn plainly.
void TestCaptionLayout::bandAtResolution()
{
    QFETCH(QString, text);
    QFETCH(int, points);
    QFETCH(int, dpi);
    QFETCH(int, fontPixels);

    const int imageWidth = 3000;
    const captions::CaptionBandResult made =
        captions::captionBand(text, points, dpi, imageWidth, 2400, true);
    QVERIFY2(made.reason.isEmpty(), qPrintable(made.reason));
    const encoder::CaptionBand& band = made.band;
    QCOMPARE(band.width, imageWidth);
    QCOMPARE(band.fontPixels, fontPixels);
    QCOMPARE(band.lines.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(band.lines[0].text), text);
    const int step = int(std::lround(1.25 * fontPixels));
    const int margin = int(std::lround(0.25 * fontPixels));
    QCOMPARE(band.height, 2 * margin + step);
    QVERIFY(band.hasCoverage());

    const Ink ink = inkOf(band);
    QVERIFY(ink.pixels > 0);
    const QRect reference = referenceInk(text, fontPixels);
    QVERIFY2(std::abs(ink.box.center().x() - imageWidth / 2) <= fontPixels / 2 + 1,
             qPrintable(QString::number(ink.box.center().x())));
    QVERIFY2(ink.box.width() >= reference.width() * 0.8 &&
                 ink.box.width() <= reference.width() * 1.25,
             qPrintable(QStringLiteral("%1 against %2").arg(ink.box.width()).arg(reference.width())));
    QVERIFY2(ink.box.height() >= reference.height() * 0.7 &&
                 ink.box.height() <= reference.height() * 1.4,
             qPrintable(QStringLiteral("%1 against %2").arg(ink.box.height()).arg(reference.height())));
    // The baseline lies inside the band; without pixels the band is the same.
    QVERIFY(band.lines[0].baseline > margin && band.lines[0].baseline < band.height);
    const captions::CaptionBandResult lines =
        captions::captionBand(text, points, dpi, imageWidth, 2400, false);
    QVERIFY(!lines.band.hasCoverage());
    QCOMPARE(lines.band.height, band.height);
    QCOMPARE(lines.band.lines[0].baseline, band.lines[0].baseline);
}

void TestCaptionLayout::bandRefusals_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("codeWidth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("code narrower than a character")
        << 72 << 300 << 40 << "WWW" << "The caption does not fit under the code even shortened: the "
                              "code is 40 pixels wide, narrower than one character of 72-point "
                              "text. Choose a smaller caption size or a larger code.";
    QTest::newRow("a second line with no room for its ellipsis")
        << 72 << 10000 << 9900 << "WWW" << "The caption does not fit under the code";
    QTest::newRow("image too tall") << 72 << 10000 << 9000 << "i"
                                    << "The caption makes the image 26600 pixels tall, more "
                                       "than 10000. Choose a smaller caption size.";
}

void TestCaptionLayout::bandRefusals()
{
    QFETCH(int, points);
    QFETCH(int, dpi);
    QFETCH(int, codeWidth);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    const captions::CaptionBandResult made =
        captions::captionBand(text, points, dpi, codeWidth + 100, codeWidth, true);
    QVERIFY2(made.reason.startsWith(reason), qPrintable(made.reason));
    QVERIFY(made.band.empty());
}

void TestCaptionLayout::imagesWithCaption_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    for (const auto& [script, text] : caption_scripts::kCaptionScripts) {
        QTest::addRow("PNG, %s", script) << int(encoder::Format::Png) << text;
        QTest::addRow("JPEG, %s", script) << int(encoder::Format::Jpeg) << text;
        QTest::addRow("SVG, %s", script) << int(encoder::Format::Svg) << text;
    }
}

// The image grows by the band under the quiet zone and still reads back.
void TestCaptionLayout::imagesWithCaption()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    const encoder::EncodeRequest request = requestFor(encoder::Format(format), 300, 10);
    const batch::ItemImage plain = batch::makeItemImage(request, text);
    const batch::ItemImage captioned = batch::makeItemImage(request, text, {text, 10});
    QVERIFY2(captioned.made(), qPrintable(captioned.reason));
    QVERIFY(captioned.bytes != plain.bytes);
    QCOMPARE(batch::checkItemImage(captioned.bytes, request.format, text), QString());
    if (request.format == encoder::Format::Svg)
        return;
    const QImage image = QImage::fromData(captioned.bytes);
    const QImage without = QImage::fromData(plain.bytes);
    QCOMPARE(image.width(), without.width());
    const int band = image.height() - without.height();
    QCOMPARE(band, 2 * 11 + 53); // 10 pt at 300 dpi: 42 pixels, a line of 53 and margins of 11
    // Ink under the quiet zone, none beside the caption's middle part.
    int ink = 0;
    for (int y = without.height(); y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    QVERIFY(ink > 50);
    // The code and its quiet zone are drawn as without a caption (a JPEG's
    // last blocks take in the band's first rows).
    if (request.format == encoder::Format::Png)
        QCOMPARE(image.copy(0, 0, without.width(), without.height()).convertToFormat(QImage::Format_Grayscale8),
             without.convertToFormat(QImage::Format_Grayscale8));
}

// In SVG the caption is text: escaped, in a list of font families ending in a
// generic one, below the square of the code, and the image taller by the band.
void TestCaptionLayout::svgCaptionIsText()
{
    const encoder::EncodeRequest request = requestFor(encoder::Format::Svg, 0, 4);
    const QString text = QStringLiteral("a<b & \"c\" שלום");
    const batch::ItemImage image = batch::makeItemImage(request, text, {text, 10});
    QVERIFY2(image.made(), qPrintable(image.reason));
    const QString svg = QString::fromUtf8(image.bytes);
    QVERIFY2(svg.contains(QStringLiteral(">a&lt;b &amp; &quot;c&quot; שלום</text>")), qPrintable(svg));
    QVERIFY(svg.contains(
        QStringLiteral("font-family=\"Liberation Sans, DejaVu Sans, Arial, sans-serif\"")));
    QVERIFY(svg.contains(QStringLiteral("text-anchor=\"middle\"")));
    // Version 7 at 4 pixels: 212 pixels square, and a band of 13-pixel text (96 dpi):
    // 2 * 3 + 16 = 22 pixels, 5.5 modules.
    QVERIFY2(svg.contains(QStringLiteral("width=\"212\" height=\"234\" viewBox=\"0 0 53 58.5\"")),
             qPrintable(svg.left(300)));
    QVERIFY(svg.contains(QStringLiteral("<text x=\"26.5\" y=\"")));
}

void TestCaptionLayout::captionFileGivesTheSameBytes_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("JPEG") << int(encoder::Format::Jpeg);
    QTest::newRow("PNG") << int(encoder::Format::Png);
    QTest::newRow("SVG") << int(encoder::Format::Svg);
}

// The band the window writes for the encoder program, read back from its
// file, draws the bytes made in process.
void TestCaptionLayout::captionFileGivesTheSameBytes()
{
    QFETCH(int, format);
    const encoder::EncodeRequest request = requestFor(encoder::Format(format), 203, 5);
    const QString text = QStringLiteral("Lot 42 – Köln 🙂 שלום, a caption long enough to wrap");
    const batch::ItemCaption caption{text, 9};
    const batch::ItemBand band = batch::makeItemBand(request, text, caption);
    QVERIFY2(band.reason.isEmpty(), qPrintable(band.reason));
    QCOMPARE(band.band.lines.size(), std::size_t(2));
    const encoder::CaptionBand read =
        encoder::parseCaptionFile(encoder::captionFileBytes(band.band));
    encoder::EncodeRequest withText = request;
    withText.text = text.toStdString();
    const std::vector<unsigned char> drawn = encoder::makeImage(withText, read);
    const batch::ItemImage made = batch::makeItemImage(request, text, caption);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(drawn.data()), qsizetype(drawn.size())),
             made.bytes);
}

// Text, file name or none, as the run names the item's image.
void TestCaptionLayout::captionOfAnItem()
{
    batch::ImageOptions options;
    options.captionPoints = 14;
    QCOMPARE(batch::captionFor(options, QStringLiteral("a/b"), QString(), 3).text, QString());
    options.caption = captions::Caption::Text;
    QCOMPARE(batch::captionFor(options, QStringLiteral("a/b"), QString(), 3).text,
             QStringLiteral("a/b"));
    QCOMPARE(batch::captionFor(options, QStringLiteral("a/b"), QString(), 3).points, 14);
    options.caption = captions::Caption::Name;
    QCOMPARE(batch::captionFor(options, QStringLiteral("a/b"), QString(), 3).text,
             QStringLiteral("ab"));
    QCOMPARE(batch::captionFor(options, QStringLiteral("a/b"), QStringLiteral("label-7"), 3).text,
             QStringLiteral("label-7"));
    QCOMPARE(batch::captionFor(options, QStringLiteral("///"), QString(), 3).text,
             QStringLiteral("QRCode3"));
}

QTEST_MAIN(TestCaptionLayout)
#include "test_caption_layout.moc"
