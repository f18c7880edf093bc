#pragma once

#include "pipeline/ItemImage.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace options {

// Chooses the colours of every code: the dark modules and the background
// (each through a colour picker), or a transparent background. It shows the
// symbol contrast with its grade and any warning, and a code made with the
// run's options in these colours; colours the encoder refuses (under 40 %
// contrast, or transparency in a JPEG run) cannot be taken.
class ColoursDialog final : public QDialog
{
    Q_OBJECT

public:
    // `run`: the run's options, whose colours are the ones shown first;
    // `sample`: the text of the code shown.
    ColoursDialog(const batch::ImageOptions& run, const QString& sample, QWidget* parent = nullptr);

    encoder::Colours colours() const { return m_run.colours; }

private:
    void pick(encoder::Colour& colour, const QString& title);
    void update();

    batch::ImageOptions m_run;
    QString m_sample;
    QPushButton* m_foreground;
    QPushButton* m_background;
    QCheckBox* m_transparent;
    QLabel* m_contrast;
    QLabel* m_picture;
    QPushButton* m_ok;
};

// The line the dialog shows for the colours and the run's format: the symbol
// contrast and grade, then the warning or the refusal; refused is set when
// the encoder refuses them.
QString coloursLine(const batch::ImageOptions& run, bool* refused);

} // namespace options
