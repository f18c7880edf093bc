#include "batch/BatchRun.h"

#include "util/ApplicationInfo.h"
#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "util/StatementFailure.h"
#include "report/SupportInfo.h"
#include "batch/CommandLine.h"
#include "batch/Creep.h"
#include "batch/InProcessRun.h"
#include "pipeline/FileNameRule.h"
#include "pipeline/SaveStep.h"
#include "pipeline/ItemImage.h"
#include "batch/OutputFolder.h"
#include "batch/ProgressDisplay.h"
#include "batch/RunAndWait.h"
#include "batch/RunFolder.h"
#include "pipeline/LogoFile.h"
#include "batch/RunCheck.h"
#include "batch/RunMessages.h"
#include "batch/RunStatus.h"
#include "batch/WindowOptions.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "platform/Platform.h"
#include "util/DisplayText.h"
#include "util/FileHelpers.h"
#include "util/Pause.h"

#include "encoder/failure.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QThreadPool>

#include <exception>
#include <future>
#include <memory>
#include <optional>

namespace batch {

namespace {

std::chrono::milliseconds waitCycle = kWaitCycle;

constexpr int kPolls = 10;
constexpr double kPollPause = 0.1;

// How long the window waits for a check at a time before it handles its events.
constexpr std::chrono::milliseconds kCheckWait(2);

// The item text at a position; a position past the end fails as the list's
// own index check would.
QString itemText(const WindowControls& form, qsizetype position)
{
    if (position < 1 || position > form.items->count())
        throw StatementFailure(QStringLiteral("Index out of bounds"));
    return form.items->textAt(position);
}

void tell(WindowControls& form, const QString& text)
{
    platform().showMessage(form.widget(), applicationTitle(), text);
}

// An item's failure, with OK and Stop Run beside it: Stop Run ends the run
// after this item, as Run ▸ Stop does.
void tellFailure(WindowControls& form, const QString& text)
{
    if (platform().showMessageWithButtons(form.widget(), applicationTitle(), text, QString(),
                                          {stopRunButton()}) == 1)
        form.stopRequested = true;
}

void publish(WindowControls& form, const RunStatus& status)
{
    if (form.runStatusChanged)
        form.runStatusChanged(status);
}

// Checks every item with the options as they are now, before anything is
// written, the way Print Sheet does; when some cannot be encoded, one summary
// asks whether to run anyway. False to write nothing: the user cancelled, or
// stopped the check, or closed the window. Options the encoder refuses are
// left to the run, which reports them item by item.
bool checkBeforeRun(WindowControls& form)
{
    encoder::EncodeRequest request;
    try {
        request = encoderRequestFor(windowImageOptions(form, QString()));
    } catch (const encoder::Failure&) {
        return true;
    }
    const QStringList texts = form.items->texts();
    RunStatus status;
    status.phase = RunStatus::Phase::Checking;
    status.total = texts.size();
    publish(form, status);
    const std::optional<ItemCheck> check =
        checkItemsAnswering(texts, request, [&form, &status](qsizetype checked) {
            status.done = checked;
            publish(form, status);
            return !form.stopRequested && !form.unloaded();
        });
    if (!check)
        return false;
    if (check->unencodable.empty())
        return true;
    return platform().askProceed(form.widget(), applicationTitle(),
                                 itemCheckSummary(*check, texts, request), runAnywayButton());
}

// Lays out the item's caption band in process, as varnholt-batch draws it,
// and writes it for the encoder program to draw under the image: the
// program has no fonts. Returns why the caption does not fit, else nothing.
// No file is written when the encoder refuses the options or the item: the
// encoder program then says why itself.
QString writeCaptionBand(const ImageOptions& image, const QString& text, const QString& name,
                         qsizetype position, const QString& path, bool* written)
{
    *written = false;
    encoder::EncodeRequest request;
    try {
        request = encoderRequestFor(image);
    } catch (const encoder::Failure&) {
        return QString();
    }
    const ItemBand made = makeItemBand(request, text, captionFor(image, text, name, position));
    if (!made.reason.isEmpty() || made.band.empty())
        return made.reason;
    const std::string bytes = encoder::captionFileBytes(made.band);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.flush())
        throw StatementFailure(file.errorString());
    *written = true;
    return QString();
}

// An item whose image reads back on a worker thread while the next item's
// encoder runs. It is told and saved once its check is done, before the next
// item shows or saves anything: the messages, the saves, the collision
// suffixes and the statements of any report come as without the overlap. The
// image is the item's own temporary file, which no later item's encoder writes.
struct CheckedItem
{
    qsizetype position = 0;
    QString text;
    QString temporary;
    QString captionFile;
    QString target;
    int barValue = 0; // the bar as it was for the item, for its message
    QString barText;
    std::future<QString> refusal; // empty when the image reads back as the text
};

// Starts the read-back check of an image file on a thread of the program's pool, which
// stays ready between items: a new thread for every image cost more than its check.
std::future<QString> startItemCheck(const QString& imageFile, options::ImageFormat format,
                                    const QString& text, int stressLevel)
{
    auto check = std::make_shared<std::packaged_task<QString()>>(
        [imageFile, format, text, stressLevel] {
            return checkItemFile(imageFile, format, text, nullptr, stressLevel);
        });
    std::future<QString> refusal = check->get_future();
    QThreadPool::globalInstance()->start([check] { (*check)(); });
    return refusal;
}

std::unique_ptr<RunFolder> makeRunFolder()
{
    auto folder = std::make_unique<RunFolder>();
    if (!folder->isValid())
        throw StatementFailure(folder->errorString());
    return folder;
}

} // namespace

