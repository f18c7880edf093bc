#include "sheet/PdfPages.h"

#include <QFile>

#include <GlobalParams.h>
#include <Object.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <XRef.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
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

    bool mapFile(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                        reserve(std::size_t(info.st_size)) &&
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
    bool reserve(std::size_t size)
    {
        m_size = size;
        m_length = size + kUpdateRoom;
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
        text += "xref\n" + std::to_string(catalog) + " 2\n" + entries;
        text += "trailer\n<< /Size " + std::to_string(node + 1) + " /Root " +
                std::to_string(catalog) + " 0 R /Prev " + std::to_string(tableOffset) +
                " >>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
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
        if (!open->isOk() || open->getNumPages() != count)
            open.reset();
        return open.get();
    }
};

PdfPages::PdfPages(std::unique_ptr<Document> document) : m_document(std::move(document)) {}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::open(const std::function<bool(Mapping&)>& fill)
{
    prepareLibrary();
    auto document = std::make_unique<Document>();
    if (fill(document->file))
        document->load();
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

GrayPage PdfPages::draw(int index, double dpi)
{
    GrayPage drawn;
    if (!isOk() || index < 0 || index >= pageCount())
        return drawn;
    PDFDoc* pdf = m_document->runFor(index);
    if (!pdf)
        return drawn;
    SplashColor white;
    white[0] = 0xff;
    SplashOutputDev output(splashModeMono8, 4, false, white, true);
    output.setFontAntialias(false);
    output.setVectorAntialias(false);
    output.startDoc(pdf);
    pdf->displayPageSlice(&output, index - m_document->first + 1, dpi, dpi, 0, false, true, false,
                          -1, -1, -1, -1);
    std::shared_ptr<SplashBitmap> bitmap(output.takeBitmap());
    if (!bitmap || !bitmap->getDataPtr())
        return drawn;
    drawn.pixels = bitmap->getDataPtr();
    drawn.width = bitmap->getWidth();
    drawn.height = bitmap->getHeight();
    drawn.bytesPerRow = bitmap->getRowSize();
    drawn.owner = std::move(bitmap);
    return drawn;
}

} // namespace sheet
