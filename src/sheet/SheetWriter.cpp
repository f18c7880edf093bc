#include "sheet/SheetWriter.h"

#include "pipeline/ImageCopy.h"
#include "sheet/PdfPages.h"
#include "sheet/SheetPainter.h"
#include "util/DisplayText.h"
#include "util/StatementFailure.h"
#include "verify/ReadBack.h"
#include "verify/Stress.h"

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
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sheet {

namespace {

// The clean check renders pages unsmoothed at exactly this many pixels for
// the smallest module, not rounded to a whole dpi: the fewest at which every
// layout, version, colour and logo tried still read, since drawing the
// pixels is most of a check's time. Unsmoothed, poppler darkens every pixel
// a module touches, so that dark modules come out a pixel wider than drawn
// and light ones a pixel narrower: a print gain under which plain codes
// failed print damage. At a whole number of pixels a module that gain is the
// same across a code, and the quick pure reading takes it; at a rounded dpi
// it came and went, and one code in five had to be searched for.
constexpr double kQuickPixelsPerModule = 3;
// So the codes read under print damage, and those the quick rendering did
// not read, are read on the page rendered smoothed (each edge pixel as dark
// as the share of it a module covers, as a camera's sensor takes it) at
// exactly this many pixels a module, so that every edge falls at the same
// place within its pixel across a code.
constexpr double kExactPixelsPerModule = 5;

// The dpi a page is rendered at for a plan: quick, or exact.
double checkDpi(const SheetPlan& plan, bool exact)
{
    return std::clamp((exact ? kExactPixelsPerModule : kQuickPixelsPerModule) /
                          plan.smallestModule * 25.4,
                      72.0, 1200.0);
}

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

// Reads code `index` of a plan on its page's image rendered at `dpi`, clean and
// then under print damage up to stressLevel: what failed, with no message when it read.
Misread readCode(const GrayPage& image, const SheetPlan& plan, qsizetype index, double dpi,
                 int stressLevel)
{
    const double pixelsPerMm = dpi / 25.4;
    // Under print damage the symbol's exact size and place come from its modules.
    const PlacedCode code = placedCode(plan, index, stressLevel > 0);
    // The code with its quiet zone, kept within the page's pixels.
    const int left = std::max(0, int(std::floor(code.code.left() * pixelsPerMm)));
    const int top = std::max(0, int(std::floor(code.code.top() * pixelsPerMm)));
    const int right = std::min(image.width, int(std::ceil(code.code.right() * pixelsPerMm)));
    const int bottom = std::min(image.height, int(std::ceil(code.code.bottom() * pixelsPerMm)));
    image.putOnWhite(left, top, right, bottom);
    const unsigned char* corner =
        image.pixels + std::size_t(top) * std::size_t(image.bytesPerRow) + std::size_t(left);
    if (stressLevel <= 0) {
        const verify::ReadBack read = verify::readBackGray(corner, right - left, bottom - top,
                                                           image.bytesPerRow, code.data);
        return {code.item + 1, read.outcome == verify::ReadBack::Outcome::Match
                                   ? QString()
                                   : misreadText(code, read)};
    }
    const double module = code.moduleSize() * pixelsPerMm;
    const double quiet = code.quietZone * module;
    const QRectF symbol(code.code.left() * pixelsPerMm + quiet - left,
                        code.code.top() * pixelsPerMm + quiet - top, code.modules.width * module,
                        code.modules.width * module);
    const verify::StressRead read =
        verify::readStressedGray(corner, right - left, bottom - top, image.bytesPerRow, code.data,
                                 stressLevel, module, symbol);
    if (read.clean.outcome != verify::ReadBack::Outcome::Match)
        return {code.item + 1, misreadText(code, read.clean)};
    if (read.failedLevel > 0)
        return {code.item + 1, QStringLiteral("its code ") + verify::stressClause(read.failedLevel)};
    return {code.item + 1, QString()};
}

// Renders one page and reads every code on it; what failed goes to misreads.
// Only the codes are put on paper: the rest of the page is never read.
// The clean check reads the quick rendering first, and the codes it did not
// read again on the exact one; a check under print damage reads the exact one.
void checkPage(PdfPages& document, const SheetPlan& plan, int page, int stressLevel,
               std::vector<Misread>& misreads)
{
    const auto cannotDraw = [&] {
        misreads.push_back(
            {0, QStringLiteral("Page %1 of the sheet cannot be drawn.").arg(page + 1)});
    };
    std::vector<qsizetype> unread;
    for (qsizetype i = plan.firstOnPage(page); i < plan.endOfPage(page); ++i)
        unread.push_back(i);
    if (stressLevel <= 0) {
        const double dpi = checkDpi(plan, false);
        const GrayPage quick = document.draw(page, dpi, false, false);
        if (!quick.isValid())
            return cannotDraw();
        unread.erase(std::remove_if(unread.begin(), unread.end(),
                                    [&](qsizetype i) {
                                        return readCode(quick, plan, i, dpi, 0).message.isEmpty();
                                    }),
                     unread.end());
        if (unread.empty())
            return;
    }
    const double dpi = checkDpi(plan, true);
    const GrayPage exact = document.draw(page, dpi, true, false);
    if (!exact.isValid())
        return cannotDraw();
    for (const qsizetype i : unread) {
        Misread failed = readCode(exact, plan, i, dpi, stressLevel);
        if (!failed.message.isEmpty())
            misreads.push_back(std::move(failed));
    }
}

// The threads a check takes.
int checkThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// The report of the misreads of every page, in page order: empty when there
// are none, else the first item's (by its position in the list), and how many
// failed.
QString checkReport(const std::vector<std::vector<Misread>>& pages)
{
    std::vector<Misread> misreads;
    for (const std::vector<Misread>& page : pages)
        misreads.insert(misreads.end(), page.begin(), page.end());
    if (misreads.empty())
        return QString();
    std::stable_sort(misreads.begin(), misreads.end(),
                     [](const Misread& a, const Misread& b) { return a.position < b.position; });
    const Misread& first = misreads.front();
    if (first.position == 0)
        return first.message; // the whole document, or a page, not one code
    QString message = QStringLiteral("Item %1 does not read back from the sheet: %2.")
                          .arg(first.position)
                          .arg(first.message);
    if (misreads.size() > 1)
        message += QStringLiteral(" %1 codes in all failed the check.").arg(misreads.size());
    return message;
}

// Draws the plan's pages into the PDF on the device; pageWritten, when given,
// is told how many pages are complete in the device each time QPdfWriter has
// written a page out (when the next is begun; the last one only with the end).
void drawSheetPdf(QIODevice& device, const SheetPlan& plan, const QString& title,
                  SheetProgress* progress, const std::function<void(int)>& pageWritten = {})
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
        if (p > 0) {
            writer.newPage();
            if (pageWritten)
                pageWritten(p);
        }
        paintPage(painter, plan, p, kPdfUnitsPerMm);
        advance(progress);
    }
}

