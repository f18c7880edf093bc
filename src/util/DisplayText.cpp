/*
 * Cuts long text by UTF-16 units and appends the full length, with English digit grouping whatever
 * the system locale.
 */
#include "util/DisplayText.h"

#include <QLocale>

QString shortenedForDisplay(const QString& text)
{
    if (text.size() <= kShownTextLength)
        return text;
    // With a high surrogate as unit 200, only 199 units are kept.
    qsizetype cut = kShownTextLength;
    // Never split a character made of two UTF-16 units.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return text.left(cut) + QStringLiteral("… (") + english.toString(text.size()) +
           QStringLiteral(" characters)");
}
