/*
 * Asks for a caption size in points and shows, as the user types, how many pixels high the text
 * becomes. Each change of the text goes through captionPointsFrom, whose answer decides both the
 * note and whether OK can be pressed. The note is built by a free function that needs no dialog,
 * so its wording can be had from a text and a resolution alone.
 */
#include "dialogs/CaptionSizeDialog.h"

#include "pipeline/CaptionLayout.h"
#include "pipeline/OutputOptions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace options {

QString captionSizeNote(const QString& typed, int dpi)
{
    const std::optional<int> points = captionPointsFrom(typed);
    if (!points)
        return QStringLiteral("The caption size must be a whole number of points from %1 to %2.")
            .arg(captions::kMinPoints)
            .arg(captions::kMaxPoints);
    // Zero or less means that no resolution is stated; the fallback is then used and the note says
    // so.
    const int resolution = dpi > 0 ? dpi : captions::kFallbackDpi;
    // A point is 1/72 inch: 10 pt at 96 dpi is 960 / 72 = 13.33, shown as 13 pixels.
    const long pixels = std::lround(*points * double(resolution) / 72.0);
    if (dpi > 0)
        return QStringLiteral("%1 pt: text %2 pixels high at %3 dpi.").arg(*points).arg(pixels).arg(dpi);
    return QStringLiteral("%1 pt: text %2 pixels high (no resolution is stated, so %3 dpi).")
        .arg(*points)
        .arg(pixels)
        .arg(captions::kFallbackDpi);
}

CaptionSizeDialog::CaptionSizeDialog(int currentPoints, int dpi, QWidget* parent)
    : QDialog(parent), m_dpi(dpi)
{
    setObjectName(QStringLiteral("CaptionSizeDialog"));
    setWindowTitle(QStringLiteral("Caption Size"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Caption &size in points:"), this);
    m_points = new QLineEdit(QString::number(currentPoints), this);
    m_points->setObjectName(QStringLiteral("CaptionPoints"));
    m_points->setMaxLength(8);
    label->setBuddy(m_points);
    row->addWidget(label);
    row->addWidget(m_points);
    row->addStretch();
    layout->addLayout(row);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("CaptionSizeNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    // Keeps the wrapped note from being squeezed into a narrow column.
    m_note->setMinimumWidth(fontMetrics().horizontalAdvance(u'x') * 48);
    layout->addWidget(m_note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Must be set before the first update(), which enables or disables this button.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the field got its first text, so that text raises no signal here and the
    // constructor calls update() itself.
    connect(m_points, &QLineEdit::textChanged, this, [this] { update(); });
    update();
}

int CaptionSizeDialog::points() const
{
    // Falls back to the default size while the text is not a valid one, so a caller gets a usable
    // number even then.
    return captionPointsFrom(m_points->text()).value_or(kDefaultCaptionPoints);
}

// Hides QWidget's repaint functions of the same name: inside this class a plain update() refreshes
// the note and the button.
void CaptionSizeDialog::update()
{
    m_note->setText(captionSizeNote(m_points->text(), m_dpi));
    m_ok->setEnabled(captionPointsFrom(m_points->text()).has_value());
}

} // namespace options
