// The colours of an image and the rules for them: the values the encoder takes
// (#rrggbb, #rgb, a CSS colour name, "transparent" for the background) and the
// symbol contrast a pair of colours must have to be read.
#pragma once

#include <string>
#include <string_view>

namespace encoder {

struct Colour
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const Colour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const Colour& other) const { return !(*this == other); }
    bool isGray() const { return red == green && green == blue; }
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};

// The dark modules are drawn in the foreground, the quiet zone and the light
// modules in the background, or left out when it is transparent.
struct Colours
{
    Colour foreground = kBlack;
    Colour background = kWhite;
    bool transparent = false; // no background: the light modules are not drawn
    // Black on an opaque white: the images are drawn as they always were.
    bool plain() const { return foreground == kBlack && background == kWhite && !transparent; }
};

// The value "transparent", which only the background takes.
inline constexpr std::string_view kTransparent = "transparent";

// "#rrggbb", "#rgb" (each digit doubled) or a CSS colour name, in any case.
// Throws Failure naming the key and the value when it is none of these.
Colour parseColour(std::string_view key, std::string_view value);
// The background: a colour, or "transparent" (stored in colours.transparent,
// with white kept as the colour the check lays the code on).
void parseBackground(std::string_view value, Colours& colours);

// "#rrggbb" in lower case.
std::string colourText(Colour colour);
// The shortest form an SVG file takes: "#rgb" when each channel is one digit
// doubled, so black and white are "#000" and "#fff", else "#rrggbb".
std::string shortColourText(Colour colour);
// The background as the options state it: "#rrggbb" or "transparent".
std::string backgroundText(const Colours& colours);

// How well a pair of colours is read, as the print-quality grading of 2D codes
// (ISO/IEC 15415) judges a symbol's contrast.
struct Contrast
{
    double percent = 100;  // symbol contrast, 0 to 100
    char grade = 'A';      // A (70 % and up), B (55), C (40), D (20) or F
    bool reversed = false; // the modules are lighter than their background
    bool onWhite = false;  // a transparent background was judged as white paper
};
// The reflectance of a colour is taken as its relative luminance: each sRGB
// channel made linear (c/12.92 up to 0.04045, else ((c+0.055)/1.055)^2.4),
// weighted 0.2126 red, 0.7152 green, 0.0722 blue. The symbol contrast is the
// difference of the two reflectances, so black on white is 100 %.
Contrast symbolContrast(const Colours& colours);

// The lowest contrast taken (grade C), and the one below which a warning is given.
inline constexpr double kMinContrastPercent = 40;
inline constexpr double kGoodContrastPercent = 70;

// Refuses colours whose contrast is below kMinContrastPercent: Failure with the
// key "foreground", the figure and the grade.
void checkContrast(const Colours& colours);
// A warning for colours that are taken but read less well (contrast below
// kGoodContrastPercent, or reversed); empty when there is none.
std::string contrastWarning(const Colours& colours);

} // namespace encoder
