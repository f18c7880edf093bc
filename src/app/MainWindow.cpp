/*
 * Puts a menu bar around the central form and turns each menu choice into a handler call on that
 * form or a stored option. The form comes first, then the menus, then the links to the list and
 * the runs, because each step uses objects the earlier ones made. Dialogs start from the stored
 * options and write back what was chosen, so the settings carry a choice from one command to the
 * next. The status line is shared: it shows the list's length, gives way to a run's progress, and
 * takes the length back when the run ends.
 */
#include "app/MainWindow.h"

#include "app/About.h"
#include "app/FileOpening.h"
#include "app/Form1.h"
#include "batch/BatchRun.h"
#include "batch/InProcessRun.h"
#include "batch/RunStatus.h"
#include "batch/WindowOptions.h"
#include "dialogs/CaptionSizeDialog.h"
#include "dialogs/ColoursDialog.h"
#include "dialogs/PreviewWindow.h"
#include "dialogs/QuietZoneDialog.h"
#include "dialogs/ResolutionDialog.h"
#include "dialogs/SeriesCommand.h"
#include "dialogs/SheetCommand.h"
#include "dialogs/TableCommand.h"
#include "items/ItemCommands.h"
#include "items/ItemListModel.h"
#include "items/ItemUndo.h"
#include "items/ListFeedback.h"
#include "dialogs/CheckCommand.h"
#include "items/ListFile.h"
#include "items/LoadTextFile.h"
#include "options/Help.h"
#include "pipeline/LogoFile.h"
#include "pipeline/OutputOptions.h"
#include "pipeline/PrintSize.h"
#include "platform/Platform.h"
#include "table/TextFileImport.h"
#include "util/ApplicationInfo.h"
#include "view/PreviewSetting.h"
#include "view/StatusLine.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTreeView>
#include <QUndoStack>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    // With the hints spelled out, the title bar gets just the buttons named here; there is no
    // maximise button, which suits a window that cannot be resized.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The title and the icon are copied from the form once, right after it is built, so the form
    // has to set both in its own constructor.
    m_form = new Form1(this);
    setCentralWidget(m_form);
    setWindowTitle(m_form->windowTitle());
    setWindowIcon(m_form->windowIcon());
    // Removals from the list can be undone from the Edit menu.
    m_form->itemUndo = new QUndoStack(this);
    // Qt accepts an undo limit only while the stack is empty, so it is set before anything can be
    // pushed.
    m_form->itemUndo->setUndoLimit(items::kUndoLimit);
    // The order matters from here on. The menus connect to the undo stack made above, they create
    // m_preview, which is used below, and they create the Stop command that followRuns() looks up
    // by name.
    createMenus();
    watchList();
    followRuns();
    // The preview is made again after every menu command.
    m_preview->followMenus(*menuBar());
    // The client area keeps its size; the window grows by the menu bar and
    // cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The pointers in this class own nothing: the form, the undo stack and the action groups have this
// window as their parent, and Qt deletes them with it.
MainWindow::~MainWindow() = default;

// Searches all descendants, since the actions belong to their menus and not directly to the
// window. An unknown name gives null, so a command's object name must change together with the
// places that look it up.
QAction* MainWindow::action(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}

// With a null command nothing is connected, and the caller must connect the returned action
// itself; that is how the commands needing a member function or a dialog are made. The handler is
// a plain function pointer, so a lambda passed here cannot capture anything.
QAction* MainWindow::addCommand(QMenu* menu, const char* name, const QString& text,
                                const QKeySequence& shortcut, void (*command)(WindowControls&))
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    if (command)
        connect(action, &QAction::triggered, this, [this, command] { command(*m_form); });
    return action;
}

// The check mark is set before the connection is made, so showing the stored state does not write
// it back. The connection is to toggled, not triggered, so a later setChecked() from code that
// changes the state is stored as well.
QAction* MainWindow::addSwitch(QMenu* menu, const char* name, const QString& text, bool checked,
                               const std::function<void(bool)>& store)
{
    QAction* action = addCommand(menu, name, text, {}, nullptr);
    action->setCheckable(true);
    action->setChecked(checked);
    connect(action, &QAction::toggled, this, store);
    return action;
}

