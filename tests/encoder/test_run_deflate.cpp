// The run-length deflate of an image's rows: every stream inflates, with zlib and with
// libdeflate, to exactly the bytes given, and is about as small as zlib's own run-length
// strategy makes it.
#include "encoder/run_deflate.h"

#include <QtTest>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

using Bytes = std::vector<unsigned char>;
Q_DECLARE_METATYPE(Bytes)

namespace {

// What zlib's run-length strategy makes of the bytes, at its fastest level.
Bytes zlibRuns(const Bytes& data)
{
    z_stream zlib{};
    if (deflateInit2(&zlib, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    Bytes out(deflateBound(&zlib, uLong(data.size())));
    zlib.next_in = const_cast<unsigned char*>(data.data());
    zlib.avail_in = uInt(data.size());
    zlib.next_out = out.data();
    zlib.avail_out = uInt(out.size());
    const bool done = deflate(&zlib, Z_FINISH) == Z_STREAM_END;
    out.resize(zlib.total_out);
    deflateEnd(&zlib);
    return done ? out : Bytes();
}

// Symbols 1 to 25, symbol k as often as the k-th Fibonacci number, shuffled: counts this
// skewed make a Huffman tree about 24 levels deep, past deflate's 15 bits.
Bytes fibonacciCounts()
{
    Bytes data;
    long a = 1;
    long b = 1;
    for (int k = 1; k <= 25; ++k) {
        data.insert(data.end(), std::size_t(a), static_cast<unsigned char>(k));
        const long next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(data.begin(), data.end(), std::mt19937(25));
    return data;
}

} // namespace

class TestRunDeflate : public QObject
{
    Q_OBJECT

private slots:
    void inflatesToTheBytes_data();
    void inflatesToTheBytes();
};

void TestRunDeflate::inflatesToTheBytes_data()
{
    QTest::addColumn<Bytes>("data");

    QTest::newRow("one byte") << Bytes{0x42};
    QTest::newRow("a byte three times") << Bytes{7, 7, 7};
    QTest::newRow("one byte only, long") << Bytes(100000, 0);
    Bytes lengths;
    for (int length = 1; length <= 600; ++length)
        lengths.insert(lengths.end(), std::size_t(length), static_cast<unsigned char>(length % 251));
    QTest::newRow("a run of every length") << lengths;
    Bytes noRuns(70000);
    for (std::size_t i = 0; i < noRuns.size(); ++i)
        noRuns[i] = static_cast<unsigned char>(i * 7);
    QTest::newRow("every byte, no runs") << noRuns;
    QTest::newRow("counts past 15 bits") << fibonacciCounts();
    std::mt19937 random(29);
    Bytes few(300000);
    for (unsigned char& byte : few)
        byte = static_cast<unsigned char>(random() % 3 == 0 ? random() % 4 : 0);
    QTest::newRow("a few bytes, random runs") << few;
    Bytes noise(50000);
    for (unsigned char& byte : noise)
        byte = static_cast<unsigned char>(random());
    QTest::newRow("noise") << noise;
    // Rows of 8-bit modules four pixels wide, each repeated four times, Up-filtered.
    const std::size_t side = 116;
    Bytes rows;
    Bytes above(side, 0);
    for (std::size_t y = 0; y < side; ++y) {
        Bytes row(side);
        for (std::size_t x = 0; x < side; ++x)
            row[x] = static_cast<unsigned char>(((x / 4) * 31 + (y / 4) * 17) % 5 == 0 ? 0 : 1);
        rows.push_back(2);
        for (std::size_t x = 0; x < side; ++x)
            rows.push_back(static_cast<unsigned char>(row[x] - above[x]));
        above = row;
    }
    QTest::newRow("Up-filtered module rows") << rows;
}

void TestRunDeflate::inflatesToTheBytes()
{
    QFETCH(Bytes, data);
    const Bytes stream = encoder::zlibByRuns(data.data(), data.size());

    Bytes inflated(data.size() + 1);
    uLongf size = uLongf(inflated.size());
    QCOMPARE(uncompress(inflated.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
    inflated.resize(size);
    QVERIFY(inflated == data);

    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    QVERIFY(decompressor);
    Bytes again(data.size());
    std::size_t used = 0;
    std::size_t made = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor, stream.data(), stream.size(), again.data(), again.size(), &used, &made);
    libdeflate_free_decompressor(decompressor);
    QCOMPARE(result, LIBDEFLATE_SUCCESS);
    QCOMPARE(used, stream.size());
    QCOMPARE(made, data.size());
    QVERIFY(again == data);

    // About as small as zlib makes it: one block against zlib's blocks of 16,384 symbols.
    const Bytes zlib = zlibRuns(data);
    QVERIFY(!zlib.empty());
    QVERIFY2(stream.size() <= zlib.size() + zlib.size() / 50 + 16,
             qPrintable(QStringLiteral("%1 bytes against zlib's %2")
                            .arg(stream.size())
                            .arg(zlib.size())));
}

QTEST_APPLESS_MAIN(TestRunDeflate)
#include "test_run_deflate.moc"
