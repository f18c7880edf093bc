#pragma once

#include "pipeline/ItemImage.h"

class WindowControls;

namespace batch {

// The window's four encoding options as they are now: the encoding word of
// the datatype list (a text that names no datatype keeps previousWord), and
// the version, error correction level and module size as the window's
// controls hold them. The image format and resolution are left at their
// defaults: they are settings, which the run reads once per item itself, and
// which a print sheet does not use. The run and the print sheet both take
// their encoding options from here.
ImageOptions windowImageOptions(const WindowControls& form, const QString& previousWord);

// The options of a run as the window holds them now: its four encoding
// options and the stored output choices (format, resolution, print size,
// quiet zone, caption).
ImageOptions windowRunOptions(const WindowControls& form, const QString& previousWord);

} // namespace batch
