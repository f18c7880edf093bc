// The preview's image: made by the run's pipeline, decoded, described, and made
// on a worker thread with the latest request winning.
#include "TestEnvironment.h"
#include "pipeline/ItemImage.h"
#include "verify/ReadBack.h"
#include "view/PreviewImage.h"
#include "view/PreviewMaker.h"

#include <QSignalSpy>
#include <QtTest>

using Format = options::ImageFormat;

namespace {

// Fills in the four values these cases vary. Quiet zone, correction level and the rest keep the
// defaults of ImageOptions, and the pixel sizes expected below rest on those: 29 modules with 4
// quiet ones a side is 37, times 4 px is 148. A dpi of 0 stands for no resolution, which the info
// line reports as having no printed size.
batch::ImageOptions imageOptions(const QString& version, const QString& moduleSize,
                                 Format format = Format::Jpeg, int dpi = 0)
{
    batch::ImageOptions options;
    options.version = version;
    options.moduleSize = moduleSize;
    options.format = format;
    options.dpi = dpi;
    return options;
}

// Whether the decoded picture reads back as the text.
bool readsBackAs(const QImage& picture, const QString& text)
{
    // The reader takes one gray byte a pixel. QImage pads its rows to a multiple of four bytes, so
    // a row 150 pixels wide takes 152 bytes; the stride is therefore passed next to the width, or
    // the rows would shear.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    return verify::readBackGray(gray.constBits(), gray.width(), gray.height(),
                                int(gray.bytesPerLine()), text.toUtf8())
               .outcome == verify::ReadBack::Outcome::Match;
}

} // namespace

