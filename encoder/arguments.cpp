/*
 * Turns the key=value arguments into a checked EncodeRequest and prints the help text, both from
 * one options table. parseCommandLine looks for a help request first, then sorts the raw values
 * into slots indexed by Option, and converts them only once every required key is known to be
 * there. Conversion runs in a fixed order because later checks read fields set by earlier ones.
 * The first problem ends the parse with a thrown Failure, so no partly filled request is returned.
 * The table also feeds the synopsis and the key lists in error messages, while the longer help
 * paragraphs are written by hand.
 */
#include "arguments.h"

#include "failure.h"
#include "logo.h"
#include "values.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace encoder {

namespace {

// Each enumerator is the index of its row in kOptions and of its slot in the values array of
// parseCommandLine, so the enum and the table must keep the same order. Swapped rows still
// compile, but would file one argument's value under another. OptionCount must stay last, as it
// sizes both arrays; an enumerator without a row would leave a zeroed row whose null value pointer
// synopsis() appends.
enum Option {
    Type,
    Data,
    Encoding,
    Version,
    CorrectionLevel,
    Size,
    Output,
    Escape,
    ImageFormat,
    Dpi,
    QuietZone,
    CodeWidth,
    CaptionFile,
    Foreground,
    Background,
    CharacterSet,
    LogoFile,
    LogoSize,
    OptionCount
};

// One row of the options table. The key is matched exactly, upper and lower case being distinct.
struct KnownOption
{
    std::string_view key;
    // Placeholder for the synopsis and the help list only. Changing it does not change what is
    // accepted; parseCommandLine and the parse functions decide that.
    const char* value;
    // Decides three things: the brackets in the synopsis, the keys keyList(true) names, and
    // whether parseCommandLine refuses a call without the key.
    bool required;
    const char* help;
};

// Every argument the encoder knows, in the order the application passes them.
constexpr KnownOption kOptions[OptionCount] = {
    {"type", "encode", true, "the only operation: make one QR code image"},
    {"data", "TEXT", true, "the text to encode; each \"%3D\" in it stands for \"=\""},
    {"encoding", "WORD", true,
     "Byte, AlphaNumeric, Numeric, or empty to let the encoder mix modes"},
    {"version", "V", true, "smallest symbol version, 1 to 40; a longer text takes a larger one"},
    {"correctionlevel", "L", true, "error correction level: L, M, Q or H"},
    {"size", "S", true, "module size in pixels, a number rounded to the nearest whole pixel"},
    {"output", "PATH", true, "the image file to write; an existing regular file is replaced"},
    {"escape", "percent", false, "optional: in TEXT \"%25\" also stands for \"%\" (see below)"},
    {"format", "jpeg|png|svg", false, "optional: the kind of file written; jpeg when not given"},
    {"dpi", "N", false, "optional: resolution stated in the file, a whole number 1 to 10000"},
    {"quietzone", "Q", false,
     "optional: light modules around the symbol, 0 to 16; 4 when not given"},
    {"codemm", "MM", false,
     "optional: the symbol's width in millimetres at dpi N, which sets the module size"},
    {"caption", "FILE", false,
     "optional: a caption band made by the application, drawn under the image"},
    {"foreground", "COLOUR", false,
     "optional: the colour of the dark modules; #000 when not given"},
    {"background", "COLOUR", false,
     "optional: the colour around them, or transparent; #fff when not given"},
    {"eci", "utf8", false,
     "optional: mark a text that is not plain ASCII as UTF-8 (ECI 26); none when not given"},
    {"logo", "FILE", false,
     "optional: a logo picture (PNG) to draw in the centre of the symbol"},
    {"logosize", "P", false,
     "optional: the logo's larger side in percent of the symbol's width, 5 to 30; 20"},
};

// The one value escape= takes.
constexpr std::string_view kPercentEscapes = "percent";

// Builds the Failure but does not throw it, so callers write "throw refused(...)". The key travels
// separately from the problem text.
Failure refused(std::string_view key, const std::string& problem)
{
    return Failure(ExitStatus::BadArgument, std::string(key), problem);
}

// Gives "QRCode type=encode data=TEXT ... output=PATH [escape=percent] ...", with optional
// arguments in brackets.
std::string synopsis()
{
    std::string s = "QRCode";
    for (const KnownOption& option : kOptions) {
        s += option.required ? " " : " [";
        s += option.key;
        s += '=';
        s += option.value;
        if (!option.required)
            s += ']';
    }
    return s;
}

// "type, data, ... and output": every key, or only the required ones.
std::string keyList(bool requiredOnly)
{
    std::string s;
    int listed = 0;
    int count = 0;
    // Counted ahead of the listing, because the separator before the last key differs from the
    // others.
    for (const KnownOption& option : kOptions)
        count += !requiredOnly || option.required;
    for (const KnownOption& option : kOptions) {
        if (requiredOnly && !option.required)
            continue;
        // With the 7 required keys, the seventh has listed == 6 == count - 1 and gets " and ", so
        // the list ends "correctionlevel, size and output".
        if (listed > 0)
            s += listed == count - 1 ? " and " : ", ";
        s += option.key;
        ++listed;
    }
    return s;
}

// The data value as sent without escape=: each "%3D" stands for "=".
std::string decodeData(std::string_view value)
{
    static constexpr std::string_view kEscapedEquals = "%3D";
    std::string text;
    // Enough for any input, since each replacement turns three characters into one.
    text.reserve(value.size());
    std::size_t from = 0;
    // For "a%3Db" the match is at 1: "a" and "=" are appended, from becomes 4, and the rest adds
    // "b", giving "a=b". Only the upper-case form matches; "%3d" is kept as it is.
    for (std::size_t at; (at = value.find(kEscapedEquals, from)) != std::string_view::npos;
         from = at + kEscapedEquals.size()) {
        text.append(value.substr(from, at - from));
        text += '=';
    }
    // Copies what follows the last match, or the whole value when there was none. A match at the
    // very end leaves from equal to the size, for which substr gives an empty view.
    text.append(value.substr(from));
    return text;
}

// The data value as sent with escape=percent, read once from left to right: "%25" stands for
// "%", "%3D" for "=", and any other character, a "%" followed by anything else included, for
// itself. Its output is never read again, so "%253D" gives "%3D".
std::string decodePercentEscapes(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // At the last character i + 1 equals the size, which substr accepts and answers with an
        // empty view. Near the end the view is shorter than two characters, so a final "%" or "%2"
        // matches neither escape and is copied literally.
        const std::string_view next = value.substr(i + 1, 2);
        if (value[i] == '%' && next == "25") {
            text += '%';
            // Together with the loop's own increment this passes all three characters of the
            // escape. In "%%25" the first "%" sees "%2" and is copied, then "%25" gives the
            // second, so the result is "%%".
            i += 2;
        } else if (value[i] == '%' && next == "3D") {
            text += '=';
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

} // namespace

// Which problem is reported depends on the stage: malformed, unknown or repeated arguments in
// command line order, then missing keys in table order, then bad values in the order converted
// below.
Command parseCommandLine(int argc, const char* const* argv)
{
    Command command;
    if (argc <= 1)
        throw Failure(ExitStatus::BadArgument,
                      "no arguments; usage: " + synopsis() + " (see QRCode --help)");
    // A separate pass, so that a help request wins even beside malformed arguments. The whole
    // argument must match: "data=--help" is ordinary text.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            command.help = true;
            return command;
        }
    }