std::chrono::milliseconds encoderWaitCycle()
{
    return waitCycle;
}

void setEncoderWaitCycle(std::chrono::milliseconds cycle)
{
    waitCycle = cycle;
}

void PushButton17_Click(WindowControls& form)
{
    if (form.busy)
        return; // 100: a run is in progress
    GuardedHandler guard(form.widget(), QStringLiteral("PushButton17_Click"));
    QProgressBar* bar = form.ProgressBar1;
    // Closing the window ends the program; where it only ends the window (in
    // tests) the run stops at its next step, without another image or message.
    auto closed = [&form] { return form.unloaded(); };
    auto yield = [] { QCoreApplication::processEvents(); };

    guard.run(102, [&] { form.busy = true; });
    if (guard.test(104, [&] { return form.items->count() == 0; })) {
        guard.run(210, [&] { tell(form, QStringLiteral("Please add text first.")); });
        if (!closed())
            guard.run(212, [&] { form.busy = false; });
        return;
    }
    if (guard.test(106, [&] { return !IsFolder(expandedFolder(form.Text2->text())); })) {
        guard.run(208, [&] {
            tell(form, QStringLiteral("Folder does not exist. Please select another folder."));
        });
        if (!closed())
            guard.run(212, [&] { form.busy = false; });
        return;
    }
    guard.run(108, [&] { form.setWindowPointer(WindowPointer::Hourglass); });

    // The marks of the last run go; a stop asked for before the run counts not.
    form.items->clearMarks();
    form.stopRequested = false;
    bool proceed = true;
    guard.run(109, [&] { proceed = checkBeforeRun(form); });
    if (closed())
        return;
    if (!proceed) {
        form.stopRequested = false;
        publish(form, RunStatus());
        guard.run(200, [&] { form.setWindowPointer(WindowPointer::Default); });
        guard.run(212, [&] { form.busy = false; });
        return;
    }

    // Every item gets a temporary image of its own, so a late write of one
    // item can never be taken for another's image.
    std::unique_ptr<RunFolder> runFolder;
    guard.run(110, [&] { runFolder = makeRunFolder(); });
    // The logo is read once for the run and handed to the encoder program as
    // a PNG picture in the run's folder, the same pixels varnholt-batch draws.
    std::shared_ptr<const encoder::LogoPicture> logo;
    QString logoFile;
    QString logoProblem;
    guard.run(111, [&] {
        const QString chosen = options::storedLogoFile();
        if (chosen.isEmpty() || !runFolder)
            return;
        const logos::LoadedLogo loaded = logos::loadLogoFile(chosen);
        logoProblem = loaded.problem;
        if (!loaded.picture)
            return;
        logo = loaded.picture;
        logoFile = runFolder->filePath(QStringLiteral("logo.png"));
        QFile file(logoFile);
        const std::vector<unsigned char>& png = logo->png();
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(png.data()), qint64(png.size())) !=
                qint64(png.size()) ||
            !file.flush())
            throw StatementFailure(file.errorString());
    });
    if (!logoProblem.isEmpty()) {
        guard.run(209, [&] {
            tell(form, logoProblemMessage(logoProblem));
        });
        if (closed())
            return;
        publish(form, RunStatus());
        guard.run(200, [&] { form.setWindowPointer(WindowPointer::Default); });
        guard.run(212, [&] { form.busy = false; });
        return;
    }
    auto temporaryImage = [&runFolder](qsizetype position, const QString& extension) {
        if (!runFolder)
            return QString();
        return runFolder->filePath(QStringLiteral("temp%1").arg(position) + extension);
    };

    qsizetype count = 0;
    guard.run(116, [&] { count = form.items->count(); });
    QString encodingWord;
    SaveStep step;
    qsizetype done = 0; // items finished, for the message after a stop
    qsizetype saved = 0;
    QList<qsizetype> failed; // positions of the items that got no image
    QStringList folders;     // saved into, the last one last
    QElapsedTimer clock;
    clock.start();
    RunStatus status;
    status.phase = RunStatus::Phase::Running;
    status.total = count;
    publish(form, status);
    std::optional<ProgressThrottle> throttle(std::in_place, bar);
    throttle->onShown = [&] {
        status.failed = failed.size();
        status.msLeft = timeLeftMs(clock.elapsed(), done, count);
        publish(form, status);
    };
    auto account = [&](qsizetype position, bool itemSaved, const QString& target) {
        if (itemSaved) {
            ++saved;
            const QString folder = QFileInfo(target).absolutePath();
            folders.removeAll(folder);
            folders.append(folder);
        } else {
            failed.append(position);
        }
        done = position;
    };

    std::optional<CheckedItem> checking; // destroyed before the run folder: its thread ends first
    bool stopChosen = false;             // Stop Run, in the message of the item checked
    // Closing the window ends the program: the item being checked is saved
    // first when it reads back, as it would have been before the close.
    if (runFolder) {
        runFolder->setBeforeProgramEnd([&] {
            if (!checking)
                return;
            CheckedItem item = std::move(*checking);
            checking.reset();
            try {
                if (item.refusal.get().isEmpty())
                    step.moveIn(item.temporary, item.target, item.text);
            } catch (const std::exception&) {
                // Nothing can be reported any more; nothing half written is left.
            }
        });
    }
    // Tells and saves the item being checked once its check is done; the
    // window handles its events while it waits. False when the window was
    // closed.
    auto finishChecked = [&]() -> bool {
        if (!checking)
            return true;
        while (checking->refusal.wait_for(kCheckWait) != std::future_status::ready) {
            yield();
            if (closed())
                return false; // the close saved the item
        }
        CheckedItem item = std::move(*checking);
        checking.reset();
        bool readsBack = false;
        guard.run(193, [&] {
            const QString refused = item.refusal.get();
            readsBack = refused.isEmpty();
            if (!readsBack) {
                // The bar shows the item the message is about, then the next.
                const int value = throttle->value();
                const QString text = throttle->text();
                throttle->setValue(item.barValue);
                throttle->setText(item.barText);
                throttle->flush();
                const bool stopAsked = form.stopRequested;
                tellFailure(form, refused);
                stopChosen = !stopAsked && form.stopRequested;
                throttle->setValue(value);
                throttle->setText(text);
            }
        });
        const bool itemSaved =
            !closed() && readsBack &&
            guard.run(194, [&] { step.moveIn(item.temporary, item.target, item.text); });
        QFile::remove(item.temporary);
        if (!item.captionFile.isEmpty())
            QFile::remove(item.captionFile);
        if (closed())
            return false;
        account(item.position, itemSaved, item.target);
        return true;
    };
    // A statement of an item before its encoder has run: should it fail, the
    // item being checked is finished first, so that its message comes before
    // the report, as without the overlap.
    auto before = [&](int statement, const std::function<void()>& body) {
        return guard.run(statement, [&] {
            try {
                body();
            } catch (...) {
                if (finishChecked())
                    throw;
            }
        });
    };

    // Run ▸ Make Images Inside the Program: the same items, names, bytes and
    // messages without the encoder program.
    const bool inProcess = storedInProcessRun();
    if (inProcess) {
        const RunHooks hooks{[&form](const QString& message) { tellFailure(form, message); },
                             [&](qsizetype position, bool itemSaved, const QString& target) {
                                 status.done = position;
                                 account(position, itemSaved, target);
                             }};
        if (!runItemsInProcess(form, guard, logo, runFolder.get(), *throttle, hooks))
            return;
    }

    for (qsizetype i = 1; !inProcess && i <= count; ++i) {
        guard.run(118, yield);
        if (closed())
            return;
        if (form.stopRequested)
            break;
        status.done = i;
        before(120, [&] {
            throttle->setValue(roundHalfEven(double(i) / double(form.items->count()) * 100.0));
        });
        QString text;
        QString name; // the file name the item carries, if any
        before(122, [&] {
            text = itemText(form, i);
            name = form.items->nameAt(i);
        });
        before(124, [&] {
            throttle->setText(QStringLiteral("Processing: ") +
                              shortenedForDisplay(FileNamePart(text)));
        });
        throttle->update();
        guard.run(126, yield);
        if (closed())
            return;

        // The image format and resolution, like the options, as they are now.
        const options::ImageFormat format = options::storedImageFormat();
        const QString extension = options::fileExtension(format);
        const QString temporary = temporaryImage(i, extension);
        bool stale = false;
        before(128, [&] {
            DeleteFileQuietly(temporary);
            // A file that is still there was not written by this item's encoder.
            stale = FileExists(temporary);
        });
        if (closed())
            return;
        before(
            130, [&] { encodingWord = encodingWordFor(form.Combo1->currentText(), encodingWord); });

        EncoderRequest request;
        EncoderOutcome outcome;
        outcome.staleImage = stale;
        before(142, [&] {
            const QString current = itemText(form, i);
            outcome.handOver = handOverProblem(current);
            if (outcome.handOver != HandOver::Possible)
                return; // the text cannot reach the encoder whole: no call is made
            request.dataValue = dataValue(current);
            request.percentEscaped = needsPercentEscape(current);
        });
        before(144, [&] { request.applicationFolder = applicationFolder(); });
        ImageOptions image;
        before(146, [&] {
            image = windowRunOptions(form, encodingWord);
            // The format read above, which the temporary image's name follows.
            image.format = format;
            request.encodingWord = image.encodingWord;
            request.version = image.version;
            request.correctionLevel = image.correctionLevel;
            request.moduleSize = image.moduleSize;
            request.outputFile = temporary;
            request.format = options::encoderFormatValue(format);
            request.dpi = image.dpi;
            request.quietZone = image.quietZone;
            request.codeMm = image.codeMm;
            request.foreground = options::encoderForegroundValue(image.colours);
            request.background = options::encoderBackgroundValue(image.colours);
            request.eci = options::encoderEciValue(image.eci);
            if (logo) {
                image.logo = logo;
                request.logoFile = logoFile;
                request.logoPercent = image.logoPercent;
            }
        });
        QString captionFile;
        if (image.caption != captions::Caption::None && outcome.handOver == HandOver::Possible) {
            before(147, [&] {
                captionFile = temporaryImage(i, QStringLiteral(".caption"));
                bool written = false;
                outcome.captionProblem =
                    writeCaptionBand(image, text, name, i, captionFile, &written);
                if (written)
                    request.captionFile = captionFile;
            });
        }
        EncoderCall call;
        before(148, [&] { call = encoderCall(request); });
        RunDetails details;
        outcome.program = call.program;
        outcome.details = &details;
        if (outcome.handOver == HandOver::Possible && outcome.captionProblem.isEmpty()) {
            before(150, [&] {
                outcome.exitStatus = RunProgramAndWait(
                    call.program, splitArguments(call.argumentLine), 0, bar, throttle->text(),
                    throttle->value(), int(form.items->count()), waitCycle, &details);
            });
        }
        if (closed())
            return;
        // The item checked meanwhile comes first; a Stop Run in its message
        // ends the run before this item, as it would have before its encoder.
        if (!finishChecked())
            return;
        if (stopChosen) {
            QFile::remove(temporary);
            if (!captionFile.isEmpty())
                QFile::remove(captionFile);
            break;
        }

        // The name is needed only for an image; a text that never reached the
        // encoder (megabytes long, perhaps) is not worth going over again.
        const bool started =
            outcome.handOver == HandOver::Possible && outcome.captionProblem.isEmpty();
        QString fileName;
        QString target;
        if (started) {
            guard.run(152, [&] { fileName = fileNameFor(text, name, i); });
            guard.run(180, [&] {
                target = step.target(expandedFolder(form.Text2->text()), fileName, text, extension);
            });
        }

        bool itemSaved = false;
        // Up to ten short pauses for the image; one that is there costs no wait.
        for (int polls = 0; started && polls < kPolls && !FileExists(temporary); ++polls) {
            Pause(kPollPause);
            if (closed())
                return;
        }
        if (guard.test(192, [&] {
                return !stale && started && FileExists(temporary);
            })) {
            // The image must scan back to the text before it takes the text's
            // name; a check that cannot be made saves nothing either. The
            // check runs beside the next item's encoder.
            if (options::storedReadBackCheck()) {
                checking.emplace(CheckedItem{i, text, temporary, captionFile, target,
                                             throttle->value(), throttle->text(),
                                             startItemCheck(temporary, format, text,
                                                            requiredStressLevel(image))});
                continue;
            }
            itemSaved = guard.run(194, [&] { step.moveIn(temporary, target, text); });
        } else {
            throttle->flush(); // the bar shows the item the message is about
            guard.run(196, [&] {
                tellFailure(form, notEncodedMessage(itemText(form, i), supportAddress(),
                                                    notEncodedReason(outcome)));
            });
            if (closed())
                return;
        }
        QFile::remove(temporary); // 198: copied or not, it is no longer needed
        if (!captionFile.isEmpty())
            QFile::remove(captionFile);
        account(i, itemSaved, target);
    }
    if (!finishChecked())
        return;
    const bool stopped = form.stopRequested && done < count;
    form.stopRequested = false;

    throttle.reset(); // nothing of the run shows after its end
    publish(form, RunStatus());
    form.items->markFailed(failed);
    guard.run(200, [&] { form.setWindowPointer(WindowPointer::Default); });
    guard.run(202, [&] { setProgressValue(bar, 0); });
    guard.run(204, [&] { setProgressText(bar, QStringLiteral("Progress Bar")); });
    guard.run(206, [&] {
        // The message as it always was; what was saved where, and a way
        // there, under it.
        const QString text = stopped
                                 ? QStringLiteral("Stopped after %1 of %2 items.").arg(done).arg(count)
                                 : QStringLiteral("Done.");
        const QStringList buttons =
            folders.isEmpty() ? QStringList() : QStringList{openFolderButton()};
        if (platform().showMessageWithButtons(form.widget(), applicationTitle(), text,
                                              runEndDetail(saved, failed.size(), folders),
                                              buttons) == 1 &&
            !folders.isEmpty())
            platform().openDocument(folders.last());
    });
    if (closed())
        return;
    guard.run(212, [&] { form.busy = false; });
}

} // namespace batch