// Most cases call makePreview directly and compare its picture with the bytes makeItemImage gives
// for the same options, so a preview that drifts from the saved image fails here. The last case
// goes through PreviewMaker instead, where the result comes back as a signal and the test has to
// run the event loop to see it.
class TestPreviewImage : public QObject
{
    Q_OBJECT

private slots:
    void previewIsTheRunsImage_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("text");
        // The info text is compared whole, so its wording, its rounding and the × sign are all
        // fixed by these rows.
        QTest::addColumn<QString>("info");
        // Version 3 is 29 modules; with 4 quiet modules a side at 4 px, 148 px.
        QTest::newRow("JPEG") << Format::Jpeg << "3" << 0 << "Preview 123"
                              << "JPEG, version 3 (29 × 29 modules), 148 × 148 px, no printed "
                                 "size without a resolution";
        // 148 px / 300 dpi × 25.4 gives 12.53 mm, shown with one decimal as 12.5.
        QTest::newRow("PNG at 300 dpi")
            << Format::Png << "3" << 300 << "Preview 123"
            << "PNG, version 3 (29 × 29 modules), 148 × 148 px, 12.5 × 12.5 mm at 300 dpi";
        QTest::newRow("SVG") << Format::Svg << "3" << 0 << "Preview 123"
                             << "SVG, version 3 (29 × 29 modules), 148 × 148 px, no printed "
                                "size without a resolution";
        // The SVG image states millimetres; drawn at its dpi it has its pixels.
        QTest::newRow("SVG at 150 dpi")
            << Format::Svg << "3" << 150 << "Preview 123"
            << "SVG, version 3 (29 × 29 modules), 148 × 148 px, 25.1 × 25.1 mm at 150 dpi";
        // 30 bytes need version 3 at level M: the symbol grows beyond version 1.
        QTest::newRow("grown") << Format::Png << "1" << 0 << QString(30, u'a')
                               << "PNG, version 3 (29 × 29 modules), 148 × 148 px, no printed "
                                  "size without a resolution";
    }
    void previewIsTheRunsImage()
    {
        QFETCH(Format, format);
        QFETCH(QString, version);
        QFETCH(int, dpi);
        QFETCH(QString, text);
        QFETCH(QString, info);
        // The version asked for is a lower bound. The grown row asks for 1, but version 2 holds 26
        // bytes at level M, so its 30 bytes end up in version 3 and the size is 148 px as in the
        // other rows.
        const batch::ImageOptions options = imageOptions(version, QStringLiteral("4"), format, dpi);
        const preview::Preview made = preview::makePreview(options, text);
        QVERIFY2(made.made(), qPrintable(made.reason));
        QVERIFY(made.reason.isEmpty());
        QCOMPARE(made.info, info);
        // Reading the code back shows that the picture carries the text; the comparison below
        // shows merely that it equals the image file's content.
        QVERIFY(readsBackAs(made.picture, text));
        // The picture is the image file's own content, pixel for pixel.
        const batch::ItemImage image =
            batch::makeItemImage(batch::encoderRequestFor(options), text);
        // Both sides are brought to one format first, because QImage counts pictures of different
        // formats as unequal even where the pixels look the same. The decoder gets the row's dpi
        // too: 25.1 mm is 148 px at 150 dpi but about 95 px at 96 dpi.
        QCOMPARE(made.picture.convertToFormat(QImage::Format_Grayscale8),
                 preview::decodePicture(image.bytes, format, dpi, preview::kMaxPictureSide)
                     .convertToFormat(QImage::Format_Grayscale8));
        QCOMPARE(made.picture.size(), QSize(148, 148));
    }

    // With a caption the preview shows it under the code, as the run writes it;
    // one that does not fit gives the run's reason.
    void previewShowsTheCaption_data()
    {
        QTest::addColumn<Format>("format");
        QTest::newRow("PNG") << Format::Png;
        QTest::newRow("JPEG") << Format::Jpeg;
        QTest::newRow("SVG") << Format::Svg;
    }
    void previewShowsTheCaption()
    {
        QFETCH(Format, format);
        batch::ImageOptions options = imageOptions(QStringLiteral("3"), QStringLiteral("4"), format);
        options.caption = captions::Caption::Text;
        // The text mixes left-to-right letters, right-to-left letters and an emoji that takes two
        // UTF-16 units, so the caption cannot be laid out one unit after the other.
        const QString text = QStringLiteral("Preview שלום 🙂");
        // Worked out once and handed to both makePreview and makeItemImage, so any difference
        // between the two pictures comes from the drawing and not from the caption.
        const batch::ItemCaption caption = batch::captionFor(options, text, QString(), 1);
        const preview::Preview made = preview::makePreview(options, text, caption);
        QVERIFY2(made.made(), qPrintable(made.reason));
        // 10 pt at 96 dpi: 13-pixel text, a band of 22 pixels under 148.
        QCOMPARE(made.picture.size(), QSize(148, 170));
        // The stated height includes the caption band: 148 + 22 = 170.
        QVERIFY(made.info.contains(QStringLiteral("148 × 170 px")));
        const batch::ItemImage image =
            batch::makeItemImage(batch::encoderRequestFor(options), text, caption);
        QCOMPARE(made.picture.convertToFormat(QImage::Format_Grayscale8),
                 preview::decodePicture(image.bytes, format, 0, preview::kMaxPictureSide)
                     .convertToFormat(QImage::Format_Grayscale8));

        // Built by hand with 72 in place of what captionFor gives, which is too much for an image
        // 148 px wide. The refusal has to arrive as a reason in the returned preview, with no
        // picture made.
        const preview::Preview refused =
            preview::makePreview(options, text, batch::ItemCaption{text, 72});
        QVERIFY(!refused.made());
        QVERIFY2(refused.reason.startsWith(QStringLiteral("The caption does not fit")),
                 qPrintable(refused.reason));
    }

    void largeImagesAreDecodedSmaller_data()
    {
        QTest::addColumn<Format>("format");
        QTest::newRow("JPEG") << Format::Jpeg;
        QTest::newRow("PNG") << Format::Png;
        QTest::newRow("SVG") << Format::Svg;
    }
    void largeImagesAreDecodedSmaller()
    {
        QFETCH(Format, format);
        // Version 20 is 97 modules: 105 × 12 px = 1260 px across.
        const QString text = QStringLiteral("large");
        const preview::Preview made = preview::makePreview(
            imageOptions(QStringLiteral("20"), QStringLiteral("12"), format), text);
        QVERIFY2(made.made(), qPrintable(made.reason));
        // The decoded picture is capped at kMaxPictureSide. The image is square without a caption,
        // so both sides come down to the cap.
        QCOMPARE(made.picture.size(),
                 QSize(preview::kMaxPictureSide, preview::kMaxPictureSide));
        // The info still gives the size of the image the run writes, not that of the reduced
        // picture.
        QVERIFY2(made.info.contains(QStringLiteral("version 20 (97 × 97 modules), 1260 × 1260 px")),
                 qPrintable(made.info));
        // Scaling down must leave the modules distinct enough to be read.
        QVERIFY(readsBackAs(made.picture, text));
    }

    void refusalsGiveTheRunsReason_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // Byte positions in the message count from 1, so the leading X is byte 1.
        QTest::newRow("letters with Numeric only")
            << "Numeric" << "7" << "M" << "X-1"
            << "data: character \"X\" at byte 1 cannot be encoded with Numeric only, which holds "
               "only the digits 0-9";
        // Version 7 is asked for, yet the message names version 40: the symbol may grow up to the
        // largest version before the text is refused. Version 40 at level H holds 1273 bytes, well
        // short of 3000.
        QTest::newRow("too long at level H")
            << "Byte" << "7" << "H" << QString(3000, u'a')
            << "data: the text (3000 bytes) does not fit a version 40 symbol at level H with "
               "Binary/byte";
        // QString keeps its own length, so the appended NUL stays part of the text and does not
        // end it.
        QTest::newRow("NUL") << "Byte" << "7" << "M" << QStringLiteral("a") + QChar(0)
                             << "The text holds a NUL character, which cannot be encoded.";
    }
    void refusalsGiveTheRunsReason()
    {
        QFETCH(QString, word);
        QFETCH(QString, version);
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        batch::ImageOptions options = imageOptions(version, QStringLiteral("4"));
        options.encodingWord = word;
        options.correctionLevel = level;
        const preview::Preview made = preview::makePreview(options, text);
        QVERIFY(!made.made());
        // A refused preview carries a reason and no info; a made one has info and an empty reason.
        QVERIFY(made.info.isEmpty());
        QCOMPARE(made.reason, reason);
    }

    void refusedOptionsGiveTheEncodersReason()
    {
        // Versions end at 40, so 41 is refused because of the option itself, before the text
        // matters. The prefix names the option at fault.
        const preview::Preview made =
            preview::makePreview(imageOptions(QStringLiteral("41"), QStringLiteral("4")),
                                 QStringLiteral("a"));
        QVERIFY(!made.made());
        QVERIFY2(made.reason.startsWith(QStringLiteral("version: ")), qPrintable(made.reason));
    }

    void latestRequestWins()
    {
        preview::PreviewMaker maker;
        QSignalSpy made(&maker, &preview::PreviewMaker::made);
        // The three requests follow one another without a return to the event loop, so no result
        // can be delivered to this thread in between.
        for (const char* version : {"2", "5", "9"})
            maker.make(imageOptions(QLatin1String(version), QStringLiteral("4")),
                       QStringLiteral("latest"));
        // The maker counts as busy from the call itself, which makes the wait below meaningful: it
        // cannot pass before the work has begun.
        QVERIFY(maker.busy());
        QTRY_VERIFY(!maker.busy());
        // One signal for three requests: the results for versions 2 and 5 are never announced.
        QCOMPARE(made.size(), 1);
        const auto shown = made.first().first().value<preview::Preview>();
        // The space after the 9 keeps the match from taking a version such as 90.
        QVERIFY2(shown.info.contains(QStringLiteral("version 9 ")), qPrintable(shown.info));

        // A dropped request shows nothing.
        maker.make(imageOptions(QStringLiteral("3"), QStringLiteral("4")), QStringLiteral("x"));
        // Dropped before the event loop runs again. The maker still has to become idle, and the
        // count of signals stays at the 1 reached above.
        maker.drop();
        QTRY_VERIFY(!maker.busy());
        QCOMPARE(made.size(), 1);
    }
};

QTEST_MAIN(TestPreviewImage)
#include "test_preview_image.moc"
