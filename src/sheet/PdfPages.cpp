#include "sheet/PdfPages.h"

#include <QFile>
#include <QFileDevice>

#include <GlobalParams.h>
#include <Object.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <XRef.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sheet {

namespace {

// The deepest page tree followed; a sheet's has one level.
constexpr int kMaxTreeDepth = 32;
// Room after the file for the update: a catalog, a page-tree node naming
// each page of a run ("1234567 0 R " at most), a cross-reference section
// and a trailer.
constexpr std::size_t kUpdateRoom = 4096 + std::size_t(PdfPages::kPagesPerOpening) * 24;
// Room for each object number a file still being written lists in the
// update: its entry, and a "null" object for a number not written yet.
constexpr std::size_t kObjectRoom = 20 + 32;
// A file still being written may already use numbers for objects it writes
// later (its fonts, its page tree); the update's own objects take numbers
// this far above the highest one found, so that they cannot meet.
constexpr int kNumbersAhead = 256;

void prepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!globalParams)
            globalParams = std::make_unique<GlobalParams>();
        // poppler prints what it cannot parse; a damaged file gets its own
        // message from the caller.
        setErrorCallback([](ErrorCategory, Goffset, const char*) {});
    });
}

} // namespace

// A private, writable view of the file with room after it: what is written
// there is seen by poppler as the end of the file, and never reaches the disk.
class PdfPages::Mapping
{
public:
    ~Mapping()
    {
        if (m_base != MAP_FAILED)
            munmap(m_base, m_length);
    }

    // Maps the file, or its first `limit` bytes when limit >= 0, with `room`
    // bytes more for an update than kUpdateRoom.
    bool mapFile(const QString& path, qint64 limit = -1, std::size_t room = 0)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                        info.st_size >= limit &&
                        reserve(std::size_t(limit >= 0 ? limit : info.st_size), room) &&
                        mmap(m_base, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd,
                             0) != MAP_FAILED;
        ::close(fd);
        return ok;
    }

    bool copyBytes(const QByteArray& bytes)
    {
        if (bytes.isEmpty() || !reserve(std::size_t(bytes.size())))
            return false;
        std::memcpy(m_base, bytes.constData(), m_size);
        m_copied = true;
        return true;
    }

    // The file's bytes as read so far no longer count as the process's memory;
    // they are read again from the page cache when needed. A copy has no
    // file to be read again from, and stays.
    void release()
    {
        if (m_copied)
            return;
        const std::size_t whole = m_size / std::size_t(sysconf(_SC_PAGESIZE)) *
                                  std::size_t(sysconf(_SC_PAGESIZE));
        if (whole > 0)
            madvise(m_base, whole, MADV_DONTNEED);
    }

    // Puts the update after the file; its length is what poppler then reads.
    std::size_t append(const std::string& update)
    {
        const std::size_t length = std::min(update.size(), m_length - m_size);
        std::memcpy(static_cast<char*>(m_base) + m_size, update.data(), length);
        return m_size + length;
    }

    const char* data() const { return static_cast<const char*>(m_base); }
    std::size_t size() const { return m_size; }

private:
    bool reserve(std::size_t size, std::size_t room = 0)
    {
        if (size == 0)
            return false;
        m_size = size;
        m_length = size + kUpdateRoom + room;
        m_base = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return m_base != MAP_FAILED;
    }

    void* m_base = MAP_FAILED;
    std::size_t m_size = 0;
    std::size_t m_length = 0;
    bool m_copied = false;
};

struct PdfPages::Document
{
    Mapping file;
    std::vector<Ref> pages;    // every page's object, in order
    int objectCount = 0;       // the file's /Size
    Goffset tableOffset = 0;   // where the file's last cross-reference table starts
    // A file still being written: its objects, by number, which the update lists.
    bool partial = false;
    std::vector<std::pair<int, qint64>> objects;
    bool ok = false;
    bool rebuilt = false;

