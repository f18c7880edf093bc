/*
 * Builds a dialog of radio buttons, one for each fixed resolution and one beside a spin box, with
 * an optional width field below, and keeps two text lines and the OK button in step with them. A
 * change in these fields ends in update(), which reads the widgets afresh: the widgets are the
 * state, and dpi() and printWidth() take the answer from them. The constructor picks the first
 * choice; setPrintSize() can then start the dialog at a stored width.
 */
#include "dialogs/ResolutionDialog.h"

#include "options/PrintSizeText.h"
#include "options/Resolution.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace options {

namespace {

// The button id of each fixed choice is its resolution; "Other" has -2
// (-1 would ask the group to pick an id).
constexpr int kOtherId = -2;
constexpr int kFixedDpis[] = {0, 150, 300, 600};

} // namespace

ResolutionDialog::ResolutionDialog(int currentDpi, const QString& versionText,
                                   const QString& moduleSizeText, QWidget* parent)
    : QDialog(parent), m_versionText(versionText), m_moduleSizeText(moduleSizeText)
{
    setObjectName(QStringLiteral("ResolutionDialog"));
    setWindowTitle(QStringLiteral("Print Size"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Print images at:"), this));

    m_choices = new QButtonGroup(this);
    for (const int dpi : kFixedDpis) {
        auto* choice = new QRadioButton(
            dpi == 0 ? QStringLiteral("None") : QStringLiteral("%1 dpi").arg(dpi), this);
        choice->setObjectName(QStringLiteral("Resolution%1")
                                  .arg(dpi == 0 ? QStringLiteral("None") : QString::number(dpi)));
        // The id is the resolution itself, so dpi() can return checkedId() without a table; 0 is a
        // valid id and stands for None.
        m_choices->addButton(choice, dpi);
        layout->addWidget(choice);
    }

    auto* otherRow = new QHBoxLayout;
    m_other = new QRadioButton(QStringLiteral("Other:"), this);
    m_other->setObjectName(QStringLiteral("ResolutionOther"));
    m_choices->addButton(m_other, kOtherId);
    m_otherDpi = new QSpinBox(this);
    m_otherDpi->setObjectName(QStringLiteral("ResolutionOtherDpi"));
    m_otherDpi->setRange(kMinOtherDpi, kMaxOtherDpi);
    m_otherDpi->setSuffix(QStringLiteral(" dpi"));
    // What Other offers while a fixed choice is current; the end of the constructor replaces it
    // when the current value is not a fixed one.
    m_otherDpi->setValue(300);
    otherRow->addWidget(m_other);
    otherRow->addWidget(m_otherDpi);
    otherRow->addStretch();
    layout->addLayout(otherRow);

    auto* printRow = new QHBoxLayout;
    m_printSize = new QCheckBox(QStringLiteral("Print size: code width"), this);
    m_printSize->setObjectName(QStringLiteral("PrintSizeChoice"));
    m_printWidth = new QLineEdit(this);
    m_printWidth->setObjectName(QStringLiteral("PrintWidth"));
    m_printWidth->setMaximumWidth(fontMetrics().horizontalAdvance(u'0') * 10);
    printRow->addWidget(m_printSize);
    printRow->addWidget(m_printWidth);
    printRow->addWidget(new QLabel(QStringLiteral("mm (without the quiet zone)"), this));
    printRow->addStretch();
    layout->addLayout(printRow);

    m_printedSize = new QLabel(this);
    m_printedSize->setObjectName(QStringLiteral("PrintedSize"));
    m_printedSize->setTextFormat(Qt::PlainText);
    m_printedSize->setWordWrap(true);
    layout->addWidget(m_printedSize);

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("ModuleSizeWarning"));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    layout->addWidget(m_warning);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Wide enough for the size line to take two lines at most.
    m_printedSize->setMinimumWidth(fontMetrics().horizontalAdvance(u'x') * 56);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A negative value becomes 0 and so finds None, and cannot hit the id of Other. 300 finds its
    // button; 200 finds none, so Other is checked and the spin box set to 200.
    if (QAbstractButton* fixed = m_choices->button(std::max(currentDpi, 0))) {
        fixed->setChecked(true);
    } else {
        m_other->setChecked(true);
        m_otherDpi->setValue(std::clamp(currentDpi, kMinOtherDpi, kMaxOtherDpi));
    }

    // Connected after the starting values are set, so that setting them is not taken for typing
    // and no update() runs before every widget is made.
    connect(m_choices, &QButtonGroup::idToggled, this, [this] { update(); });
    connect(m_printSize, &QCheckBox::toggled, this, [this] { update(); });
    // Typing a width means "Print size".
    connect(m_printWidth, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from typing alone, so setPrintSize() can set an empty text without
        // ticking the box. Ticking a box already ticked sends no signal, hence the update() of its
        // own.
        m_printSize->setChecked(true);
        update();
    });
    // Typing a value means "Other", whichever choice was selected.
    connect(m_otherDpi, &QSpinBox::valueChanged, this, [this] {
        m_other->setChecked(true);
        update();
    });
    update();
}

int ResolutionDialog::dpi() const
{
    const int id = m_choices->checkedId();
    return id == kOtherId ? m_otherDpi->value() : id;
}

void ResolutionDialog::setPrintSize(const QString& widthMm, int quietZone)
{
    m_quietZone = quietZone;
    m_printWidth->setText(widthMm);
    // The quiet zone and the width are in place first, because a change of the box runs update()
    // at once; the call below covers a box that does not change.
    m_printSize->setChecked(!widthMm.isEmpty());
    update();
}

QString ResolutionDialog::printWidth() const
{
    return m_printSize->isChecked() ? m_printWidth->text().trimmed() : QString();
}

// Hides QWidget::update(), so a plain update() in this class rewrites the texts and asks for no
// repaint.
void ResolutionDialog::update()
{
    const int chosen = dpi();
    if (m_printSize->isChecked()) {
        const PrintSizeView view =
            printSizeView(m_versionText, m_printWidth->text(), chosen, m_quietZone);
        m_printedSize->setText(view.line);
        m_warning->setText(view.warning);
        m_warning->setVisible(!view.warning.isEmpty());
        m_ok->setEnabled(view.usable);
        return;
    }
    // The branch above may have left OK disabled, so it is enabled again once "Print size" is off.
    m_ok->setEnabled(true);
    m_printedSize->setText(printedSizeText(m_versionText, m_moduleSizeText, chosen));
    const QString warning = moduleTooSmallWarning(m_moduleSizeText, chosen);
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
}

} // namespace options
