/*
 * Builds the main window with its controls at fixed places and joins them to the commands that do
 * the work in other modules. The constructor creates the controls, sets the keyboard order,
 * connects the signals and only then loads the skin, the pointer and the stored settings, so each
 * step finds what it needs. Afterwards, changes in the lists and text boxes go straight to the
 * settings store. Mouse moves, seen through an event filter and the form's own handler, switch the
 * pointer between arrow and hand, except while it is the hourglass.
 */
#include "app/Form1.h"

#include "app/AppIcon.h"
#include "util/ApplicationInfo.h"
#include "app/CursorFile.h"
#include "report/ProcedureError.h"
#include "batch/BatchRun.h"
#include "batch/OutputFolder.h"
#include "batch/RunFolder.h"
#include "items/ItemCommands.h"
#include "items/ItemListModel.h"
#include "items/LoadTextFile.h"
#include "table/TextFileImport.h"
#include "options/EncodingOptions.h"
#include "options/Help.h"
#include "platform/Platform.h"
#include "settings/SettingsStore.h"
#include "util/FileHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

namespace {

// Places are given in twips; 15 twips make one pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    // Adding 7 before the division rounds to the nearest pixel: 3250 twips are 216.67 pixels and
    // give 3257 / 15 = 217, while 120 give 8.
    auto px = [](int t) { return (t + 7) / 15; };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

// A child widget does not paint its own Window colour unless auto-fill is on, so the palette alone
// would not be enough.
void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Writes a control's text through to the settings store. A failed write has
// no report: the control keeps its new text and the stored value stays.
void saveControlText(const QString& key, const QString& text)
{
    writeOwnSettingQuietly(key, text);
}

} // namespace

// The signals are connected before Form_Load, so a value that loading changes in a list or text
// box is written through as well. The controls must come first, as the other steps use their
// pointers.
Form1::Form1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    setTabOrder();
    connectEvents();
    Form_Load();
}

Form1::~Form1() = default;

