/*
 * Turns the outcome of one item's encoder call into the text the user sees. handOverProblem is the
 * test made on a text before a program is started; its answer travels in EncoderOutcome to
 * notEncodedReason, which picks the first cause that applies, and notEncodedMessage puts that
 * reason under the main sentence. Reasons quoted from the encoder pass through inWindowWords, so
 * that modes carry the names the window uses.
 */
#include "batch/RunMessages.h"

#include "batch/RunAndWait.h"
#include "util/DisplayText.h"

#include "encoder/modes.h"

#include <QDir>
#include <QFileInfo>

namespace batch {

QString notEncodedMessage(const QString& itemText, const QString& supportAddress,
                          const QString& reason)
{
    QString message = QStringLiteral("String ") + shortenedForDisplay(itemText) +
                      QStringLiteral(" could not be encoded. Please email ") + supportAddress +
                      QStringLiteral(" a screenshot of this message.");
    if (!reason.isEmpty())
        message += QStringLiteral("\r\n") + reason;
    return message;
}

// Length is tested first, so a text that is both too long and holds a NUL counts as TooLong.
HandOver handOverProblem(const QString& itemText)
{
    // Each character takes at least one byte, so a longer text never fits;
    // a shorter one that does not fit once encoded fails to start instead.
    if (itemText.size() > kLongestArgument)
        return HandOver::TooLong;
    if (itemText.contains(QChar(0)))
        return HandOver::HoldsNul;
    return HandOver::Possible;
}

QString inWindowWords(QString reason)
{
    // The encoder names a mode as "in Numeric mode"; the window's list calls
    // it "Numeric only".
    for (const encoder::ModeInfo& mode : encoder::encodingModes()) {
        // A mode without a label keeps the encoder's wording. Matching the whole phrase " in …
        // mode" leaves the same word alone elsewhere in the reason.
        if (mode.label)
            reason.replace(QStringLiteral(" in %1 mode").arg(QLatin1String(mode.name)),
                           QStringLiteral(" with %1").arg(QLatin1String(mode.label)));
    }
    return reason;
}

// The order matters: the causes that kept the encoder from starting come first, because exitStatus
// then still holds its default 0 and would tell nothing.
QString notEncodedReason(const EncoderOutcome& outcome)
{
    if (outcome.handOver == HandOver::HoldsNul)
        return QStringLiteral("The text holds a NUL character, which cannot be handed to the "
                              "encoder program.");
    if (outcome.handOver == HandOver::TooLong)
        return QStringLiteral("The text is too long to be handed to the encoder program.");
    if (!outcome.captionProblem.isEmpty())
        return outcome.captionProblem;
    if (outcome.staleImage)
        return QStringLiteral("An earlier temporary image could not be removed.");
    if (outcome.details && !outcome.details->startFailure.isEmpty()) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(outcome.program).path());
        // Looks at the disk only after a failed start, to tell a missing program from one that is
        // there but would not start.
        if (!QFileInfo::exists(outcome.program))
            return QStringLiteral("The encoder program QRCode was not found in %1.").arg(folder);
        return QStringLiteral("The encoder program QRCode in %1 could not be started: %2.")
            .arg(folder, outcome.details->startFailure);
    }
    if (outcome.details) {
        // The encoder explains a refusal in one line on standard error.
        const QByteArray output = outcome.details->errorOutput.trimmed();
        // The output is trimmed first, so leading blank lines don't count as the first line.
        // Without a line break, end is -1 and the whole output is used.
        const qsizetype end = output.indexOf('\n');
        const QString line = QString::fromUtf8(end < 0 ? output : output.left(end)).trimmed();
        if (!line.isEmpty())
            return shortenedForDisplay(inWindowWords(line));
    }
    // Reached when there are no details or the encoder wrote nothing readable, so the exit status
    // is all that is left to report.
    if (outcome.exitStatus != 0)
        return QStringLiteral("The encoder program QRCode ended with status %1 and wrote no "
                              "image.")
            .arg(outcome.exitStatus);
    return QStringLiteral("The encoder program QRCode ended without writing an image.");
}

QString logoProblemMessage(const QString& problem)
{
    // left and mid accept an empty string, so an empty problem gives just the closing sentence.
    return problem.left(1).toUpper() + problem.mid(1) +
           QStringLiteral(". Please choose another logo in Output ▸ Design…");
}

} // namespace batch
