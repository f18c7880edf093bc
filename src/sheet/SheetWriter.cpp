#include "sheet/SheetWriter.h"

#include "pipeline/ImageCopy.h"
#include "sheet/PdfPages.h"
#include "sheet/SheetPainter.h"
#include "util/DisplayText.h"
#include "util/StatementFailure.h"
#include "verify/ReadBack.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sheet {

namespace {

// The check renders pages so that the smallest module takes at least this
// many pixels: enough for a sure read, few enough to keep it quick.
constexpr double kCheckPixelsPerModule = 4;

// A failed read of one code: its position in the list and what was found.
struct Misread
{
    qsizetype position = 0;
    QString message;
};

// What a failed read of a code found, as a clause.
QString misreadText(const PlacedCode& code, const verify::ReadBack& read)
{
    const QString text = shortenedForDisplay(QString::fromUtf8(code.data));
    switch (read.outcome) {
    case verify::ReadBack::Outcome::Mismatch:
        return QStringLiteral("its code reads as %1 instead of %2")
            .arg(shortenedForDisplay(QString::fromUtf8(read.found)), text);
    case verify::ReadBack::Outcome::NoSymbol:
    case verify::ReadBack::Outcome::Unreadable:
    case verify::ReadBack::Outcome::Match:
        break;
    }
    return QStringLiteral("no code can be read where %1 should be").arg(text);
}

// Renders one page and reads every code on it; what failed goes to misreads.
void checkPage(PdfPages& document, const SheetPlan& plan, int page, double dpi,
               std::vector<Misread>& misreads)
{
    const GrayPage image = document.draw(page, dpi);
    if (!image.isValid()) {
        misreads.push_back(
            {0, QStringLiteral("Page %1 of the sheet cannot be drawn.").arg(page + 1)});
        return;
    }
    const double pixelsPerMm = dpi / 25.4;
    const qsizetype end = plan.endOfPage(page);
    const unsigned char* pixels = image.pixels;
    for (qsizetype i = plan.firstOnPage(page); i < end; ++i) {
        const PlacedCode code = placedCode(plan, i, false);
        // The code with its quiet zone, kept within the page's pixels.
        const int left = std::max(0, int(std::floor(code.code.left() * pixelsPerMm)));
        const int top = std::max(0, int(std::floor(code.code.top() * pixelsPerMm)));
        const int right = std::min(image.width, int(std::ceil(code.code.right() * pixelsPerMm)));
        const int bottom =
            std::min(image.height, int(std::ceil(code.code.bottom() * pixelsPerMm)));
        const verify::ReadBack read =
            verify::readBackGray(pixels + std::size_t(top) * std::size_t(image.bytesPerRow) +
                                     std::size_t(left),
                                 right - left, bottom - top, image.bytesPerRow, code.data);
        if (read.outcome != verify::ReadBack::Outcome::Match)
            misreads.push_back({code.item + 1, misreadText(code, read)});
    }
}

} // namespace

