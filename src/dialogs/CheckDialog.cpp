/*
 * Collects the folders and files to check together with the settings for reading them. The list
 * widget is itself the store of the paths: items are added and removed there, and paths() reads
 * them back from it. Changes to the list end in updateButtons, which allows the check only while
 * something is listed. The dialog starts no work; its caller reads the choices once it is
 * accepted.
 */
#include "dialogs/CheckDialog.h"

#include "platform/Platform.h"
#include "settings/FileHistory.h"
#include "sheet/SheetSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace check {

namespace {

// The spin box enforces these limits, so dpi() needs no check of its own.
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 1200;
constexpr int kDefaultDpi = 300;

} // namespace

CheckDialog::CheckDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Check Codes"));
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(
        tr("Every code in these folders, images and PDFs is read and held against the list: "
           "each item should be found once, and nothing else."),
        this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto* row = new QHBoxLayout;
    m_paths = new QListWidget(this);
    m_paths->setObjectName(QStringLiteral("checkPaths"));
    // Lets several entries be marked, which the Remove button then takes out together.
    m_paths->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(m_paths, 1);
    auto* side = new QVBoxLayout;
    auto* addFolderButton = new QPushButton(tr("Add &Folder…"), this);
    addFolderButton->setObjectName(QStringLiteral("checkAddFolder"));
    auto* addFilesButton = new QPushButton(tr("Add F&iles…"), this);
    addFilesButton->setObjectName(QStringLiteral("checkAddFiles"));
    auto* removeButton = new QPushButton(tr("&Remove"), this);
    removeButton->setObjectName(QStringLiteral("checkRemove"));
    side->addWidget(addFolderButton);
    side->addWidget(addFilesButton);
    side->addWidget(removeButton);
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);

    auto* form = new QFormLayout;
    m_dpi = new QSpinBox(this);
    m_dpi->setObjectName(QStringLiteral("checkDpi"));
    m_dpi->setRange(kMinDpi, kMaxDpi);
    m_dpi->setValue(kDefaultDpi);
    m_dpi->setSuffix(tr(" dpi"));
    form->addRow(tr("Draw PDF pages at:"), m_dpi);
    layout->addLayout(form);

    // The sheet the Print Sheet command would make now: its layout, start
    // label and copies say which item each label holds.
    const sheet::SheetOptions sheet = sheet::storedSheetOptions();
    // The caption describes the layout stored when the dialog is built. checkCodesCommand reads
    // the stored options again after OK, so the two agree as long as nothing stores others in
    // between.
    m_matchLabels = new QCheckBox(
        tr("&Match label positions of the Print Sheet layout (%1, from label %2, %3 each)")
            .arg(sheet.layout.name)
            .arg(sheet.startAt)
            .arg(sheet.copies == 1 ? tr("1 copy") : tr("%1 copies").arg(sheet.copies)),
        this);
    m_matchLabels->setObjectName(QStringLiteral("checkMatchLabels"));
    m_matchLabels->setToolTip(
        tr("Each PDF page or page image is read label by label, and each label must hold the "
           "item the sheet puts there"));
    layout->addWidget(m_matchLabels);

    // Reading every code again under the print damage levels takes about three times
    // as long as the check itself, and only the saved report shows it.
    m_measureMargins = new QCheckBox(
        tr("Measure each code's ma&rgin under print damage for the report (slower)"), this);
    m_measureMargins->setObjectName(QStringLiteral("checkMeasureMargins"));
    m_measureMargins->setToolTip(
        tr("The report's margin column: the hardest print damage level each code still reads "
           "at (0: only clean)"));
    layout->addWidget(m_measureMargins);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The text changes but the button keeps its Ok role, so updateButtons still finds it by that.
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("&Check"));
    layout->addWidget(m_buttons);

    connect(addFolderButton, &QPushButton::clicked, this, &CheckDialog::addFolder);
    connect(addFilesButton, &QPushButton::clicked, this, &CheckDialog::addFiles);
    connect(removeButton, &QPushButton::clicked, this, [this] {
        // Deleting an item also takes it out of the list widget. selectedItems() returns a
        // separate list of pointers, so the deletion does not disturb the walk over it.
        qDeleteAll(m_paths->selectedItems());
        updateButtons();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The list is empty at first, so this disables the Check button from the start.
    updateButtons();
}

// Gives the paths in the order shown. They come from the data stored with each item, not from its
// text, which has the platform's separators.
QStringList CheckDialog::paths() const
{
    QStringList paths;
    for (int i = 0; i < m_paths->count(); ++i)
        paths.append(m_paths->item(i)->data(Qt::UserRole).toString());
    return paths;
}

int CheckDialog::dpi() const
{
    return m_dpi->value();
}

// When this is off, checkCodesCommand leaves the label settings at their default and does not read
// the stored sheet.
bool CheckDialog::matchLabels() const
{
    return m_matchLabels->isChecked();
}

bool CheckDialog::measureMargins() const
{
    return m_measureMargins->isChecked();
}

// An empty answer adds nothing. The chosen folder is not remembered, unlike the folder of files
// picked in addFiles.
void CheckDialog::addFolder()
{
    const QString folder = platform().browseForFolder(this, tr("Folder of Images to Check"));
    if (!folder.isEmpty())
        addPath(folder);
}

void CheckDialog::addFiles()
{
    // Starts in the folder kept under DialogFolder::Sheet and stores there again below, so this
    // place is shared with other users of that entry.
    const QStringList files = platform().openFileNames(
        this, tr("Images or PDFs to Check"),
        tr("Images and PDFs (*.jpg *.jpeg *.png *.svg *.pdf *.tif *.tiff *.bmp *.webp);;All Files (*)"),
        lastFolder(DialogFolder::Sheet));
    for (const QString& file : files)
        addPath(file);
    // The first file stands for the whole choice, and an empty choice must not reach first().
    if (!files.isEmpty())
        rememberFolderOf(DialogFolder::Sheet, files.first());
}

// Both add commands come through here, so duplicates are caught in one place. Paths are compared
// as exact text, so another spelling of the same folder counts as a new entry.
void CheckDialog::addPath(const QString& path)
{
    if (paths().contains(path))
        return;
    // Passing the list widget as parent appends the item to it and makes it the owner.
    auto* item = new QListWidgetItem(QDir::toNativeSeparators(path), m_paths);
    // The path is stored as it was given, because the shown text has its separators changed and
    // could not be compared with later additions.
    item->setData(Qt::UserRole, path);
    // Looked up once, when the path is added; the tip does not follow later changes on disk.
    item->setToolTip(QFileInfo(path).isDir() ? tr("a folder: every image and PDF in it")
                                             : tr("a file"));
    updateButtons();
}

// Has to be called after each change to the list, as the constructor, the Remove button and
// addPath do; otherwise the button could stay enabled with nothing to check.
void CheckDialog::updateButtons()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_paths->count() > 0);
}

} // namespace check
