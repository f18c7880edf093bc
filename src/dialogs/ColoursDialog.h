#pragma once

#include "pipeline/ItemImage.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace options {

// Chooses the design of every code (Output ▸ Design…): the colours of the dark
// modules and the background (each through a colour picker), or a
// transparent background, and a logo file with its size. It shows the symbol
// contrast with its grade and any warning, the logo's problem if it has one,
// and a code made with the run's options in this design; colours the encoder
// refuses (under 40 % contrast, or transparency in a JPEG run) and a logo
// file that cannot be read cannot be taken.
class ColoursDialog final : public QDialog
{
    Q_OBJECT

public:
    // `run`: the run's options, whose colours are the ones shown first;
    // `sample`: the text of the code shown.
    ColoursDialog(const batch::ImageOptions& run, const QString& sample, QWidget* parent = nullptr);

    encoder::Colours colours() const { return m_run.colours; }
    // The logo file chosen (empty: none) and its size in percent.
    QString logoFile() const { return m_run.logoFile; }
    int logoPercent() const { return m_run.logoPercent; }

private:
    void pick(encoder::Colour& colour, const QString& title);
    void chooseLogo();
    void setLogo(const QString& file);
    void update();

    batch::ImageOptions m_run;
    QString m_sample;
    QPushButton* m_foreground;
    QPushButton* m_background;
    QCheckBox* m_transparent;
    QLabel* m_contrast;
    QLineEdit* m_logoFile;
    QPushButton* m_chooseLogo;
    QPushButton* m_clearLogo;
    QSpinBox* m_logoSize;
    QLabel* m_logoProblem;
    QString m_logoReason; // why the logo file cannot be used; empty when it can
    QLabel* m_picture;
    QPushButton* m_ok;
};

// The line the dialog shows for the colours and the run's format: the symbol
// contrast and grade, then the warning or the refusal; refused is set when
// the encoder refuses them.
QString coloursLine(const batch::ImageOptions& run, bool* refused);

} // namespace options
