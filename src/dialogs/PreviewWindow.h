#pragma once

#include "pipeline/ItemImage.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QMenuBar;
class QTimer;
class WindowControls;

namespace preview {

class PreviewMaker;
struct Preview;

// A tool window beside the window that shows the selected item's code (the
// first item when none is selected) exactly as the run would write it, with a
// line on its version, modules, pixels and printed size, or the reason it
// cannot be made. It follows the selection, the list, the encoding options and
// the menu commands while it is shown; the images are made on a worker thread.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    PreviewWindow(WindowControls& form, QWidget* parent);
    ~PreviewWindow() override;

    // Makes the preview again after every command of these menus (the Output
    // menu's choices are settings that no control shows).
    void followMenus(const QMenuBar& bar);
    // Shows the window beside its parent, or hides it.
    void setWanted(bool wanted);

    // A preview is being made or waits to be.
    bool busy() const;

public slots:
    // Makes the preview for the window as it is now, once the events in hand
    // are handled (many changes at once make one preview).
    void refresh();

signals:
    // The user closed the window.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeNow();
    void showPreview(const Preview& preview);
    void showMessage(const QString& text);
    void showPicture();
    void placeBesideParent();

    WindowControls& m_form;
    preview::PreviewMaker* m_maker;
    QTimer* m_refresh;
    QLabel* m_picture;
    QLabel* m_info;
    QImage m_shown; // the decoded picture; null while a message shows
    bool m_wanted = false;
    bool m_placed = false;
};

} // namespace preview
