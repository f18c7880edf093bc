#pragma once

#include <QString>

namespace batch {

struct RunDetails;

// "String <text> could not be encoded. Please email <address> a screenshot of
// this message.", with a very long text shortened, and the reason on a line
// below when there is one.
QString notEncodedMessage(const QString& itemText, const QString& supportAddress,
                          const QString& reason);

// Whether an item text can be handed to the encoder as one argument.
enum class HandOver {
    Possible,
    HoldsNul, // an argument ends at a NUL: the text would be encoded cut short
    TooLong,  // longer than the system takes for one argument
};

// The longest argument the system passes to a program (Linux: 32 pages).
inline constexpr qsizetype kLongestArgument = 128 * 1024;

HandOver handOverProblem(const QString& itemText);

// What one item's encoder call left behind.
struct EncoderOutcome
{
    HandOver handOver = HandOver::Possible; // anything else: no encoder was started
    bool staleImage = false; // an earlier temporary image could not be removed first
    QString captionProblem;  // the caption does not fit: no encoder was started
    QString program;         // the encoder's path
    const RunDetails* details = nullptr;
    int exitStatus = 0;
};

// An encoder's reason in the window's words: a mode is named by its label in
// the "Datatype or Mode" list ("with Numeric only", not "in Numeric mode").
QString inWindowWords(QString reason);

// The window's message for a logo file that cannot be used (logos::LoadedLogo's
// problem): the sentence, and where to choose another.
QString logoProblemMessage(const QString& problem);

// Why an item got no image, in plain words: the encoder's own one-line
// reason when it gave one, else what the run saw.
QString notEncodedReason(const EncoderOutcome& outcome);

} // namespace batch