    // The document open now, and the first page of its run.
    std::unique_ptr<PDFDoc> open;
    int first = -1;

    std::unique_ptr<PDFDoc> openBytes(std::size_t length)
    {
        return std::make_unique<PDFDoc>(
            new MemStream(file.data(), 0, Goffset(length), Object(objNull)), std::nullopt,
            std::nullopt, nullptr, [this] { rebuilt = true; });
    }

    void collect(XRef* xref, const Object& node, int depth)
    {
        if (depth > kMaxTreeDepth || !node.isDict())
            return;
        const Object kids = node.dictLookup("Kids");
        if (!kids.isArray())
            return;
        for (int i = 0; i < kids.arrayGetLength(); ++i) {
            const Object& ref = kids.arrayGetNF(i);
            if (!ref.isRef())
                continue;
            const Object kid = xref->fetch(ref.getRef());
            if (kid.isDict("Pages"))
                collect(xref, kid, depth + 1);
            else if (kid.isDict())
                pages.push_back(ref.getRef());
            // Finding the pages reads the whole file; what was read need not stay.
            if (i % 1024 == 1023)
                file.release();
        }
    }

    // The offset after the file's last "startxref", as poppler finds it: in
    // the last kilobyte.
    Goffset lastTableOffset() const
    {
        const std::size_t tail = std::min<std::size_t>(file.size(), 1024);
        const std::string end(file.data() + file.size() - tail, tail);
        const std::size_t keyword = end.rfind("startxref");
        if (keyword == std::string::npos)
            return 0;
        return Goffset(std::strtoll(end.c_str() + keyword + 9, nullptr, 10));
    }

    // Takes a file still being written as soFar found it.
    void loadPart(const PdfSoFar& soFar)
    {
        partial = true;
        objects = soFar.objects;
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      objects.end());
        int highest = 0;
        for (const auto& [number, offset] : objects) {
            if (number <= 0 || offset < 0 || offset >= soFar.length)
                return;
            highest = std::max(highest, number);
        }
        for (const int page : soFar.pages)
            pages.push_back(Ref{page, 0});
        objectCount = highest + kNumbersAhead;
        ok = !pages.empty();
    }

    // The cross-reference section of a file still being written, numbers 0 up to
    // `end`: its own objects where they are, and every other number (an object
    // not written yet, as a font) as an object "null" added to the update, since
    // poppler rebuilds the whole table when a number it needs is missing.
    std::string partTable(std::string& text, int end) const
    {
        std::string table = "0 " + std::to_string(end) + "\n0000000000 65535 f \n";
        char entry[32];
        std::size_t next = 0;
        for (int number = 1; number < end; ++number) {
            long long at = 0;
            if (next < objects.size() && objects[next].first == number) {
                at = objects[next++].second;
            } else {
                at = static_cast<long long>(file.size() + text.size());
                text += std::to_string(number) + " 0 obj\nnull\nendobj\n";
            }
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", at);
            table += entry;
        }
        return table;
    }

    // Reads where every page is, without keeping any page.
    void load()
    {
        std::unique_ptr<PDFDoc> whole = openBytes(file.size());
        if (!whole->isOk() || rebuilt)
            return;
        XRef* xref = whole->getXRef();
        const Object root = xref->getCatalog();
        if (!root.isDict())
            return;
        collect(xref, root.dictLookup("Pages"), 0);
        file.release();
        objectCount = xref->getNumObjects();
        tableOffset = lastTableOffset();
        ok = tableOffset > 0 && objectCount > 0;
    }

    // The update that makes the pages from first on, a run of them, the
    // document's whole page tree: a new catalog and node, their
    // cross-reference entries, and a trailer that leads back to the file's own.
    std::string update(int from, int count) const
    {
        const int catalog = objectCount;
        const int node = objectCount + 1;
        std::string text = "\n";
        const std::string table = partial ? partTable(text, catalog) : std::string();
        const std::size_t catalogAt = file.size() + text.size();
        text += std::to_string(catalog) + " 0 obj\n<< /Type /Catalog /Pages " +
                std::to_string(node) + " 0 R >>\nendobj\n";
        const std::size_t nodeAt = file.size() + text.size();
        text += std::to_string(node) + " 0 obj\n<< /Type /Pages /Count " + std::to_string(count) +
                " /Kids [";
        for (int p = from; p < from + count; ++p) {
            const Ref ref = pages[std::size_t(p)];
            text += std::to_string(ref.num) + ' ' + std::to_string(ref.gen) + " R ";
        }
        text += "] >>\nendobj\n";
        const std::size_t tableAt = file.size() + text.size();
        char entries[64];
        std::snprintf(entries, sizeof entries, "%010zu 00000 n \n%010zu 00000 n \n", catalogAt,
                      nodeAt);
        text += "xref\n" + table + std::to_string(catalog) + " 2\n" + entries;
        text += "trailer\n<< /Size " + std::to_string(node + 1) + " /Root " +
                std::to_string(catalog) + " 0 R";
        if (!partial)
            text += " /Prev " + std::to_string(tableOffset);
        text += " >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
        return text;
    }

    // Opens the run of pages that holds index.
    PDFDoc* runFor(int index)
    {
        if (open && index >= first && index < first + kPagesPerOpening)
            return open.get();
        open.reset();
        file.release();
        first = index / kPagesPerOpening * kPagesPerOpening;
        const int count = std::min(kPagesPerOpening, int(pages.size()) - first);
        open = openBytes(file.append(update(first, count)));
        // A file still being written is read through the update as made, or not at all.
        if (!open->isOk() || open->getNumPages() != count || (partial && rebuilt))
            open.reset();
        return open.get();
    }
};

