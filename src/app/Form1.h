#pragma once

#include "view/WindowControls.h"

#include <QCursor>
#include <QWidget>

// The one window. It owns the controls and routes each event to the command
// that handles it; the commands live in the area modules.
class Form1 : public QWidget, public WindowControls
{
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up statements; the constructor runs them before the window shows.
    void Form_Load();
    // Shows the window centred on its screen.
    void showCentred();

    bool hasHandPointer() const { return m_hasHandPointer; }

    // What the command handlers use of the window.
    QWidget* widget() override { return this; }
    WindowPointer windowPointer() const override { return m_pointer; }
    void setWindowPointer(WindowPointer pointer) override;
    bool unloaded() const override { return m_unloaded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void connectEvents();
    void ApplySkin();
    void loadHandPointer(const QString& path);
    void pointerOverButton();
    void pointerOverBackground();

    WindowPointer m_pointer = WindowPointer::Default;
    QCursor m_handPointer;
    bool m_hasHandPointer = false;
    bool m_unloaded = false;
    bool m_shownOnce = false;
};
