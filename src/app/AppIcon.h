#pragma once

#include <QIcon>
#include <QImage>

// The application icon drawn at the given size: a stylised QR symbol.
QImage drawAppIcon(int size);
QIcon appIcon();