    // An empty optional means not given, while an empty view means given without a value. The
    // difference matters for "encoding=", which is allowed, whereas leaving out encoding is
    // refused. The views point into argv, so whatever the request keeps has to be copied.
    std::optional<std::string_view> values[OptionCount];
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Only the first "=" separates, so "data=a=b" has the key "data" and the value "a=b".
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos)
            throw Failure(ExitStatus::BadArgument,
                          "argument " + quoted(argument) +
                              " has no \"=\"; every argument is key=value, such as type=encode");
        const std::string_view key = argument.substr(0, equals);
        int option = 0;
        // Reaching OptionCount means no row matched. An argument such as "=x" ends there too, as
        // no row has an empty key.
        while (option < OptionCount && kOptions[option].key != key)
            ++option;
        if (option == OptionCount)
            throw Failure(ExitStatus::BadArgument, "unknown argument " + quoted(argument) +
                                                       "; the arguments are " + keyList(false));
        // Tests presence, not content, so a repeat is caught even when the first value was empty
        // or both are equal.
        if (values[option])
            throw refused(key, "given more than once");
        values[option] = argument.substr(equals + 1);
    }
    // Once this loop has passed, the required slots can be dereferenced without a test, as the
    // code below does. Optional ones still need one.
    for (int option = 0; option < OptionCount; ++option) {
        if (kOptions[option].required && !values[option])
            throw refused(kOptions[option].key, "missing; every call needs " + keyList(true));
    }

    if (*values[Type] != "encode")
        throw refused("type", quoted(*values[Type]) + " is not supported; the only type is encode");
    if (values[Escape] && *values[Escape] != kPercentEscapes)
        throw refused("escape",
                      quoted(*values[Escape]) + " is not supported; the only escape is percent");
    EncodeRequest& request = command.request;
    // The escape word is checked before this point because it selects the decoder. "a%253Db"
    // becomes "a%3Db" with escape=percent, but stays unchanged without it, since it does not
    // contain "%3D".
    request.text = values[Escape] ? decodePercentEscapes(*values[Data]) : decodeData(*values[Data]);
    checkTextNotEmpty(request.text);
    request.mode = parseMode(*values[Encoding]);
    request.minVersion = parseVersion(*values[Version]);
    request.level = parseLevel(*values[CorrectionLevel]);
    // Size is required and checked even when codemm is given, although the print size then sets
    // the modules.
    request.moduleSize = parseModuleSize(*values[Size]);
    request.outputPath = std::string(*values[Output]);
    if (request.outputPath.empty())
        throw refused("output", "empty; expected the path of the image file to write");
    // From here on, an optional argument that was not given leaves its field at the default in
    // EncodeRequest. The help texts state those defaults in words, so the two have to be changed
    // together.
    if (values[ImageFormat])
        request.format = parseFormat(*values[ImageFormat]);
    if (values[Dpi])
        request.dpi = parseDpi(*values[Dpi]);
    if (values[QuietZone])
        request.quietZone = parseQuietZone(*values[QuietZone]);
    if (values[CodeWidth])
        request.codeMicrometres = parseCodeWidth(*values[CodeWidth]);
    if (values[CaptionFile]) {
        request.captionPath = std::string(*values[CaptionFile]);
        if (request.captionPath.empty())
            throw refused("caption", "empty; expected the path of a caption band file");
    }
    if (values[Foreground])
        request.colours.foreground = parseColour("foreground", *values[Foreground]);
    if (values[Background])
        parseBackground(*values[Background], request.colours);
    // Takes the whole request, so the format and both colours must be set first. It runs even when
    // neither colour was given.
    checkColours(request);
    if (values[CharacterSet])
        request.eci = parseEci(*values[CharacterSet]);
    if (values[LogoFile]) {
        request.logoPath = std::string(*values[LogoFile]);
        if (request.logoPath.empty())
            throw refused("logo", "empty; expected the path of a logo picture");
    }
    if (values[LogoSize]) {
        // A size without a logo is refused rather than ignored. All arguments have been collected
        // by now, so logosize may come before logo on the command line.
        if (!values[LogoFile])
            throw refused("logosize", "given without logo");
        request.logoPercent = parseLogoPercent(*values[LogoSize]);
    }

    // Works on the decoded text: "%3D" counts as the single character "=", not as three.
    checkTextFitsMode(request.text, request.mode);
    // With a print size the smallest version has the largest modules; a text that grows
    // into a larger version is sized again for it.
    if (request.codeMicrometres > 0)
        printModuleSize(request, symbolModules(request.minVersion));
    else
        checkImageWidth(symbolModules(request.minVersion), request.moduleSize, request.quietZone);
    return command;
}

