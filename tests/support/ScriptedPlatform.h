#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A platform for tests: records every interaction and answers from planned
// replies. A planned failure makes the next call of that kind throw.
class ScriptedPlatform final : public Platform
{
public:
    enum class Kind {
        Message,
        Warning,
        Input,
        OpenFiles,
        OpenFile,
        SaveFile,
        BrowseFolder,
        OpenDocument,
        Dialog,
        About,
        End,
        Question,
        Proceed
    };

    struct Shown
    {
        Kind kind;
        QString title;
        QString text; // message text, prompt, dialog title or document path
        QString filters;
        // The path a save dialog suggested.
        QString suggestedPath;
        // The folder an open dialog started in (empty: the desktop's choice).
        QString startFolder;
        // A message's detail line and its buttons after OK; the button a
        // proceed question goes ahead with.
        QString detail;
        QStringList buttons;
    };

    ScriptedPlatform();  // installs itself
    ~ScriptedPlatform() override; // puts the Qt platform back

    QList<Shown> shown;
    QQueue<QString> inputAnswers;        // empty text when none is planned
    QQueue<bool> questionAnswers;        // No when none is planned
    // A message with buttons of its own: the index chosen (0: OK, i: the i-th
    // extra button); OK when none is planned.
    QQueue<int> buttonAnswers;
    // A proceed question: go ahead (its default button) when none is planned.
    QQueue<bool> proceedAnswers;
    QQueue<QStringList> fileAnswers;     // empty list when none is planned
    QQueue<QString> folderAnswers;       // empty text when none is planned
    QQueue<QString> fileAnswer;                   // one file; empty text when none is planned
    QQueue<QString> saveAnswer;                   // a save dialog; empty text (Cancel) when none is planned
    // Each fills in the next dialog of the program's own and says whether it
    // is accepted; a dialog without a planned answer is cancelled. The
    // dialog's window title is recorded as the Shown title.
    QQueue<std::function<bool(QDialog&)>> dialogAnswers;
    QString desktop = QStringLiteral("/home/tester/Desktop");
    // Whether the desktop opens the documents it is asked to (tryOpenDocument).
    bool documentsOpen = true;
    bool ended = false;

    // The next call of this kind throws StatementFailure with the description.
    void failNext(Kind kind, const QString& description);
    // Called while a message or warning is "on screen", before it returns.
    std::function<void(const Shown&)> onShow;

    QList<Shown> ofKind(Kind kind) const;
    QStringList texts(Kind kind) const;

    void showMessage(QWidget* owner, const QString& title, const QString& text) override;
    void showWarning(QWidget* owner, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* owner, const QString& title, const QString& text) override;
    QString inputText(QWidget* owner, const QString& title, const QString& prompt) override;
    QStringList openFileNames(QWidget* owner, const QString& title, const QString& filters,
                              const QString& startFolder) override;
    QString openFileName(QWidget* owner, const QString& title, const QString& filters,
                         const QString& startFolder) override;
    QString saveFileName(QWidget* owner, const QString& title, const QString& filters,
                         const QString& suggestedPath) override;
    QString browseForFolder(QWidget* owner, const QString& title) override;
    void openDocument(const QString& file) override;
    bool tryOpenDocument(const QString& file) override;
    QString desktopFolder() override;
    bool runDialog(QDialog& dialog) override;
    void showAbout(QWidget* owner, const QString& title, const QString& text) override;
    void endApplication() override;
    int showMessageWithButtons(QWidget* owner, const QString& title, const QString& text,
                               const QString& detail, const QStringList& extraButtons) override;
    bool askProceed(QWidget* owner, const QString& title, const QString& text,
                    const QString& proceedButton) override;

private:
    void record(Kind kind, const QString& title, const QString& text,
                const QString& filters = QString(), const QString& detail = QString(),
                const QStringList& buttons = QStringList());

    QList<QPair<Kind, QString>> m_failures;
};
