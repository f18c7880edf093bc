#pragma once

#include "pipeline/ItemImage.h"

#include <QString>

// The print size and quiet zone as the window's dialogs and varnholt-batch
// tell of them. The rule itself (whole dots per module) is the encoder's
// (encoder/print_size.h); these only word its answers.
namespace options {

// The one-line warning for images of these options: modules of fewer than 4
// dots on a printer under 300 dpi, at the symbol's smallest version. Empty
// without a print size, when the options are refused, or when there is
// nothing to warn of.
QString printSizeWarning(const batch::ImageOptions& image);

// A quiet zone narrower than the 4 modules many readers need, said so; empty
// for 4 or more.
QString quietZoneWarning(int modules);

// What the status line says when a run sizes its images by the print size
// and not by the window's Module Size; empty without a print size.
QString printSizeNote(const QString& widthMm, int dpi);

} // namespace options
