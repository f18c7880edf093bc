#pragma once

#include "encoder/request.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace options {

// Chooses the resolution images are printed at: none, 150, 300, 600 or any
// other from 1 to 10000 dots per inch. Shows the printed size of an image of
// the given version and module size for the choice as it changes, and warns
// when modules would print too small to read. Changes nothing else.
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

private:
    void update();

    QString m_versionText;
    QString m_moduleSizeText;
    QButtonGroup* m_choices;
    QRadioButton* m_other;
    QSpinBox* m_otherDpi;
    QLabel* m_printedSize;
    QLabel* m_warning;
};

} // namespace options
