#pragma once

#include <QString>

namespace options {

// What the Print Size dialog shows for a code width as typed, the version
// chosen in the window (the symbol's smallest), a resolution (0: none) and the
// quiet zone: the size line, or why there is no print size.
struct PrintSizeView
{
    bool usable = false; // OK may be pressed
    QString line;        // "Version 7: 45 modules of 6 dots = 270 dots = 22.9 mm at 300 dpi (...)"
    QString warning;     // coarse modules, or a narrow quiet zone; may be empty
};
PrintSizeView printSizeView(const QString& versionText, const QString& widthMm, int dpi,
                            int quietZone);

} // namespace options
