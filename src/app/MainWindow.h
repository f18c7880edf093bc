#pragma once

#include <QMainWindow>

#include <functional>

class Form1;
class WindowControls;
class QAction;
class QActionGroup;
class QMenu;
namespace preview {
class PreviewWindow;
}

// The top-level window: the menu bar above Form1, whose client area keeps
// its size and every control in its place. The menus only add commands;
// those that the window's buttons have call the same handlers.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Form1* form() const { return m_form; }
    // Shows the window centred on its screen.
    void showCentred();

    // The menu commands, by object name ("actionStop", "actionFormatPng" ...).
    QAction* action(const char* name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    // The status line beside the menus and the Stop command follow the runs.
    void followRuns();
    QAction* addCommand(QMenu* menu, const char* name, const QString& text,
                        const QKeySequence& shortcut, void (*command)(WindowControls&));
    // An on/off command showing `checked`, which calls `store` with each change.
    QAction* addSwitch(QMenu* menu, const char* name, const QString& text, bool checked,
                       const std::function<void(bool)>& store);
    void chooseResolution();
    void chooseQuietZone();
    // Output ▸ Caption and Caption Size…: the text inside each image.
    void createCaptionMenu(QMenu* output);
    // Output ▸ Print Damage Check: the stress level codes must read at.
    void createStressMenu(QMenu* output);
    void chooseCaptionSize();
    void chooseColours();
    // The status line and the columns follow the list; files may be dropped on it.
    void watchList();
    // File ▸ Open Recent as the stored list holds it now.
    void fillRecentMenu();
    void showAbout();
    // View ▸ Preview: the tool window beside this one, remembered open or closed.
    void createViewMenu();

    Form1* m_form = nullptr;
    QActionGroup* m_formats = nullptr;
    QMenu* m_recent = nullptr;
    preview::PreviewWindow* m_preview = nullptr;
};