void Form1::createControls()
{
    // On its own the form is the window; inside MainWindow it is the client area.
    if (!parentWidget())
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                       | Qt::MSWindowsFixedSizeDialogHint);
    // In pixels, not twips. The wide controls span 8 to 528 and the progress bar ends at 492 + 27
    // = 519, so 8 pixels stay free at the right and at the bottom.
    setFixedSize(536, 527);
    setFont(windowFont());
    setBackground(this, Qt::white);
    setMouseTracking(true);

    // Creates a button, stores it in the member passed by reference and watches its events.
    // Without WA_NoMousePropagation a move over the button would go on to the parent, whose
    // handling would turn the hand back into the arrow.
    auto button = [this](QPushButton*& target, const char* name, const QString& caption,
                         QWidget* parent, QRect place) {
        target = new QPushButton(caption, parent);
        target->setObjectName(QLatin1String(name));
        target->setGeometry(place);
        target->setFont(buttonFont());
        QPalette palette = target->palette();
        palette.setColor(QPalette::Button, Qt::white);
        target->setPalette(palette);
        target->setMouseTracking(true);
        target->setAttribute(Qt::WA_NoMousePropagation);
        target->installEventFilter(this);
    };
    // Frames are watched because a move over one counts as a move over the background. Places of
    // controls inside a frame are measured from the frame's corner, not the window's.
    auto frame = [this](QGroupBox*& target, const char* name, const QString& caption,
                        QRect place) {
        target = new QGroupBox(caption, this);
        target->setObjectName(QLatin1String(name));
        target->setGeometry(place);
        setBackground(target, Qt::white);
        target->setMouseTracking(true);
        target->installEventFilter(this);
    };
    // Lists are neither watched nor allowed to pass mouse moves on, so the pointer keeps its last
    // shape over them. They start empty here.
    auto combo = [](QComboBox*& target, const char* name, QWidget* parent, QRect place) {
        target = new QComboBox(parent);
        target->setObjectName(QLatin1String(name));
        target->setGeometry(place);
        target->setEditable(false);
        target->setAttribute(Qt::WA_NoMousePropagation);
    };

    button(PushButton9, "PushButton9", QStringLiteral("Help"), this, twips(120, 120, 7800, 405));

    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twips(120, 630, 7800, 2535));
    // The model belongs to the form through its parent; the view does not take ownership of a
    // model.
    items = new ItemListModel(this);
    ListView1->setModel(items);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setItemsExpandable(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setTextElideMode(Qt::ElideNone);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The last column must not stretch to the window's edge: the user widens it by hand past the
    // edge, and the scroll bar then reaches the full names that ElideNone leaves uncut.
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
    ListView1->setFont(windowFont());
    ListView1->setToolTip(QStringLiteral("Double-click item to remove it. Move | line to right and "
                                         "out of window to reveal full names."));
    ListView1->setMouseTracking(true);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->installEventFilter(this);
    // Both the view and its viewport are watched, as key presses arrive at the view and mouse
    // moves at the viewport.
    ListView1->viewport()->installEventFilter(this);

    button(PushButton6, "PushButton6", QStringLiteral("Add Text"), this,
           twips(120, 3250, 3840, 405));
    button(PushButton3, "PushButton3", QStringLiteral("Load Text From File"), this,
           twips(4080, 3250, 3840, 405));
    button(PushButton1, "PushButton1", QStringLiteral("Clear List"), this,
           twips(120, 3760, 3840, 405));
    button(PushButton2, "PushButton2", QStringLiteral("Load Sample/Example Data"), this,
           twips(4080, 3760, 3840, 405));

    frame(Frame3, "Frame3", QStringLiteral("Datatype or Mode"), twips(120, 4215, 3840, 780));
    combo(Combo1, "Combo1", Frame3, twips(240, 300, 2775, 345));
    button(PushButton4, "PushButton4", QStringLiteral("?"), Frame3, twips(3120, 300, 480, 345));

    frame(Frame2, "Frame2", QStringLiteral("Version"), twips(4080, 4215, 3840, 780));
    combo(Combo3, "Combo3", Frame2, twips(240, 300, 2775, 345));
    button(PushButton8, "PushButton8", QStringLiteral("?"), Frame2, twips(3120, 300, 480, 345));

    frame(Frame4, "Frame4", QStringLiteral("Error Correction Level"),
          twips(120, 5070, 3840, 780));
    combo(Combo2, "Combo2", Frame4, twips(240, 300, 2775, 345));
    button(PushButton7, "PushButton7", QStringLiteral("?"), Frame4, twips(3120, 300, 480, 345));

    frame(Frame5, "Frame5", QStringLiteral("Module Size"), twips(4080, 5070, 3840, 780));
    // The placeholder text is set before connectEvents() runs, so it is not written to the
    // settings.
    Text1 = new QLineEdit(QStringLiteral("Text1"), Frame5);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twips(240, 300, 2775, 375));
    // Lifts QLineEdit's default limit of 32767 characters.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->setMouseTracking(true);
    Text1->installEventFilter(this);
    button(PushButton5, "PushButton5", QStringLiteral("?"), Frame5, twips(3120, 300, 480, 345));

    frame(Frame1, "Frame1", QStringLiteral("Save QR Codes As Images In This Folder"),
          twips(120, 5940, 7800, 810));
    Text2 = new QLineEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(twips(240, 300, 6630, 345));
    Text2->setMaxLength(std::numeric_limits<int>::max());
    // This box has no event filter, so leaving it triggers no check like the one for Text1, and
    // the pointer stays as it was over it.
    Text2->setAttribute(Qt::WA_NoMousePropagation);
    button(PushButton10, "PushButton10", QStringLiteral("..."), Frame1,
           twips(6960, 300, 600, 345));

    button(PushButton17, "PushButton17", QStringLiteral("Start Creating"), this,
           twips(120, 6855, 7800, 405));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twips(120, 7380, 7800, 405));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAlignment(Qt::AlignCenter);
    ProgressBar1->setFormat(QStringLiteral("Progress Bar"));
    ProgressBar1->setAttribute(Qt::WA_NoMousePropagation);
}

