#pragma once

#include "table/Series.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace table {

// Asks for a series of numbered items: prefix, start, end, step, zero padding
// and suffix. The numbers are typed into line edits that take any 64-bit
// whole number (a spin box holds an int only); the padding is a spin box from
// 0 to kMaxSeriesPadding. The count with the first and the last item shows as
// the fields change; a series that cannot be made shows the reason there
// instead, and OK stays disabled.
class SeriesDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit SeriesDialog(QWidget* parent = nullptr);

    // The series as the fields hold it; none while a number field does not
    // hold a 64-bit whole number.
    std::optional<SeriesSpec> spec() const;

private:
    // The series as the fields hold it, or none with the reason in problem.
    std::optional<SeriesSpec> read(QString* problem) const;
    void update();

    QLineEdit* m_prefix;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_step;
    QSpinBox* m_padding;
    QLineEdit* m_suffix;
    QLabel* m_example;
    QPushButton* m_ok;
};

} // namespace table
