#include "run_deflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <libdeflate.h>

// Written here rather than taken from zlib or libdeflate: zlib's run-length strategy spends
// most of an image's time in its general block machinery, libdeflate has no run-length
// strategy (its fastest level looks for matches at every byte of the long runs), and
// neither offers its Huffman coder alone. The stream follows RFC 1951 as written; the tests
// inflate it with zlib and with libdeflate.

namespace encoder {

namespace {

// Length symbols 257 to 285: the shortest length each stands for, and its extra bits.
constexpr int kLengthSymbols = 29;
constexpr std::array<int, kLengthSymbols> kLengthBase = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, kLengthSymbols> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kEndOfBlock = 256;
constexpr int kLiteralLengths = 257 + kLengthSymbols; // 286
// The code lengths' own alphabet: 0 to 15, then 16 (repeat the last 3 to 6 times), 17
// (3 to 10 zeros) and 18 (11 to 138 zeros), its lengths sent in this order.
constexpr int kCodeLengthSymbols = 19;
constexpr std::array<int, kCodeLengthSymbols> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;

// The length symbol's offset from 257 for each match length.
struct LengthCodes
{
    std::array<unsigned char, kMaxMatch + 1> code{};
    constexpr LengthCodes()
    {
        int c = 0;
        for (int length = kMinMatch; length <= kMaxMatch; ++length) {
            while (c + 1 < kLengthSymbols && kLengthBase[std::size_t(c) + 1] <= length)
                ++c;
            code[std::size_t(length)] = static_cast<unsigned char>(c);
        }
    }
};
constexpr LengthCodes kLengthCodes;

// Huffman code lengths of at most `limit` bits for the symbols' counts (0: not used); a
// single symbol gets one bit, as RFC 1951 asks. Where the tree is deeper than the limit, the
// deep codes are cut to the limit and the code made whole again by lengthening the longest
// codes below it, one at a time; the lengths then go to the symbols from the most frequent.
void codeLengths(const unsigned* counts, int symbols, int limit, unsigned char* lengths)
{
    std::fill(lengths, lengths + symbols, static_cast<unsigned char>(0));
    std::vector<int> used;
    for (int s = 0; s < symbols; ++s)
        if (counts[s] > 0)
            used.push_back(s);
    if (used.size() <= 1) {
        if (!used.empty())
            lengths[used.front()] = 1;
        return;
    }
    std::sort(used.begin(), used.end(), [&](int a, int b) {
        return counts[a] < counts[b] || (counts[a] == counts[b] && a < b);
    });
    // The two-queue construction: leaves in order of weight, then the inner nodes in the
    // order they are made, which is also in order of weight.
    const std::size_t leaves = used.size();
    const std::size_t nodes = 2 * leaves - 1;
    std::vector<std::uint64_t> weight(nodes);
    std::vector<std::size_t> parent(nodes, 0);
    for (std::size_t i = 0; i < leaves; ++i)
        weight[i] = counts[used[i]];
    std::size_t leaf = 0;
    std::size_t inner = leaves;
    const auto lightest = [&](std::size_t made) {
        if (leaf < leaves && (inner == made || weight[leaf] <= weight[inner]))
            return leaf++;
        return inner++;
    };
    for (std::size_t made = leaves; made < nodes; ++made) {
        const std::size_t a = lightest(made);
        const std::size_t b = lightest(made);
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
    }
    // Depths from the root (the last node made) down: each parent comes after its children.
    std::vector<int> depth(nodes, 0);
    std::vector<int> ofLength(std::size_t(std::max(limit, 1)) + 1, 0);
    for (std::size_t i = nodes - 1; i-- > 0;) {
        depth[i] = depth[parent[i]] + 1;
        if (i < leaves)
            ++ofLength[std::size_t(std::min(depth[i], limit))];
    }
    // Cut to the limit, the code's Kraft sum in units of 2^-limit is over one whole; each
    // code at the limit taken away and one shorter code lengthened by a bit takes one unit.
    std::uint64_t kraft = 0;
    for (int bits = 1; bits <= limit; ++bits)
        kraft += std::uint64_t(ofLength[std::size_t(bits)]) << (limit - bits);
    for (; kraft > (std::uint64_t(1) << limit); --kraft) {
        --ofLength[std::size_t(limit)];
        for (int bits = limit - 1; bits > 0; --bits) {
            if (ofLength[std::size_t(bits)] > 0) {
                --ofLength[std::size_t(bits)];
                ofLength[std::size_t(bits) + 1] += 2;
                break;
            }
        }
    }
    // The shortest lengths to the most frequent symbols (the end of `used`).
    std::size_t next = leaves;
    for (int bits = 1; bits <= limit; ++bits)
        for (int n = 0; n < ofLength[std::size_t(bits)]; ++n)
            lengths[used[--next]] = static_cast<unsigned char>(bits);
}

// The canonical codes of the lengths (RFC 1951, 3.2.2), bit-reversed: deflate sends a
// Huffman code from its first bit, and the writer below fills bytes from their low bit.
void canonicalCodes(const unsigned char* lengths, int symbols, std::uint16_t* codes)
{
    std::array<int, kMaxCodeBits + 1> count{};
    for (int s = 0; s < symbols; ++s)
        ++count[lengths[s]];
    count[0] = 0;
    std::array<unsigned, kMaxCodeBits + 1> next{};
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        code = (code + unsigned(count[std::size_t(bits) - 1])) << 1;
        next[std::size_t(bits)] = code;
    }
    for (int s = 0; s < symbols; ++s) {
        const int length = lengths[s];
        unsigned forward = length ? next[std::size_t(length)]++ : 0;
        unsigned reversed = 0;
        for (int bit = 0; bit < length; ++bit, forward >>= 1)
            reversed = (reversed << 1) | (forward & 1);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
}

// Bits into bytes, low bit first, 32 at a time.
class BitWriter
{
public:
    explicit BitWriter(std::vector<unsigned char>& out) : m_out(out) {}

