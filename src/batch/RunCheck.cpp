/*
 * Tests a run's texts by making each symbol in process, and words what failed for the question
 * shown before the run. checkItemsAnswering splits the list between two threads running
 * checkItems, handles window events while they work, then joins and sorts their findings. The
 * threads read the texts and the request by reference and share two atomics, so neither list nor
 * request may change until it returns. itemCheckSummary looks texts up by position, so it needs
 * the same list that was checked and at least one failure.
 */
#include "batch/RunCheck.h"

#include "batch/RunMessages.h"
#include "pipeline/ItemImage.h"

#include "encoder/failure.h"
#include "encoder/modes.h"
#include "encoder/values.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <future>

namespace batch {

namespace {

// How many texts the summary names; how much of each it shows.
constexpr qsizetype kNamedTexts = 3;
constexpr qsizetype kNamedLength = 40;

// How long the window waits for the check at a time before it handles its
// events again.
constexpr std::chrono::milliseconds kSlice{50};

QString number(qsizetype n)
{
    return QLocale(QLocale::English).toString(n);
}

// A text as the summary names it: on one line, in quotes, long ones cut.
QString named(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        // Line breaks, tabs and NULs are control characters; each becomes one space, so the length
        // stays the same.
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    if (line.size() > kNamedLength) {
        qsizetype cut = kNamedLength;
        // A cut after 40 units could split a surrogate pair. When unit 40 is the first half of
        // one, the cut moves to 39 and the pair is dropped whole.
        if (line.at(cut - 1).isHighSurrogate())
            --cut;
        line = line.left(cut) + QStringLiteral("…");
    }
    return u'"' + line + u'"';
}

// Why a text failed, as far as the advice goes.
enum class Trouble { Characters, HandOver, Length };

// Works by elimination and only makes sense for a text that has already failed: a text that
// encodes well would also come out as Length.
Trouble troubleOf(const QString& text, encoder::Mode mode)
{
    if (handOverProblem(text) != HandOver::Possible)
        return Trouble::HandOver;
    try {
        encoder::checkTextFitsMode(text.toStdString(), mode);
    } catch (const encoder::Failure&) {
        return Trouble::Characters;
    }
    return Trouble::Length;
}

QString datatypeLabel(encoder::Mode mode)
{
    // A mode may have no label; the empty string then makes the summary say "the chosen options".
    const char* label = encoder::modeInfo(mode).label;
    return label ? QLatin1String(label) : QString();
}

} // namespace

std::vector<Unencodable> checkItems(const QStringList& texts, const encoder::EncodeRequest& request,
                                    qsizetype first, qsizetype step,
                                    std::atomic<qsizetype>* checked, const std::atomic<bool>* stop)
{
    std::vector<Unencodable> found;
    // With first 1 and step 2, a list of five texts has indexes 1 and 3 checked here, reported as
    // positions 2 and 4. The step must be above zero or the loop would not advance.
    for (qsizetype i = first; i < texts.size(); i += step) {
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        const ItemModules made = makeItemModules(request, texts[i]);
        if (!made.made())
            found.push_back({i + 1, made.reason});
        // Relaxed order is enough: the count only shows progress, and the findings reach the
        // caller through the future.
        if (checked)
            checked->fetch_add(1, std::memory_order_relaxed);
    }
    return found;
}

std::optional<ItemCheck> checkItemsAnswering(const QStringList& texts,
                                             const encoder::EncodeRequest& request,
                                             const std::function<bool(qsizetype)>& between)
{
    // Declared before the futures so that they outlive them: a future from std::async waits for
    // its thread when destroyed, and the threads use both atomics until they end.
    std::atomic<qsizetype> checked{0};
    std::atomic<bool> stop{false};
    constexpr qsizetype kThreads = 2;
    std::future<std::vector<Unencodable>> parts[kThreads];
    // The async policy matters: a deferred task never becomes ready in wait_for, so the loop below
    // would not end. std::cref keeps std::async from copying the list for each thread.
    for (qsizetype t = 0; t < kThreads; ++t)
        parts[t] = std::async(std::launch::async, checkItems, std::cref(texts), std::cref(request),
                              t, kThreads, &checked, &stop);
    for (auto& part : parts) {
        while (part.wait_for(kSlice) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(kSlice.count()));
            // Once stopped, `between` is not asked again, but the loop goes on waiting, since each
            // thread sees the flag only after its current text.
            if (!stop && !between(checked.load()))
                stop = true;
        }
    }
    ItemCheck check;
    check.total = texts.size();
    for (auto& part : parts) {
        std::vector<Unencodable> found = part.get();
        check.unencodable.insert(check.unencodable.end(), found.begin(), found.end());
    }
    // A stopped check has covered only some of the texts, so its findings are dropped rather than
    // shown as complete.
    if (stop)
        return std::nullopt;
    // Each part is in order by itself, but joined they run like 1, 3, 5, 2, 4. The summary names
    // the first entries, so list order has to be restored.
    std::sort(check.unencodable.begin(), check.unencodable.end(),
              [](const Unencodable& a, const Unencodable& b) { return a.position < b.position; });
    return check;
}