// Needs m_form and its undo stack in place. A command with a handler is complete after
// addCommand(); those given nullptr are connected on the lines that follow.
void MainWindow::createMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    addCommand(file, "actionLoadText", tr("&Load Text From File…"), QKeySequence::Open,
               &items::PushButton3_Click);
    addCommand(file, "actionLoadTable", tr("Load &Table (CSV)…"), {}, &table::loadTable);
    addCommand(file, "actionAddSeries", tr("Add &Series…"), {}, &table::addSeries);
    file->addSeparator();
    addCommand(file, "actionPrintSheet", tr("&Print Sheet (PDF)…"), {}, &sheet::printSheet);
    addCommand(file, "actionCheckCodes", tr("C&heck Codes…"), {}, &check::checkCodesCommand);
    file->addSeparator();
    m_recent = file->addMenu(tr("Open &Recent"));
    m_recent->setObjectName(QStringLiteral("menuOpenRecent"));
    m_recent->setToolTipsVisible(true);
    // Each opening rebuilds the entries from the stored list; the call below fills the menu once
    // already, so it has entries before it is first opened.
    connect(m_recent, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    fillRecentMenu();
    addCommand(file, "actionSaveList", tr("Save &List…"), QKeySequence::Save, &items::saveList);
    file->addSeparator();
    QAction* quit = addCommand(file, "actionQuit", tr("&Quit"), QKeySequence(tr("Ctrl+Q")),
                               nullptr);
    // Quitting goes through close(), so it takes the same path through closeEvent() as the title
    // bar's button.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    QAction* undo = addCommand(edit, "actionUndo", tr("&Undo"), QKeySequence::Undo,
                               &items::undoRemoval);
    // canUndoChanged reports only changes, so the state for the still empty stack is set by hand.
    undo->setEnabled(false);
    connect(m_form->itemUndo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    // The stack's text names the next step to undo: a text of "Removal" gives "Undo Removal", and
    // an empty one, when nothing is left, gives the bare "Undo".
    connect(m_form->itemUndo, &QUndoStack::undoTextChanged, undo, [undo](const QString& text) {
        undo->setText(text.isEmpty() ? tr("&Undo") : tr("&Undo %1").arg(text));
    });
    edit->addSeparator();
    addCommand(edit, "actionClearList", tr("&Clear List"), {}, &items::PushButton1_Click);

    createViewMenu();

    QMenu* run = menuBar()->addMenu(tr("&Run"));
    addCommand(run, "actionStart", tr("&Start Creating"), QKeySequence(tr("Ctrl+R")),
               &batch::PushButton17_Click);
    // Copying busy rather than setting true means that a Stop without a run leaves no request
    // behind to end the next run early.
    addCommand(run, "actionStop", tr("S&top"), QKeySequence(Qt::Key_Escape),
               [](WindowControls& form) { form.stopRequested = form.busy; });
    run->addSeparator();
    addSwitch(run, "actionImagesInProcess", tr("Make Images &Inside the Program"),
              batch::storedInProcessRun(), &batch::storeInProcessRun);

    QMenu* output = menuBar()->addMenu(tr("&Output"));
    QMenu* formats = output->addMenu(tr("Image &Format"));
    // The group is exclusive, so checking one format unchecks the one before. Each choice stores
    // on triggered, which comes from the user's pick alone; the format losing its mark therefore
    // stores nothing. If the stored format matches no entry, none is checked.
    m_formats = new QActionGroup(this);
    const options::ImageFormat stored = options::storedImageFormat();
    for (const encoder::ImageFormatInfo& info : encoder::imageFormats()) {
        // "actionFormatJpeg" for "JPEG"
        const QString label = QLatin1String(info.stored);
        const QByteArray name = "actionFormat" + label.left(1).toLatin1() + label.mid(1).toLower().toLatin1();
        QAction* choice = addCommand(formats, name.constData(), label, {}, nullptr);
        choice->setCheckable(true);
        choice->setChecked(info.format == stored);
        m_formats->addAction(choice);
        connect(choice, &QAction::triggered, this,
                [format = info.format] { options::storeImageFormat(format); });
    }
    QAction* resolution = addCommand(output, "actionResolution", tr("&Print Size…"), {}, nullptr);
    connect(resolution, &QAction::triggered, this, &MainWindow::chooseResolution);
    QAction* quietZone = addCommand(output, "actionQuietZone", tr("&Quiet Zone…"), {}, nullptr);
    connect(quietZone, &QAction::triggered, this, &MainWindow::chooseQuietZone);
    createCaptionMenu(output);
    // The colours and the logo of every code.
    QAction* colours = addCommand(output, "actionColours", tr("&Design…"), {}, nullptr);
    connect(colours, &QAction::triggered, this, &MainWindow::chooseColours);
    output->addSeparator();
    addSwitch(output, "actionCheckReadBack", tr("&Check Every Image Reads Back"),
              options::storedReadBackCheck(), &options::storeReadBackCheck);
    // The switch has two states: it is checked for Utf8 alone, and turning it off stores None.
    addSwitch(output, "actionMarkUtf8", tr("Mark &UTF-8 Texts (ECI)"),
              options::storedEci() == encoder::Eci::Utf8, [](bool on) {
                  options::storeEci(on ? encoder::Eci::Utf8 : encoder::Eci::None);
              });
    createStressMenu(output);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    addCommand(help, "actionHelp", tr("&Help"), QKeySequence::HelpContents,
               &options::helpMenu_Click);
    QAction* about = addCommand(help, "actionAbout", tr("&About Varnholt"), {}, nullptr);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::createViewMenu()
{
    QMenu* view = menuBar()->addMenu(tr("&View"));
    // Created before the switch below, whose lambda uses m_preview.
    m_preview = new preview::PreviewWindow(*m_form, this);
    const bool wanted = preview::storedPreviewShown();
    // addSwitch() does not call its store function for the initial state, so the preview is told
    // here. Later changes all pass through the switch, including the uncheck after the user closes
    // the preview, which stores the closed state too.
    m_preview->setWanted(wanted);
    QAction* shown = addSwitch(view, "actionPreview", tr("&Preview"), wanted, [this](bool on) {
        preview::storePreviewShown(on);
        m_preview->setWanted(on);
    });
    // Closing the preview window unchecks its command; closing this window leaves it be.
    connect(m_preview, &preview::PreviewWindow::closedByUser, shown,
            [shown] { shown->setChecked(false); });
}

void MainWindow::watchList()
{
    // The status line keeps the list's length; the columns follow the names.
    ItemListModel* list = m_form->items;
    // The count is read from the model at each signal, so the text is right however many rows one
    // signal covers. A model reset sends no row or column signals, which is why it is connected to
    // both this and the column fitting.
    const auto showLength = [this] { showStatus(this, items::listLength(m_form->items->count())); };
    connect(list, &QAbstractItemModel::rowsInserted, this, showLength);
    connect(list, &QAbstractItemModel::rowsRemoved, this, showLength);
    connect(list, &QAbstractItemModel::modelReset, this, showLength);
    const auto fit = [this] { items::fitColumns(*m_form); };
    connect(list, &QAbstractItemModel::columnsInserted, this, fit);
    connect(list, &QAbstractItemModel::columnsRemoved, this, fit);
    connect(list, &QAbstractItemModel::modelReset, this, fit);
    // No signal has come for the list as it stands now, so the first text is put up directly.
    showLength();

    // Text and table files dropped on the list are read as their commands read them.
    m_form->ListView1->setAcceptDrops(true);
    m_form->ListView1->viewport()->setAcceptDrops(true);
    // The filter sits on the viewport because a scroll area receives its drag and drop events
    // there, not on the view itself.
    m_form->ListView1->viewport()->installEventFilter(new ListDropFilter(*m_form, this));
}

// clear() deletes the old entries, so pointers to them must not be kept across openings of the
// menu. Neither opening a file nor clearing the list calls this directly; the change shows at the
// next opening.
void MainWindow::fillRecentMenu()
{
    m_recent->clear();
    const QList<RecentFile> files = recentFiles();
    int number = 0;
    for (const RecentFile& file : files) {
        ++number;
        const QFileInfo info(file.path);
        QString name = info.fileName();
        // A single & would mark a shortcut letter. As the second file, the table "R&D.csv" becomes
        // "&2 R&&D.csv (table)" and is shown as "2 R&D.csv (table)" with 2 as its key. The name is
        // filled in last, so a % in it is not taken for a place marker.
        name.replace(u'&', QStringLiteral("&&"));
        QAction* entry = m_recent->addAction(
            QStringLiteral("&%1 %2").arg(number).arg(name) +
            (file.kind == RecentFile::Kind::Table ? tr(" (table)") : QString()));
        entry->setObjectName(QStringLiteral("actionRecent%1").arg(number));
        entry->setToolTip(QDir::toNativeSeparators(file.path));
        // The entry keeps its own copy of the file, since the list it came from is gone when this
        // function returns.
        connect(entry, &QAction::triggered, this, [this, file] { openFiles(*m_form, {file}); });
    }
    if (files.isEmpty()) {
        QAction* none = m_recent->addAction(tr("No Recent Files"));
        none->setEnabled(false);
    }
    m_recent->addSeparator();
    QAction* clear = m_recent->addAction(tr("&Clear Recent Files"));
    clear->setObjectName(QStringLiteral("actionClearRecent"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [] { clearRecentFiles(); });
}

// Must run after createMenus(), because the Stop action is used without a null check.
void MainWindow::followRuns()
{
    // How far a run has come shows in the status line; when the run ends the
    // line goes back to the list's length.
    QAction* stop = action("actionStop");
    stop->setEnabled(false); // Stop has something to stop only while a run goes on
    // The lambda is mutable so that ran lasts from one call to the next. A running status sets it;
    // the first Idle after that makes ended true and clears it again. A further Idle therefore
    // shows the plain length without the note.
    m_form->runStatusChanged = [this, stop, ran = false](const batch::RunStatus& status) mutable {
        const bool running = status.phase != batch::RunStatus::Phase::Idle;
        stop->setEnabled(running);
        QString idle = items::listLength(m_form->items->count());
        // After a run sized by the print size, the line says so: the Module Size was not used.
        const bool ended = ran && !running;
        ran = running;
        if (ended) {
            const QString note =
                options::printSizeNote(options::storedPrintWidth(), options::storedResolution());
            if (!note.isEmpty())
                idle += QStringLiteral("; ") + note;
        }
        showStatus(this, running ? batch::runStatusText(status) : idle);
    };
}

// The width and the resolution are stored together, and only when the dialog is accepted;
// cancelling leaves both as they were.
void MainWindow::chooseResolution()
{
    // The dialog shows the printed size for the options as the controls hold them.
    options::ResolutionDialog dialog(options::storedResolution(), m_form->Combo3->currentText(),
                                     m_form->Text1->text(), this);
    dialog.setPrintSize(options::storedPrintWidth(), options::storedQuietZone());
    if (platform().runDialog(dialog)) {
        options::storeResolution(dialog.dpi());
        options::storePrintWidth(dialog.printWidth());
        // The Module Size box keeps its value, but runs no longer use it.
        const QString note = options::printSizeNote(dialog.printWidth(), dialog.dpi());
        if (!note.isEmpty())
            showStatus(this, note);
    }
}

void MainWindow::chooseQuietZone()
{
    options::QuietZoneDialog dialog(options::storedQuietZone(), this);
    if (platform().runDialog(dialog))
        options::storeQuietZone(dialog.modules());
}

void MainWindow::createCaptionMenu(QMenu* output)
{
    QMenu* captionMenu = output->addMenu(tr("&Caption"));
    captionMenu->setObjectName(QStringLiteral("menuCaption"));
    auto* choices = new QActionGroup(this);
    const captions::Caption stored = options::storedImageCaption();
    const std::pair<const char*, QString> names[] = {
        {"actionCaptionNone", tr("&None")},
        {"actionCaptionText", tr("&Text")},
        {"actionCaptionName", tr("File &Name")},
    };
    // Runs parallel to names above: entry i of one belongs to entry i of the other, so a new
    // caption kind must be added at the same place in both, and the loop's count raised.
    const captions::Caption kinds[] = {captions::Caption::None, captions::Caption::Text,
                                       captions::Caption::Name};
    for (int i = 0; i < 3; ++i) {
        QAction* choice = addCommand(captionMenu, names[i].first, names[i].second, {}, nullptr);
        choice->setCheckable(true);
        choice->setChecked(kinds[i] == stored);
        choices->addAction(choice);
        // The kind is copied into the lambda because the local array no longer exists when the
        // command is chosen.
        connect(choice, &QAction::triggered, this,
                [caption = kinds[i]] { options::storeImageCaption(caption); });
    }
    QAction* size = addCommand(output, "actionCaptionSize", tr("Caption Si&ze…"), {}, nullptr);
    connect(size, &QAction::triggered, this, &MainWindow::chooseCaptionSize);
}

void MainWindow::createStressMenu(QMenu* output)
{
    QMenu* stressMenu = output->addMenu(tr("Print &Damage Check"));
    stressMenu->setObjectName(QStringLiteral("menuStress"));
    auto* choices = new QActionGroup(this);
    const int stored = options::storedStressLevel();
    // Each level stands beside its name and label, so the rows can be reordered freely. A stored
    // level that is not among them leaves every command unchecked.
    const struct
    {
        const char* name;
        QString label;
        int level;
    } levels[] = {
        {"actionStressDefault", tr("&Styled Codes at Level 1"), options::kStressDefault},
        {"actionStress0", tr("&Clean Check Only (Level 0)"), 0},
        {"actionStress1", tr("Every Code at Level &1"), 1},
        {"actionStress2", tr("Every Code at Level &2"), 2},
    };
    for (const auto& level : levels) {
        QAction* choice = addCommand(stressMenu, level.name, level.label, {}, nullptr);
        choice->setCheckable(true);
        choice->setChecked(level.level == stored);
        choices->addAction(choice);
        connect(choice, &QAction::triggered, this,
                [level = level.level] { options::storeStressLevel(level); });
    }
}

void MainWindow::chooseCaptionSize()
{
    // The resolution is handed over for the dialog's use only; just the points are stored
    // afterwards.
    options::CaptionSizeDialog dialog(options::storedCaptionPoints(), options::storedResolution(),
                                      this);
    if (platform().runDialog(dialog))
        options::storeCaptionPoints(dialog.points());
}

void MainWindow::chooseColours()
{
    const QStringList texts = m_form->items->texts();
    // This is a local copy of the options. The logo picture loaded into it below serves the dialog
    // and is dropped at the end; what lasts is the file name stored further down.
    batch::ImageOptions run = batch::windowRunOptions(*m_form, QString());
    // The stored logo as the dialog shows it; one that cannot be read is said there.
    if (!run.logoFile.isEmpty())
        run.logo = logos::loadLogoFile(run.logoFile).picture;
    // The first text of the list serves as the sample, so the dialog works on a real code where
    // there is one; an empty list falls back to a fixed sample address.
    options::ColoursDialog dialog(
        run,
        texts.isEmpty() ? QStringLiteral("https://example.com/") : texts.first(), this);
    // A cancelled dialog returns before any of the three settings is written, so colours, logo
    // file and logo size change together or not at all.
    if (!platform().runDialog(dialog))
        return;
    options::storeColours(dialog.colours());
    options::storeLogoFile(dialog.logoFile());
    options::storeLogoPercent(dialog.logoPercent());
    // Many readers do not try reversed codes; the read-back check does.
    if (encoder::symbolContrast(dialog.colours()).reversed)
        showStatus(this, tr("The codes are reversed (light on dark): each is read back as "
                            "readers that try reversed codes read it."));
}

void MainWindow::showAbout()
{
    platform().showAbout(this, tr("About Varnholt"), aboutText());
}

// Uses the primary screen's area without task bars and panels. An 800 by 600 window on 1920 by
// 1040 goes to x = 960 - 400 = 560 and y = 520 - 300 = 220. Without a primary screen the position
// is left to the window system.
void MainWindow::showCentred()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    show();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window is closing the form: the program ends there.
    event->accept();
    // Qt sends the close event to the top-level window and not to its child widgets, so the form's
    // own closeEvent() would not run without this call.
    m_form->close();
}
