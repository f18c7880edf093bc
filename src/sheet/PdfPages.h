#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace sheet {

// A page drawn in 8-bit gray, top row first; invalid when it could not be drawn.
struct GrayPage
{
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::shared_ptr<const void> owner; // keeps the pixels

    bool isValid() const { return pixels != nullptr; }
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
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // False when the file is not a PDF poppler can read.
    bool isOk() const;
    int pageCount() const;
    // Draws page index (from 0) at dpi, without smoothing edges, on white.
    // Quickest when pages are drawn in runs of kPagesPerOpening from a
    // multiple of it.
    GrayPage draw(int index, double dpi);
    // True when poppler had to rebuild a cross-reference table: a damaged
    // file, or an update it did not understand.
    bool rebuiltTable() const;

private:
    class Mapping;
    struct Document;
    static std::unique_ptr<PdfPages> open(const std::function<bool(Mapping&)>& fill);
    explicit PdfPages(std::unique_ptr<Document> document);
    std::unique_ptr<Document> m_document;
};

} // namespace sheet