    void put(std::uint32_t bits, int count)
    {
        m_pending |= std::uint64_t(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            const auto word = static_cast<std::uint32_t>(m_pending);
            for (int byte = 0; byte < 4; ++byte)
                m_out.push_back(static_cast<unsigned char>(word >> (8 * byte)));
            m_pending >>= 32;
            m_count -= 32;
        }
    }

    // The last bits, the rest of their byte zeros.
    void finish()
    {
        for (; m_count > 0; m_count -= 8, m_pending >>= 8)
            m_out.push_back(static_cast<unsigned char>(m_pending));
        m_count = 0;
    }

private:
    std::vector<unsigned char>& m_out;
    std::uint64_t m_pending = 0;
    int m_count = 0;
};

// How many of the bytes at a and b, up to most, are the same; eight compared at a time.
std::size_t sameBytes(const unsigned char* a, const unsigned char* b, std::size_t most)
{
    std::size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + std::size_t(__builtin_ctzll(x ^ y) >> 3); // little-endian: first byte low
    }
    while (n < most && a[n] == b[n])
        ++n;
    return n;
}

// The code lengths of both alphabets, run-length coded as symbols of the code-length
// alphabet, each with its extra bits.
struct CodedLength
{
    unsigned char symbol;
    unsigned char extra;
};

std::vector<CodedLength> codedLengths(const std::vector<unsigned char>& lengths,
                                      unsigned* counts)
{
    std::vector<CodedLength> coded;
    const auto add = [&](int symbol, int extra) {
        coded.push_back({static_cast<unsigned char>(symbol), static_cast<unsigned char>(extra)});
        ++counts[symbol];
    };
    for (std::size_t at = 0; at < lengths.size();) {
        const unsigned char length = lengths[at];
        std::size_t same = 1;
        while (at + same < lengths.size() && lengths[at + same] == length)
            ++same;
        at += same;
        auto left = int(same);
        if (length == 0) {
            for (; left >= 11; left -= std::min(left, 138))
                add(18, std::min(left, 138) - 11);
            if (left >= 3) {
                add(17, left - 3);
                left = 0;
            }
        } else {
            add(length, 0);
            for (--left; left >= 3; left -= std::min(left, 6))
                add(16, std::min(left, 6) - 3);
        }
        for (; left > 0; --left)
            add(length, 0);
    }
    return coded;
}

} // namespace

