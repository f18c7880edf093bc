#pragma once

#include <QString>

namespace options {

// The numeric test of the module size: blanks around it ignored, an optional
// sign, digits with an optional decimal point and fraction (".5" and "5." too),
// and an optional exponent ("E" or "e", an optional sign, digits). The empty
// text and blanks alone are not numbers; neither are grouping separators,
// locale decimal commas, currency signs or hexadecimal forms.
bool isNumeric(const QString& text);

} // namespace options
