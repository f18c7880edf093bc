/*
 * Words the encoder's print-size answers for people: the functions return one line of text, or an
 * empty one when there is nothing to say.
 */
#include "pipeline/PrintSize.h"

#include "encoder/failure.h"
#include "encoder/print_size.h"

namespace options {

QString printSizeWarning(const batch::ImageOptions& image)
{
    if (image.codeMm.isEmpty())
        return QString();
    try {
        const encoder::EncodeRequest request = batch::encoderRequestFor(image);
        // The fit is worked out for the smallest version allowed, which has the fewest and so the
        // widest modules. A text that needs a higher version gets narrower ones at the same width,
        // so an empty answer does not vouch for every image.
        const encoder::PrintFit fit = encoder::fitPrintSize(
            request.codeMicrometres, request.dpi, encoder::symbolModules(request.minVersion));
        return QString::fromStdString(encoder::printFitWarning(fit));
    } catch (const encoder::Failure&) {
        // Refused options end as an empty text, so callers cannot tell them from a good fit.
        return QString();
    }
}

QString quietZoneWarning(int modules)
{
    if (modules >= encoder::kQuietZoneModules)
        return QString();
    return QStringLiteral("a quiet zone of %1 %2 is narrower than the %3 modules many readers "
                          "need; print the code on a light label with room around it")
        .arg(modules)
        .arg(modules == 1 ? QStringLiteral("module") : QStringLiteral("modules"))
        .arg(encoder::kQuietZoneModules);
}

QString printSizeNote(const QString& widthMm, int dpi)
{
    if (widthMm.isEmpty())
        return QString();
    return QStringLiteral("Codes %1 mm wide at %2 dpi (Output ▸ Print Size); the Module Size is "
                          "not used")
        .arg(widthMm.trimmed())
        .arg(dpi);
}

} // namespace options
