/*
 * Turns the bytes of a text file into QString: it settles the encoding by a byte-order mark or a
 * UTF-8 check, and decodes piece by piece. A reader first offers the file's start to
 * takeByteOrderMark(), then passes each piece to checkUtf8() before decode(). A failed check
 * changes no encoding by itself: the reader goes on with readAsWindows1252() or gives up, and
 * readUtf8OrAgain() runs it a second time. The decoders are stateless, so pieces must end at whole
 * characters.
 */
#include "table/TextDecoding.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>

namespace items {

namespace {

// Relaxed access is enough: the number stands alone and no other data is published through it.
std::atomic<qsizetype> g_readBlockSize{kReadBlockSize};

// Eight bytes at a time: the check runs over every block of a file that is
// ASCII so far.
bool isAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; end - p >= 8; p += 8)
        if (qFromUnaligned<quint64>(p) & 0x8080808080808080)
            return false;
    return std::none_of(p, end, [](char c) { return uchar(c) >= 0x80; });
}

} // namespace

qsizetype readBlockSize()
{
    return g_readBlockSize.load(std::memory_order_relaxed);
}

void setReadBlockSize(qsizetype bytes)
{
    // At least 4, because appendLines() takes a read of 0 bytes for the end of the file.
    g_readBlockSize.store(std::max<qsizetype>(bytes, 4), std::memory_order_relaxed);
}

std::optional<ByteOrderMark> byteOrderMark(QByteArrayView start)
{
    // Three bytes at most, so a UTF-32 mark, which takes four, is not matched: FF FE 00 00 counts
    // as the UTF-16LE mark FF FE.
    const auto marked =
        QStringConverter::encodingForData(start.first(std::min<qsizetype>(start.size(), 3)));
    if (!marked)
        return std::nullopt;
    switch (*marked) {
    case QStringConverter::Utf8:
        return ByteOrderMark{TextEncoding::Utf8, 3};
    case QStringConverter::Utf16LE:
        return ByteOrderMark{TextEncoding::Utf16LE, 2};
    case QStringConverter::Utf16BE:
        return ByteOrderMark{TextEncoding::Utf16BE, 2};
    default:
        return std::nullopt;
    }
}

// Decoders never drop a byte-order mark themselves, and keep no half
// character for the next call. Windows-1252 comes from ICU through Qt; like
// Windows it maps the five bytes the code page leaves undefined to U+0081,
// U+008D, U+008F, U+0090 and U+009D.
QStringDecoder textDecoder(TextEncoding encoding)
{
    constexpr QStringConverter::Flags flags =
        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, flags);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, flags);
    case TextEncoding::Windows1252: {
        QStringDecoder decoder("windows-1252", flags);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Latin1, flags);
        return decoder;
    }
    case TextEncoding::Utf8:
        break;
    }
    return QStringDecoder(QStringConverter::Utf8, flags);
}

