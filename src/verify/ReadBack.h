#pragma once

#include "encoder/request.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <vector>

namespace verify {

// The encoder's formats; encoder/formats.h has each one's names.
using ImageFormat = encoder::Format;

// What reading an image back found.
struct ReadBack
{
    enum class Outcome {
        Match,      // one QR symbol whose data are exactly the expected bytes
        Mismatch,   // a QR symbol with other data, in `found`
        NoSymbol,   // the image was read, but no QR symbol could be decoded in it
        Unreadable, // the file is missing, damaged or not of the format claimed; see `problem`
    };
    Outcome outcome = Outcome::Unreadable;
    QByteArray found; // the data read (Mismatch), else empty
    QString problem;  // Unreadable: why, as a clause ("the file is not a JPEG image")
    // The symbol was found only with light and dark swapped, as a reader that tries
    // reversed codes finds light modules on a dark background.
    bool reversed = false;
    // The symbol carries an ECI designator (a character-set marker). Its data bytes,
    // which are compared, never include the designator.
    bool eci = false;
    // The size of one module of the symbol found, in pixels of the picture read; 0 when
    // no symbol was found.
    double modulePixels = 0;
    // The symbol's square without its quiet zone, in pixels of the picture read; empty
    // when no symbol was found.
    QRectF symbol;
};

// Reads the image file as the format claimed and decodes the QR symbol in it, comparing
// the symbol's data bytes with `expected` (the item's text as UTF-8) byte for byte. A file
// whose content is not of the claimed format is Unreadable, never read as another format.
// A picture in which no symbol is found is read once more with light and dark swapped
// (see ReadBack::reversed). Transparent pixels are laid on white. Safe to call from several
// threads at once.
// With `picture`, a JPEG or PNG image's decoded pixels are handed there, so that a later
// reading of the same pixels (the print damage check) need not decode them again.
struct GrayPicture;
ReadBack readBack(const QString& imagePath, ImageFormat format, const QByteArray& expected,
                  GrayPicture* picture = nullptr);

// The same check on the bytes of an image file already in memory.
ReadBack readBackBytes(const QByteArray& bytes, ImageFormat format, const QByteArray& expected,
                       GrayPicture* picture = nullptr);

// How far the reader goes for a picture that reads neither split at mid-gray nor by local
// averages: `OwnLevels` reads it once more split at its own gray levels, as a pale ink on
// white is read; `MidGray` stops there, as the print damage levels read their pictures,
// whose contrast is cut about mid-gray (verify/Stress.h).
enum class Split { OwnLevels, MidGray };

// The same check on 8-bit gray pixels already in memory (rows `stride` bytes apart).
ReadBack readBackGray(const unsigned char* pixels, int width, int height, int stride,
                      const QByteArray& expected, Split split = Split::OwnLevels);

// An image's pixels in 8-bit gray, top row first, rows `width` bytes apart, with
// transparency laid on white as on paper; none, and the reason in `problem`, when
// the bytes cannot be decoded as the format.
struct GrayPicture
{
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    QString problem;
    bool isValid() const { return problem.isEmpty() && width > 0 && height > 0; }
};

// The pixels of a JPEG or PNG file's bytes, decoded as the check decodes them.
GrayPicture jpegPicture(const QByteArray& bytes);
GrayPicture pngPicture(const QByteArray& bytes);
// An SVG image drawn on white with its longer side `longerSide` pixels; with 0, as the
// check first draws it (2 pixels a unit of its view box, at most 4,096 pixels).
GrayPicture svgPicture(const QByteArray& bytes, int longerSide = 0);

// The message for a failed check, naming the item text (shortened for display) and what
// was found instead, e.g. "String abc was encoded, but the image does not read back as the
// same text (read: abd). It was not saved."; empty for a Match.
QString readBackMessage(const QString& itemText, const ReadBack& result);

} // namespace verify
