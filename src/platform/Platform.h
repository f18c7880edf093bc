#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QWidget;

// Every modal interaction and every call into the desktop goes through this
// interface, so tests can answer dialogs with planned replies and inject
// failures. A failing call throws StatementFailure.
class Platform
{
public:
    virtual ~Platform() = default;

    // Message box: OK only, no icon.
    virtual void showMessage(QWidget* owner, const QString& title, const QString& text) = 0;
    // Message box: OK only, warning icon.
    virtual void showWarning(QWidget* owner, const QString& title, const QString& text) = 0;
    // Question box: Yes and No, question icon, No the default; true for Yes.
    virtual bool askYesNo(QWidget* owner, const QString& title, const QString& text) = 0;
    // One-line input prompt with OK and Cancel; Cancel gives the empty text.
    virtual QString inputText(QWidget* owner, const QString& title, const QString& prompt) = 0;
    // File-open dialog with multiple selection; full paths in the dialog's order,
    // an empty list on Cancel. Filters use Qt's ";;" form. The dialog starts in
    // startFolder, or where the desktop chooses when it is empty.
    virtual QStringList openFileNames(QWidget* owner, const QString& title,
                                      const QString& filters,
                                      const QString& startFolder = QString()) = 0;
    // File-open dialog for one file; its full path, the empty text on Cancel.
    virtual QString openFileName(QWidget* owner, const QString& title, const QString& filters,
                                 const QString& startFolder = QString()) = 0;
    // File-save dialog for one file, starting at the suggested path (a folder
    // and a file name); the full path chosen, the empty text on Cancel. The
    // dialog asks before an existing file is replaced.
    virtual QString saveFileName(QWidget* owner, const QString& title, const QString& filters,
                                 const QString& suggestedPath) = 0;
    // Folder-browse dialog showing folders only; the empty text on Cancel.
    virtual QString browseForFolder(QWidget* owner, const QString& title) = 0;
    // Opens a file with the desktop's associated program; the outcome is not
    // reported. The file may be enclosed in double quotes.
    virtual void openDocument(const QString& file) = 0;
    // Opens a file as openDocument does, and says whether the desktop took
    // it: false when it has no program set up to open files with, or refused,
    // so that the caller can show the file itself.
    virtual bool tryOpenDocument(const QString& file)
    {
        openDocument(file);
        return true;
    }
    // The user's desktop folder as the desktop names it (it need not exist),
    // or the empty text when it names none.
    virtual QString desktopFolder() = 0;
    // Runs one of the program's own dialogs modally; true when it was
    // accepted. Tests fill in the real dialog and accept or cancel it instead.
    virtual bool runDialog(QDialog& dialog) = 0;
    // About box: a title and plain text, which may be long (licence texts).
    virtual void showAbout(QWidget* owner, const QString& title, const QString& text) = 0;
    // Message box with OK (the default) and buttons of the program's own after
    // it, no icon; the detail, when not empty, stands under the text. Returns
    // 0 for OK, Esc and closing the box, i for the i-th of extraButtons.
    virtual int showMessageWithButtons(QWidget* owner, const QString& title, const QString& text,
                                       const QString& detail,
                                       const QStringList& extraButtons) = 0;
    // Asks before work starts: the text, a button that goes ahead (the
    // default) and Cancel (also Esc and closing the box). True to go ahead.
    virtual bool askProceed(QWidget* owner, const QString& title, const QString& text,
                            const QString& proceedButton) = 0;
    // Ends the whole application at once: no further events, no cleanup.
    virtual void endApplication() = 0;
};

// The platform in use; the Qt one unless a test installed another.
Platform& platform();
// Installs a platform (not owned) or, with nullptr, returns to the Qt one.
void setPlatform(Platform* replacement);