// The synopsis and the option list follow the table, but the paragraphs name options, limits and
// defaults in their own words and must be updated by hand.
void printUsage(std::FILE* out)
{
    std::fprintf(out, "Usage: %s\n       QRCode --help\n\n", synopsis().c_str());
    std::fputs("Writes one QR code of TEXT to an image file: black modules on white, each\n"
               "module S pixels square, with a quiet zone of 4 modules around the symbol.\n"
               "Every argument but escape, format, dpi, quietzone, codemm, caption,\n"
               "foreground, background, eci, logo and logosize is required; each may be\n"
               "given once, in any order.\n\n",
               out);
    for (const KnownOption& option : kOptions) {
        // The key is made a std::string first because a string_view cannot be handed to %s. The
        // longest pair, "format=jpeg|png|svg", has 19 characters and fits the 22 columns; a longer
        // one would not be cut, but would push its help text out of line.
        const std::string pair = std::string(option.key) + "=" + option.value;
        std::fprintf(out, "  %-22s %s\n", pair.c_str(), option.help);
    }
    // Printed with fputs because the text holds percent signs, which fprintf would take for
    // conversions.
    std::fputs("\nWithout escape, each \"%3D\" in TEXT gives \"=\" and every other character\n"
               "stands for itself. With escape=percent, TEXT is read once from left to right:\n"
               "\"%25\" gives \"%\", \"%3D\" gives \"=\", and any other character, a \"%\" not\n"
               "followed by 25 or 3D included, stands for itself.\n",
               out);
    std::fputs("\nFormats: jpeg, a grayscale JPEG; png, a 1-bit grayscale PNG; svg, one path\n"
               "of the dark modules on a white square, one user unit per module. The file\n"
               "is written as the format says, whatever the name of PATH. With dpi, JPEG\n"
               "and PNG state N dots per inch (PNG in dots per metre, rounded), and the\n"
               "SVG width and height are given in millimetres so that each module is S\n"
               "dots at N dpi; without dpi, JPEG and PNG state no resolution and the SVG\n"
               "is S pixels per module.\n",
               out);
    std::fputs("\nColours are #rrggbb, #rgb or a CSS colour name. Other colours than black on\n"
               "white make a colour JPEG, a two-colour palette PNG (a transparent background\n"
               "in its tRNS chunk) and an SVG filled with them (no background square when it\n"
               "is transparent); JPEG refuses a transparent background. Colours whose\n"
               "symbol contrast (the difference of their luminance reflectances, a\n"
               "transparent background taken as white) is under 40 % are refused.\n",
               out);
    // For example, a version 7 symbol is 45 modules wide. At 300 dpi, 30 mm is about 354 dots, or
    // 7.9 per module, so modules get 7 dots and the symbol is about 26.7 mm wide.
    std::fputs("\nWith codemm, the module size is the largest whole number of dots (at dpi N,\n"
               "which codemm needs) that keeps the symbol, without its quiet zone, at most\n"
               "MM millimetres wide, worked out for the version the text takes; S is then\n"
               "not used. Modules of fewer than 2 dots or under 0.25 mm are refused.\n",
               out);
    std::fputs("\nWith caption, FILE holds a caption band the Varnholt application laid out\n"
               "(its text, size and pixels): the image grows by the band's height, drawn\n"
               "under the quiet zone (JPEG, and PNG then 4-bit grayscale) or written as\n"
               "text elements (SVG). The band must be as wide as the image.\n",
               out);
    std::fputs("\nWith eci=utf8, a text holding a byte of 0x80 or more is preceded in the\n"
               "symbol by the ECI designator 26 (UTF-8), which readers that honour ECI use\n"
               "to decode it; a plain ASCII text is encoded as without it.\n",
               out);
    std::fputs("\nWith logo, FILE is a PNG picture of at most 1024 pixels a side, drawn with its\n"
               "transparency in the centre of the symbol on a light area of whole modules\n"
               "(one module of margin) that no finder, timing or alignment pattern or\n"
               "format or version information lies in. A symbol whose centre is an\n"
               "alignment pattern grows to the next version whose centre is free. The\n"
               "modules cleared may touch at most half of the codewords the level's error\n"
               "correction restores in any block; a larger logo is refused (status 3),\n"
               "naming a level or logo size that takes it. JPEG and PNG are then in full\n"
               "colour; SVG embeds the picture as a data: PNG.\n",
               out);
    // These numbers are typed out here and have to agree with the values of ExitStatus.
    std::fputs("\nThe file appears complete or not at all. On any refusal or failure one line\n"
               "starting with \"QRCode: \" names the argument and the problem on standard error.\n"
               "\nExit status: 0 image written, 1 internal error, 2 bad argument,\n"
               "3 text does not fit a symbol or image too wide, 4 output not written.\n",
               out);
}

} // namespace encoder
