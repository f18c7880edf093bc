#pragma once

#include "platform/Platform.h"

// A message's text as a Qt label shows it: messages break lines with CR LF
// or CR alone, as Windows message boxes do, while Qt's labels break at LF only.
QString displayText(QString text);

// The real platform: Qt dialogs, the desktop's opener, an immediate exit.
class QtPlatform final : public Platform
{
public:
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
    void openDocument(const QString& path) override;
    bool tryOpenDocument(const QString& path) override;
    QString desktopFolder() override;
    bool runDialog(QDialog& dialog) override;
    void showAbout(QWidget* owner, const QString& title, const QString& text) override;
    void endApplication() override;
    int showMessageWithButtons(QWidget* owner, const QString& title, const QString& text,
                               const QString& detail, const QStringList& extraButtons) override;
    bool askProceed(QWidget* owner, const QString& title, const QString& text,
                    const QString& proceedButton) override;
};