QString itemCheckSummary(const ItemCheck& check, const QStringList& texts,
                         const encoder::EncodeRequest& request)
{
    const qsizetype failing = qsizetype(check.unencodable.size());
    const QString label = datatypeLabel(request.mode);
    const QString with = label.isEmpty() ? QStringLiteral("the chosen options") : label;
    QStringList names;
    for (qsizetype i = 0; i < std::min(failing, kNamedTexts); ++i)
        names.append(named(texts.at(check.unencodable[i].position - 1)));
    QString list = names.join(QStringLiteral(", "));
    // With five failing texts, three are named and "and 2 more" follows.
    if (failing > kNamedTexts)
        list += QStringLiteral(" and %1 more").arg(number(failing - kNamedTexts));

    QStringList lines;
    // All values go into one arg call, which replaces the markers in a single pass; with chained
    // calls a "%1" inside a named text could be taken for a marker.
    lines.append(QStringLiteral("%1 of %2 %3 cannot be encoded with %4: %5.")
                     .arg(number(failing), number(check.total),
                          check.total == 1 ? QStringLiteral("text") : QStringLiteral("texts"), with,
                          list));
    // front() needs a failing item, and its reason belongs to the text in names.front(), as both
    // come from the first entry.
    QString reason = inWindowWords(check.unencodable.front().reason);
    if (reason.startsWith(QStringLiteral("data: ")))
        reason.remove(0, 6);
    lines.append(names.front() + QStringLiteral(": ") + reason);

    bool characters = false;
    bool handOver = false;
    bool length = false;
    // Goes through all failing texts, not just the named ones, and collects flags, so each piece
    // of advice appears at most once however many texts need it.
    for (const Unencodable& item : check.unencodable) {
        switch (troubleOf(texts.at(item.position - 1), request.mode)) {
        case Trouble::Characters:
            characters = true;
            break;
        case Trouble::HandOver:
            handOver = true;
            break;
        case Trouble::Length:
            length = true;
            break;
        }
    }
    const QString binary = datatypeLabel(encoder::Mode::Byte);
    if (characters)
        lines.append(QStringLiteral("To encode any character, choose \"%1\" under \"Datatype or "
                                    "Mode\".")
                         .arg(binary));
    if (length)
        lines.append(QStringLiteral("For longer texts, choose a lower \"Error Correction Level\" "
                                    "(L holds the most), or shorten them."));
    if (handOver)
        lines.append(QStringLiteral("Texts holding a NUL character or longer than any code holds "
                                    "cannot be encoded at all: remove them from the list."));
    lines.append(QStringLiteral("%1 makes the other images and shows a message for each text "
                                "that fails; Cancel writes nothing.")
                     .arg(runAnywayButton()));
    return lines.join(QStringLiteral("\r\n"));
}

QString runAnywayButton()
{
    return QStringLiteral("Run Anyway");
}

} // namespace batch
