#include "sheet/SheetCommand.h"

#include "batch/ItemImage.h"
#include "batch/OutputFolder.h"
#include "batch/WindowOptions.h"
#include "items/ItemListModel.h"
#include "options/OutputOptions.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "sheet/SheetDialog.h"
#include "sheet/SheetSettings.h"
#include "sheet/SheetWriter.h"
#include "util/ApplicationInfo.h"
#include "util/FileHelpers.h"
#include "util/StatementFailure.h"
#include "view/WindowControls.h"

#include "encoder/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <chrono>
#include <functional>
#include <future>

namespace sheet {

namespace {

// How long the window waits for the sheet at a time before it handles its
// events again.
constexpr std::chrono::milliseconds kSlice{50};

// Set while a sheet is being made; a second Print Sheet meanwhile does nothing.
bool making = false;

const QString kNotSaved = QStringLiteral("The sheet was not saved.");

// Runs work on a thread of its own and handles the window's events in short
// slices until it is done; rethrows what it threw.
void runWhileAnswering(const std::function<void()>& work)
{
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(kSlice) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(kSlice.count()));
    done.get();
}

// A reason nothing was saved, saying so once.
QString notSavedMessage(const QString& reason)
{
    return reason.endsWith(kNotSaved) ? reason : reason + QStringLiteral("\r\n") + kNotSaved;
}

QString counted(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The file names the items carry (empty for an item without one), or none at
// all when no item has one.
QStringList itemNames(const ItemListModel& items)
{
    QStringList names;
    if (!items.hasNames())
        return names;
    names.reserve(items.count());
    for (qsizetype i = 1; i <= items.count(); ++i)
        names.append(items.nameAt(i));
    return names;
}

} // namespace

QString suggestedSheetPath(const QString& outputFolderText)
{
    const QString output = batch::expandedFolder(outputFolderText);
    const QString folder =
        !output.isEmpty() && IsFolder(output) ? output : batch::DefaultOutputFolder();
    return QDir(folder).filePath(QStringLiteral("QR codes.pdf"));
}

QString sheetFileName(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".pdf") : chosen;
}

void printSheet(WindowControls& form)
{
    if (making)
        return;
    QWidget* owner = form.widget();
    GuardedHandler guard(owner, QStringLiteral("printSheet"));
    auto tell = [owner](const QString& text) {
        platform().showMessage(owner, applicationTitle(), text);
    };
    auto warn = [owner](const QString& text) {
        platform().showWarning(owner, applicationTitle(), text);
    };

    if (guard.test(100, [&] { return form.items->count() == 0; })) {
        guard.run(102, [&] {
            tell(QStringLiteral("There is nothing to print: the list has no items. "
                                "Please add text first."));
        });
        return;
    }

    // The codes are made with the window's options as they are now; the
    // module size in pixels plays no part on paper.
    encoder::EncodeRequest request;
    bool usable = false;
    guard.run(110, [&] {
        try {
            request = batch::encoderRequestFor(batch::windowImageOptions(form, QString()));
            usable = true;
        } catch (const encoder::Failure& failure) {
            warn(QStringLiteral("The encoding options cannot be used: %1\r\n")
                     .arg(QString::fromStdString(failure.what())) +
                 kNotSaved);
        }
    });
    if (!usable)
        return;

    const QStringList texts = form.items->texts();
    const QStringList names = itemNames(*form.items);
    SheetDialog dialog(texts, names, request, owner);
    bool accepted = false;
    guard.run(120, [&] { accepted = platform().runDialog(dialog); });
    if (!accepted)
        return;
    const SheetOptions options = dialog.options();

    QString target;
    guard.run(130, [&] {
        target = platform().saveFileName(owner, QStringLiteral("Save Sheet As"),
                                         QStringLiteral("PDF documents (*.pdf);;All Files (*)"),
                                         suggestedSheetPath(form.Text2->text()));
    });
    if (target.isEmpty())
        return;
    target = sheetFileName(target);
    if (!guard.run(140, [&] { storeSheetOptions(options); }))
        return;

    const bool check = options::storedReadBackCheck();
    const WindowPointer pointer = form.windowPointer();
    guard.run(150, [&] { form.setWindowPointer(WindowPointer::Hourglass); });
    QString failure;
    making = true;
    try {
        runWhileAnswering([&] { makeSheet(texts, names, request, options, check, target); });
    } catch (const SheetError& error) {
        failure = error.message();
    } catch (const StatementFailure& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what()); // out of memory, or the like
    }
    making = false;
    if (form.unloaded())
        return;
    guard.run(160, [&] { form.setWindowPointer(pointer); });

    const int perPage = options.layout.labelsPerPage();
    const qsizetype pages = (texts.size() + perPage - 1) / perPage;
    guard.run(170, [&] {
        if (!failure.isEmpty())
            warn(notSavedMessage(failure));
        else
            tell(QStringLiteral("The sheet was saved: %1 with %2.\r\n%3")
                     .arg(counted(pages, "page", "pages"), counted(texts.size(), "code", "codes"),
                          QDir::toNativeSeparators(target)));
    });
}

} // namespace sheet
