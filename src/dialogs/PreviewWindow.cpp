/*
 * Keeps a preview of one list item up to date beside the main window. Changes in the selection,
 * list, options or menus all lead to refresh(), which starts a zero-length timer; when it fires,
 * the current state is read and handed to the maker, whose signal later brings back a picture or a
 * reason. The last picture is kept unscaled so that resizing only fits it again. Whether the
 * preview is wanted is remembered apart from whether it is visible, so it can hide and return with
 * its parent.
 */
#include "dialogs/PreviewWindow.h"

#include "batch/WindowOptions.h"
#include "items/ItemListModel.h"
#include "pipeline/OutputOptions.h"
#include "view/PreviewMaker.h"
#include "view/WindowControls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace preview {

namespace {

constexpr int kPictureSide = 320; // the picture area at first
constexpr int kGap = 8;           // between the window and the preview

// The item the preview shows, counting from 1: the selected one, else the
// first; 0 when the list is empty.
qsizetype shownItem(const WindowControls& form)
{
    if (form.items->count() == 0)
        return 0;
    const QModelIndexList selected = form.ListView1->selectionModel()->selectedRows();
    // Starts one past the end as a mark for no selection. The selected rows come in no promised
    // order, so the smallest is sought: in a list of 9, rows 4 and 2 give item 3, and no selection
    // leaves 10, which falls back to item 1.
    qsizetype position = form.items->count() + 1;
    for (const QModelIndex& row : selected)
        position = std::min(position, qsizetype(row.row()) + 1);
    return position <= form.items->count() ? position : 1;
}

} // namespace

