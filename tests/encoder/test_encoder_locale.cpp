// The encoder library's numbers in a process whose locale writes decimal commas: the
// application's front ends run it in process, and QCoreApplication sets the user's locale.
#include "encoder/image.h"
#include "encoder/request.h"
#include "encoder/values.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cstdio>
#include <optional>

namespace {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

} // namespace

class TestEncoderLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void svgMillimetres_data();
    void svgMillimetres();
    void decimalsRead_data();
    void decimalsRead();

private:
    QTemporaryDir m_locales;
};

// The German locale, made from the system's locale sources (Debian package locales) into a
// folder of the test's own when it is not installed.
void TestEncoderLocale::initTestCase()
{
    if (!std::setlocale(LC_ALL, kCommaLocale)) {
        QVERIFY(m_locales.isValid());
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"),
                         m_locales.filePath(QString::fromLatin1(kCommaLocale))});
        QVERIFY2(localedef.waitForFinished(60000) && localedef.exitCode() == 0,
                 "localedef cannot make de_DE.UTF-8 (Debian package locales)");
        qputenv("LOCPATH", QFile::encodeName(m_locales.path()));
        QVERIFY2(std::setlocale(LC_ALL, kCommaLocale), "de_DE.UTF-8 cannot be set");
    }
    // The locale is in force: the C library now writes a decimal comma.
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", 1.5);
    QCOMPARE(QByteArray(text), QByteArray("1,500"));
}

void TestEncoderLocale::cleanupTestCase()
{
    std::setlocale(LC_ALL, "C");
}

void TestEncoderLocale::svgMillimetres_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("moduleSize");
    QTest::addColumn<QByteArray>("length"); // version 2: 25 modules and a quiet zone of 4
    QTest::newRow("300 dpi") << 300 << 4 << QByteArray("11.176mm");
    QTest::newRow("96 dpi") << 96 << 1 << QByteArray("8.731mm");
    QTest::newRow("203 dpi") << 203 << 3 << QByteArray("12.387mm");
}

// An SVG image's size in millimetres has a decimal point.
void TestEncoderLocale::svgMillimetres()
{
    QFETCH(int, dpi);
    QFETCH(int, moduleSize);
    QFETCH(QByteArray, length);
    encoder::EncodeRequest request;
    request.text = "decimal point";
    request.minVersion = 2;
    request.moduleSize = moduleSize;
    request.format = encoder::Format::Svg;
    request.dpi = dpi;
    const std::vector<unsigned char> image = encoder::makeImage(request);
    const QByteArray svg(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    QVERIFY2(svg.contains("width=\"" + length + "\" height=\"" + length + "\""),
             svg.left(300).constData());
}

void TestEncoderLocale::decimalsRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("22.5") << QByteArray("22.5") << 22.5;
    QTest::newRow("blanks") << QByteArray(" 0.25 ") << 0.25;
    QTest::newRow("no leading digit") << QByteArray("+.5") << 0.5;
    QTest::newRow("exponent") << QByteArray("1.5e2") << 150.0;
}

// A decimal typed with a point (a print width, a resolution) is read whole.
void TestEncoderLocale::decimalsRead()
{
    QFETCH(QByteArray, text);
    QFETCH(double, number);
    const std::optional<double> read = encoder::parseNumber(text.toStdString());
    QVERIFY(read);
    QCOMPARE(*read, number);
}

QTEST_GUILESS_MAIN(TestEncoderLocale)
#include "test_encoder_locale.moc"