PdfPages::PdfPages(std::unique_ptr<Document> document) : m_document(std::move(document)) {}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::open(const std::function<bool(Mapping&)>& fill,
                                         const PdfSoFar* soFar)
{
    prepareLibrary();
    auto document = std::make_unique<Document>();
    if (fill(document->file)) {
        if (soFar)
            document->loadPart(*soFar);
        else
            document->load();
    }
    return std::unique_ptr<PdfPages>(new PdfPages(std::move(document)));
}

std::unique_ptr<PdfPages> PdfPages::openFile(const QString& path)
{
    return open([&path](Mapping& file) { return file.mapFile(path); });
}

std::unique_ptr<PdfPages> PdfPages::openData(const QByteArray& bytes)
{
    return open([&bytes](Mapping& file) { return file.copyBytes(bytes); });
}

namespace {

int highestNumber(const PdfSoFar& soFar)
{
    int highest = 0;
    for (const auto& object : soFar.objects)
        highest = std::max(highest, object.first);
    return highest;
}

} // namespace

std::unique_ptr<PdfPages> PdfPages::openPartFile(const QString& path, const PdfSoFar& soFar)
{
    return open(
        [&](Mapping& file) {
            return soFar.length > 0 &&
                   file.mapFile(path, soFar.length,
                                (std::size_t(highestNumber(soFar)) + kNumbersAhead) * kObjectRoom);
        },
        &soFar);
}

bool PdfPages::isOk() const
{
    return m_document->ok;
}

int PdfPages::pageCount() const
{
    return int(m_document->pages.size());
}

bool PdfPages::rebuiltTable() const
{
    return m_document->rebuilt;
}

