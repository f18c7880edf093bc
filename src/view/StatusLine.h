#pragma once

#include <QString>

class QLabel;
class QWidget;

// One line of status at the right end of the window's menu bar (its corner
// widget), for what a command reports without a box: items added, removed or
// restored, the list's length. Any command may write it; the latest text
// stands. The client area below the menu bar does not change.

// Shows the text in the status line of the window that holds the widget. A
// window without a menu bar (the form on its own) shows nothing.
void showStatus(QWidget* inWindow, const QString& text);
// The text the status line shows in full (it may be shortened on screen); the
// empty text when the window has none.
QString statusText(QWidget* inWindow);
// The label of the status line, made on first use; nullptr without a menu bar.
QLabel* statusLine(QWidget* inWindow);
