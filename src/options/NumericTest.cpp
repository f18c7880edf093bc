#include "options/NumericTest.h"

#include <QRegularExpression>

namespace options {

bool isNumeric(const QString& text)
{
    // [0-9] rather than \d: digits of other scripts are no numbers for the encoder.
    static const QRegularExpression number(
        QStringLiteral("\\A *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)? *\\z"));
    return number.match(text).hasMatch();
}

} // namespace options