// Runs work on this thread and on threads - 1 more; rethrows what the first
// of them to fail threw (a stop, or running out of memory).
void onThreads(int threads, const std::function<void()>& work)
{
    std::mutex lock;
    std::exception_ptr failed;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            if (!failed)
                failed = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back(guarded);
    guarded();
    for (std::thread& other : others)
        other.join();
    if (failed)
        std::rethrow_exception(failed);
}

// The pages a check reads at a time from a shared document: few, so that
// the threads share the last pages too.
constexpr int kPagesPerClaim = 8;

// The misreads of every page of a sheet, kept by page, so that the report
// does not depend on which thread read which page, nor when.
class PageChecks
{
public:
    PageChecks(const SheetPlan& plan, int stressLevel)
        : m_plan(plan), m_stressLevel(stressLevel),
          m_found(std::size_t(std::max(plan.pages, 0)))
    {
    }

    // Reads a page (again) and keeps what failed; true when every code read.
    // One thread reads a page at a time.
    bool check(PdfPages& document, int page)
    {
        std::vector<Misread>& found = m_found[std::size_t(page)];
        found.clear();
        checkPage(document, m_plan, page, m_stressLevel, found);
        return found.empty();
    }

    QString report() const { return checkReport(m_found); }

private:
    const SheetPlan& m_plan;
    const int m_stressLevel;
    std::vector<std::vector<Misread>> m_found;
};

const QString& unreadableSheet()
{
    static const QString message = QStringLiteral("The sheet's PDF cannot be read back.");
    return message;
}

// True when the document opened is the plan's sheet.
bool readable(const PdfPages& document, const SheetPlan& plan)
{
    return document.isOk() && document.pageCount() == std::max(plan.pages, 1);
}

// Reads every page of the document that load gives (one for each thread).
QString checkDocument(const std::function<std::unique_ptr<PdfPages>()>& load,
                      const SheetPlan& plan, int stressLevel, SheetProgress* progress)
{
    begin(progress, SheetStep::Checking, plan.pages);
    PageChecks checks(plan, stressLevel);
    std::atomic<int> next{0};
    std::atomic<bool> unreadable{false};
    const int claims = (plan.pages + kPagesPerClaim - 1) / kPagesPerClaim;
    onThreads(std::clamp(claims, 1, checkThreads()), [&] {
        const std::unique_ptr<PdfPages> document = load();
        if (!readable(*document, plan)) {
            unreadable = true;
            return;
        }
        for (int first = kPagesPerClaim * next++; first < plan.pages;
             first = kPagesPerClaim * next++) {
            for (int page = first; page < std::min(first + kPagesPerClaim, plan.pages); ++page) {
                checks.check(*document, page);
                advance(progress);
            }
        }
    });
    return unreadable ? unreadableSheet() : checks.report();
}

