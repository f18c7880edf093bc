#pragma once

#include <QString>

// The text of the About box: name, version, every library the programs link
// with its licence and the form it is used in, and the program's own licence
// in full.
QString aboutText();

// A text whose paragraphs (separated by blank lines) are broken into short
// lines, as LICENSE is, with each paragraph on one line, so that a view that
// wraps shows it evenly.
QString reflowParagraphs(const QString& text);
