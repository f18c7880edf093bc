#pragma once

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QUndoStack;
class QWidget;
class ItemListModel;
namespace batch {
struct RunStatus;
}

// The window pointer: one setting for the window's background and every
// control without a pointer shape of its own.
enum class WindowPointer { Default, Hourglass, Custom };

// What the command handlers of the areas use of the window: its controls, the
// run flags and a few window services. The window implements it, so the areas
// need not know the window's own class.
class WindowControls
{
public:
    virtual ~WindowControls() = default;

    // The owner of the dialogs and message boxes a handler shows.
    virtual QWidget* widget() = 0;

    virtual WindowPointer windowPointer() const = 0;
    virtual void setWindowPointer(WindowPointer pointer) = 0;

    // Set once the window has been closed; a run in progress stops at its next step.
    virtual bool unloaded() const = 0;

    // Set while a batch run is in progress; turns away a second run.
    bool busy = false;
    // Asks the run in progress to end after the item it is working on.
    bool stopRequested = false;
    // The removals from the list that Edit ▸ Undo takes back; none for the
    // form on its own, whose removals cannot be undone.
    QUndoStack* itemUndo = nullptr;
    // Told how far a run has come, as often as its bar changes, and once more
    // (idle) when it has ended; the window's status line and Stop command
    // follow it. Nobody listens when the form stands alone.
    std::function<void(const batch::RunStatus&)> runStatusChanged;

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
};