// The check of a sheet while it is drawn. Threads of its own read the pages
// already written from the file as it is so far, while the caller draws the
// next ones; once the file is finished, every thread reads what is left from
// the finished file, together with the pages whose early reading failed, so
// that whatever the report says is the finished file's.
class DrawnSheetCheck
{
public:
    DrawnSheetCheck(const QString& path, const SheetPlan& plan, int stressLevel,
                    SheetProgress* progress)
        : m_path(path), m_plan(plan), m_checks(plan, stressLevel), m_progress(progress)
    {
        for (int t = 1; t < checkThreads(); ++t)
            m_helpers.emplace_back([this] { help(); });
    }

    ~DrawnSheetCheck()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_abandoned = true;
        }
        m_changed.notify_all();
        for (std::thread& helper : m_helpers)
            helper.join();
    }

    DrawnSheetCheck(const DrawnSheetCheck&) = delete;
    DrawnSheetCheck& operator=(const DrawnSheetCheck&) = delete;

    // More of the file is written: the objects and pages found in it.
    void written(PdfSoFar found)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_soFar.length = found.length;
            m_soFar.objects.insert(m_soFar.objects.end(), found.objects.begin(),
                                   found.objects.end());
            m_soFar.pages.insert(m_soFar.pages.end(), found.pages.begin(), found.pages.end());
        }
        m_changed.notify_all();
    }

    // What the drawing thread found cannot be followed: the pages are read
    // from the finished file alone.
    void notFollowed()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_followed = false;
    }

    // The file is finished and closed: reads what is left on every thread and
    // returns the report.
    QString finish()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_finished = true;
        }
        m_changed.notify_all();
        {
            const std::lock_guard<std::mutex> hold(m_countLock);
            begin(m_progress, SheetStep::Checking, m_plan.pages);
            m_counting = true;
            if (m_early > 0)
                advance(m_progress, m_early);
        }
        readFinished();
        for (std::thread& helper : m_helpers)
            helper.join();
        m_helpers.clear();
        if (m_failed)
            std::rethrow_exception(m_failed);
        // Pages whose early reading failed after the others had finished.
        if (!m_again.empty())
            readFinished();
        return m_unreadable ? unreadableSheet() : m_checks.report();
    }

private:
    // A helper: reads pages early while they are drawn, then the rest.
    void help()
    {
        try {
            readEarly();
            readFinished();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (!m_failed)
                m_failed = std::current_exception();
        }
    }

    // Reads the pages written so far in runs, each from one opening of the
    // file as written until then, until the file is finished.
    void readEarly()
    {
        for (;;) {
            PdfSoFar soFar;
            int from = 0;
            int to = 0;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_changed.wait(hold, [this] {
                    return m_abandoned || m_finished || !m_followed ||
                           int(m_soFar.pages.size()) > m_next;
                });
                if (m_abandoned || m_finished || !m_followed)
                    return;
                from = m_next;
                to = std::min({int(m_soFar.pages.size()), from + PdfPages::kPagesPerOpening,
                               m_plan.pages});
                m_next = to;
                soFar = m_soFar;
            }
            const std::unique_ptr<PdfPages> document =
                PdfPages::openPartFile(m_path, soFar);
            if (!document->isOk())
                notFollowed();
            for (int page = from; page < to; ++page) {
                if (stopping())
                    return;
                if (document->isOk() && m_checks.check(*document, page)) {
                    count();
                } else {
                    const std::lock_guard<std::mutex> hold(m_lock);
                    m_again.push_back(page);
                }
            }
        }
    }

    // Reads the pages not yet read, and those to read again, from the finished file.
    void readFinished()
    {
        std::unique_ptr<PdfPages> document;
        std::vector<int> pages;
        while (claim(pages)) {
            if (!document) {
                document = PdfPages::openFile(m_path);
                if (!readable(*document, m_plan)) {
                    m_unreadable = true;
                    return;
                }
            }
            for (const int page : pages) {
                if (stopping())
                    return;
                m_checks.check(*document, page);
                count();
            }
        }
    }

    // The next few pages to read from the finished file: first those to read again.
    bool claim(std::vector<int>& pages)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        pages.clear();
        if (m_unreadable || m_abandoned || (m_progress && m_progress->stopRequested()))
            return false;
        while (!m_again.empty() && int(pages.size()) < kPagesPerClaim) {
            pages.push_back(m_again.front());
            m_again.pop_front();
        }
        while (m_again.empty() && m_next < m_plan.pages && int(pages.size()) < kPagesPerClaim)
            pages.push_back(m_next++);
        return !pages.empty();
    }

    // A page read: counted on the progress once the check's step has begun.
    void count()
    {
        const std::lock_guard<std::mutex> hold(m_countLock);
        if (m_counting)
            advance(m_progress);
        else
            ++m_early;
    }

    bool stopping()
    {
        if (m_progress && m_progress->stopRequested())
            return true;
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_abandoned;
    }

    const QString m_path;
    const SheetPlan& m_plan;
    PageChecks m_checks;
    SheetProgress* m_progress;
    std::vector<std::thread> m_helpers;

    std::mutex m_lock; // guards what follows
    std::condition_variable m_changed;
    PdfSoFar m_soFar;
    int m_next = 0; // the first page no thread has taken
    std::deque<int> m_again;
    bool m_followed = true;
    bool m_finished = false;
    bool m_abandoned = false;
    std::atomic<bool> m_unreadable{false};
    std::exception_ptr m_failed;

    std::mutex m_countLock;
    bool m_counting = false;
    qint64 m_early = 0;
};