qsizetype wholeUtf8Length(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    // Steps back to the last lead byte, at most four bytes away. For 61 E2 82 it is E2 at back =
    // 2, which announces 3 bytes, so the result is 3 - 2 = 1; with AC added, back is 3 and all 4
    // bytes stay.
    for (qsizetype back = 1; back <= std::min<qsizetype>(size, 4); ++back) {
        const uchar c = uchar(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

void replaceLoneSurrogates(QString& text)
{
    const qsizetype size = text.size();
    // Reading through constData() copies no shared text unless there is a surrogate to replace.
    const QChar* c = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (!c[i].isSurrogate())
            continue;
        if (c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        c = text.constData(); // the write may have detached the text
    }
}

TextDecoding::TextDecoding(TextEncoding encoding, bool lookForMark)
    : m_decoder(textDecoder(encoding)), m_encoding(encoding), m_lookForMark(lookForMark),
      m_mustBeUtf8(lookForMark)
{
}

TextDecoding TextDecoding::fromStart()
{
    return TextDecoding(TextEncoding::Utf8, true);
}

TextDecoding TextDecoding::windows1252()
{
    return TextDecoding(TextEncoding::Windows1252, false);
}

bool TextDecoding::takeByteOrderMark(QByteArray& data, bool more)
{
    if (more && data.size() < 3)
        return false;
    // Cleared with or without a mark, so that later data is not searched for one.
    m_lookForMark = false;
    const std::optional<ByteOrderMark> mark = byteOrderMark(data);
    if (!mark)
        return true;
    if (mark->encoding != TextEncoding::Utf8) {
        m_decoder = textDecoder(mark->encoding);
        m_encoding = mark->encoding;
        m_unitSize = 2;
        m_lowByte = mark->encoding == TextEncoding::Utf16BE ? 1 : 0;
    }
    m_marked = true;
    // A mark outranks the check: checkUtf8() now accepts everything, and invalid bytes no longer
    // lead to Windows-1252.
    m_mustBeUtf8 = false;
    data.remove(0, mark->size);
    return true;
}

qsizetype TextDecoding::wholeCharacters(QByteArrayView data) const
{
    if (m_unitSize == 1)
        return isUtf8() ? wholeUtf8Length(data) : data.size();
    qsizetype whole = data.size() - data.size() % 2;
    // Tests the unit's high byte, D8 to DB for a high surrogate. Little-endian 41 00 3D D8 00
    // gives whole = 4, then 2, as byte 3 is D8.
    if (whole >= 2 && (uchar(data[whole - 2 + (1 - m_lowByte)]) & 0xFC) == 0xD8)
        whole -= 2; // a high surrogate waits for its pair
    return whole;
}

bool TextDecoding::checkUtf8(QByteArrayView bytes, bool atEnd)
{
    if (!m_mustBeUtf8)
        return true;
    if (!m_validUtf8)
        return false;
    QByteArray joined;
    if (!m_utf8Tail.isEmpty()) {
        // joined must outlive the view that now points into it.
        joined = m_utf8Tail + bytes.toByteArray();
        bytes = joined;
    }
    const qsizetype whole = atEnd ? bytes.size() : wholeUtf8Length(bytes);
    const QByteArrayView checked = bytes.first(whole);
    // Qt 6.4's UTF-8 decoder does not report invalid bytes through
    // hasError(), so the bytes are checked before they are decoded.
    if (!checked.isValidUtf8()) {
        // m_allAscii keeps its value here, so it still describes the pieces that passed before;
        // appendLines() uses it to decide whether it can switch without reading again.
        m_validUtf8 = false;
        return false;
    }
    m_allAscii = m_allAscii && isAscii(checked);
    m_utf8Tail = bytes.sliced(whole).toByteArray();
    return true;
}

TextEncoding TextDecoding::settledEncoding() const
{
    // m_encoding still says UTF-8 after a failed check, until readAsWindows1252() is called.
    if (m_mustBeUtf8 && !m_validUtf8)
        return TextEncoding::Windows1252;
    return m_encoding;
}

// Replaces the whole state, the kept tail and failed check included, so checkUtf8() returns true
// from here on.
void TextDecoding::readAsWindows1252()
{
    *this = windows1252();
}

QString TextDecoding::decode(QByteArrayView bytes, bool atEnd)
{
    if (m_unitSize == 1)
        return m_decoder.decode(bytes);
    // An odd last byte is kept from the decoder and becomes one U+FFFD: 41 00 42 in little-endian
    // gives "A" and U+FFFD.
    const qsizetype half = atEnd ? bytes.size() % 2 : 0;
    QString text = m_decoder.decode(bytes.chopped(half));
    replaceLoneSurrogates(text);
    if (half != 0)
        text += QChar::ReplacementCharacter;
    return text;
}

bool readUtf8OrAgain(const std::function<bool(TextDecoding&)>& read,
                     const std::function<void()>& restart)
{
    TextDecoding text = TextDecoding::fromStart();
    if (read(text))
        return false;
    // Must come before the second read, which otherwise would start where the first stopped and
    // add to its items.
    restart();
    TextDecoding again = TextDecoding::windows1252();
    // The result can be ignored as far as the check goes: checkUtf8() cannot fail for
    // Windows-1252.
    read(again);
    return true;
}

} // namespace items
