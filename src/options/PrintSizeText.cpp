/*
 * Turns a typed code width into the size line and warnings of a print size. The width, resolution,
 * version and fit are checked in that order, and the first failure returns its reason with usable
 * still false. The line and warnings are built once all four have passed.
 */
#include "options/PrintSizeText.h"

#include "options/Resolution.h"
#include "pipeline/PrintSize.h"

#include "encoder/failure.h"
#include "encoder/print_size.h"
#include "encoder/values.h"

#include <QStringList>

namespace options {

PrintSizeView printSizeView(const QString& versionText, const QString& widthMm, int dpi,
                            int quietZone)
{
    PrintSizeView view;
    // Fills the shared view and returns a copy, leaving usable at its default false.
    const auto refused = [&view](const QString& why) {
        view.line = QStringLiteral("No print size: %1.").arg(why);
        return view;
    };
    if (widthMm.trimmed().isEmpty())
        return refused(QStringLiteral("type the code's width in millimetres"));
    encoder::EncodeRequest request;
    request.quietZone = quietZone;
    request.dpi = dpi;
    try {
        request.codeMicrometres = encoder::parseCodeWidth(widthMm.toStdString());
    } catch (const encoder::Failure& failure) {
        // The encoder's problem text completes a sentence that starts with "the width".
        return refused(QStringLiteral("the width ") + QString::fromStdString(failure.problem()));
    }
    if (dpi <= 0)
        return refused(QStringLiteral("a width in millimetres needs the printer's resolution; "
                                      "choose one above"));
    const std::optional<int> version = versionNumber(versionText);
    if (!version)
        return refused(QStringLiteral("the version \"%1\" is not a whole number from 1 to 40")
                           .arg(versionText));
    const int modules = encoder::symbolModules(*version);
    try {
        // Called for its exception alone: the result is dropped, and a refusal ends here before
        // the fit is computed.
        encoder::printModuleSize(request, modules);
    } catch (const encoder::Failure& failure) {
        return refused(QString::fromStdString(failure.problem()));
    }
    const encoder::PrintFit fit = encoder::fitPrintSize(request.codeMicrometres, dpi, modules);
    view.usable = true;
    view.line = QString::fromStdString(encoder::printFitLine(fit, *version, quietZone));
    QStringList warnings;
    if (const std::string coarse = encoder::printFitWarning(fit); !coarse.empty())
        warnings.append(QString::fromStdString(coarse));
    if (const QString narrow = quietZoneWarning(quietZone); !narrow.isEmpty())
        warnings.append(narrow);
    // Indexing the first character relies on the checks above, which let no empty warning into the
    // list.
    for (QString& warning : warnings)
        warning[0] = warning[0].toUpper();
    // Warnings "a" and "b" come out as "A. B."; with none the text stays empty.
    view.warning = warnings.join(QStringLiteral(". ")) + (warnings.isEmpty() ? "" : ".");
    return view;
}

} // namespace options
