/*
 * Gathers the choices for a sheet of labels and shows, as they change, what is wrong with them and
 * how the first page looks. The constructor fills the widgets from the stored options and starts a
 * check of the items on a thread of its own, which a timer watches. Handlers of the page, layout
 * and number fields first bring these into agreement; then each path ends in refresh(), which
 * reads the widgets through options() and sets the problem text, OK and the preview. Blocked
 * signals and m_filling keep the fields from answering each other.
 */
#include "dialogs/SheetDialog.h"

#include "dialogs/SheetAdvice.h"
#include "sheet/LabelProducts.h"
#include "sheet/SheetPainter.h"
#include "sheet/SheetSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sheet {

namespace {

// The largest label size, margin or gap a field takes, in mm.
constexpr double kMaxMm = 500;
// A point is 1/72 inch and an inch 25.4 mm, so a caption of 10 points is about 3.5 mm high.
constexpr double kMmPerPoint = 25.4 / 72;
// The preview is drawn at most this large, in pixels to the millimetre.
constexpr double kMaxPreviewPixelsPerMm = 10;
// How often the dialog looks whether the items' check is done.
constexpr int kSurveyWatchMs = 20;

// The field rounds what it is given to two decimals. That is why options() takes a listed layout
// from findLayout() and not from these fields, which only show it.
QDoubleSpinBox* mmField(QWidget* parent, const QString& objectName)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(objectName);
    field->setRange(0, kMaxMm);
    field->setDecimals(2);
    field->setSingleStep(0.5);
    field->setSuffix(QStringLiteral(" mm"));
    return field;
}

// The lowest value of 1 matters beyond the display: refresh() divides by the number of copies. The
// highest is only a start for two of the fields: the copies get kMaxCopies, and limitStartAt()
// sets that of the start label.
QSpinBox* countField(QWidget* parent, const QString& objectName)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(objectName);
    field->setRange(1, 100);
    return field;
}

// Selects the item of a list whose data is the value; none selected when no
// item has it.
void selectData(QComboBox* list, const QVariant& value)
{
    list->setCurrentIndex(list->findData(value));
}