void GrayPage::putOnWhite(int left, int top, int right, int bottom) const
{
    if (!coverage)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y) {
        unsigned char* row = pixels + std::size_t(y) * std::size_t(bytesPerRow);
        unsigned char* drawn = coverage + std::size_t(y) * std::size_t(width);
        for (int x = left; x < right; ++x) {
            // Most pixels are wholly drawn (left as they are) or not drawn at
            // all (white), and are taken eight at a time: where each coverage
            // byte is 0 or 255, the pixel ORed with the coverage's complement
            // is the pixel on white.
            if (x + 8 <= right) {
                std::uint64_t eight;
                std::memcpy(&eight, drawn + x, 8);
                if (((eight ^ (eight >> 1)) & 0x7f7f7f7f7f7f7f7fu) == 0) {
                    std::uint64_t gray;
                    std::memcpy(&gray, row + x, 8);
                    gray |= ~eight;
                    std::memcpy(row + x, &gray, 8);
                    std::memset(drawn + x, 0xff, 8);
                    x += 7;
                    continue;
                }
            }
            // The drawn gray over white by its coverage, rounded as poppler
            // itself puts a page on paper.
            const unsigned mixed = unsigned(row[x]) * drawn[x] + 255u * (255u - drawn[x]);
            row[x] = static_cast<unsigned char>((mixed + (mixed >> 8) + 0x80) >> 8);
            drawn[x] = 255;
        }
    }
}

GrayPage PdfPages::draw(int index, double dpi, bool smooth, bool onWhite)
{
    GrayPage drawn;
    if (!isOk() || index < 0 || index >= pageCount())
        return drawn;
    PDFDoc* pdf = m_document->runFor(index);
    if (!pdf)
        return drawn;
    // Without a paper colour poppler keeps what it drew apart from the paper
    // (its alpha channel), so that the caller can put on paper only the parts
    // it reads.
    SplashOutputDev output(splashModeMono8, 4, false, nullptr, true);
    output.setFontAntialias(false);
    output.setVectorAntialias(smooth);
    output.startDoc(pdf);
    pdf->displayPageSlice(&output, index - m_document->first + 1, dpi, dpi, 0, false, true, false,
                          -1, -1, -1, -1);
    std::shared_ptr<SplashBitmap> bitmap(output.takeBitmap());
    // A file still being written is read through the update as made, or not at all.
    if (!bitmap || !bitmap->getDataPtr() || (m_document->partial && m_document->rebuilt))
        return drawn;
    drawn.pixels = bitmap->getDataPtr();
    drawn.width = bitmap->getWidth();
    drawn.height = bitmap->getHeight();
    drawn.bytesPerRow = bitmap->getRowSize();
    drawn.coverage = bitmap->getAlphaPtr();
    drawn.owner = std::move(bitmap);
    if (onWhite) {
        drawn.putOnWhite(0, 0, drawn.width, drawn.height);
        drawn.coverage = nullptr;
    }
    return drawn;
}

WatchedPdf::WatchedPdf(QFileDevice& file) : m_file(file)
{
    open(QIODevice::WriteOnly);
}

bool WatchedPdf::takeNew(PdfSoFar& found)
{
    if (!m_file.flush())
        return false;
    found = std::move(m_new);
    found.length = m_at;
    m_new = PdfSoFar();
    return true;
}

qint64 WatchedPdf::writeData(const char* data, qint64 size)
{
    const qint64 written = m_file.write(data, size);
    if (written != size) {
        setErrorString(m_file.errorString());
        return -1;
    }
    note(QByteArrayView(data, size));
    m_at += size;
    return size;
}

void WatchedPdf::note(QByteArrayView bytes)
{
    const int opened = m_opened;
    m_opened = -1;
    if (bytes.size() <= 24 && bytes.endsWith(" 0 obj\n")) {
        bool number = false;
        const int object = bytes.chopped(7).toInt(&number);
        if (number && object > 0) {
            m_new.objects.push_back({object, m_at});
            m_opened = object;
        }
        return;
    }
    if (opened < 0)
        return;
    const QByteArrayView body = bytes.trimmed();
    if (!body.startsWith("<<"))
        return;
    const QByteArrayView type = body.sliced(2).trimmed();
    constexpr QByteArrayView kPage("/Type /Page");
    if (type.startsWith(kPage) &&
        (type.size() == kPage.size() ||
         !std::isalnum(static_cast<unsigned char>(type[kPage.size()]))))
        m_new.pages.push_back(opened);
}

} // namespace sheet
