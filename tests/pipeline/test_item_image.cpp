// One item's image made in process: its reason, and the encoder's own words
// for a refusal, which the window's in-process run words as the encoder
// program's run does.
#include "pipeline/ItemImage.h"

#include <QTest>

class TestItemImage : public QObject
{
    Q_OBJECT

private slots:
    void refusalInTheEncodersWords_data();
    void refusalInTheEncodersWords();
};

void TestItemImage::refusalInTheEncodersWords_data()
{
    QTest::addColumn<QString>("encoding"); // ImageOptions::encodingWord
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("captionPoints"); // 0: no caption
    QTest::addColumn<QString>("reason");    // how the reason starts; empty: an image was made
    QTest::addColumn<QString>("refusal");   // the encoder's words; empty: none

    const QString letter = "data: character \"a\" at byte 3 cannot be encoded in Numeric mode, "
                           "which holds only the digits 0-9";
    const QString tooLong = "The text is longer than any QR code can hold (more than 7,089 bytes).";
    QTest::newRow("made") << "Byte" << "hello" << 0 << "" << "";
    QTest::newRow("letter with Numeric") << "Numeric" << "12a" << 0 << letter << letter;
    QTest::newRow("beyond the capacity of its mode")
        << "Byte" << QString(3000, u'\u00fc') << 0
        << "data: the text (6000 bytes) does not fit a version 40 symbol at level M in Byte mode"
        << "data: the text (6000 bytes) does not fit a version 40 symbol at level M in Byte mode";
    // Refused before it is encoded, in words that name no length; the encoder's own
    // words are kept all the same.
    QTest::newRow("longer than any symbol holds")
        << "Byte" << QString(8000, u'x') << 0 << tooLong
        << "data: the text (8000 bytes) does not fit a version 40 symbol at level M in Byte mode";
    QTest::newRow("longer than any symbol holds, a letter with Numeric")
        << "Numeric" << "12a" + QString(8000, u'1') << 0 << tooLong << letter;
    QTest::newRow("NUL") << "Byte" << QStringLiteral("a") + QChar(0) + "b" << 0
                         << "The text holds a NUL character, which cannot be encoded." << "";
    QTest::newRow("caption that does not fit")
        << "Byte" << "hello" << 72 << "The caption does not fit" << "";
}

void TestItemImage::refusalInTheEncodersWords()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(int, captionPoints);
    QFETCH(QString, reason);
    QFETCH(QString, refusal);
    batch::ImageOptions options;
    options.encodingWord = encoding;
    options.version = "1";
    options.moduleSize = "2";
    const batch::ItemCaption caption{captionPoints > 0 ? text : QString(), captionPoints};
    const batch::ItemImage made =
        batch::makeItemImage(batch::encoderRequestFor(options), text, caption);
    QCOMPARE(made.made(), reason.isEmpty());
    if (reason.isEmpty())
        QVERIFY2(made.reason.isEmpty(), qPrintable(made.reason));
    else
        QVERIFY2(made.reason.startsWith(reason), qPrintable(made.reason));
    QCOMPARE(made.refusal, refusal);
}

QTEST_MAIN(TestItemImage)
#include "test_item_image.moc"
