#include "pipeline/HeadlessRun.h"

#include "pipeline/FileNameRule.h"
#include "pipeline/SaveStep.h"
#include "util/StatementFailure.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace batch {

namespace {

// How often a waiting run looks at the stop flag, which a signal handler sets
// and so cannot wake anyone.
constexpr std::chrono::milliseconds kStopPoll(50);

// Threads hand items to each other this many at a time: a thread that waits
// is woken once a batch is ready rather than for every item, since waking a
// thread costs about as much as saving a small image.
constexpr qsizetype kBatch = 16;

// One item on its way: made by a worker, then saved by the run's own thread.
struct Slot
{
    QString text;
    QString name;
    ItemImage image;
    QString checkMessage; // a failed read-back check
    bool readReversed = false; // it read back only with light and dark swapped
    int margin = -1;           // the stress levels it read at, when measured
    bool made = false;
};

} // namespace

HeadlessRun::HeadlessRun(const HeadlessSettings& settings)
    : m_settings(settings), m_request(encoderRequestFor(settings.image))
{
    m_settings.jobs = std::max(1, m_settings.jobs);
}

void HeadlessRun::run(const ItemSource& source, const ItemSink& sink,
                      const std::atomic<bool>& stop)
{
    // Items in flight at most: enough to keep every worker busy while an item
    // waits for a slow one before it, few enough to bound memory.
    const qsizetype window = 64 + 32 * qsizetype(m_settings.jobs);
    const options::ImageFormat format = m_settings.image.format;
    const QString extension = options::fileExtension(format);
    const int stressLevel = requiredStressLevel(m_settings.image);

    std::mutex lock;
    std::condition_variable workReady;
    std::condition_variable itemMade;
    std::deque<Slot> inFlight;         // inFlight[i] is the item at position first + i
    std::deque<qsizetype> work;        // positions waiting for a worker
    qsizetype first = 1;               // the next position to save
    qsizetype wanted = 0;              // the saver waits until this many first items are made
    bool closing = false;
    // Whether the first `count` items in flight are all made. Called with the lock held.
    const auto frontMade = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            if (!inFlight[std::size_t(i)].made)
                return false;
        }
        return true;
    };

    auto worker = [&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            workReady.wait(held, [&] { return closing || !work.empty(); });
            if (closing)
                return;
            const qsizetype position = work.front();
            work.pop_front();
            const Slot& waiting = inFlight[std::size_t(position - first)];
            const QString text = waiting.text;
            const ItemCaption caption = captionFor(m_settings.image, text, waiting.name, position);
            held.unlock();
            ItemImage image = makeItemImage(m_request, text, caption);
            QString checkMessage;
            bool readReversed = false;
            int margin = -1;
            if (image.made() && m_settings.verify)
                checkMessage = checkItemImage(image.bytes, format, text, &readReversed,
                                              stressLevel, m_settings.margins ? &margin : nullptr);
            held.lock();
            Slot& slot = inFlight[std::size_t(position - first)];
            slot.image = std::move(image);
            slot.checkMessage = std::move(checkMessage);
            slot.readReversed = readReversed;
            slot.margin = margin;
            slot.made = true;
            if (wanted > 0 && position - first < wanted && frontMade(wanted))
                itemMade.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < m_settings.jobs; ++i)
        workers.emplace_back(worker);

    SaveStep step;
    if (!m_settings.reserved.isEmpty())
        step.reserve(m_settings.reserved);
    qsizetype next = 1; // the next position to take from the source
    bool sourceDone = false;
    std::vector<Slot> taken; // items read from the source, on their way to the workers
    while (!stop) {
        // The window is topped up a batch at a time, once a batch has left it.
        if (!sourceDone && (first == next || next - first <= window - kBatch)) {
            while (next + qsizetype(taken.size()) - first < window && !stop) {
                QString text;
                QString name;
                if (!source(text, name)) {
                    sourceDone = true;
                    break;
                }
                taken.push_back(Slot{std::move(text), std::move(name), {}, {}, false});
            }
            if (!taken.empty()) {
                {
                    const std::lock_guard<std::mutex> held(lock);
                    for (Slot& slot : taken) {
                        inFlight.push_back(std::move(slot));
                        work.push_back(next++);
                    }
                }
                taken.clear();
                workReady.notify_all();
            }
        }
        if (first == next || stop)
            break;

        Slot slot;
        {
            std::unique_lock<std::mutex> held(lock);
            if (!inFlight.front().made) {
                // A batch, or what is made once a wait has passed, so that slow items
                // are still told as they come.
                wanted = std::min(kBatch, qsizetype(inFlight.size()));
                while (!frontMade(wanted) && !stop) {
                    if (itemMade.wait_for(held, kStopPoll) == std::cv_status::timeout &&
                        inFlight.front().made)
                        break;
                }
                wanted = 0;
            }
            if (!inFlight.front().made)
                break;
            slot = std::move(inFlight.front());
            inFlight.pop_front();
            ++first;
        }
        const qsizetype position = first - 1;

        // Named and saved in item order, as the window does: a name taken by
        // an earlier item's image is known before a later item is named.
        ItemReport report{position, slot.text, {}, {}, {}, slot.margin};
        if (!slot.image.made()) {
            report.reason = slot.image.reason;
            report.refusal = slot.image.refusal;
            report.failedAt = ItemReport::Step::Make;
        } else if (!slot.checkMessage.isEmpty()) {
            report.reason = slot.checkMessage;
            report.failedAt = ItemReport::Step::Check;
        } else {
            const QString target = step.target(
                m_settings.folder, fileNameFor(slot.text, slot.name, position), slot.text,
                extension);
            try {
                step.save(slot.image.bytes, target, slot.text);
                // The name as the file system got it, which the report names.
                report.target = QFile::decodeName(QFile::encodeName(target));
                if (slot.readReversed)
                    report.reason = readReversedNote();
            } catch (const StatementFailure& failure) {
                report.reason = failure.description();
                report.failedAt = ItemReport::Step::Save;
            }
        }
        if (!sink(report))
            break;
    }

    {
        const std::lock_guard<std::mutex> held(lock);
        closing = true;
    }
    workReady.notify_all();
    for (std::thread& thread : workers)
        thread.join();
}

} // namespace batch
