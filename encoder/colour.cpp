/*
 * Turns colour values into RGB channels and back into text, and judges whether a foreground and
 * background differ enough to be read. parseColour tries hex digits or the name table, depending
 * on a leading "#"; parseBackground handles "transparent" first and passes other values to it.
 * symbolContrast computes the luminance difference, its grade and its direction. checkContrast and
 * contrastWarning both build on that result: the first throws below the minimum, the second only
 * returns text. Nothing is kept between calls, and the name table is constant.
 */
#include "colour.h"

#include "failure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>

namespace encoder {

namespace {

// One table entry: the name in lower case and the colour packed as 0xRRGGBB.
struct NamedColour
{
    std::string_view name;
    std::uint32_t rgb;
};

// The CSS colour names (CSS Color Module Level 4), in alphabetical order.
// clang-format off
constexpr NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4}, {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4},
    {"black", 0x000000}, {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a}, {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c}, {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b}, {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b}, {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b}, {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700}, {"goldenrod", 0xdaa520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0xadff2f}, {"grey", 0x808080}, {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082}, {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00},
    {"limegreen", 0x32cd32}, {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead}, {"navy", 0x000080}, {"oldlace", 0xfdf5e6},
    {"olive", 0x808000}, {"olivedrab", 0x6b8e23}, {"orange", 0xffa500}, {"orangered", 0xff4500},
    {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9}, {"peru", 0xcd853f}, {"pink", 0xffc0cb}, {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399},
    {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080},
    {"thistle", 0xd8bfd8}, {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee},
    {"wheat", 0xf5deb3}, {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};
// clang-format on

int hexDigit(char c)
{
    // Plain range tests keep the result independent of the locale; -1 marks a character that is no
    // hex digit.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char lower(char c)
{
    // Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal, given only the start of b, would otherwise
    // read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Takes the digits without their "#". Any length but 3 or 6, the empty text included, or any
// character that is no hex digit gives nullopt, which parseColour turns into its Failure.
std::optional<Colour> hexColour(std::string_view digits)
{
    if (digits.size() != 3 && digits.size() != 6)
        return std::nullopt;
    int values[6] = {};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        values[i] = hexDigit(digits[i]);
        if (values[i] < 0)
            return std::nullopt;
    }
    // Multiplying by 17 doubles a digit, as d * 17 = d * 16 + d: "7" gives 119, which is 0x77, and
    // "f" gives 255.
    if (digits.size() == 3)
        return Colour{static_cast<unsigned char>(values[0] * 17),
                      static_cast<unsigned char>(values[1] * 17),
                      static_cast<unsigned char>(values[2] * 17)};
    // Two digits make a channel, high digit first: "80" gives 8 * 16 + 0 = 128.
    return Colour{static_cast<unsigned char>(values[0] * 16 + values[1]),
                  static_cast<unsigned char>(values[2] * 16 + values[3]),
                  static_cast<unsigned char>(values[4] * 16 + values[5])};
}

// The sRGB channel value (0 to 255) made linear.
double linear(unsigned char channel)
{
    const double c = channel / 255.0;
    // Channels up to 10 take the straight part (10 / 255 is about 0.039), and 11 and up take the
    // power curve (11 / 255 is about 0.043).
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1, and the difference of two results
// times 100 is a percentage.
double reflectance(Colour colour)
{
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

// Tests run from the best grade down, so each needs only its lower bound, which belongs to the
// grade: 55 is a B, and 54.9 a C. The bounds for A and C match kGoodContrastPercent and
// kMinContrastPercent; change them together, or the messages will name the wrong grade.
char gradeOf(double percent)
{
    if (percent >= 70)
        return 'A';
    if (percent >= 55)
        return 'B';
    if (percent >= 40)
        return 'C';
    if (percent >= 20)
        return 'D';
    return 'F';
}

// "#777777 on #ffffff" or "#777777 on a transparent background (judged on white)".
std::string pairText(const Colours& colours)
{
    return colourText(colours.foreground) + " on " +
           (colours.transparent ? std::string("a transparent background (judged on white)")
                                : colourText(colours.background));
}

// Rounds down so that a refused 39.9 is shown as 39 % (grade D) and not as 40 %, which would
// contradict the minimum stated beside it.
std::string figure(const Contrast& contrast)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f %% (grade %c)", std::floor(contrast.percent),
                  contrast.grade);
    return text;
}

} // namespace

Colour parseColour(std::string_view key, std::string_view value)
{
    // A value starting with "#" is never looked up as a name; when its digits are malformed it
    // drops to the Failure below. An empty value goes to the name search, matches nothing and ends
    // there too.
    if (!value.empty() && value.front() == '#') {
        if (const std::optional<Colour> colour = hexColour(value.substr(1)))
            return *colour;
    } else {
        for (const NamedColour& named : kNamedColours) {
            if (sameWord(named.name, value))
                return Colour{static_cast<unsigned char>(named.rgb >> 16),
                              static_cast<unsigned char>(named.rgb >> 8),
                              static_cast<unsigned char>(named.rgb)};
        }
    }
    std::string expected = "#rrggbb, #rgb or a CSS colour name such as navy";
    // Only the background's message offers "transparent", since parseBackground takes that word
    // before calling here and parseColour itself refuses it.
    if (key == "background")
        expected += ", or transparent";
    throw Failure(ExitStatus::BadArgument, std::string(key),
                  quoted(value) + " is no colour; expected " + expected);
}

void parseBackground(std::string_view value, Colours& colours)
{
    if (sameWord(value, kTransparent)) {
        colours.transparent = true;
        // Replaces any earlier background, so the field holds white, the colour that
        // symbolContrast judges on.
        colours.background = kWhite;
        return;
    }
    // Clears a flag set by an earlier call, which would otherwise hide the new colour.
    colours.transparent = false;
    colours.background = parseColour("background", value);
}

std::string colourText(Colour colour)
{
    // Holds "#", six digits and the closing null exactly. The 02 in the format keeps leading
    // zeros, so 5 is written as "05".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

std::string shortColourText(Colour colour)
{
    // A channel is one digit doubled exactly when 17 divides it: 0x33 is 51 = 3 * 17, while 0x34
    // leaves a remainder. One channel that fails forces the long form for all three.
    const auto single = [](unsigned char c) { return c % 17 == 0; };
    if (!single(colour.red) || !single(colour.green) || !single(colour.blue))
        return colourText(colour);
    char text[5];
    std::snprintf(text, sizeof text, "#%x%x%x", colour.red / 17, colour.green / 17,
                  colour.blue / 17);
    return text;
}

std::string backgroundText(const Colours& colours)
{
    return colours.transparent ? std::string(kTransparent) : colourText(colours.background);
}

Contrast symbolContrast(const Colours& colours)
{
    Contrast contrast;
    // A transparent background shows the paper or screen it lies on: white is
    // judged, as the read-back lays it on white.
    const Colour background = colours.transparent ? kWhite : colours.background;
    const double dark = reflectance(colours.foreground);
    const double light = reflectance(background);
    // The absolute value makes the figure the same when the two colours are swapped; only reversed
    // records which is lighter. #777777 on white has reflectances of about 0.184 and 1, so about
    // 81.6 % and grade A.
    contrast.percent = std::abs(light - dark) * 100;
    contrast.grade = gradeOf(contrast.percent);
    // Equal reflectances do not count as reversed; their contrast is 0 anyway.
    contrast.reversed = dark > light;
    contrast.onWhite = colours.transparent;
    return contrast;
}

void checkContrast(const Colours& colours)
{
    const Contrast contrast = symbolContrast(colours);
    // Compares the unrounded percentage, so exactly 40 passes. Direction is not judged here: a
    // reversed pair with enough contrast is accepted, and contrastWarning reports it.
    if (contrast.percent >= kMinContrastPercent)
        return;
    throw Failure(ExitStatus::BadArgument, "foreground",
                  pairText(colours) + " has a symbol contrast of " + figure(contrast) +
                      ", too low to be read; at least 40 % (grade C) is needed, 70 % (grade "
                      "A) or more is safe");
}

// The two findings are independent and can both appear, joined by "; ". White on black has full
// contrast and yields only the reversed part. A contrast below the minimum also gets just a
// warning here, since refusing is left to checkContrast.
std::string contrastWarning(const Colours& colours)
{
    const Contrast contrast = symbolContrast(colours);
    std::string warning;
    if (contrast.percent < kGoodContrastPercent)
        warning = pairText(colours) + " has a symbol contrast of " + figure(contrast) +
                  "; some readers need 70 % (grade A)";
    if (contrast.reversed) {
        if (!warning.empty())
            warning += "; ";
        warning += pairText(colours) +
                   " is reversed (light modules on a dark background), which many readers do "
                   "not read";
    }
    return warning;
}

} // namespace encoder
