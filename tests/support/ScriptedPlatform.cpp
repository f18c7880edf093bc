/*
 * Stands in for the program's platform layer in tests: instead of opening windows, each call that
 * would show something is noted in `shown` and answered from a queue the test filled beforehand.
 * The calls that ask or tell the user something go through `record`, which first throws if a
 * failure was queued for that kind, so a failed call leaves no entry and uses up no answer.
 * Answers are taken in the order they were queued, and an empty queue gives a fixed default,
 * mostly the one for a cancelled dialog. Tests then read `shown` back, whole or by kind.
 */
#include "ScriptedPlatform.h"

#include "util/StatementFailure.h"

#include <QDialog>

ScriptedPlatform::ScriptedPlatform()
{
    // The object is the platform from here until its destructor runs, so a test has to create it
    // before the code that shows anything.
    setPlatform(this);
}

ScriptedPlatform::~ScriptedPlatform()
{
    // Leaves no pointer to the destroyed object behind.
    setPlatform(nullptr);
}

void ScriptedPlatform::failNext(Kind kind, const QString& description)
{
    // Failures wait by kind: with one queued for Message and then one for Warning, a warning
    // throws the second and the first stays for the next message.
    m_failures.append({kind, description});
}

QList<ScriptedPlatform::Shown> ScriptedPlatform::ofKind(Kind kind) const
{
    QList<Shown> result;
    for (const Shown& s : shown)
        if (s.kind == kind)
            result.append(s);
    return result;
}

QStringList ScriptedPlatform::texts(Kind kind) const
{
    QStringList result;
    for (const Shown& s : ofKind(kind))
        result.append(s.text);
    return result;
}

void ScriptedPlatform::record(Kind kind, const QString& title, const QString& text,
                              const QString& filters, const QString& detail,
                              const QStringList& buttons)
{
    // Comes before the entry is made, so that a call that throws doesn't appear in `shown`.
    for (qsizetype i = 0; i < m_failures.size(); ++i) {
        if (m_failures[i].first == kind) {
            const QString description = m_failures.takeAt(i).second;
            throw StatementFailure(description);
        }
    }
    Shown entry{};
    entry.kind = kind;
    entry.title = title;
    entry.text = text;
    entry.filters = filters;
    entry.detail = detail;
    entry.buttons = buttons;
    shown.append(entry);
    // Runs after the append but before the caller takes its answer, so the callback can still
    // queue a button for `showMessageWithButtons`.
    if (onShow && (kind == Kind::Message || kind == Kind::Warning))
        onShow(shown.last());
}

void ScriptedPlatform::showMessage(QWidget*, const QString& title, const QString& text)
{
    record(Kind::Message, title, text);
}

void ScriptedPlatform::showWarning(QWidget*, const QString& title, const QString& text)
{
    record(Kind::Warning, title, text);
}

bool ScriptedPlatform::askYesNo(QWidget*, const QString& title, const QString& text)
{
    record(Kind::Question, title, text);
    // The empty check comes first because `dequeue` needs a non-empty queue; without an answer the
    // reply is no.
    return !questionAnswers.isEmpty() && questionAnswers.dequeue();
}

QString ScriptedPlatform::inputText(QWidget*, const QString& title, const QString& prompt)
{
    record(Kind::Input, title, prompt);
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

QStringList ScriptedPlatform::openFileNames(QWidget*, const QString& title,
                                            const QString& filters, const QString& startFolder)
{
    record(Kind::OpenFiles, title, title, filters);
    // `record` has either just appended this call's entry or thrown, so the last entry is the
    // right one.
    shown.last().startFolder = startFolder;
    return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
}

QString ScriptedPlatform::openFileName(QWidget*, const QString& title, const QString& filters,
                                      const QString& startFolder)
{
    record(Kind::OpenFile, title, title, filters);
    shown.last().startFolder = startFolder;
    return fileAnswer.isEmpty() ? QString() : fileAnswer.dequeue();
}

QString ScriptedPlatform::saveFileName(QWidget*, const QString& title, const QString& filters,
                                       const QString& suggestedPath)
{
    record(Kind::SaveFile, title, title, filters);
    shown.last().suggestedPath = suggestedPath;
    return saveAnswer.isEmpty() ? QString() : saveAnswer.dequeue();
}

QString ScriptedPlatform::browseForFolder(QWidget*, const QString& title)
{
    record(Kind::BrowseFolder, title, title);
    return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
}

void ScriptedPlatform::openDocument(const QString& file)
{
    record(Kind::OpenDocument, QString(), file);
}

bool ScriptedPlatform::tryOpenDocument(const QString& file)
{
    record(Kind::OpenDocument, QString(), file);
    return documentsOpen;
}

QString ScriptedPlatform::desktopFolder()
{
    return desktop;
}

bool ScriptedPlatform::runDialog(QDialog& dialog)
{
    record(Kind::Dialog, dialog.windowTitle(), dialog.windowTitle());
    // The queued answer is a function that gets the dialog itself, so it can fill in fields before
    // returning whether it was accepted.
    return !dialogAnswers.isEmpty() && dialogAnswers.dequeue()(dialog);
}

void ScriptedPlatform::showAbout(QWidget*, const QString& title, const QString& text)
{
    record(Kind::About, title, text);
}

void ScriptedPlatform::endApplication()
{
    ended = true;
    // Appended directly rather than through `record`, so a failure queued for `Kind::End` is not
    // thrown here.
    Shown entry{};
    entry.kind = Kind::End;
    shown.append(entry);
}

int ScriptedPlatform::showMessageWithButtons(QWidget*, const QString& title, const QString& text,
                                             const QString& detail,
                                             const QStringList& extraButtons)
{
    // A message like any other, which tests read with texts(Kind::Message).
    record(Kind::Message, title, text, QString(), detail, extraButtons);
    // 0 stands for no extra button: with two extra buttons, 1 and 2 are kept, while 3 or -1
    // becomes 0.
    const int answer = buttonAnswers.isEmpty() ? 0 : buttonAnswers.dequeue();
    // A button the box does not have cannot be chosen.
    return answer >= 0 && answer <= extraButtons.size() ? answer : 0;
}

bool ScriptedPlatform::askProceed(QWidget*, const QString& title, const QString& text,
                                  const QString& proceedButton)
{
    record(Kind::Proceed, title, text, QString(), QString(), {proceedButton});
    // Unlike `askYesNo`, an empty queue means yes here.
    return proceedAnswers.isEmpty() || proceedAnswers.dequeue();
}