// Hides QWidget's static function of the same name, which is why the loop below names the class.
void Form1::setTabOrder()
{
    // The keyboard order of the window's map; frames take no focus.
    const QList<QWidget*> order = {ListView1,    PushButton6,  PushButton3, PushButton1,
                                   PushButton17, PushButton2,  Combo3,      Combo1,
                                   PushButton4,  Combo2,       Text1,       PushButton5,
                                   PushButton7,  PushButton8,  PushButton9, Text2,
                                   PushButton10};
    // Each call links one neighbouring pair, so the calls must go from the front of the list to
    // the back to make one chain.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QGroupBox* frame : {Frame1, Frame2, Frame3, Frame4, Frame5})
        frame->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
}

void Form1::connectEvents()
{
    // The command is captured by value because the helper's parameters are gone by the time a
    // click arrives. Each command gets the form as its WindowControls.
    auto click = [this](QPushButton* b, void (*command)(WindowControls&)) {
        connect(b, &QPushButton::clicked, this, [this, command] { command(*this); });
    };
    click(PushButton1, &items::PushButton1_Click);
    click(PushButton2, &items::PushButton2_Click);
    click(PushButton3, &items::PushButton3_Click);
    click(PushButton4, &options::PushButton4_Click);
    click(PushButton5, &options::PushButton5_Click);
    click(PushButton6, &items::PushButton6_Click);
    click(PushButton7, &options::PushButton7_Click);
    click(PushButton8, &options::PushButton8_Click);
    click(PushButton9, &options::PushButton9_Click);
    click(PushButton10, &batch::PushButton10_Click);
    click(PushButton17, &batch::PushButton17_Click);

    connect(ListView1, &QAbstractItemView::doubleClicked, this,
            [this] { items::ListView1_DblClick(*this); });

    // Change and Click of the lists, Change of the text boxes: write through.
    for (QComboBox* list : {Combo1, Combo2, Combo3}) {
        // Fires for changes made by code too. The object name is the settings key, so renaming a
        // control loses touch with its stored value.
        connect(list, &QComboBox::currentTextChanged, this,
                [list](const QString& text) { saveControlText(list->objectName(), text); });
        // Fires when the user picks an entry, even the current one, so choosing it again stores it
        // again.
        connect(list, &QComboBox::activated, this,
                [list] { saveControlText(list->objectName(), list->currentText()); });
    }
    for (QLineEdit* box : {Text1, Text2}) {
        // Fires on each edit: typing "12" into an empty box stores "1" and then "12".
        connect(box, &QLineEdit::textChanged, this,
                [box](const QString& text) { saveControlText(box->objectName(), text); });
    }
}

// Runs once, from the constructor, before the window is shown. The same guard is passed on to the
// functions that restore the options, the output folder and the list's column.
void Form1::Form_Load()
{
    GuardedHandler guard(this, QStringLiteral("Form_Load"));
    guard.run(100, [&] { ApplySkin(); });
    guard.run(104, [&] { setWindowTitle(kProductName); });
    guard.run(104, [&] { setWindowIcon(appIcon()); });
    guard.run(104, [&] { SetApplicationTitle(); });
    const QString pointerFile = applicationFolder() + QStringLiteral("/HAND-M.CUR");
    // The pointer file is optional: without it the custom pointer is drawn as the arrow. If it
    // exists but is no cursor, the StatementFailure from loadCursorFile() passes to the guard.
    if (guard.test(106, [&] { return FileExists(pointerFile); }))
        guard.run(108, [&] { loadHandPointer(pointerFile); });
    options::restoreOptions(*this, guard);
    batch::restoreOutputFolder(*this, guard);
    items::setUpColumn(*this, guard);
}

