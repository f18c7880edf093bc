#pragma once

#include <QString>

// "Varnholt": the window caption, the source of the application title and
// the settings section.
inline const QString kProductName = QStringLiteral("Varnholt");

// The title derived from a product name: cut at the last blank, again while
// longer than 40 characters. A name without a blank is kept whole.
QString applicationTitleFor(const QString& productName);

// The title of every message box and prompt without a title of its own.
QString applicationTitle();
// Sets the application title from the product name.
void SetApplicationTitle();

// The folder that holds the program, the encoder, the help pictures and the
// optional skin and pointer files. Tests may point it elsewhere.
QString applicationFolder();
void setApplicationFolder(const QString& folder);
