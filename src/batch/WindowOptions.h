#pragma once

#include "batch/ItemImage.h"

class WindowControls;

namespace batch {

// What the window makes every item with, as it is now: the encoding word of
// the datatype list (a text that names no datatype keeps previousWord), the
// version, error correction level and module size as the window's controls
// hold them, and the stored image format and resolution. The run and the
// print sheet both take their options from here.
ImageOptions windowImageOptions(const WindowControls& form, const QString& previousWord);

} // namespace batch