void writeSheetPdf(QIODevice& device, const SheetPlan& plan, const QString& title,
                   SheetProgress* progress)
{
    begin(progress, SheetStep::Drawing, std::max(plan.pages, 1));
    QPdfWriter writer(&device);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Varnholt"));
    const QSizeF page = plan.options.layout.pageMm();
    writer.setPageLayout(QPageLayout(QPageSize(page, QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF()));
    writer.setResolution(int(std::lround(kPdfUnitsPerMm * 25.4)));
    QPainter painter(&writer);
    // Each page goes out to the device as it is finished.
    for (int p = 0; p < std::max(plan.pages, 1); ++p) {
        if (p > 0)
            writer.newPage();
        paintPage(painter, plan, p, kPdfUnitsPerMm);
        advance(progress);
    }
}

QByteArray sheetPdf(const SheetPlan& plan, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSheetPdf(buffer, plan, title);
    return bytes;
}

namespace {

// Reads every page of the document that load gives (one for each thread).
QString checkDocument(const std::function<std::unique_ptr<PdfPages>()>& load,
                      const SheetPlan& plan, SheetProgress* progress)
{
    const double dpi =
        std::clamp(std::ceil(kCheckPixelsPerModule / plan.smallestModule * 25.4), 72.0, 1200.0);
    begin(progress, SheetStep::Checking, plan.pages);

    // Runs of pages are shared out among the threads; each has a reader of its own.
    std::atomic<int> next{0};
    std::mutex found;
    std::vector<Misread> misreads;
    std::exception_ptr stopped;
    const auto work = [&] {
        std::vector<Misread> own;
        try {
            const std::unique_ptr<PdfPages> document = load();
            if (!document->isOk() || document->pageCount() != std::max(plan.pages, 1)) {
                own.push_back({0, QStringLiteral("The sheet's PDF cannot be read back.")});
            } else {
                // Runs of pages, each read from one opening of the document.
                constexpr int run = PdfPages::kPagesPerOpening;
                for (int first = run * next++; first < plan.pages; first = run * next++) {
                    for (int page = first; page < std::min(first + run, plan.pages); ++page) {
                        checkPage(*document, plan, page, dpi, own);
                        advance(progress);
                    }
                }
            }
        } catch (const SheetStopped&) {
            // The others stop at their next page too.
            const std::lock_guard<std::mutex> lock(found);
            stopped = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(found);
        misreads.insert(misreads.end(), own.begin(), own.end());
    };
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> others;
    const int runs = (plan.pages + PdfPages::kPagesPerOpening - 1) / PdfPages::kPagesPerOpening;
    for (int t = 1; t < threads && t < runs; ++t)
        others.emplace_back(work);
    work();
    for (std::thread& other : others)
        other.join();
    if (stopped)
        std::rethrow_exception(stopped);
    if (misreads.empty())
        return QString();
    std::sort(misreads.begin(), misreads.end(),
              [](const Misread& a, const Misread& b) { return a.position < b.position; });
    const Misread& first = misreads.front();
    if (first.position == 0)
        return first.message; // the whole document, not one code
    QString message = QStringLiteral("Item %1 does not read back from the sheet: %2.")
                          .arg(first.position)
                          .arg(first.message);
    if (misreads.size() > 1)
        message += QStringLiteral(" %1 codes in all failed the check.").arg(misreads.size());
    return message;
}

[[noreturn]] void cannotSave(const QString& target, const QString& reason)
{
    throw StatementFailure(
        QStringLiteral("Cannot save \"%1\": %2").arg(shortenedForDisplay(target), reason));
}

} // namespace

QString checkSheetPdf(const QByteArray& pdf, const SheetPlan& plan, SheetProgress* progress)
{
    return checkDocument([&pdf] { return PdfPages::openData(pdf); }, plan, progress);
}

QString checkSheetFile(const QString& path, const SheetPlan& plan, SheetProgress* progress)
{
    return checkDocument([&path] { return PdfPages::openFile(path); }, plan, progress);
}

QString sheetFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".pdf") : chosen;
}

void makeSheet(const QStringList& texts, const QStringList& names,
               const encoder::EncodeRequest& request, const SheetOptions& options, bool check,
               const QString& target, SheetProgress* progress)
{
    const SheetPlan plan = planSheet(texts, names, request, options, progress);
    // A short hidden name beside the target: the rename that puts the sheet
    // in place stays within the target's own folder and file system.
    const QFileInfo info(target);
    QTemporaryFile part(info.absolutePath() + QStringLiteral("/.XXXXXX.part"));
    if (!part.open())
        cannotSave(target, part.errorString());
    writeSheetPdf(part, plan, info.completeBaseName(), progress);
    if (!part.flush() || part.error() != QFileDevice::NoError)
        cannotSave(target, part.errorString());
    part.close();
    if (check) {
        const QString problem = checkSheetFile(part.fileName(), plan, progress);
        if (!problem.isEmpty())
            throw SheetError(problem + QStringLiteral(" The sheet was not saved."));
    }
    begin(progress, SheetStep::Saving, 1);
    batch::copyReplacing(part.fileName(), target);
    // Renamed into place: nothing is left to remove.
    part.setAutoRemove(false);
    advance(progress);
}

} // namespace sheet
