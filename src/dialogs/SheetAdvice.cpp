#include "dialogs/SheetAdvice.h"

#include "pipeline/ItemImage.h"

#include "encoder/failure.h"
#include "encoder/modes.h"
#include "encoder/values.h"

namespace sheet {

namespace {

// The titles of the main window's frames, as it shows them.
const QString kDatatypeFrame = QStringLiteral("\"Datatype or Mode\"");
const QString kVersionFrame = QStringLiteral("\"Version\"");
const QString kLevelFrame = QStringLiteral("\"Error Correction Level\"");

QString quotedLabel(const char* label)
{
    return u'"' + QLatin1String(label) + u'"';
}

// The mode's characters do not include all of the text's.
bool outsideMode(const QString& text, encoder::Mode mode)
{
    try {
        encoder::checkTextFitsMode(text.toStdString(), mode);
        return false;
    } catch (const encoder::Failure&) {
        return true;
    }
}

// The text makes a symbol with the request at the lowest correction level.
bool fitsAtLevelL(const QString& text, encoder::EncodeRequest request)
{
    request.level = encoder::Level::L;
    return batch::makeItemModules(request, text).made();
}

} // namespace

QStringList windowAdvice(const QStringList& texts, const ItemSurvey& survey,
                         const encoder::EncodeRequest& request, double side)
{
    bool characters = false; // a mode that holds all characters would do
    bool level = false;      // a lower correction level would do
    for (const auto& [position, reason] : survey.unencodable) {
        const QString& text = texts.at(position - 1);
        if (encoder::modeInfo(request.mode).label && outsideMode(text, request.mode))
            characters = true;
        else if (request.level != encoder::Level::L && fitsAtLevelL(text, request))
            level = true;
    }
    QStringList advice;
    const char* byteLabel = encoder::modeInfo(encoder::Mode::Byte).label;
    if (characters) {
        advice.append(QStringLiteral("Choose %1 under %2 in the main window: %3 does not hold "
                                     "every character of these items.")
                          .arg(quotedLabel(byteLabel), kDatatypeFrame,
                               quotedLabel(encoder::modeInfo(request.mode).label)));
    }
    if (level) {
        advice.append(QStringLiteral("Choose a lower %1 than \"%2\" in the main window: with "
                                     "less correction a symbol holds longer texts.")
                          .arg(kLevelFrame, QLatin1String(encoder::levelName(request.level))));
    }
    if (survey.smallestModule(side) < kMinModuleMm) {
        // The smallest version every code gets makes the largest symbols: a
        // lower one lets the shorter texts' symbols shrink.
        if (request.minVersion > encoder::kMinVersion &&
            survey.widest == encoder::symbolModules(request.minVersion))
            advice.append(QStringLiteral("Choose a lower %1 in the main window than %2: every "
                                         "code is at least of that version.")
                              .arg(kVersionFrame)
                              .arg(request.minVersion));
        else if (request.level != encoder::Level::L)
            advice.append(QStringLiteral("Choose a lower %1 than \"%2\" in the main window: "
                                         "with less correction the symbols have fewer modules.")
                              .arg(kLevelFrame, QLatin1String(encoder::levelName(request.level))));
    }
    return advice;
}

} // namespace sheet
