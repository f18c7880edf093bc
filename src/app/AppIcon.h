#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The application icon drawn at the given size: a stylised QR symbol.
QImage drawAppIcon(int size);
// The same icon as an SVG document, for the desktop's scalable icon theme.
QByteArray appIconSvg();
QIcon appIcon();
