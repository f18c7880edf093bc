#pragma once

#include <QCursor>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class ItemListModel;

// The window pointer: one setting for the window's background and every
// control without a pointer shape of its own.
enum class WindowPointer { Default, Hourglass, Custom };

// The one window. It owns the controls and routes each event to the command
// that handles it; the commands live in the area modules.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up statements; the constructor runs them before the window shows.
    void Form_Load();
    // Shows the window centred on its screen.
    void showCentred();

    WindowPointer windowPointer() const { return m_pointer; }
    void setWindowPointer(WindowPointer pointer);
    bool hasHandPointer() const { return m_hasHandPointer; }

    // Set while a batch run is in progress; turns away a second run.
    bool busy = false;
    // Asks the run in progress to end after the item it is working on.
    bool stopRequested = false;
    // Set once the window has been closed; a run in progress stops at its next step.
    bool unloaded() const { return m_unloaded; }

    // Controls, named as the window's map names them.
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QPushButton* PushButton10 = nullptr;
    QPushButton* PushButton17 = nullptr;
    QTreeView* ListView1 = nullptr;
    ItemListModel* items = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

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
