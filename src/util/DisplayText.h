#pragma once

#include <QString>

// The most characters of an item text that a message, report or the bar shows.
inline constexpr qsizetype kShownTextLength = 200;

// A text as messages show it: whole when it is short, otherwise its first
// kShownTextLength characters, "…" and its full length ("(12,345 characters)").
// A message box or bar that had to lay out megabytes of text would outgrow the
// screen and freeze the window; what the text is used for stays unchanged.
QString shortenedForDisplay(const QString& text);
