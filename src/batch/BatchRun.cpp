#include "batch/BatchRun.h"

#include "util/ApplicationInfo.h"
#include "view/WindowControls.h"
#include "report/ProcedureError.h"
#include "util/StatementFailure.h"
#include "report/SupportInfo.h"
#include "batch/CommandLine.h"
#include "batch/Creep.h"
#include "pipeline/FileNameRule.h"
#include "pipeline/SaveStep.h"
#include "pipeline/ItemImage.h"
#include "batch/OutputFolder.h"
#include "batch/ProgressDisplay.h"
#include "batch/RunAndWait.h"
#include "batch/RunFolder.h"
#include "batch/RunMessages.h"
#include "batch/WindowOptions.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "platform/Platform.h"
#include "util/DisplayText.h"
#include "util/FileHelpers.h"
#include "util/Pause.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

#include <memory>
#include <optional>

namespace batch {

namespace {

std::chrono::milliseconds waitCycle = kWaitCycle;

constexpr int kPolls = 10;
constexpr double kPollPause = 0.1;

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

    // Every item gets a temporary image of its own, so a late write of one
    // item can never be taken for another's image.
    std::unique_ptr<RunFolder> runFolder;
    guard.run(110, [&] { runFolder = makeRunFolder(); });
    auto temporaryImage = [&runFolder](qsizetype position, const QString& extension) {
        if (!runFolder)
            return QString();
        return runFolder->filePath(QStringLiteral("temp%1").arg(position) + extension);
    };

    std::optional<ProgressRefresh> refresh(std::in_place, bar);
    qsizetype count = 0;
    guard.run(116, [&] { count = form.items->count(); });
    QString encodingWord;
    SaveStep step;
    form.stopRequested = false;
    qsizetype done = 0; // items finished, for the message after a stop
    for (qsizetype i = 1; i <= count; ++i) {
        guard.run(118, yield);
        if (closed())
            return;
        if (form.stopRequested)
            break;
        refresh->aboutToChange();
        guard.run(120, [&] {
            setProgressValue(bar, roundHalfEven(double(i) / double(form.items->count()) * 100.0));
        });
        QString text;
        QString name; // the file name the item carries, if any
        guard.run(122, [&] {
            text = itemText(form, i);
            name = form.items->nameAt(i);
        });
        guard.run(124, [&] {
            setProgressText(bar, QStringLiteral("Processing: ") +
                                     shortenedForDisplay(FileNamePart(text)));
        });
        guard.run(126, yield);
        if (closed())
            return;

        // The image format and resolution, like the options, as they are now.
        const options::ImageFormat format = options::storedImageFormat();
        const QString extension = options::fileExtension(format);
        const QString temporary = temporaryImage(i, extension);
        bool stale = false;
        guard.run(128, [&] {
            DeleteFileQuietly(temporary);
            // A file that is still there was not written by this item's encoder.
            stale = FileExists(temporary);
        });
        if (closed())
            return;
        guard.run(
            130, [&] { encodingWord = encodingWordFor(form.Combo1->currentText(), encodingWord); });

        EncoderRequest request;
        EncoderOutcome outcome;
        outcome.staleImage = stale;
        guard.run(142, [&] {
            const QString current = itemText(form, i);
            outcome.handOver = handOverProblem(current);
            if (outcome.handOver != HandOver::Possible)
                return; // the text cannot reach the encoder whole: no call is made
            request.dataValue = dataValue(current);
            request.percentEscaped = needsPercentEscape(current);
        });
        guard.run(144, [&] { request.applicationFolder = applicationFolder(); });
        guard.run(146, [&] {
            const ImageOptions image = windowImageOptions(form, encodingWord);
            request.encodingWord = image.encodingWord;
            request.version = image.version;
            request.correctionLevel = image.correctionLevel;
            request.moduleSize = image.moduleSize;
            request.outputFile = temporary;
            // The format read above, which the temporary image's name follows.
            request.format = options::encoderFormatValue(format);
            request.dpi = options::storedResolution();
        });
        EncoderCall call;
        guard.run(148, [&] { call = encoderCall(request); });
        RunDetails details;
        outcome.program = call.program;
        outcome.details = &details;
        if (outcome.handOver == HandOver::Possible) {
            guard.run(150, [&] {
                outcome.exitStatus = RunProgramAndWait(
                    call.program, splitArguments(call.argumentLine), 0, bar, progressText(bar),
                    bar->value(), int(form.items->count()), waitCycle, &details);
            });
        }
        if (closed())
            return;

        // The name is needed only for an image; a text that never reached the
        // encoder (megabytes long, perhaps) is not worth going over again.
        const bool started = outcome.handOver == HandOver::Possible;
        QString fileName;
        QString target;
        if (started) {
            guard.run(152, [&] { fileName = fileNameFor(text, name, i); });
            guard.run(180, [&] {
                target = step.target(expandedFolder(form.Text2->text()), fileName, text, extension);
            });
        }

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
            // name; a check that cannot be made saves nothing either.
            bool readsBack = !options::storedReadBackCheck();
            if (!readsBack) {
                guard.run(193, [&] {
                    const QString refused = checkItemFile(temporary, format, text);
                    readsBack = refused.isEmpty();
                    if (!readsBack)
                        tell(form, refused);
                });
                if (closed())
                    return;
            }
            if (readsBack)
                guard.run(194, [&] { step.moveIn(temporary, target, text); });
        } else {
            guard.run(196, [&] {
                tell(form, notEncodedMessage(itemText(form, i), supportAddress(),
                                             notEncodedReason(outcome)));
            });
            if (closed())
                return;
        }
        QFile::remove(temporary); // 198: copied or not, it is no longer needed
        done = i;
    }
    const bool stopped = form.stopRequested && done < count;
    form.stopRequested = false;

    refresh.reset(); // the end of the run shows at once
    guard.run(200, [&] { form.setWindowPointer(WindowPointer::Default); });
    guard.run(202, [&] { setProgressValue(bar, 0); });
    guard.run(204, [&] { setProgressText(bar, QStringLiteral("Progress Bar")); });
    guard.run(206, [&] {
        tell(form, stopped ? QStringLiteral("Stopped after %1 of %2 items.").arg(done).arg(count)
                           : QStringLiteral("Done."));
    });
    if (closed())
        return;
    guard.run(212, [&] { form.busy = false; });
}

} // namespace batch
