#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace options {

// Chooses the size of the caption inside each image, in whole points from 4
// to 72. It says how many pixels that makes at the stored resolution; a size
// that is no such number is said so, and OK is disabled.
class CaptionSizeDialog final : public QDialog
{
    Q_OBJECT

public:
    CaptionSizeDialog(int currentPoints, int dpi, QWidget* parent = nullptr);

    // The size typed; only meaningful once the dialog was accepted.
    int points() const;

private:
    void update();

    int m_dpi;
    QLineEdit* m_points;
    QLabel* m_note;
    QPushButton* m_ok;
};

// What a caption size makes at a resolution, or why it is refused:
// "10 pt: text 42 pixels high at 300 dpi".
QString captionSizeNote(const QString& typed, int dpi);

} // namespace options