PreviewWindow::PreviewWindow(WindowControls& form, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_form(form), m_maker(new PreviewMaker(this)),
      m_refresh(new QTimer(this)), m_picture(new QLabel(this)), m_info(new QLabel(this))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(tr("Preview"));
    m_picture->setObjectName(QStringLiteral("PreviewPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setWordWrap(true);
    m_picture->setMinimumSize(kPictureSide / 2, kPictureSide / 2);
    // The label's size hint follows its pixmap. Ignoring it keeps a fitted picture from driving
    // the layout, which would resize the label and fit the picture again.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_info->setObjectName(QStringLiteral("PreviewInfo"));
    m_info->setWordWrap(true);
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_info);
    resize(kPictureSide + 2 * kGap, kPictureSide + 4 * kGap + m_info->sizeHint().height());

    m_refresh->setSingleShot(true);
    // A single shot at zero fires when control returns to the event loop. Restarting a waiting
    // timer does not add a second shot, so a burst of changes is handled once, with the final
    // state.
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &PreviewWindow::makeNow);
    connect(m_maker, &PreviewMaker::made, this, &PreviewWindow::showPreview);

    // The preview follows the selection, the list and the encoding options.
    connect(form.ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PreviewWindow::refresh);
    const QAbstractItemModel* list = form.items;
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(list, changed, this, &PreviewWindow::refresh);
    connect(list, &QAbstractItemModel::modelReset, this, &PreviewWindow::refresh);
    connect(list, &QAbstractItemModel::dataChanged, this, &PreviewWindow::refresh);
    for (const QComboBox* choice : {form.Combo1, form.Combo2, form.Combo3})
        connect(choice, &QComboBox::currentTextChanged, this, &PreviewWindow::refresh);
    connect(form.Text1, &QLineEdit::textChanged, this, &PreviewWindow::refresh);
    // Lets eventFilter see the parent being shown and hidden.
    if (parent)
        parent->installEventFilter(this);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::followMenus(const QMenuBar& bar)
{
    // Walks the menus with a queue: an action with a submenu adds that menu's actions to the end,
    // any other is connected. Only actions present now are reached, so call this after the menus
    // are filled.
    QList<QAction*> actions = bar.actions();
    while (!actions.isEmpty()) {
        QAction* action = actions.takeFirst();
        if (QMenu* menu = action->menu())
            actions.append(menu->actions());
        else
            connect(action, &QAction::triggered, this, &PreviewWindow::refresh);
    }
}

bool PreviewWindow::busy() const
{
    // The timer counts too: between a change and makeNow the maker has not yet been given the new
    // work.
    return m_refresh->isActive() || m_maker->busy();
}

void PreviewWindow::setWanted(bool wanted)
{
    m_wanted = wanted;
    if (!wanted) {
        hide();
        return;
    }
    // Shown with the window: at start-up, once the window shows.
    if (parentWidget() && !parentWidget()->isVisible())
        return;
    placeBesideParent();
    show();
}

void PreviewWindow::refresh()
{
    // Changes made while hidden are skipped without loss, since showEvent starts the timer itself.
    if (isVisible())
        m_refresh->start();
}

void PreviewWindow::makeNow()
{
    const qsizetype item = shownItem(m_form);
    if (item == 0) {
        m_maker->drop();
        showMessage(tr("The list is empty. Add text to see its code here."));
        return;
    }
    // The caption as the run gives the item: its text or its file name.
    const batch::ImageOptions options = batch::windowRunOptions(m_form, QString());
    const QString text = m_form.items->textAt(item);
    // The result arrives through showPreview, not as a return value.
    m_maker->make(options, text, batch::captionFor(options, text, m_form.items->nameAt(item), item));
}

void PreviewWindow::showPreview(const Preview& preview)
{
    if (!preview.made()) {
        showMessage(preview.reason);
        return;
    }
    m_shown = preview.picture;
    m_info->setText(preview.info);
    showPicture();
}

void PreviewWindow::showMessage(const QString& text)
{
    // With no picture stored, a later resize finds nothing to fit and leaves the message in place.
    m_shown = QImage();
    m_picture->setPixmap(QPixmap());
    m_picture->setText(text);
    m_info->clear();
}

void PreviewWindow::showPicture()
{
    if (m_shown.isNull())
        return;
    // Whole multiples keep every module sharp when the picture is enlarged.
    const QSize area = m_picture->contentsRect().size().expandedTo(QSize(1, 1));
    const QSize size = m_shown.size();
    QImage fitted;
    if (size.width() <= area.width() && size.height() <= area.height()) {
        // A 100 pixel picture in a 320 pixel area is drawn 3 times as large, at 300, and the rest
        // stays empty. One of 500 pixels takes the other branch and is smoothly reduced to 320.
        const int times =
            std::max(1, std::min(area.width() / size.width(), area.height() / size.height()));
        fitted = m_shown.scaled(size * times, Qt::KeepAspectRatio, Qt::FastTransformation);
    } else {
        fitted = m_shown.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    m_picture->setPixmap(QPixmap::fromImage(fitted));
}

void PreviewWindow::placeBesideParent()
{
    // Done once only, so a place the user moved the preview to survives hiding and showing.
    if (m_placed || !parentWidget())
        return;
    m_placed = true;
    const QRect beside = parentWidget()->frameGeometry();
    // QRect::right() is the last column inside the rectangle, hence the 1: a frame at 100 that is
    // 600 wide ends at 699, and the preview starts at 708.
    move(beside.right() + 1 + kGap, beside.top());
}

// hide() sends no close event, so hiding by setWanted or with the parent neither clears the wish
// here nor emits the signal.
void PreviewWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_wanted = false;
    emit closedByUser();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_refresh->start();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showPicture();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The preview comes and goes with the window (shown, minimised, closed)
    // without changing what is wanted.
    if (watched == parentWidget() && event->type() == QEvent::Show && m_wanted && !isVisible()) {
        placeBesideParent();
        show();
    } else if (watched == parentWidget() && event->type() == QEvent::Hide) {
        hide();
    }
    // The events are only watched; the parent still receives them.
    return QWidget::eventFilter(watched, event);
}

} // namespace preview
