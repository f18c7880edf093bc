#include "batch/InProcessRun.h"

#include "batch/Creep.h"
#include "batch/ProgressDisplay.h"
#include "batch/RunFolder.h"
#include "batch/RunMessages.h"
#include "batch/WindowOptions.h"
#include "items/ItemListModel.h"
#include "pipeline/HeadlessRun.h"
#include "pipeline/OutputPath.h"
#include "report/ProcedureError.h"
#include "report/SupportInfo.h"
#include "settings/SettingsStore.h"
#include "util/DisplayText.h"
#include "util/FileHelpers.h"
#include "util/StatementFailure.h"
#include "view/WindowControls.h"

#include "encoder/failure.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace batch {

namespace {

// How long the window waits for the next report before it handles its events.
constexpr std::chrono::milliseconds kReportWait(5);

// What the worker and the window share: the reports not yet handled, in item
// order, and the window's answer to the last failure it told.
struct Exchange
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<ItemReport> reports;
    qsizetype told = 0;    // the last failed position the window has told
    bool finished = false; // the worker sends no more reports
    bool closing = false;  // the window closed: nobody answers any more
    QString failure;       // what ended the worker early, if anything did
};

} // namespace

bool storedInProcessRun()
{
    return readOwnFlagQuietly(kInProcessRunKey);
}

void storeInProcessRun(bool on)
{
    writeOwnFlagQuietly(kInProcessRunKey, on);
}

QString inProcessReason(const ItemReport& report)
{
    EncoderOutcome outcome;
    outcome.handOver = handOverProblem(report.text);
    if (outcome.handOver != HandOver::Possible)
        return notEncodedReason(outcome);
    // The encoder program's first refusal is its one line.
    if (!report.refusal.isEmpty())
        return shortenedForDisplay(inWindowWords(QStringLiteral("QRCode: ") + report.refusal));
    return report.reason;
}

bool runItemsInProcess(WindowControls& form, GuardedHandler& guard,
                       std::shared_ptr<const encoder::LogoPicture> logo, RunFolder* runFolder,
                       ProgressThrottle& throttle, const RunHooks& hooks)
{
    // The list, the options and the folder as they are at the start; the
    // images come from them alone.
    const QStringList texts = form.items->texts();
    QStringList names;
    names.reserve(texts.size());
    for (qsizetype i = 1; i <= texts.size(); ++i)
        names.append(form.items->nameAt(i));
    HeadlessSettings settings;
    settings.image = windowRunOptions(form, encodingWordFor(form.Combo1->currentText(), QString()));
    settings.image.logo = logo;
    settings.folder = expandedFolder(form.Text2->text());
    settings.verify = options::storedReadBackCheck();
    settings.jobs = std::max(1, QThread::idealThreadCount());
    const qsizetype count = texts.size();

    Exchange exchange;
    std::atomic<bool> stop{false};
    // Hears of each item on the worker thread; a failure waits until the
    // window has told it, so that no later item is saved before its message.
    auto sink = [&](const ItemReport& item) {
        ItemReport report = item;
        if (report.failedAt == ItemReport::Step::Make)
            report.reason = inProcessReason(report);
        std::unique_lock<std::mutex> held(exchange.lock);
        exchange.reports.push_back(std::move(report));
        exchange.changed.notify_all();
        if (item.failedAt != ItemReport::Step::None) {
            exchange.changed.wait(held, [&] {
                return exchange.told >= item.position || exchange.closing;
            });
        }
        return !stop && !exchange.closing;
    };
    auto work = [&] {
        qsizetype next = 0;
        auto source = [&](QString& text, QString& name) {
            if (next >= count)
                return false;
            text = texts[next];
            name = names[next];
            ++next;
            return true;
        };
        QString failure;
        try {
            HeadlessRun run(settings);
            run.run(source, sink, stop);
        } catch (const encoder::Failure& refused) {
            // Options the encoder refuses fail every item, each with the
            // encoder's reason, as the encoder program's run tells them.
            ItemReport report;
            report.refusal = QString::fromUtf8(refused.what());
            report.reason = report.refusal;
            report.failedAt = ItemReport::Step::Make;
            QString name;
            while (!stop && source(report.text, name)) {
                report.position = next;
                if (!sink(report))
                    break;
            }
        } catch (const std::exception& error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        const std::lock_guard<std::mutex> held(exchange.lock);
        exchange.finished = true;
        exchange.failure = failure;
        exchange.changed.notify_all();
    };
    std::thread worker;
    if (!guard.run(150, [&] { worker = std::thread(work); }))
        return !form.unloaded();
    // Ends the worker: the item being saved is finished, nothing waits for
    // an answer. Before the program ends, too, when the window is closed.
    auto endWorker = [&] {
        stop = true;
        {
            const std::lock_guard<std::mutex> held(exchange.lock);
            exchange.closing = true;
        }
        exchange.changed.notify_all();
        if (worker.joinable())
            worker.join();
    };
    if (runFolder)
        runFolder->setBeforeProgramEnd(endWorker);
    struct Cleanup
    {
        std::function<void()> work;
        ~Cleanup() { work(); }
    } cleanup{[&] {
        endWorker();
        if (runFolder)
            runFolder->setBeforeProgramEnd({});
    }};

    auto closed = [&form] { return form.unloaded(); };
    for (;;) {
        std::deque<ItemReport> reports;
        bool finished = false;
        {
            std::unique_lock<std::mutex> held(exchange.lock);
            exchange.changed.wait_for(held, kReportWait, [&] {
                return !exchange.reports.empty() || exchange.finished;
            });
            reports.swap(exchange.reports);
            finished = exchange.finished;
        }
        for (const ItemReport& report : reports) {
            throttle.setValue(roundHalfEven(double(report.position) / double(count) * 100.0));
            throttle.setText(QStringLiteral("Processing: ") +
                             shortenedForDisplay(FileNamePart(report.text)));
            switch (report.failedAt) {
            case ItemReport::Step::None:
                break;
            case ItemReport::Step::Make:
                throttle.flush(); // the bar shows the item the message is about
                guard.run(196, [&] {
                    hooks.tellFailure(
                        notEncodedMessage(report.text, supportAddress(), report.reason));
                });
                break;
            case ItemReport::Step::Check:
                throttle.flush();
                guard.run(193, [&] { hooks.tellFailure(report.reason); });
                break;
            case ItemReport::Step::Save:
                guard.run(194, [&] { throw StatementFailure(report.reason); });
                break;
            }
            if (closed())
                return false;
            hooks.account(report.position, report.saved(), report.target);
            throttle.update();
            if (report.failedAt != ItemReport::Step::None) {
                if (form.stopRequested)
                    stop = true;
                const std::lock_guard<std::mutex> held(exchange.lock);
                exchange.told = report.position;
                exchange.changed.notify_all();
            }
        }
        if (finished)
            break;
        QCoreApplication::processEvents();
        if (closed())
            return false;
        if (form.stopRequested)
            stop = true;
    }
    endWorker();
    if (!exchange.failure.isEmpty())
        guard.run(150, [&] { throw StatementFailure(exchange.failure); });
    return !closed();
}

} // namespace batch
