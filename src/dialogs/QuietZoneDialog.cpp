/*
 * Lets the user pick a margin width and shows a warning beside it while the chosen value calls for
 * one. The spin box is the only store of the value: update() reads it to renew the warning, and
 * the caller reads it through modules() while the dialog still exists. Cancel does not put the old
 * value back, so the caller has to look at the dialog's result first.
 */
#include "dialogs/QuietZoneDialog.h"

#include "pipeline/PrintSize.h"

#include "encoder/request.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace options {

QuietZoneDialog::QuietZoneDialog(int currentModules, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QuietZoneDialog"));
    setWindowTitle(QStringLiteral("Quiet Zone"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Light margin around each code:"), this));
    m_modules = new QSpinBox(this);
    m_modules->setObjectName(QStringLiteral("QuietZoneModules"));
    m_modules->setRange(0, encoder::kMaxQuietZone);
    m_modules->setSuffix(QStringLiteral(" modules"));
    // A value outside the range is drawn to its nearer end, so -1 starts as 0.
    m_modules->setValue(std::clamp(currentModules, 0, encoder::kMaxQuietZone));
    row->addWidget(m_modules);
    row->addStretch();
    layout->addLayout(row);

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("QuietZoneWarning"));
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    m_warning->setMinimumWidth(fontMetrics().horizontalAdvance(u'x') * 48);
    layout->addWidget(m_warning);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_modules, &QSpinBox::valueChanged, this, [this] { update(); });
    // The starting value was set before the connection, so the first warning needs this call.
    update();
}

int QuietZoneDialog::modules() const
{
    return m_modules->value();
}

void QuietZoneDialog::update()
{
    QString warning = quietZoneWarning(modules());
    // The phrase becomes a sentence only when there is one; otherwise a lone full stop would keep
    // the label visible.
    if (!warning.isEmpty())
        warning = warning.left(1).toUpper() + warning.mid(1) + u'.';
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
}

} // namespace options
