// One caption text in each script the caption tests cover, shared by the tests of the
// caption's layout and of varnholt-batch's images: left to right, right to left, wide
// characters and colour emoji, each of which takes another font.
#pragma once

#include <QString>

#include <utility>

namespace caption_scripts {

inline const std::pair<const char*, QString> kCaptionScripts[] = {
    {"Latin", QStringLiteral("Grüße aus Köln")},
    {"Arabic", QStringLiteral("مرحبا بالعالم")},
    {"Hebrew", QStringLiteral("שלום עולם")},
    {"Chinese", QStringLiteral("你好世界")},
    {"emoji", QStringLiteral("ok 🙂👍")},
};

} // namespace caption_scripts