[[noreturn]] void cannotSave(const QString& target, const QString& reason)
{
    throw StatementFailure(
        QStringLiteral("Cannot save \"%1\": %2").arg(shortenedForDisplay(target), reason));
}

} // namespace

void writeSheetPdf(QIODevice& device, const SheetPlan& plan, const QString& title,
                   SheetProgress* progress)
{
    drawSheetPdf(device, plan, title, progress);
}

QByteArray sheetPdf(const SheetPlan& plan, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeSheetPdf(buffer, plan, title);
    return bytes;
}

QString checkSheetPdf(const QByteArray& pdf, const SheetPlan& plan, SheetProgress* progress,
                      int stressLevel)
{
    return checkDocument([&pdf] { return PdfPages::openData(pdf); }, plan, stressLevel,
                         progress);
}

QString checkSheetFile(const QString& path, const SheetPlan& plan, SheetProgress* progress,
                       int stressLevel)
{
    return checkDocument([&path] { return PdfPages::openFile(path); }, plan, stressLevel,
                         progress);
}

std::optional<QString> writeCheckedSheet(QFileDevice& file, const SheetPlan& drawn,
                                         const SheetPlan& expected, const QString& title,
                                         SheetProgress* progress, int stressLevel)
{
    DrawnSheetCheck checking(file.fileName(), expected, stressLevel, progress);
    {
        WatchedPdf watched(file);
        int followed = 0;
        drawSheetPdf(watched, drawn, title, progress, [&](int complete) {
            PdfSoFar found;
            if (followed < 0)
                return;
            if (!watched.takeNew(found) || (followed += int(found.pages.size())) != complete) {
                // Not as expected: the pages are read from the finished file alone.
                followed = -1;
                checking.notFollowed();
                return;
            }
            checking.written(std::move(found));
        });
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return checking.finish();
}

QString sheetFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".pdf") : chosen;
}

void makeSheet(const QStringList& texts, const QStringList& names,
               const encoder::EncodeRequest& request, const SheetOptions& options, bool check,
               const QString& target, SheetProgress* progress, int stressLevel)
{
    const SheetPlan plan = planSheet(texts, names, request, options, progress);
    // A short hidden name beside the target: the rename that puts the sheet
    // in place stays within the target's own folder and file system.
    const QFileInfo info(target);
    QTemporaryFile part(info.absolutePath() + QStringLiteral("/.XXXXXX.part"));
    if (!part.open())
        cannotSave(target, part.errorString());
    if (check) {
        const std::optional<QString> problem =
            writeCheckedSheet(part, plan, plan, info.completeBaseName(), progress, stressLevel);
        if (!problem)
            cannotSave(target, part.errorString());
        part.close();
        if (!problem->isEmpty())
            throw SheetError(*problem + QStringLiteral(" The sheet was not saved."));
    } else {
        writeSheetPdf(part, plan, info.completeBaseName(), progress);
        if (!part.flush() || part.error() != QFileDevice::NoError)
            cannotSave(target, part.errorString());
        part.close();
    }
    begin(progress, SheetStep::Saving, 1);
    batch::copyReplacing(part.fileName(), target);
    // Renamed into place: nothing is left to remove.
    part.setAutoRemove(false);
    advance(progress);
}

} // namespace sheet
