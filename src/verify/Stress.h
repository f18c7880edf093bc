// Read-back under simulated print damage: a fixed, deterministic recipe that
// makes a code's picture look as a worn print looks to a phone's camera, so
// that a code is saved only when it still reads with room to spare.
#pragma once

#include "verify/ReadBack.h"

#include <cstdint>

namespace verify {

// Level 0 is the clean picture. Each level resamples the picture to
// kStressModulePixels pixels a module (each new pixel the average of the area it
// covers), draws its specks (level 2 only), blurs it (Gaussian) and halves its
// contrast about mid-gray (127.5 of 255), as an image editor's contrast control does:
//   level 1: blur 0.4 module, contrast halved;
//   level 2: blur 0.42 module, contrast halved, and a speck of one module, dark or
//            light by turns, on 2 % of the symbol's module cells (not on its finder
//            patterns), placed by a fixed seed (kStressSeed), so the same picture
//            always gets the same specks.
// The damaged picture is read by the same reader as the clean one (ReadBack.h).
inline constexpr int kMaxStressLevel = 2;
inline constexpr double kStressModulePixels = 2.5;
inline constexpr std::uint32_t kStressSeed = 0x5EED2026u;

// The recipe of one level.
struct StressRecipe
{
    double blurModules = 0; // the Gaussian's standard deviation, in modules
    double contrast = 1;    // what is kept of the contrast
    double speckShare = 0;  // of the module cells, speckled
};
// The recipe of level 1 to kMaxStressLevel; level 0 (or any other) changes nothing.
StressRecipe stressRecipe(int level);

// The picture at `level`, given its pixels a module (`modulePixels` > 0):
// pure and deterministic, the same output for the same input. Level 0, or a
// picture that is not valid, comes back unchanged.
// The specks fall within `symbol` (the symbol's square in the picture's pixels, as
// ReadBack::symbol), but not on its three finder patterns and their separators: a reader
// must find those before it reads a single module, and specks on them test its search
// rather than the code. With an empty `symbol` the specks fall anywhere.
GrayPicture stressedPicture(const GrayPicture& picture, double modulePixels, int level,
                            const QRectF& symbol = QRectF());

// What reading a picture at the levels asked for found.
struct StressRead
{
    ReadBack clean;      // the clean picture's read-back; only a Match goes on to the levels
    int margin = -1;     // the hardest level read (0: clean only), -1 when the clean read failed
    int failedLevel = 0; // the first level that did not read (0: none failed)
    bool passed(int level) const { return margin >= level; }
};

// Reads the clean picture, then each level from 1 up to `level` until one fails.
// The module size is measured on the symbol the clean read found, unless it is
// known: `modulePixels` > 0, with `symbol` the symbol's square in the picture's
// pixels (a code drawn where a plan put it, at any fraction of a pixel).
StressRead readStressed(const GrayPicture& picture, const QByteArray& expected, int level,
                        double modulePixels = 0, const QRectF& symbol = QRectF());

// The levels from 1 up to `level` of a picture whose clean reading, `clean`, is a Match
// (as readBack found it on these very pixels): readStressed without reading it clean again.
StressRead readStressedAfter(const GrayPicture& picture, const ReadBack& clean,
                             const QByteArray& expected, int level);

// The same reading of 8-bit gray pixels already in memory (rows `stride` bytes apart),
// e.g. one code's square on a rendered page: read on a copy of them.
StressRead readStressedGray(const unsigned char* pixels, int width, int height, int stride,
                            const QByteArray& expected, int level, double modulePixels = 0,
                            const QRectF& symbol = QRectF());

// The margin (StressRead::margin) of a code found in a bigger picture (8-bit gray, rows
// `stride` bytes apart) within `area` (its bounding box, as FoundSymbol::area): read on a
// copy of that area with room for its quiet zone around it (within the picture), so that
// the rest of the picture neither costs time nor gets in the way. -1 when the copy does
// not read as `expected`.
int marginOfArea(const unsigned char* pixels, int width, int height, int stride,
                 const QRect& area, const QByteArray& expected);

// The pictures of an image file's bytes as the check reads them: JPEG and PNG as decoded,
// SVG drawn as the check first draws it.
GrayPicture checkedPicture(const QByteArray& bytes, ImageFormat format);

// The message for a code that read clean but not at `failedLevel`, e.g. "String abc was
// encoded, but it does not read under print damage at stress level 1 (blurred, contrast
// halved). It was not saved."
QString stressMessage(const QString& itemText, int failedLevel);
// The refusal's clause for a code that read clean but not at `failedLevel`: "does not
// read under print damage at stress level 1 (blurred 0.4 module, contrast halved)".
QString stressClause(int failedLevel);
// The level's damage in words: "blurred, contrast halved".
QString stressLevelWords(int level);

} // namespace verify
