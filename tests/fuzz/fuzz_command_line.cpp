// Command-line quoting and its inverse. Any texts without NUL (any UTF-16 units, lone
// surrogates included), each quoted and put between double quotes, joined with blanks, split
// back into the same texts; and an encoder call made of any request splits back into its
// program and its key=value arguments, with every value as it was given.
#include "FuzzSupport.h"

#include "batch/CommandLine.h"

namespace {

QString quotedArgument(const QString& text)
{
    return u'"' + batch::quoteArgumentValue(text) + u'"';
}

// Texts from the input: UTF-16 units, NUL between two texts.
QStringList textsFrom(FuzzBytes& in)
{
    QStringList texts;
    while (!in.empty() && texts.size() < 64)
        texts.append(in.units(u'\0'));
    return texts;
}

QString shown(const QStringList& texts)
{
    QStringList parts;
    for (const QString& text : texts)
        parts.append(u'[' + text + u']');
    return parts.join(u' ');
}

void checkArguments(const QStringList& texts, const QString& separator)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted.append(quotedArgument(text));
    const QString line = quoted.join(separator);
    const QStringList split = batch::splitArguments(line);
    FUZZ_CHECK(split == texts, "split(quote(args)) gave %s from %s for %s",
               qPrintable(shown(split)), qPrintable(line), qPrintable(shown(texts)));
}

// The request's fields from the texts, one per field, in order.
batch::EncoderRequest requestFrom(const QStringList& texts, std::uint8_t choices)
{
    const auto text = [&texts](qsizetype i) { return texts.value(i); };
    batch::EncoderRequest request;
    request.applicationFolder = text(0);
    request.applicationFolder.remove(u'"'); // the program path is never split at a quote
    request.dataValue = text(1);
    request.encodingWord = text(2);
    request.version = text(3);
    request.correctionLevel = text(4);
    request.moduleSize = text(5);
    request.outputFile = text(6);
    request.format = text(7);
    request.dpi = choices & 0x80 ? (choices & 0x3F) : 0;
    request.percentEscaped = choices & 0x40;
    return request;
}

void checkEncoderCall(const batch::EncoderRequest& request)
{
    const batch::EncoderCall call = batch::encoderCall(request);
    QStringList expected{QStringLiteral("type=encode"),
                         QStringLiteral("data=") + request.dataValue,
                         QStringLiteral("encoding=") + request.encodingWord,
                         QStringLiteral("version=") + request.version,
                         QStringLiteral("correctionlevel=") + request.correctionLevel,
                         QStringLiteral("size=") + request.moduleSize,
                         QStringLiteral("output=") + request.outputFile};
    if (!request.format.isEmpty())
        expected.append(QStringLiteral("format=") + request.format);
    if (request.dpi > 0)
        expected.append(QStringLiteral("dpi=%1").arg(request.dpi));
    if (request.percentEscaped)
        expected.append(QStringLiteral("escape=percent"));
    const QStringList split = batch::splitArguments(call.argumentLine);
    FUZZ_CHECK(split == expected, "the encoder call split into %s, made as %s",
               qPrintable(shown(split)), qPrintable(shown(expected)));
    const QStringList whole = batch::splitCommandLine(call.commandLine());
    FUZZ_CHECK(whole == QStringList{call.program} + expected,
               "the whole command line split into %s", qPrintable(shown(whole)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    const std::uint8_t choices = in.byte();
    const QStringList texts = textsFrom(in);
    checkArguments(texts, QStringLiteral(" "));
    checkArguments(texts, choices & 1 ? QStringLiteral("\t ") : QStringLiteral("  "));
    checkEncoderCall(requestFrom(texts, choices));
    return 0;
}