QString counted(qsizetype count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// At most this many label products are listed for the search box's words.
constexpr int kMaxListedProducts = 300;

// "30 codes on 2 pages (21 labels a page)", the copies counted.
QString pagesText(qsizetype items, const SheetOptions& options)
{
    // The copies multiply the items: 15 items with 2 copies each count as 30 codes.
    return QStringLiteral("%1 on %2 (%3 labels a page)")
        .arg(counted(items * options.copies, "code", "codes"),
             counted(sheetPageCount(items, options), "page", "pages"))
        .arg(options.layout.labelsPerPage());
}

// The first page of a plan drawn pixelsPerMm to the millimetre, with the
// outline of the page and of every label: the labels show even where no code
// is drawn. The outlines are the preview's alone; the sheet has only the cut
// guides.
QPixmap previewPixmap(const SheetPlan& plan, double pixelsPerMm)
{
    QImage image = pageImage(plan, 0, pixelsPerMm);
    QPainter painter(&image);
    painter.setPen(QColor(170, 200, 235));
    painter.setBrush(Qt::NoBrush);
    const LabelLayout& layout = plan.options.layout;
    for (int i = 0; i < layout.labelsPerPage(); ++i) {
        const QRectF label = layout.labelRect(i);
        // Labels are measured in millimetres and the image in pixels, so both corner and size take
        // the scale the page was drawn at. At 4 pixels to the millimetre a label 10 mm from the
        // left and 60 mm wide starts at pixel 40 and is 240 wide.
        painter.drawRect(QRectF(label.topLeft() * pixelsPerMm, label.size() * pixelsPerMm));
    }
    painter.setPen(Qt::darkGray);
    // An outline one pixel thick runs along the right and bottom one pixel beyond the rectangle's
    // size; without the -1 those two lines would fall outside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    // The painter has to let go of the image before it is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

SheetDialog::SheetDialog(const QStringList& texts, const QStringList& names,
                         const encoder::EncodeRequest& request, QWidget* parent)
    : QDialog(parent), m_texts(texts), m_names(names), m_request(request)
{
    setObjectName(QStringLiteral("SheetDialog"));
    setWindowTitle(QStringLiteral("Print Sheet"));

    m_page = new QComboBox(this);
    m_page->setObjectName(QStringLiteral("pageBox"));
    // The list keeps the enum's number as the item's data. options() casts it back and
    // selectData() finds the entry by it, so the order and the wording of the entries can change
    // freely.
    m_page->addItem(QStringLiteral("A4"), int(PageSize::A4));
    m_page->addItem(QStringLiteral("US Letter"), int(PageSize::Letter));
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("layoutBox"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(QStringLiteral("Brand, part number or size"));
    m_search->setToolTip(QStringLiteral("Lists the label products of the page (glabels-data) "
                                        "whose name or description holds every word"));
    m_startAt = countField(this, QStringLiteral("startAtSpin"));
    m_copies = countField(this, QStringLiteral("copiesSpin"));
    m_copies->setMaximum(kMaxCopies);
    m_columns = countField(this, QStringLiteral("columnsSpin"));
    m_rows = countField(this, QStringLiteral("rowsSpin"));
    m_labelWidth = mmField(this, QStringLiteral("labelWidthSpin"));
    m_labelHeight = mmField(this, QStringLiteral("labelHeightSpin"));
    m_marginLeft = mmField(this, QStringLiteral("marginLeftSpin"));
    m_marginTop = mmField(this, QStringLiteral("marginTopSpin"));
    m_gapX = mmField(this, QStringLiteral("gapXSpin"));
    m_gapY = mmField(this, QStringLiteral("gapYSpin"));

    m_codeSide = new QDoubleSpinBox(this);
    m_codeSide->setObjectName(QStringLiteral("codeSideSpin"));
    // 0 is the lowest value and therefore shows the special text below; options() passes it on as
    // 0, which asks for the largest code that fits.
    m_codeSide->setRange(0, 300);
    m_codeSide->setDecimals(1);
    m_codeSide->setSuffix(QStringLiteral(" mm"));
    m_codeSide->setSpecialValueText(QStringLiteral("As large as fits"));

    m_caption = new QComboBox(this);
    m_caption->setObjectName(QStringLiteral("captionBox"));
    m_caption->addItem(QStringLiteral("None"), int(Caption::None));
    m_caption->addItem(QStringLiteral("The item's text"), int(Caption::Text));
    m_caption->addItem(QStringLiteral("Its file name"), int(Caption::Name));
    m_captionPoints = new QDoubleSpinBox(this);
    m_captionPoints->setObjectName(QStringLiteral("captionSizeSpin"));
    // The lowest size also keeps previewPixelsPerMm() from dividing by zero, since it divides by
    // the caption's points even when there is no caption.
    m_captionPoints->setRange(4, 72);
    m_captionPoints->setDecimals(1);
    m_captionPoints->setSuffix(QStringLiteral(" pt"));
    m_longCaption = new QComboBox(this);
    m_longCaption->setObjectName(QStringLiteral("longCaptionBox"));
    m_longCaption->addItem(QStringLiteral("Shorten with “…”"), int(LongCaption::Elide));
    m_longCaption->addItem(QStringLiteral("Wrap to two lines"), int(LongCaption::Wrap));
    m_cutGuides = new QCheckBox(QStringLiteral("Print &cut guides around the labels"), this);
    m_cutGuides->setObjectName(QStringLiteral("cutGuidesCheck"));
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("pagesLabel"));
    m_pages->setTextFormat(Qt::PlainText);

    auto* labels = new QGroupBox(QStringLiteral("Labels"), this);
    auto* labelFields = new QFormLayout(labels);
    labelFields->addRow(QStringLiteral("&Page:"), m_page);
    labelFields->addRow(QStringLiteral("S&earch products:"), m_search);
    labelFields->addRow(QStringLiteral("&Layout:"), m_layout);
    labelFields->addRow(QStringLiteral("C&olumns:"), m_columns);
    labelFields->addRow(QStringLiteral("&Rows:"), m_rows);
    labelFields->addRow(QStringLiteral("Label &width:"), m_labelWidth);
    labelFields->addRow(QStringLiteral("Label &height:"), m_labelHeight);
    labelFields->addRow(QStringLiteral("Left &margin:"), m_marginLeft);
    labelFields->addRow(QStringLiteral("&Top margin:"), m_marginTop);
    labelFields->addRow(QStringLiteral("Gap &across:"), m_gapX);
    labelFields->addRow(QStringLiteral("Gap &down:"), m_gapY);
    labelFields->addRow(QStringLiteral("Start at la&bel:"), m_startAt);
    labelFields->addRow(QStringLiteral("Cop&ies of each code:"), m_copies);
    labelFields->addRow(QStringLiteral("Pages:"), m_pages);

    auto* code = new QGroupBox(QStringLiteral("Code and caption"), this);
    auto* codeFields = new QFormLayout(code);
    codeFields->addRow(QStringLiteral("Code &side:"), m_codeSide);
    codeFields->addRow(QStringLiteral("Capt&ion:"), m_caption);
    codeFields->addRow(QStringLiteral("&Font size:"), m_captionPoints);
    codeFields->addRow(QStringLiteral("Lo&ng captions:"), m_longCaption);
    codeFields->addRow(QString(), m_cutGuides);

    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("previewLabel"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    m_previewArea = new QScrollArea(this);
    m_previewArea->setObjectName(QStringLiteral("previewArea"));
    // The size is fixed, so refresh() can work out the preview's scale from the two constants,
    // even before the dialog has been laid out.
    m_previewArea->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_previewArea->setAlignment(Qt::AlignCenter);
    // The area takes ownership of the label, which is why that was made without a parent. It does
    // not resize the label to fit, so refresh() has to size it after each change.
    m_previewArea->setWidget(m_preview);
    m_wholePage = new QCheckBox(QStringLiteral("Show the &whole page"), this);
    m_wholePage->setObjectName(QStringLiteral("wholePageCheck"));

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problemLabel"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* choices = new QVBoxLayout;
    choices->addWidget(labels);
    choices->addWidget(code);
    choices->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(choices);
    auto* preview = new QVBoxLayout;
    preview->addWidget(m_previewArea);
    preview->addWidget(m_wholePage);
    preview->addStretch();
    columns->addLayout(preview);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The dialog grows with a reason of several lines rather than squeeze the preview.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // Kept after the fields are filled: the quiet zone and the print size have no field in this
    // dialog, and options() copies them from here.
    m_stored = storedSheetOptions();
    // Done before any signal is connected. Several fields are set there without a guard, and each
    // would otherwise run refresh() on a half-filled dialog.
    showOptions(m_stored);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_page, &QComboBox::currentIndexChanged, this, [this] { pageChosen(); });
    connect(m_layout, &QComboBox::currentIndexChanged, this, [this] { layoutChosen(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // The layout chosen stays when the new list has it; else the list's first.
        const QString chosen = m_layout->currentData().toString();
        // This clears the list, so the chosen name had to be read before it.
        listLayouts();
        {
            // Blocked so that layoutChosen() runs once, below, and not for each step of the
            // selection.
            const QSignalBlocker quiet(m_layout);
            selectData(m_layout, chosen);
            if (m_layout->currentIndex() < 0)
                m_layout->setCurrentIndex(0);
        }
        // Called even when the layout stayed the same; it also copies the numbers of a layout that
        // took the place of a vanished one.
        layoutChosen();
    });
    // These two belong to no layout, so a change redraws the sheet but leaves the chosen layout
    // selected, unlike the numbers below.
    for (QSpinBox* field : {m_startAt, m_copies})
        connect(field, &QSpinBox::valueChanged, this, [this] { refresh(); });
    for (QSpinBox* field : {m_columns, m_rows})
        connect(field, &QSpinBox::valueChanged, this, [this] { numberEdited(); });
    for (QDoubleSpinBox* field :
         {m_labelWidth, m_labelHeight, m_marginLeft, m_marginTop, m_gapX, m_gapY})
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] { numberEdited(); });
    connect(m_codeSide, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
    connect(m_caption, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_captionPoints, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
    connect(m_longCaption, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_cutGuides, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(m_wholePage, &QCheckBox::toggled, this, [this] { refresh(); });

    // The launch policy is needed: without it the work may be deferred until someone asks for it,
    // and the timer would then never find it ready. The thread has its own copies of the texts and
    // the request, but uses m_surveyStop of this object, so it must end before the dialog does.
    m_pending = std::async(std::launch::async, [this, texts, request] {
        return surveyItems(texts, request, &m_surveyStop);
    });
    m_surveyWatch = new QTimer(this);
    m_surveyWatch->setInterval(kSurveyWatchMs);
    // Watching from a timer brings the result over on the window's own thread, so m_survey and the
    // widgets need no lock. Waiting for zero seconds only asks for the state and does not hold up
    // the window.
    connect(m_surveyWatch, &QTimer::timeout, this, [this] {
        if (m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            surveyDone();
    });
    m_surveyWatch->start();
    // Runs before the check is done, as a rule: the first page shows at once, while the problem
    // text says the items are being checked and OK stays off.
    refresh();
}

SheetDialog::~SheetDialog()
{
    // The stop is asked for first, to keep the wait short. The wait cannot be left out, since the
    // thread still reads m_surveyStop, which goes with this object. Once surveyDone() has taken
    // the result the future is no longer valid, and waiting on it would be undefined.
    m_surveyStop.requestStop();
    if (m_pending.valid())
        m_pending.wait();
}

// Gives the preview's scale in pixels to the millimetre. The whole page takes the smaller of the
// two scales that fit its width and height; otherwise the page fills the width or grows until a
// caption is readable, and the scroll area shows a part of it. Two pixels are kept free each way:
// a view 422 pixels wide and a page of 210 mm give 420 / 210 = 2.
double SheetDialog::previewPixelsPerMm(const SheetOptions& options, QSize view, bool wholePage)
{
    const QSizeF page = options.layout.pageMm();
    const double across = (view.width() - 2) / page.width();
    if (wholePage)
        return std::min(across, (view.height() - 2) / page.height());
    // The caption's size counts even while there is none, so that the scale
    // stays put when the caption is switched on and off.
    const double readable = kReadableCaptionPixels / (options.captionPoints * kMmPerPoint);
    // Half the caption size doubles the scale it needs, so very small captions would ask for a
    // huge image; the upper bound stops that.
    return std::min(std::max(across, readable), kMaxPreviewPixelsPerMm);
}

void SheetDialog::surveyDone()
{
    // Stopped before the result is taken: get() can be called once only, and a further tick would
    // ask a future that no longer holds anything.
    m_surveyWatch->stop();
    try {
        // An exception thrown on the survey's thread comes out here, on the window's thread.
        m_survey = m_pending.get();
    } catch (const std::exception& error) {
        // Out of memory, or the like: the sheet's own planning will say so.
        m_survey = ItemSurvey();
        // With an empty survey in place the dialog no longer says it is checking; this text
        // becomes the problem instead and keeps OK disabled.
        m_surveyFailure = QString::fromLocal8Bit(error.what());
    }
    refresh();
}

// Returns the reason the items cannot be placed, or an empty string when they can. The order
// counts: the survey is used only after the tests for a missing and a failed one. refresh() calls
// this only for a layout that fits, with the side codeSide() gave; a print size ignores that side
// and works out its own.
QString SheetDialog::itemsProblem(const SheetOptions& chosen, double side) const
{
    if (!m_survey)
        return QStringLiteral("Checking the items…");
    if (!m_surveyFailure.isEmpty())
        return QStringLiteral("The items could not be checked: %1").arg(m_surveyFailure);
    if (chosen.hasPrintSize()) {
        // Output ▸ Print Size sizes the codes; the label must have room for them.
        const PrintSizing sized = printSizing(*m_survey, chosen);
        if (!sized.fault.isEmpty())
            return sized.fault;
        const double room = codeArea(chosen, chosen.layout.labelRect(0)).width();
        // The small allowance is for rounding in the sums: a code exactly as wide as the room must
        // not be refused because it came out a trillionth of a millimetre wider.
        return sized.side > room + 1e-9
                   ? QStringLiteral("A code of the print size (Output ▸ Print Size) takes %1 mm "
                                    "with its quiet zone; a label has room for %2 mm.")
                         .arg(sized.side, 0, 'f', 1)
                         .arg(room, 0, 'f', 1)
                   : QString();
    }
    const QStringList faults = itemFaults(*m_survey, side, chosen.quietZone);
    if (faults.isEmpty())
        return QString();
    // Asked for only when there are faults, because windowAdvice() may encode texts again to find
    // out what would help.
    const QStringList advice = windowAdvice(m_texts, *m_survey, m_request, side);
    return faults.join(u' ') +
           (advice.isEmpty() ? QString() : QStringLiteral("\n") + advice.join(u' '));
}

SheetOptions SheetDialog::options() const
{
    SheetOptions chosen;
    const QString name = m_layout->currentData().toString();
    // findLayout() fills the layout as it answers, so a listed one is complete here and the fields
    // are not read. Custom skips the search, and a name that is not found falls back to the fields
    // as well.
    if (name == kCustomLayout || !findLayout(name, &chosen.layout))
        chosen.layout = customLayout(PageSize(m_page->currentData().toInt()), m_columns->value(),
                                     m_rows->value(), m_labelWidth->value(),
                                     m_labelHeight->value(), m_marginLeft->value(),
                                     m_marginTop->value(), m_gapX->value(), m_gapY->value());
    chosen.codeSide = m_codeSide->value();
    chosen.caption = Caption(m_caption->currentData().toInt());
    chosen.captionPoints = m_captionPoints->value();
    chosen.longCaption = LongCaption(m_longCaption->currentData().toInt());
    chosen.cutGuides = m_cutGuides->isChecked();
    chosen.startAt = m_startAt->value();
    chosen.copies = m_copies->value();
    // These three are handed through unchanged from the stored options.
    chosen.quietZone = m_stored.quietZone;
    chosen.printWidthMm = m_stored.printWidthMm;
    chosen.printDpi = m_stored.printDpi;
    return chosen;
}

// Fills the fields from the options, in an order that matters: the page and the search words
// decide what listLayouts() lists, and only then can the layout be selected in the list.
void SheetDialog::showOptions(const SheetOptions& options)
{
    const LabelLayout& layout = options.layout;
    {
        const QSignalBlocker quiet(m_page);
        selectData(m_page, int(layout.page));
    }
    if (!layout.labels.isEmpty()) {
        // A label product is found by its name.
        const QSignalBlocker quiet(m_search);
        m_search->setText(layout.name);
    }
    listLayouts();
    {
        const QSignalBlocker quiet(m_layout);
        // A stored layout that is not listed for its page shows as Custom; its numbers go into the
        // fields below, from which options() then builds it again.
        selectData(m_layout, layout.name);
        if (m_layout->currentIndex() < 0)
            selectData(m_layout, kCustomLayout);
    }
    m_filling = true;
    m_columns->setValue(layout.columns);
    m_rows->setValue(layout.rows);
    m_labelWidth->setValue(layout.labelWidth);
    m_labelHeight->setValue(layout.labelHeight);
    m_marginLeft->setValue(layout.marginLeft);
    m_marginTop->setValue(layout.marginTop);
    m_gapX->setValue(layout.gapX);
    m_gapY->setValue(layout.gapY);
    m_filling = false;
    m_codeSide->setValue(options.codeSide);
    selectData(m_caption, int(options.caption));
    m_captionPoints->setValue(options.captionPoints);
    selectData(m_longCaption, int(options.longCaption));
    m_cutGuides->setChecked(options.cutGuides);
    // The limit comes before the value, as the spin box cuts off what is above its maximum: with
    // the 100 from countField() a stored start at label 120 would become 100.
    limitStartAt(layout);
    m_startAt->setValue(options.startAt);
    m_copies->setValue(options.copies);
}

void SheetDialog::limitStartAt(const LabelLayout& layout)
{
    // Lowering the maximum can change the value, which would run refresh() in the middle of a
    // change; layoutChosen() does that itself afterwards.
    const QSignalBlocker quiet(m_startAt);
    // At least 1, so that a layout without labels still leaves a valid range; at most the 100
    // columns by 100 rows the fields can hold.
    m_startAt->setMaximum(std::clamp(layout.labelsPerPage(), 1, 100 * 100));
}

// Fills the list with the page's presets, the products found and Custom, in this order. The
// signals are blocked and the selection is lost, so the caller has to select an entry afterwards.
void SheetDialog::listLayouts()
{
    const QSignalBlocker quiet(m_layout);
    const PageSize page = PageSize(m_page->currentData().toInt());
    m_layout->clear();
    for (const LabelLayout& preset : presetLayouts())
        if (preset.page == page)
            m_layout->addItem(preset.description, preset.name);
    // The products of the page that hold every word searched for.
    const QString words = m_search->text().trimmed();
    int listed = 0;
    if (!words.isEmpty()) {
        for (const LabelLayout& found : matchingLayouts(words)) {
            if (found.labels.isEmpty() || found.page != page)
                continue; // a preset, listed already; a product of another paper
            // Only products that get this far are counted, so skipped ones use up none of the
            // room: the 300th is still listed and the 301st ends the loop.
            if (++listed > kMaxListedProducts)
                break;
            m_layout->addItem(found.name + QStringLiteral(" — ") + found.description, found.name);
        }
    }
    // Custom has to stay last: pageChosen() finds it by its position.
    m_layout->addItem(QStringLiteral("Custom"), kCustomLayout);
}

// Copies the numbers of a listed layout into the fields. For Custom the fields stay as they are,
// so choosing it after a preset starts from that preset's numbers.
void SheetDialog::layoutChosen()
{
    LabelLayout preset;
    const QString name = m_layout->currentData().toString();
    if (name != kCustomLayout && findLayout(name, &preset)) {
        // Without this the first changed number would reach numberEdited() as if typed and switch
        // the list to Custom, and each further one would redraw the preview.
        m_filling = true;
        m_columns->setValue(preset.columns);
        m_rows->setValue(preset.rows);
        m_labelWidth->setValue(preset.labelWidth);
        m_labelHeight->setValue(preset.labelHeight);
        m_marginLeft->setValue(preset.marginLeft);
        m_marginTop->setValue(preset.marginTop);
        m_gapX->setValue(preset.gapX);
        m_gapY->setValue(preset.gapY);
        m_filling = false;
    }
    // The number of labels may differ now, so the start label gets its new limit before refresh()
    // reads it: a start at 30 becomes 21 on a page of 21 labels.
    limitStartAt(options().layout);
    refresh();
}

void SheetDialog::pageChosen()
{
    // A custom layout keeps its numbers on the other page; a preset gives way
    // to the first preset of that page.
    const bool custom = m_layout->currentData().toString() == kCustomLayout;
    listLayouts();
    {
        const QSignalBlocker quiet(m_layout);
        // The last entry is Custom and the first a preset of the new page, as listLayouts() orders
        // them.
        m_layout->setCurrentIndex(custom ? m_layout->count() - 1 : 0);
    }
    layoutChosen();
}

// A number typed over a preset makes the layout a custom one; the other fields still hold the
// preset's numbers, so only the typed one differs.
void SheetDialog::numberEdited()
{
    if (m_filling)
        return;
    {
        const QSignalBlocker quiet(m_layout);
        selectData(m_layout, kCustomLayout);
    }
    refresh();
}

// Brings all that depends on the choices up to date: first the problem text and OK, then the page
// count and the preview. It changes no field's value, so it does not set off the handlers that
// call it.
void SheetDialog::refresh()
{
    const SheetOptions chosen = options();
    const bool captioned = chosen.caption != Caption::None;
    // Disabled fields keep their values, so the size is there again when a caption is switched on.
    m_captionPoints->setEnabled(captioned);
    m_longCaption->setEnabled(captioned);

    // The rules that do not depend on the items first: a layout that fits
    // the page, room for the code asked for; then every item placed.
    QString problem;
    double side = 0;
    try {
        side = codeSide(chosen);
    } catch (const SheetError& error) {
        problem = error.message();
    }
    // Noted before the items are looked at, because problem is used again for their faults: the
    // page count needs only a layout that fits, OK needs both.
    const bool layoutFits = problem.isEmpty();
    if (layoutFits)
        problem = itemsProblem(chosen, side);
    m_problem->setText(problem);
    // Room for three lines at least, so that the dialog does not jump as
    // reasons come and go, and for all of a longer one.
    m_problem->setMinimumHeight(
        std::max(3 * m_problem->fontMetrics().lineSpacing(),
                 m_problem->heightForWidth(std::max(m_problem->width(), kPreviewWidth))));
    m_ok->setEnabled(layoutFits && itemsChecked() && problem.isEmpty());
    m_pages->setText(layoutFits ? pagesText(m_texts.size(), chosen) : QString());

    const int frame = 2 * m_previewArea->frameWidth();
    // The width leaves out the upright scroll bar, so a page fitted to the width is not partly
    // hidden when the bar appears.
    const QSize view(kPreviewWidth - frame - style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                     kPreviewHeight - frame);
    // The items of the first page: its labels from the start label on, each
    // item taking its copies.
    const qsizetype first = std::max(
        0, (chosen.layout.labelsPerPage() - chosen.startAt + chosen.copies) / chosen.copies);
    // The division above rounds up. With 21 labels, a start at 5 and 2 copies, 17 labels are free
    // and (21 - 5 + 2) / 2 = 9 items are taken, the ninth with one copy on this page. A start
    // beyond the last label gives no items, not a negative number.
    try {
        // Only the first page's items are planned, so a long list does not slow down each change
        // of a field. mid() gives what there is when the list is shorter or has no names.
        const SheetPlan plan =
            planSheet(m_texts.mid(0, first), m_names.mid(0, first), m_request, chosen);
        m_preview->setPixmap(
            previewPixmap(plan, previewPixelsPerMm(chosen, view, m_wholePage->isChecked())));
        // The scroll area goes by the label's size, so the label must take that of the new pixmap
        // for the bars to be right.
        m_preview->adjustSize();
    } catch (const SheetError& error) {
        m_preview->setText(error.message());
        // The text replaces the picture; the label takes the size of the view, so the message
        // wraps within it and needs no scrolling sideways.
        m_preview->resize(view);
    }
}

} // namespace sheet
