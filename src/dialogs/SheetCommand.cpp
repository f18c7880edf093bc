#include "dialogs/SheetCommand.h"

#include "pipeline/ItemImage.h"
#include "pipeline/LogoFile.h"
#include "batch/OutputFolder.h"
#include "batch/WindowOptions.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "platform/Platform.h"
#include "report/ProcedureError.h"
#include "dialogs/SheetDialog.h"
#include "settings/FileHistory.h"
#include "sheet/SheetSettings.h"
#include "sheet/SheetWriter.h"
#include "util/ApplicationInfo.h"
#include "util/FileHelpers.h"
#include "util/StatementFailure.h"
#include "view/WhileAnswering.h"
#include "view/WindowControls.h"

#include "encoder/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>

#include <functional>

namespace sheet {

namespace {

// Set while a sheet is being made; a second Print Sheet meanwhile says so.
bool making = false;

// The progress bar's steps.
constexpr int kProgressSteps = 1000;

const QString kNotSaved = QStringLiteral("The sheet was not saved.");

// Asks for the file to save the sheet as: the name chosen with ".pdf" added
// when it has none. The save dialog asked about replacing the name as typed;
// when the name written is another, an existing file of that name is asked
// about here, and No shows the save dialog again. Empty on Cancel.
QString chooseSheetFile(QWidget* owner, QString suggested)
{
    for (;;) {
        const QString chosen = platform().saveFileName(
            owner, QStringLiteral("Save Sheet As"),
            QStringLiteral("PDF documents (*.pdf);;All Files (*)"), suggested);
        if (chosen.isEmpty())
            return chosen;
        const QString target = sheetFileName(chosen);
        if (target == chosen || !QFileInfo::exists(target) ||
            platform().askYesNo(owner, applicationTitle(),
                                QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                    .arg(QDir::toNativeSeparators(target))))
            return target;
        suggested = target;
    }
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

void printSheet(WindowControls& form)
{
    QWidget* owner = form.widget();
    GuardedHandler guard(owner, QStringLiteral("printSheet"));
    auto tell = [owner](const QString& text) {
        platform().showMessage(owner, applicationTitle(), text);
    };
    if (making) {
        guard.run(90, [&] {
            tell(QStringLiteral("A sheet is being made already. Wait until it is saved, or "
                                "cancel it, before printing another."));
        });
        return;
    }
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
    int stressLevel = 0; // the print damage the check reads each code under
    bool usable = false;
    guard.run(110, [&] {
        try {
            batch::ImageOptions image = batch::windowImageOptions(form, QString());
            image.colours = options::storedColours();
            image.eci = options::storedEci();
            image.stress = options::storedStressLevel();
            // The logo, read once for the sheet, on every code.
            if (const QString logoFile = options::storedLogoFile(); !logoFile.isEmpty()) {
                const logos::LoadedLogo logo = logos::loadLogoFile(logoFile);
                if (!logo.problem.isEmpty()) {
                    warn(logo.problem.left(1).toUpper() + logo.problem.mid(1) +
                         QStringLiteral(". Please choose another logo in Output ▸ Design…\r\n") +
                         kNotSaved);
                    return;
                }
                image.logo = logo.picture;
                image.logoPercent = options::storedLogoPercent();
            }
            request = batch::sheetRequestFor(image);
            stressLevel = batch::requiredStressLevel(image);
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
    // The dialog starts where the last sheet was saved, the first time in the output folder.
    const QString sheetFolder = lastFolder(DialogFolder::Sheet);
    const QString suggested = sheetFolder.isEmpty()
                                  ? suggestedSheetPath(form.Text2->text())
                                  : QDir(sheetFolder).filePath(QStringLiteral("QR codes.pdf"));
    guard.run(130, [&] { target = chooseSheetFile(owner, suggested); });
    if (target.isEmpty())
        return;
    rememberFolderOf(DialogFolder::Sheet, target);
    if (!guard.run(140, [&] { storeSheetOptions(options); }))
        return;

    const bool check = options::storedReadBackCheck();
    const WindowPointer pointer = form.windowPointer();
    guard.run(150, [&] { form.setWindowPointer(WindowPointer::Hourglass); });
    QString failure;
    bool stopped = false;
    making = true;
    // The progress, with Cancel, over the window while the sheet is made.
    SheetProgress progress;
    QPointer<QProgressDialog> shown = new QProgressDialog(owner);
    shown->setObjectName(QStringLiteral("sheetProgress"));
    shown->setWindowTitle(QStringLiteral("Print Sheet"));
    shown->setWindowModality(Qt::WindowModal);
    shown->setAutoReset(false);
    shown->setAutoClose(false);
    shown->setRange(0, kProgressSteps);
    shown->setMinimumDuration(500);
    QObject::connect(shown, &QProgressDialog::canceled, [&progress] { progress.requestStop(); });
    try {
        runWhileAnswering(
            [&] {
                makeSheet(texts, names, request, options, check, target, &progress, stressLevel);
            },
            [&] {
                // A window closed meanwhile takes the progress with it.
                if (!shown || form.unloaded()) {
                    progress.requestStop();
                    return;
                }
                shown->setLabelText(progress.text());
                shown->setValue(int(progress.fraction(check) * kProgressSteps));
            });
    } catch (const SheetStopped&) {
        stopped = true;
    } catch (const SheetError& error) {
        failure = error.message();
    } catch (const StatementFailure& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what()); // out of memory, or the like
    }
    making = false;
    delete shown;
    if (form.unloaded())
        return;
    guard.run(160, [&] { form.setWindowPointer(pointer); });
    if (stopped)
        return; // cancelled: nothing to say

    const qsizetype pages = sheetPageCount(texts.size(), options);
    guard.run(170, [&] {
        if (!failure.isEmpty())
            warn(notSavedMessage(failure));
        else
            tell(QStringLiteral("The sheet was saved: %1 with %2.\r\n%3")
                     .arg(counted(pages, "page", "pages"),
                          counted(texts.size() * options.copies, "code", "codes"),
                          QDir::toNativeSeparators(target)));
    });
}

} // namespace sheet
