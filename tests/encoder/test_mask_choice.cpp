// libqrencode's mask choice on modules packed 64 to a word (third_party/libqrencode/
// maskbits.c) against the release's own evaluation, module by module, compiled into this
// test from its source (reference_mask.c): the demerits of every mask and the finished
// symbol for every version and level, for frames of random modules and for real symbols,
// and N1 + N2 + N3 of random module matrices of every width.
#include <QRandomGenerator>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include "maskbits.h"
#include "qrencode.h"
#include "qrtables.h"

unsigned char* Mask_mask(int width, unsigned char* frame, QRecLevel level);

unsigned char* ReferenceMask_mask(int width, unsigned char* frame, QRecLevel level);
unsigned char* ReferenceMask_makeMaskedFrame(int width, unsigned char* frame, int mask);
int ReferenceMask_writeFormatInformation(int width, unsigned char* frame, int mask,
                                         QRecLevel level);
int ReferenceMask_evaluateSymbol(int width, unsigned char* frame);
}

namespace {

using Bytes = std::unique_ptr<unsigned char, decltype(&std::free)>;

Bytes owned(unsigned char* p)
{
    return Bytes(p, &std::free);
}

// The demerits of one mask as the release's Mask_mask counts them in its loop.
int referenceDemerits(int width, unsigned char* frame, int mask, QRecLevel level)
{
    const Bytes masked = owned(ReferenceMask_makeMaskedFrame(width, frame, mask));
    const int w2 = width * width;
    int blacks = 0;
    for (int i = 0; i < w2; ++i)
        blacks += masked.get()[i] & 1;
    blacks += ReferenceMask_writeFormatInformation(width, masked.get(), mask, level);
    const int bratio = (200 * blacks + w2) / w2 / 2;
    return (std::abs(bratio - 50) / 5) * 10 + ReferenceMask_evaluateSymbol(width, masked.get());
}

// Every mask's demerits and the masked symbol of an unmasked frame, against the reference;
// an empty string when all are equal, else what differs.
QString compareOnFrame(int width, const std::vector<unsigned char>& frame, QRecLevel level)
{
    std::vector<unsigned char> copy = frame;
    int demerits[MASKBITS_MASKS];
    if (MaskBits_demerits(width, frame.data(), level, demerits) != 0)
        return QStringLiteral("MaskBits_demerits failed");
    for (int mask = 0; mask < MASKBITS_MASKS; ++mask) {
        const int expected = referenceDemerits(width, copy.data(), mask, level);
        if (demerits[mask] != expected)
            return QStringLiteral("mask %1: %2 demerits, not %3").arg(mask).arg(demerits[mask]).arg(expected);
    }
    const Bytes expected = owned(ReferenceMask_mask(width, copy.data(), level));
    const Bytes actual = owned(Mask_mask(width, copy.data(), level));
    if (!expected || !actual)
        return QStringLiteral("no masked symbol");
    if (std::memcmp(expected.get(), actual.get(), std::size_t(width * width)) != 0)
        return QStringLiteral("the masked symbols differ");
    return {};
}

// The function patterns of a version (the unmasked frame before any data).
std::vector<unsigned char> emptyFrame(int version)
{
    const int width = QRspec_getWidth(version);
    const Bytes frame = owned(QRspec_newFrame(version));
    return std::vector<unsigned char>(frame.get(), frame.get() + width * width);
}

// The unmasked frame of an encoded symbol: its mask read from the format information and
// undone on the data modules, the function patterns as the version has them.
std::vector<unsigned char> unmaskedFrame(const QRcode& code, QRecLevel level)
{
    const int width = code.width;
    unsigned int format = 0;
    for (int i = 0; i < 8; ++i)
        format |= (code.data[8 * width + width - 1 - i] & 1u) << i;
    for (int i = 8; i < 15; ++i)
        format |= (code.data[(width - 15 + i) * width + 8] & 1u) << i;
    int mask = 0;
    while (mask < MASKBITS_MASKS && QRspec_getFormatInfo(mask, level) != format)
        ++mask;
    if (mask == MASKBITS_MASKS)
        return {};
    const Bytes remasked = owned(ReferenceMask_makeMaskedFrame(width, code.data, mask));
    std::vector<unsigned char> frame = emptyFrame(code.version);
    for (int i = 0; i < width * width; ++i) {
        if (!(frame[std::size_t(i)] & 0x80))
            frame[std::size_t(i)] = remasked.get()[i];
    }
    return frame;
}

const QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
const char kLevelNames[] = "LMQH";

} // namespace

class TestMaskChoice : public QObject
{
    Q_OBJECT

private slots:
    void randomFrames_data();
    void randomFrames();
    void realSymbols_data();
    void realSymbols();
    void randomMatrices_data();
    void randomMatrices();
};

void TestMaskChoice::randomFrames_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("level");
    for (int version = 1; version <= QRSPEC_VERSION_MAX; ++version) {
        for (int level = 0; level < 4; ++level)
            QTest::addRow("version %d, level %c", version, kLevelNames[level]) << version << level;
    }
}

