#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

namespace options {

// Chooses the light margin around every code, in modules: 0 to 16, 4 by
// default. Below 4 it says that many readers need 4. Changes nothing else.
class QuietZoneDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit QuietZoneDialog(int currentModules, QWidget* parent = nullptr);

    int modules() const;

private:
    void update();

    QSpinBox* m_modules;
    QLabel* m_warning;
};

} // namespace options
