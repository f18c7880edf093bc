/*
 * Lets the user type the parts of a numbered series and turns them into a SeriesSpec. Each change
 * of a field runs update(), which reads the fields through read(), shows an example or the reason
 * for a refusal, and sets OK to match. spec() goes through the same read(), so the caller gets
 * what update() judged. Here only the form of the numbers is checked; whether the series can be
 * made is left to seriesCount().
 */
#include "dialogs/SeriesDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace table {

namespace {

// A field for a 64-bit whole number: an optional minus sign and up to 19
// digits. Typing cannot leave that form; a value beyond the 64-bit range
// still can be typed, and is refused when it is read.
QLineEdit* numberField(QWidget* parent, const QString& objectName, qint64 value)
{
    auto* field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(objectName);
    // The expression lets an empty field or a lone minus sign stand, as typing passes through
    // them; fieldNumber() refuses both. Nineteen digits are enough for 9223372036854775807, but
    // 9999999999999999999 passes too and is refused there. The field owns the validator.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,19}")), field));
    return field;
}

QLineEdit* textField(QWidget* parent, const QString& objectName)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    return field;
}

// The number a field holds; none, with the reason, when it holds no 64-bit
// whole number.
std::optional<qint64> fieldNumber(const QLineEdit& field, const QString& what, QString* problem)
{
    bool ok = false;
    // The base is fixed at 10, so 010 reads as ten and not as octal eight.
    const qint64 value = field.text().toLongLong(&ok, 10);
    if (ok)
        return value;
    *problem = QStringLiteral("The %1 must be a whole number from %2 to %3.")
                   .arg(what, QString::number(std::numeric_limits<qint64>::min()),
                        QString::number(std::numeric_limits<qint64>::max()));
    return std::nullopt;
}

} // namespace

SeriesDialog::SeriesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SeriesDialog"));
    setWindowTitle(QStringLiteral("Add Series"));

    const SeriesSpec defaults;
    m_prefix = textField(this, QStringLiteral("prefixEdit"));
    m_start = numberField(this, QStringLiteral("startEdit"), defaults.start);
    m_end = numberField(this, QStringLiteral("endEdit"), defaults.end);
    m_step = numberField(this, QStringLiteral("stepEdit"), defaults.step);
    m_padding = new QSpinBox(this);
    m_padding->setObjectName(QStringLiteral("paddingSpin"));
    m_padding->setRange(0, kMaxSeriesPadding);
    m_padding->setValue(defaults.padding);
    // Shown in place of the lowest value, so a padding of 0 reads "None" while value() still gives
    // 0.
    m_padding->setSpecialValueText(QStringLiteral("None"));
    m_suffix = textField(this, QStringLiteral("suffixEdit"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Prefix:"), m_prefix);
    fields->addRow(QStringLiteral("&Start:"), m_start);
    fields->addRow(QStringLiteral("&End:"), m_end);
    fields->addRow(QStringLiteral("S&tep:"), m_step);
    fields->addRow(QStringLiteral("&Zero padding to:"), m_padding);
    fields->addRow(QStringLiteral("Su&ffix:"), m_suffix);

    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("exampleLabel"));
    // The prefix and suffix are free text and may look like markup; as plain text they show just
    // as typed.
    m_example->setTextFormat(Qt::PlainText);
    m_example->setWordWrap(true);
    // Wide enough for an example of short items on one line.
    m_example->setMinimumWidth(fontMetrics().horizontalAdvance(u'x') * 48);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_example);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit* field : {m_prefix, m_start, m_end, m_step, m_suffix})
        connect(field, &QLineEdit::textChanged, this, [this] { update(); });
    connect(m_padding, &QSpinBox::valueChanged, this, [this] { update(); });
    update();
}

std::optional<SeriesSpec> SeriesDialog::spec() const
{
    QString problem;
    // fieldNumber() writes the reason without testing the pointer, so a string is passed though
    // the reason is dropped here.
    return read(&problem);
}

std::optional<SeriesSpec> SeriesDialog::read(QString* problem) const
{
    // The first number that cannot be read ends the reading: with start and end both empty,
    // problem speaks of the start alone. On success problem is left as it was.
    const std::optional<qint64> start = fieldNumber(*m_start, QStringLiteral("start"), problem);
    if (!start)
        return std::nullopt;
    const std::optional<qint64> end = fieldNumber(*m_end, QStringLiteral("end"), problem);
    if (!end)
        return std::nullopt;
    const std::optional<qint64> step = fieldNumber(*m_step, QStringLiteral("step"), problem);
    if (!step)
        return std::nullopt;
    SeriesSpec spec;
    spec.prefix = m_prefix->text();
    spec.start = *start;
    spec.end = *end;
    spec.step = *step;
    spec.padding = m_padding->value();
    spec.suffix = m_suffix->text();
    return spec;
}

void SeriesDialog::update()
{
    QString problem;
    const std::optional<SeriesSpec> series = read(&problem);
    if (series) {
        m_example->setText(seriesExample(*series));
        // Readable numbers are not enough: seriesCount() can still refuse the series, and then OK
        // is off though read() succeeded.
        m_ok->setEnabled(seriesCount(*series).ok());
    } else {
        m_example->setText(problem);
        m_ok->setEnabled(false);
    }
}

} // namespace table
