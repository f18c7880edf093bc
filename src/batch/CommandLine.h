#pragma once

#include <QString>
#include <QStringList>

namespace batch {

// True when the text holds "%3D" itself. The encoder would take that for an
// escaped "=", so such a text is sent with "%" escaped too (see dataValue).
bool needsPercentEscape(const QString& itemText);

// The item text as the encoder's data value: every "=" becomes "%3D". A text
// that holds "%3D" first has every "%" sent as "%25", and its call adds
// "escape=percent", which tells the encoder to undo both escapes.
QString dataValue(const QString& itemText);


// Escapes a value for use between double quotes on a command line by the
// standard Windows rules: a double quote gets a backslash before it, and every
// run of backslashes before a double quote or at the very end is doubled.
QString quoteArgumentValue(const QString& value);

// An option text as it goes on the command line: unchanged, or quoted when a
// blank or quote in it would otherwise split it into several arguments.
QString optionValue(const QString& text);

// Splits a command line into program and arguments by the standard Windows
// rules (those of CommandLineToArgvW): the exact inverse of quoteArgumentValue.
QStringList splitCommandLine(const QString& commandLine);
// Splits a line of arguments alone (no program path in front) by the same rules.
QStringList splitArguments(const QString& argumentLine);

// What one encoder call needs.
struct EncoderRequest
{
    QString applicationFolder;
    QString dataValue;
    QString encodingWord;
    QString version;
    QString correctionLevel;
    QString moduleSize;
    QString outputFile;
    bool percentEscaped = false; // the data value escapes "%" too (needsPercentEscape)
    QString format{};            // the encoder's format= value; empty: JPEG, not passed
    int dpi = 0;                 // the resolution to state; 0: none, not passed
    int quietZone = 4;           // light modules around the symbol; 4: not passed
    QString codeMm{};            // the code's width in mm at dpi; empty: none, not passed
    QString captionFile{};       // the item's caption band file; empty: none, not passed
    QString foreground{};        // "#rrggbb"; empty: black, not passed
    QString background{};        // "#rrggbb" or "transparent"; empty: white, not passed
    QString eci{};               // the encoder's eci= value; empty: none, not passed
    QString logoFile{};          // the run's logo picture (PNG); empty: none, not passed
    int logoPercent = 20;        // the logo's size; 20: not passed
};

// One encoder call: the program path as it is, and the line of its arguments.
// The program is started from its path, never from a split command line, so
// any application folder works, even one whose path holds a quote.
struct EncoderCall
{
    QString program;
    QString argumentLine;
    // The program path in double quotes (the command line's head).
    QString quotedProgram() const;
    // The whole command line: the quoted program, one blank, the arguments.
    QString commandLine() const;
};

// The encoder's path inside an application folder.
QString encoderPath(const QString& applicationFolder);

// The quoted encoder path (the command line's head).
QString encoderCommandHead(const QString& applicationFolder);
// Everything after the blank that follows the head.
QString encoderCommandTail(const EncoderRequest& request);
// The whole encoder command line: head, one blank, tail.
QString encoderCommandLine(const EncoderRequest& request);
// The call for a request.
EncoderCall encoderCall(const EncoderRequest& request);

} // namespace batch