std::vector<unsigned char> zlibByRuns(const unsigned char* data, std::size_t size)
{
    // The symbols: a byte (below 256), or 256 + the length of a match one byte back.
    std::vector<std::uint16_t> symbols;
    symbols.reserve(size / 4 + 16);
    std::array<unsigned, kLiteralLengths> counts{};
    for (std::size_t at = 0; at < size;) {
        if (at > 0 && data[at] == data[at - 1]) {
            const std::size_t run =
                sameBytes(data + at, data + at - 1, std::min<std::size_t>(kMaxMatch, size - at));
            if (run >= std::size_t(kMinMatch)) {
                symbols.push_back(static_cast<std::uint16_t>(256 + run));
                ++counts[257 + std::size_t(kLengthCodes.code[run])];
                at += run;
                continue;
            }
        }
        symbols.push_back(data[at]);
        ++counts[data[at]];
        ++at;
    }
    counts[kEndOfBlock] = 1;

    std::array<unsigned char, kLiteralLengths> lengths{};
    codeLengths(counts.data(), kLiteralLengths, kMaxCodeBits, lengths.data());
    int literalCodes = kLiteralLengths;
    while (literalCodes > 257 && lengths[std::size_t(literalCodes) - 1] == 0)
        --literalCodes;
    std::array<std::uint16_t, kLiteralLengths> codes{};
    canonicalCodes(lengths.data(), literalCodes, codes.data());
    // One distance, one byte back: distance code 0, sent as one bit, 0 (RFC 1951, 3.2.7).
    std::vector<unsigned char> allLengths(lengths.begin(), lengths.begin() + literalCodes);
    allLengths.push_back(1);

    std::array<unsigned, kCodeLengthSymbols> lengthCounts{};
    const std::vector<CodedLength> coded = codedLengths(allLengths, lengthCounts.data());
    std::array<unsigned char, kCodeLengthSymbols> lengthLengths{};
    codeLengths(lengthCounts.data(), kCodeLengthSymbols, kMaxCodeLengthBits, lengthLengths.data());
    std::array<std::uint16_t, kCodeLengthSymbols> lengthCodes{};
    canonicalCodes(lengthLengths.data(), kCodeLengthSymbols, lengthCodes.data());
    int sentLengthLengths = kCodeLengthSymbols;
    while (sentLengthLengths > 4 &&
           lengthLengths[std::size_t(kCodeLengthOrder[std::size_t(sentLengthLengths) - 1])] == 0)
        --sentLengthLengths;

    std::vector<unsigned char> out;
    out.reserve(size / 8 + 512);
    // The zlib header: deflate with a 32 KB window, the fastest level.
    out.push_back(0x78);
    out.push_back(0x01);
    BitWriter bits(out);
    bits.put(1, 1); // the last block
    bits.put(2, 2); // Huffman codes of its own
    bits.put(unsigned(literalCodes - 257), 5);
    bits.put(0, 5); // one distance code
    bits.put(unsigned(sentLengthLengths - 4), 4);
    for (int i = 0; i < sentLengthLengths; ++i)
        bits.put(lengthLengths[std::size_t(kCodeLengthOrder[std::size_t(i)])], 3);
    for (const CodedLength& length : coded) {
        bits.put(lengthCodes[length.symbol], lengthLengths[length.symbol]);
        if (length.symbol >= 16)
            bits.put(length.extra, length.symbol == 16 ? 2 : length.symbol == 17 ? 3 : 7);
    }
    for (const std::uint16_t symbol : symbols) {
        if (symbol < 256) {
            bits.put(codes[symbol], lengths[symbol]);
            continue;
        }
        const int run = symbol - 256;
        const std::size_t code = kLengthCodes.code[std::size_t(run)];
        bits.put(codes[257 + code], lengths[257 + code]);
        if (kLengthExtra[code] > 0)
            bits.put(unsigned(run - kLengthBase[code]), kLengthExtra[code]);
        bits.put(0, 1); // distance code 0: one byte back
    }
    bits.put(codes[kEndOfBlock], lengths[kEndOfBlock]);
    bits.finish();
    const std::uint32_t sum = libdeflate_adler32(1, data, size);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(sum >> shift));
    return out;
}

} // namespace encoder