// Without a skin file the white background from createControls() stays. With one, the form and its
// frames take the palette's button colour, and the style sheet goes on top of that.
void Form1::ApplySkin()
{
    const QString skinFile = applicationFolder() + QStringLiteral("/x/o.cjs");
    if (!QFileInfo(skinFile).isFile())
        return;
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    setBackground(this, buttonFace);
    for (QGroupBox* frame : {Frame1, Frame2, Frame3, Frame4, Frame5})
        setBackground(frame, buttonFace);
    // The skin is a Qt style sheet. An unreadable file or one Qt cannot parse
    // leaves the window as it is, like a skin component that rejects a file.
    QFile file(skinFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Set on the form, the style sheet applies to its child controls as well.
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::loadHandPointer(const QString& path)
{
    // Throws on a bad file before the flag below is set, so the flag is true only when a pointer
    // was really loaded.
    m_handPointer = loadCursorFile(path);
    m_hasHandPointer = true;
}

// Centres within the area left free by task bars and panels. Without a primary screen the window
// is shown wherever the system puts it.
void Form1::showCentred()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    show();
}

void Form1::setWindowPointer(WindowPointer pointer)
{
    // Records the pointer asked for, not the one drawn: Custom stays Custom even when the arrow
    // stands in for the hand, and the tests in the two functions below rely on that. Child widgets
    // without a cursor of their own show the form's.
    m_pointer = pointer;
    switch (pointer) {
    case WindowPointer::Default:
        setCursor(Qt::ArrowCursor);
        break;
    case WindowPointer::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    case WindowPointer::Custom:
        // Without a loaded hand pointer the custom pointer is the arrow.
        setCursor(m_hasHandPointer ? m_handPointer : QCursor(Qt::ArrowCursor));
        break;
    }
}

// The hourglass wins over the hand, so moving the mouse cannot hide it. The second test saves
// setting the cursor again on each mouse move.
void Form1::pointerOverButton()
{
    if (m_pointer != WindowPointer::Hourglass && m_pointer != WindowPointer::Custom)
        setWindowPointer(WindowPointer::Custom);
}

void Form1::pointerOverBackground()
{
    if (m_pointer != WindowPointer::Hourglass && m_pointer != WindowPointer::Default)
        setWindowPointer(WindowPointer::Default);
}

// Sees the events of the buttons, the frames, the list with its viewport, and Text1. The button
// branch comes first and takes all button events, so a move over a button never counts as
// background.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (qobject_cast<QPushButton*>(watched)) {
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            pointerOverButton();
    } else if (type == QEvent::MouseMove) {
        // Background, frames, the list and the module size box.
        pointerOverBackground();
    } else if (watched == Text1 && type == QEvent::FocusOut) {
        // Switching to another program takes the focus away too, but the
        // user has not left the box: only a move within the window counts.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            options::Text1_LostFocus(*this);
    } else if (watched == ListView1 && type == QEvent::KeyPress) {
        // The list keeps its own keyboard behaviour; the Delete key also removes.
        items::ListView1_KeyDown(*this, static_cast<QKeyEvent*>(event)->key());
    }
    // The base class returns false, so the watched control still handles the event itself after
    // the work above.
    return QWidget::eventFilter(watched, event);
}

// Handles moves over the bare form, which do not pass through eventFilter() because the form does
// not watch itself. Mouse tracking, switched on in createControls(), delivers them with no button
// pressed.
void Form1::mouseMoveEvent(QMouseEvent* event)
{
    pointerOverBackground();
    QWidget::mouseMoveEvent(event);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Set before anything else, so that whatever the steps below call already finds the form
    // marked as closed.
    m_unloaded = true;
    event->accept();
    // Closing ends the edit of the module size like any other way of leaving it.
    if (Text1->hasFocus())
        options::checkModuleSize(*this);
    // The program ends at once, without unwinding a run in progress: its
    // temporary images go now.
    batch::removeOpenRunFolders();
    // Must stay last: the module size check and the removal of the run folders have to be done
    // before the program ends.
    platform().endApplication();
}

// Show events come again whenever the window is hidden and shown anew. Only the first one moves
// the focus to the list; later ones leave it where the user had it.
void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        ListView1->setFocus(Qt::OtherFocusReason);
    }
}
