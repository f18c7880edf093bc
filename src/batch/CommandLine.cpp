#include "batch/CommandLine.h"

#include "encoder/logo.h"


#include <algorithm>

namespace batch {

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kBackslash = u'\\';

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

bool needsPercentEscape(const QString& itemText)
{
    return itemText.contains(QLatin1String("%3D"));
}

QString dataValue(const QString& itemText)
{
    QString value = itemText;
    if (needsPercentEscape(itemText))
        value.replace(u'%', QStringLiteral("%25"));
    value.replace(u'=', QStringLiteral("%3D"));
    return value;
}

QString quoteArgumentValue(const QString& value)
{
    QString quoted;
    quoted.reserve(value.size() + 8);
    qsizetype backslashes = 0;
    for (const QChar c : value) {
        if (c == kBackslash) {
            ++backslashes;
            continue;
        }
        if (c == kQuote) {
            // 2n+1 backslashes and the quote read back as n backslashes and a quote.
            quoted.append(QString(backslashes * 2 + 1, kBackslash));
            quoted.append(kQuote);
        } else {
            quoted.append(QString(backslashes, kBackslash));
            quoted.append(c);
        }
        backslashes = 0;
    }
    // Before the closing quote 2n backslashes read back as n.
    quoted.append(QString(backslashes * 2, kBackslash));
    return quoted;
}

QStringList splitCommandLine(const QString& commandLine)
{
    const qsizetype size = commandLine.size();
    qsizetype at = 0;

    // The program path: up to the next quote when it starts with one, else up
    // to the first blank; backslashes have no special meaning in it.
    QString program;
    if (at < size && commandLine[at] == kQuote) {
        ++at;
        while (at < size && commandLine[at] != kQuote)
            program.append(commandLine[at++]);
        if (at < size)
            ++at; // the closing quote
    } else {
        while (at < size && !isBlank(commandLine[at]))
            program.append(commandLine[at++]);
    }
    QStringList arguments{program};
    arguments.append(splitArguments(commandLine.mid(at)));
    return arguments;
}

QStringList splitArguments(const QString& commandLine)
{
    QStringList arguments;
    const qsizetype size = commandLine.size();
    qsizetype at = 0;

    // The arguments. `quotes` counts the quotes of the current quoted run:
    // 0 outside quotes, 1 inside; three quotes in a row inside give one
    // literal quote, and a doubled quote ends the run.
    while (at < size && isBlank(commandLine[at]))
        ++at;
    if (at >= size)
        return arguments;
    QString argument;
    int quotes = 0;
    qsizetype backslashes = 0;
    while (at < size) {
        const QChar c = commandLine[at];
        if (isBlank(c) && quotes == 0) {
            argument.append(QString(backslashes, kBackslash));
            backslashes = 0;
            arguments.append(argument);
            argument.clear();
            while (at < size && isBlank(commandLine[at]))
                ++at;
            if (at >= size)
                return arguments;
            continue;
        }
        if (c == kBackslash) {
            ++backslashes;
            ++at;
            continue;
        }
        if (c == kQuote) {
            argument.append(QString(backslashes / 2, kBackslash));
            if (backslashes % 2 == 0)
                ++quotes; // a quote that opens or closes
            else
                argument.append(kQuote); // an escaped quote
            backslashes = 0;
            ++at;
            while (at < size && commandLine[at] == kQuote) {
                if (++quotes == 3) {
                    argument.append(kQuote);
                    quotes = 0;
                }
                ++at;
            }
            if (quotes == 2)
                quotes = 0;
            continue;
        }
        argument.append(QString(backslashes, kBackslash));
        backslashes = 0;
        argument.append(c);
        ++at;
    }
    argument.append(QString(backslashes, kBackslash));
    arguments.append(argument);
    return arguments;
}

QString encoderPath(const QString& applicationFolder)
{
    return applicationFolder + QStringLiteral("/QRCode");
}

QString encoderCommandHead(const QString& applicationFolder)
{
    return EncoderCall{encoderPath(applicationFolder), QString()}.quotedProgram();
}

QString optionValue(const QString& text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(),
                                    [](QChar c) { return isBlank(c) || c == kQuote; });
    if (plain)
        return text;
    return kQuote + quoteArgumentValue(text) + kQuote;
}

namespace {

// The keys that follow the seven only when they differ from the encoder's
// defaults, so that the default command line stays as it always was.
QString optionalArguments(const EncoderRequest& request)
{
    QString arguments;
    if (!request.format.isEmpty())
        arguments += QStringLiteral(" format=") + optionValue(request.format);
    if (request.dpi > 0)
        arguments += QStringLiteral(" dpi=") + QString::number(request.dpi);
    if (request.quietZone != 4)
        arguments += QStringLiteral(" quietzone=") + QString::number(request.quietZone);
    if (!request.codeMm.isEmpty())
        arguments += QStringLiteral(" codemm=") + optionValue(request.codeMm);
    if (!request.captionFile.isEmpty())
        arguments += QStringLiteral(" caption=") + kQuote +
                     quoteArgumentValue(request.captionFile) + kQuote;
    if (!request.foreground.isEmpty())
        arguments += QStringLiteral(" foreground=") + optionValue(request.foreground);
    if (!request.background.isEmpty())
        arguments += QStringLiteral(" background=") + optionValue(request.background);
    if (!request.eci.isEmpty())
        arguments += QStringLiteral(" eci=") + optionValue(request.eci);
    if (!request.logoFile.isEmpty()) {
        arguments += QStringLiteral(" logo=") + kQuote + quoteArgumentValue(request.logoFile) +
                     kQuote;
        if (request.logoPercent != encoder::kDefaultLogoPercent)
            arguments += QStringLiteral(" logosize=") + QString::number(request.logoPercent);
    }
    if (request.percentEscaped)
        arguments += QStringLiteral(" escape=percent");
    return arguments;
}

} // namespace

QString encoderCommandTail(const EncoderRequest& request)
{
    // The output path is quoted by the same rules as the data value, so any
    // path reaches the encoder whole. Option texts go as they are, unless a
    // blank or quote in them (a module size typed as " 8 ") would split them.
    return QStringLiteral("type=encode data=") + kQuote + quoteArgumentValue(request.dataValue) +
           kQuote + QStringLiteral(" encoding=") + optionValue(request.encodingWord) +
           QStringLiteral(" version=") + optionValue(request.version) +
           QStringLiteral(" correctionlevel=") + optionValue(request.correctionLevel) +
           QStringLiteral(" size=") + optionValue(request.moduleSize) + QStringLiteral(" output=") +
           kQuote + quoteArgumentValue(request.outputFile) + kQuote + optionalArguments(request);
}

QString EncoderCall::quotedProgram() const
{
    return kQuote + program + kQuote;
}

QString EncoderCall::commandLine() const
{
    return quotedProgram() + u' ' + argumentLine;
}

EncoderCall encoderCall(const EncoderRequest& request)
{
    return {encoderPath(request.applicationFolder), encoderCommandTail(request)};
}

QString encoderCommandLine(const EncoderRequest& request)
{
    return encoderCall(request).commandLine();
}

} // namespace batch
