#include "pipeline/NumericTest.h"

#include "encoder/values.h"

namespace options {

bool isNumeric(const QString& text)
{
    // The encoder's own number rule, so that the window never passes a size
    // the encoder would refuse as no number, nor refuses one it takes.
    return encoder::parseNumber(text.toStdString()).has_value();
}

} // namespace options
