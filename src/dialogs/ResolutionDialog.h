#pragma once

#include "encoder/request.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace options {

// Chooses the resolution images are printed at: none, 150, 300, 600 or any
// other from 1 to 10000 dots per inch. Shows the printed size of an image of
// the given version and module size for the choice as it changes, and warns
// when modules would print too small to read. Changes nothing else.
//
// With "Print size" on, images are sized by the code's width in millimetres at
// the chosen resolution instead of by the module size: the dialog shows the
// modules' whole dots and the printed size as they change, and keeps OK
// disabled while the width cannot be printed (saying why).
class ResolutionDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMinOtherDpi = 1;
    static constexpr int kMaxOtherDpi = encoder::kMaxDpi;

    // currentDpi 0 (or less) selects "None"; 150, 300 and 600 their choice;
    // any other value "Other" with that value, held within 1 to 10000.
    ResolutionDialog(int currentDpi, const QString& versionText, const QString& moduleSizeText,
                     QWidget* parent = nullptr);

    // The chosen resolution in dots per inch, 0 for none.
    int dpi() const;

    // Starts the print size at a stored width (empty: off) and tells the quiet
    // zone the size line counts in.
    void setPrintSize(const QString& widthMm, int quietZone);
    // The code's width in millimetres as typed; empty when "Print size" is off.
    QString printWidth() const;

private:
    void update();

    QString m_versionText;
    QString m_moduleSizeText;
    QButtonGroup* m_choices;
    QRadioButton* m_other;
    QSpinBox* m_otherDpi;
    QLabel* m_printedSize;
    QLabel* m_warning;
    QCheckBox* m_printSize;
    QLineEdit* m_printWidth;
    QPushButton* m_ok;
    int m_quietZone = encoder::kQuietZoneModules;
};

} // namespace options
