#pragma once

#include "encoder/request.h"

#include <QString>

#include <optional>

namespace options {

// The version as the encoder takes it: a whole number from 1 to 40 in plain
// digits; nothing for any other text.
std::optional<int> versionNumber(const QString& versionText);

// The module size in whole pixels as the encoder draws it: a number by the
// numeric test, rounded to the nearest pixel, halves up. Nothing when the text
// is no number, rounds to less than 1 pixel or makes a module wider than the
// widest image the encoder makes.
std::optional<int> modulePixels(const QString& moduleSizeText);

// Modules across an image of this version: 17 + 4 × version for the symbol,
// 4 on each side for the quiet zone.
int imageSideModules(int version);

// The widest image the encoder makes, in pixels.
inline constexpr int kMaxImageSidePixels = encoder::kMaxImageWidth;

// Pixels across the image made for these texts, quiet zone included; nothing
// when either text is not usable or the image would be wider than the encoder
// makes.
std::optional<int> imageSidePixels(const QString& versionText, const QString& moduleSizeText);

// One line on the image's size: modules, pixels and, with a resolution in dots
// per inch (0 for none), the printed width in millimetres and inches. With
// texts that are not usable, a sentence saying which and why.
QString printedSizeText(const QString& versionText, const QString& moduleSizeText, int dpi);

// A warning when one module would print narrower than 0.25 mm at this
// resolution, which phones read poorly; the empty text otherwise, with no
// resolution, or when the module size is not usable.
QString moduleTooSmallWarning(const QString& moduleSizeText, int dpi);

} // namespace options
