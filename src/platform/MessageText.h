#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The width a message's text may take in its box, in pixels: its natural
// width (its longest line), within the owner's window less the box's own
// margins and icon (overhead), or, without an owner, within half the screen;
// the room is never less than minimum.
int messageTextWidth(int natural, int ownerWidth, int screenWidth, int overhead,
                     int minimum = 160);

// Shows a message box's text in a read-only view that wraps at word
// boundaries, and within a word longer than a line anywhere, so that no text
// runs beyond the box and no line is cut; the box keeps within the owner's
// window (or half the screen) where the text allows, and scrolls a text
// taller than most of the screen. The whole text stays selectable.
void fitMessageText(QMessageBox& box, const QString& text, QWidget* owner);
