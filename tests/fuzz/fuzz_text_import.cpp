// Text file import: any bytes (byte-order marks, NULs, CR, LF and CR LF mixed, text that is
// not UTF-8) become items by the rules of Load Text From File. The properties:
//  - no item is empty or holds a CR or LF;
//  - the items, joined again with the line ends between them, give the file's text, decoded
//    whole: as marked, else as UTF-8 when all of it is valid UTF-8, else as Windows-1252;
//  - nothing is read twice: the list gets each item once, after the items it held before,
//    and TextFileLines hands out as many items as it counted, the same as the list's.
// The reader reads in blocks of 64 bytes here, so that small inputs meet block ends; the
// first input byte may stretch the file past a block with a run of one byte, so that lines
// and characters are cut by block ends.
#include "FuzzSupport.h"

#include "items/ItemListModel.h"
#include "items/LoadTextFile.h"
#include "table/TextFileImport.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A file in memory, with a path any reader can open.
class MemoryFile
{
public:
    explicit MemoryFile(const QByteArray& bytes) : m_fd(::memfd_create("text", MFD_CLOEXEC))
    {
        FUZZ_CHECK(m_fd >= 0, "memfd_create failed");
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            FUZZ_CHECK(wrote > 0, "cannot write the input file");
            done += wrote;
        }
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }
    // A descriptor of its own, for a reader that closes it.
    int duplicate() const { return ::dup(m_fd); }

private:
    int m_fd;
};

// The file's text decoded whole, by the rules of text import, from an independent reading:
// the mark settles the encoding; without one, valid UTF-8 is UTF-8 and anything else
// Windows-1252. A UTF-16 file of an odd size ends in U+FFFD.
QString decodedWhole(QByteArrayView bytes)
{
    const std::optional<items::ByteOrderMark> mark = items::byteOrderMark(bytes);
    if (mark)
        bytes = bytes.sliced(mark->size);
    items::TextEncoding encoding = items::TextEncoding::Utf8;
    if (mark)
        encoding = mark->encoding;
    else if (!bytes.isValidUtf8())
        encoding = items::TextEncoding::Windows1252;
    const bool utf16 = encoding == items::TextEncoding::Utf16LE ||
                       encoding == items::TextEncoding::Utf16BE;
    const qsizetype half = utf16 ? bytes.size() % 2 : 0;
    QString text = items::textDecoder(encoding).decode(bytes.chopped(half));
    // A surrogate without its pair is no character: U+FFFD.
    for (qsizetype i = 0; utf16 && i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    if (half != 0)
        text += QChar::ReplacementCharacter;
    return text;
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Whether the items joined with the line ends of text between them give text.
void checkItemsMakeText(const QStringList& items, const QString& text, const char* reader)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items[i];
        FUZZ_CHECK(!item.isEmpty(), "%s: item %lld is empty", reader, (long long)i);
        FUZZ_CHECK(std::none_of(item.begin(), item.end(), isLineEnd),
                   "%s: item %lld holds a line end", reader, (long long)i);
        while (at < text.size() && isLineEnd(text[at]))
            ++at;
        FUZZ_CHECK(QStringView(text).sliced(at).startsWith(item),
                   "%s: item %lld is not the next line of the text", reader, (long long)i);
        at += item.size();
        FUZZ_CHECK(at == text.size() || isLineEnd(text[at]),
                   "%s: item %lld ends inside a line", reader, (long long)i);
    }
    while (at < text.size() && isLineEnd(text[at]))
        ++at;
    FUZZ_CHECK(at == text.size(), "%s: the text goes on after the last item (%lld of %lld)",
               reader, (long long)at, (long long)text.size());
}

// The input as a file: the bytes after the first two, with a long run of one byte put in
// when the first byte asks for it (one input in 32): the run
// ends a few bytes before or after the end of the first read block, or makes a line longer
// than a block and a half, at the place the second byte chooses.
QByteArray fileBytes(FuzzBytes& in)
{
    const std::uint8_t stretch = in.byte();
    const unsigned position = in.byte();
    QByteArray bytes = in.rest();
    if ((stretch & 31) == 31) {
        const char runByte = "x\x80\xC3 "[stretch >> 5 & 3];
        const qsizetype block = items::readBlockSize();
        const qsizetype run = stretch & 0x80 ? block * 3 / 2 : block - 8 + bytes.size() % 16;
        bytes.insert(bytes.size() * qsizetype(position) / 256, QByteArray(run, runByte));
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    const QByteArray bytes = fileBytes(in);
    const MemoryFile file(bytes);
    const QString text = decodedWhole(bytes);

    // Load Text From File, into a list that holds an item already.
    ItemListModel list;
    list.append(QStringLiteral("before"));
    items::AddLinesFromFile(nullptr, list, file.path());
    FUZZ_CHECK(list.count() >= 1 && list.texts().first() == QLatin1String("before"),
               "the item from before the file is gone");
    checkItemsMakeText(list.texts().mid(1), text, "AddLinesFromFile");

    // varnholt-batch's reading: counted first, then handed out.
    items::TextFileLines lines(file.duplicate(), QStringLiteral("input"));
    FUZZ_CHECK(lines.count() == list.count() - 1,
               "TextFileLines counted %lld items, the list has %lld", (long long)lines.count(),
               (long long)(list.count() - 1));
    QStringList handed;
    lines.read([&handed](QStringList&& block) {
        FUZZ_CHECK(!block.isEmpty(), "an empty block was handed out");
        handed.append(std::move(block));
    });
    FUZZ_CHECK(handed == list.texts().mid(1), "TextFileLines gave other items than the list");
    return 0;
}
