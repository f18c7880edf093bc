#pragma once

#include "platform/Platform.h"

// The real platform: Qt dialogs, the desktop's opener, an immediate exit.
class QtPlatform final : public Platform
{
public:
    void showMessage(QWidget* owner, const QString& title, const QString& text) override;
    void showWarning(QWidget* owner, const QString& title, const QString& text) override;
    QString inputText(QWidget* owner, const QString& title, const QString& prompt) override;
    QStringList openFileNames(QWidget* owner, const QString& title,
                              const QString& filters) override;
    QString browseForFolder(QWidget* owner, const QString& title) override;
    void openDocument(const QString& path) override;
    QString desktopFolder() override;
    void endApplication() override;
};
