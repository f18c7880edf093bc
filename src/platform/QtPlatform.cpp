/*
 * Carries out the platform interface with Qt's widgets and desktop services. The calls that show a
 * dialog block in a nested event loop until the user answers, so timers and other events still run
 * meanwhile. Message texts go through displayText and are shown as plain text, while titles,
 * prompts and file filters reach Qt as given. Documents to open are first turned into file URLs by
 * documentUrl. The objects keep no state of their own between calls.
 */
#include "platform/QtPlatform.h"

#include "platform/MessageText.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

namespace {

void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, displayText(text), QMessageBox::Ok, owner);
    // Left to itself, Qt guesses the format, and a message that contains tags could be drawn as
    // markup.
    box.setTextFormat(Qt::PlainText);
    // Takes the text back from the box, so the fitted view gets the line breaks displayText has
    // already converted.
    fitMessageText(box, box.text(), owner);
    box.exec();
}

// The file may come enclosed in double quotes, as a shell takes it.
QUrl documentUrl(const QString& file)
{
    QString path = file;
    // The length test keeps a lone quote from counting as both the opening and the closing one. A
    // path quoted at one end only is left as it is.
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    return QUrl::fromLocalFile(path);
}

// Whether the desktop has a program to hand files to. On Linux Qt opens a
// file with xdg-open (or a sandbox's portal); without it nothing opens, and
// Qt says so on standard error only.
bool desktopOpenerPresent()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Inside a sandbox the portal can do the opening, so a missing xdg-open does not count against
    // it there.
    const bool sandboxed =
        QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
    return sandboxed || !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
#else
    return true;
#endif
}

} // namespace

QString displayText(QString text)
{
    // The pairs must go first: if single CRs were replaced before them, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void QtPlatform::showMessage(QWidget* owner, const QString& title, const QString& text)
{
    showBox(owner, QMessageBox::NoIcon, title, text);
}

void QtPlatform::showWarning(QWidget* owner, const QString& title, const QString& text)
{
    showBox(owner, QMessageBox::Warning, title, text);
}

bool QtPlatform::askYesNo(QWidget* owner, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, displayText(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    fitMessageText(box, box.text(), owner);
    // Enter on an untouched box therefore answers No, and whatever does not come back as Yes
    // counts as false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtPlatform::inputText(QWidget* owner, const QString& title, const QString& prompt)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, {}, &ok);
    // Cancel and an empty answer confirmed with OK both give an empty text, so callers cannot tell
    // them apart.
    return ok ? answer : QString();
}

QStringList QtPlatform::openFileNames(QWidget* owner, const QString& title, const QString& filters,
                                      const QString& startFolder)
{
    return QFileDialog::getOpenFileNames(owner, title, startFolder, filters);
}

QString QtPlatform::openFileName(QWidget* owner, const QString& title, const QString& filters,
                                 const QString& startFolder)
{
    return QFileDialog::getOpenFileName(owner, title, startFolder, filters);
}

QString QtPlatform::saveFileName(QWidget* owner, const QString& title, const QString& filters,
                                 const QString& suggestedPath)
{
    return QFileDialog::getSaveFileName(owner, title, suggestedPath, filters);
}

QString QtPlatform::browseForFolder(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

void QtPlatform::openDocument(const QString& file)
{
    QDesktopServices::openUrl(documentUrl(file));
}

bool QtPlatform::tryOpenDocument(const QString& file)
{
    // The opener is looked for first; without one, Qt is not asked at all and the answer is false.
    // True means that the desktop took the request, not that a program has shown the file.
    return desktopOpenerPresent() && QDesktopServices::openUrl(documentUrl(file));
}

QString QtPlatform::desktopFolder()
{
    // Qt names ~/Desktop even where there is none; the caller decides what
    // stands in for a desktop that does not exist.
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

bool QtPlatform::runDialog(QDialog& dialog)
{
    // Blocks until the dialog is closed; a result code other than Accepted counts as not accepted.
    return dialog.exec() == QDialog::Accepted;
}

void QtPlatform::showAbout(QWidget* owner, const QString& title, const QString& text)
{
    // The text carries licence texts too long for a message box: it scrolls.
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* area = new QPlainTextEdit(displayText(text), &dialog);
    area->setObjectName(QStringLiteral("AboutText"));
    area->setReadOnly(true);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics metrics(area->font());
    // Room for about 72 letters "x" across and 20 lines down, measured in the area's own font, so
    // it grows with the font size. Longer texts scroll.
    area->setMinimumSize(metrics.horizontalAdvance(u'x') * 72, metrics.lineSpacing() * 20);
    layout->addWidget(area);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // Gives OK the keyboard, so Enter closes the dialog at once; otherwise the text area, first in
    // the layout, could take the focus.
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    dialog.exec();
}

void QtPlatform::endApplication()
{
    // Every setting was written when it changed, so there is nothing to save.
    // _exit skips destructors: a running encoder is neither stopped nor waited for.
    std::fflush(nullptr);
    ::_exit(0);
}

int QtPlatform::showMessageWithButtons(QWidget* owner, const QString& title, const QString& text,
                                       const QString& detail, const QStringList& extraButtons)
{
    QMessageBox box(QMessageBox::NoIcon, title, displayText(text), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        // This call creates the informative label, so the lookup below has to come after it.
        box.setInformativeText(displayText(detail));
        // A folder's name is shown as it is, never read as markup.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    // Keeps the added buttons in the order of extraButtons, because the return value is worked out
    // from their position here.
    QList<QAbstractButton*> extras;
    for (const QString& caption : extraButtons)
        extras.append(box.addButton(caption, QMessageBox::ActionRole));
    box.setDefaultButton(QMessageBox::Ok);
    // Esc and closing the box count as a click on OK, which is not in the extras list and so gives
    // 0.
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // A button not in the list has index -1 and gives 0; the second extra button has index 1 and
    // gives 2.
    return int(extras.indexOf(box.clickedButton()) + 1);
}

bool QtPlatform::askProceed(QWidget* owner, const QString& title, const QString& text,
                            const QString& proceedButton)
{
    QMessageBox box(QMessageBox::Warning, title, displayText(text), QMessageBox::Cancel, owner);
    box.setTextFormat(Qt::PlainText);
    QPushButton* proceed = box.addButton(proceedButton, QMessageBox::AcceptRole);
    box.setDefaultButton(proceed);
    // Closing the box or pressing Esc reports Cancel as the clicked button, so the comparison
    // below gives false.
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // Compares the button itself, because exec returns an opaque value for buttons added with
    // their own text.
    return box.clickedButton() == proceed;
}
