#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace options {

// Shows a help picture in a window of the program's own, for a desktop that
// cannot open it: the picture at its size, scrolling where the screen is
// smaller, or why it cannot be shown. The window does not hold up the main
// window and goes when closed; asking again for a picture already shown
// brings its window to the front instead of opening another.
QDialog* showHelpPicture(QWidget* owner, const QString& path, const QString& title);

} // namespace options
