#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFileDevice;

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sheet {

// A page drawn in 8-bit gray, top row first; invalid when it could not be drawn.
struct GrayPage
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    // How much of each pixel was drawn on (rows of width bytes), while parts
    // of the page are not yet on paper; null once all of it is.
    unsigned char* coverage = nullptr;
    std::shared_ptr<const void> owner; // keeps the pixels

    bool isValid() const { return pixels != nullptr; }
    // Puts the pixels from (left, top) to before (right, bottom) on white
    // paper, as printed: what was drawn over white, white where nothing was.
    // Each pixel is put on paper once, however often it is asked for.
    void putOnWhite(int left, int top, int right, int bottom) const;
};

// What is known of a PDF while it is still being written: the bytes written
// so far, and the objects complete within them (each number with its
// offset), among them the page objects, in page order.
struct PdfSoFar
{
    qint64 length = 0;
    std::vector<std::pair<int, qint64>> objects;
    std::vector<int> pages;
};

// Passes what QPdfWriter writes on to a file and notes where each object
// starts, so that the pages already written can be read (PdfPages::openPartFile)
// while the next are drawn. QPdfWriter writes the "N 0 obj" line that opens
// each object with a call of its own, and a page's dictionary ("<<" and
// "/Type /Page") with the next; all else only goes through.
class WatchedPdf : public QIODevice
{
public:
    explicit WatchedPdf(QFileDevice& file);
    bool isSequential() const override { return true; }

    // The objects and pages found since the last call, with the length
    // written so far, flushed to the file: to be called between pages, when
    // every object begun is complete. False when the file cannot be written.
    bool takeNew(PdfSoFar& found);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void note(QByteArrayView bytes);

    QFileDevice& m_file;
    qint64 m_at = 0;
    int m_opened = -1; // the object whose opening line came last
    PdfSoFar m_new;
};

// Reads the pages of a PDF and draws each in gray, in memory that does not
// grow with the page count. poppler keeps every page object up to the last
// one read (kilobytes a page) for as long as the document is open, so the
// reader opens the document afresh for each run of kPagesPerOpening pages,
// seen through a small appended update whose page tree holds only those
// pages; the file itself is mapped, never changed. One reader serves one
// thread.
class PdfPages
{
public:
    static constexpr int kPagesPerOpening = 256;

    // Opens a file, or a copy of the bytes given.
    static std::unique_ptr<PdfPages> openFile(const QString& path);
    static std::unique_ptr<PdfPages> openData(const QByteArray& bytes);
    // Opens the first soFar.length bytes of a file still being written, which
    // has no cross-reference table yet: the update that shows each run of
    // pages also lists the objects soFar found. Objects not written yet (a
    // font, which is written last) read as none, so text may be missing;
    // what such a reading finds is to be confirmed on the finished file.
    static std::unique_ptr<PdfPages> openPartFile(const QString& path, const PdfSoFar& soFar);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // False when the file is not a PDF poppler can read.
    bool isOk() const;
    int pageCount() const;
    // Draws page index (from 0) at dpi on white. Quickest when pages are
    // drawn in runs of kPagesPerOpening from a multiple of it. Without
    // smoothing, every pixel a filled shape touches is dark, so that a run
    // of dark modules comes out about a pixel wider than drawn; smoothed,
    // each edge pixel is as dark as the share of it the shape covers.
    // With onWhite false, the page comes back as drawn, and only what the
    // caller puts on white (GrayPage::putOnWhite) reads as on paper: the
    // quickest way to read a few parts of a page.
    GrayPage draw(int index, double dpi, bool smooth = false, bool onWhite = true);
    // True when poppler had to rebuild a cross-reference table: a damaged
    // file, or an update it did not understand.
    bool rebuiltTable() const;

private:
    class Mapping;
    struct Document;
    static std::unique_ptr<PdfPages> open(const std::function<bool(Mapping&)>& fill,
                                          const PdfSoFar* soFar = nullptr);
    explicit PdfPages(std::unique_ptr<Document> document);
    std::unique_ptr<Document> m_document;
};

} // namespace sheet