// Frames of every version with random data modules: evenly mixed, mostly light and mostly
// dark (long runs and many blocks), the data and error correction flags of the encoder.
void TestMaskChoice::randomFrames()
{
    QFETCH(int, version);
    QFETCH(int, level);

    QRandomGenerator random(quint32(version * 4 + level));
    const int width = QRspec_getWidth(version);
    for (const int darkInSixteen : {8, 2, 14}) {
        std::vector<unsigned char> frame = emptyFrame(version);
        for (unsigned char& module : frame) {
            if (!(module & 0x80))
                module = (random.bounded(16) < darkInSixteen ? 1 : 0) | (random.bounded(2) ? 0x02 : 0);
        }
        const QString difference = compareOnFrame(width, frame, kLevels[level]);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("%1 dark in 16: %2").arg(darkInSixteen).arg(difference)));
    }
}

void TestMaskChoice::realSymbols_data()
{
    randomFrames_data();
}

// Symbols the library encodes from random bytes, short and close to the version's capacity:
// the release's own mask selection on the same unmasked frame gives the very same symbol.
void TestMaskChoice::realSymbols()
{
    QFETCH(int, version);
    QFETCH(int, level);

    QRandomGenerator random(quint32(1000 + version * 4 + level));
    const int capacity = QRspec_getDataLength(version, kLevels[level]) - 3;
    for (const int size : {1, int(random.bounded(1, capacity + 1)), capacity}) {
        std::vector<unsigned char> data(static_cast<std::size_t>(size));
        for (unsigned char& byte : data)
            byte = static_cast<unsigned char>(random.bounded(256));
        const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
            QRcode_encodeData(size, data.data(), version, kLevels[level]), &QRcode_free);
        QVERIFY(code);
        QCOMPARE(code->version, version);
        const std::vector<unsigned char> frame = unmaskedFrame(*code, kLevels[level]);
        QVERIFY2(!frame.empty(), "no mask's format information");
        const Bytes expected = owned(
            ReferenceMask_mask(code->width, const_cast<unsigned char*>(frame.data()), kLevels[level]));
        QVERIFY(expected);
        QVERIFY2(std::memcmp(expected.get(), code->data, std::size_t(code->width * code->width)) == 0,
                 qPrintable(QStringLiteral("%1 bytes: not the release's symbol").arg(size)));
        const QString difference = compareOnFrame(code->width, frame, kLevels[level]);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 bytes: %2").arg(size).arg(difference)));
    }
}

void TestMaskChoice::randomMatrices_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("even") << QStringLiteral("even");
    QTest::newRow("mostly light") << QStringLiteral("light");
    QTest::newRow("mostly dark") << QStringLiteral("dark");
    QTest::newRow("runs along rows") << QStringLiteral("rows");
    QTest::newRow("runs along columns") << QStringLiteral("columns");
}

// N1 + N2 + N3 of random matrices of every width from 1 to 177, packed against module by
// module. The runs are drawn from the lengths of 1:1:3:1:1 patterns and their light
// surroundings (f, 3f, 4f and one either side of 4f, for f from 1 to 8), so that patterns
// of every size meet the edges, each other and light runs just long or just too short.
void TestMaskChoice::randomMatrices()
{
    QFETCH(QString, kind);

    QRandomGenerator random(quint32(qHash(kind)));
    for (int width = 1; width <= QRSPEC_WIDTH_MAX; ++width) {
        for (int sample = 0; sample < 6; ++sample) {
            std::vector<unsigned char> frame(std::size_t(width * width));
            if (kind == QLatin1String("rows") || kind == QLatin1String("columns")) {
                const int f = int(random.bounded(1, 9));
                const int lengths[] = {f, f, f, 3 * f, 4 * f, 4 * f - 1, 4 * f + 1, 1, 2, 5};
                for (int line = 0; line < width; ++line) {
                    int dark = int(random.bounded(2));
                    for (int at = 0; at < width; dark ^= 1) {
                        const int run = lengths[random.bounded(int(std::size(lengths)))];
                        for (int k = 0; k < run && at < width; ++k, ++at) {
                            const int index = kind == QLatin1String("rows") ? line * width + at : at * width + line;
                            frame[std::size_t(index)] = static_cast<unsigned char>(dark);
                        }
                    }
                }
            } else {
                const int darkInSixteen = kind == QLatin1String("even") ? 8 : kind == QLatin1String("light") ? 2 : 14;
                for (unsigned char& module : frame)
                    module = random.bounded(16) < darkInSixteen ? 1 : 0;
            }
            const int expected = ReferenceMask_evaluateSymbol(width, frame.data());
            const int actual = MaskBits_evaluateSymbol(width, frame.data());
            if (actual != expected) {
                QFAIL(qPrintable(QStringLiteral("width %1, sample %2: %3 demerits, not %4")
                                     .arg(width)
                                     .arg(sample)
                                     .arg(actual)
                                     .arg(expected)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestMaskChoice)
#include "test_mask_choice.moc"
