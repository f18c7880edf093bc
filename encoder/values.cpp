/*
 * Turns the words and numbers of a request into checked values, throwing a Failure with a key and
 * a one-line problem when one is refused. The parse functions take a single value on its own and
 * return it in its final type. The check functions and printModuleSize need more than that: the
 * text with its mode, the symbol's module count, or the request already filled in. They therefore
 * run after parsing, and those that take a module count run once the symbol's size is known.
 * Malformed values are reported as BadArgument, while a well-formed size whose image cannot be
 * drawn is mostly reported as CannotEncode.
 */
#include "values.h"

#include "failure.h"
#include "formats.h"
#include "modes.h"
#include "print_size.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace encoder {

namespace {

// Builds the Failure without throwing it; callers write "throw refused(...)", so the compiler sees
// that the path ends there. Failures with CannotEncode are built where they are thrown.
Failure refused(std::string_view key, const std::string& problem)
{
    return Failure(ExitStatus::BadArgument, std::string(key), problem);
}

bool isAlphaNumericChar(char c)
{
    // strchr also finds the terminating NUL of its set, so without the '\0' test a NUL byte in the
    // text would pass as alphanumeric.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c != '\0' && std::strchr(" $%*+-./:", c) != nullptr);
}

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// The whole UTF-8 character that starts at byte `at`, for messages.
std::string_view characterAt(std::string_view text, std::size_t at)
{
    // Where char is signed, a byte of 0x80 or more is negative and would fall below each limit,
    // giving length 1; the cast prevents that. The bytes C3 A9 give lead 0xC3 and so length 2.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    // substr shortens the count at the end of the text, so a character cut off there yields the
    // bytes that are left.
    return text.substr(at, length);
}

} // namespace

// The name used in messages, a different field from the word that parseMode matches.
const char* modeName(Mode mode)
{
    return modeInfo(mode).name;
}

const char* levelName(Level level)
{
    // Indexed by the numeric value of Level, so the order here must follow the enum. parseLevel
    // compares against these same strings.
    static constexpr const char* names[] = {"L", "M", "Q", "H"};
    return names[static_cast<int>(level)];
}

const char* formatName(Format format)
{
    return formatInfo(format).word;
}

const char* eciWord(Eci eci)
{
    return eci == Eci::Utf8 ? "utf8" : "none";
}

// The scan below checks the whole grammar itself and leaves strtod_l just the conversion. strtod
// alone would also take "inf", "nan", hexadecimal and a number followed by other text.
std::optional<double> parseNumber(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' '; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);

    std::size_t i = 0;
    const auto skipDigits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigitChar(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissaDigits = skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += skipDigits();
    }
    // Digits on either side of the point count together, so "5." and ".5" pass with one digit,
    // while "", "+" and "." have none and are refused.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent mark needs digits: "1e" and "1e+" are refused here.
        if (skipDigits() == 0)
            return std::nullopt;
    }
    // Anything left over, as in "12px" or "1,5", makes the whole value not a number.
    if (i != text.size())
        return std::nullopt;
    // Read in the "C" locale, so that "." is the decimal point whatever locale the
    // process runs in: the application's front ends set the user's.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // The copy supplies the terminating NUL that a string_view lacks. A huge exponent such as
    // "1e999" passes the grammar and comes back as infinity, so callers must compare with their
    // upper limit before converting to an integer.
    return strtod_l(std::string(text).c_str(), nullptr, cLocale);
}

void checkImageWidth(int modules, int moduleSize)
{
    checkImageWidth(modules, moduleSize, kQuietZoneModules);
}

void checkImageWidth(int modules, int moduleSize, int quietZone)
{
    // The quiet zone counts on both sides: 25 modules with a quiet zone of 4 at 4 pixels make (25
    // + 8) * 4 = 132. The cast comes before the multiplication so that a large module size does
    // not overflow int.
    const long long width = static_cast<long long>(modules + 2 * quietZone) * moduleSize;
    if (width > kMaxImageWidth)
        throw Failure(ExitStatus::CannotEncode, "size",
                      "modules of " + std::to_string(moduleSize) + " pixels make the image " +
                          std::to_string(width) + " pixels wide, more than " +
                          std::to_string(kMaxImageWidth));
}

void checkTextNotEmpty(const std::string& text)
{
    if (text.empty())
        throw refused("data", "empty; there is no text to encode");
}

void checkTextFitsMode(const std::string& text, Mode mode)
{
    // The test and its description are chosen together, so that the message names the set that was
    // really applied.
    bool (*allowed)(char) = nullptr;
    const char* set = nullptr;
    if (mode == Mode::AlphaNumeric) {
        allowed = isAlphaNumericChar;
        set = "0-9, A-Z, space and $%*+-./:";
    } else if (mode == Mode::Numeric) {
        allowed = isDigitChar;
        set = "the digits 0-9";
    } else {
        return;
    }
    // Stops at the first refused character and counts bytes from 1. Both sets are pure ASCII, so a
    // UTF-8 character is caught at its first byte, where characterAt expects to start.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!allowed(text[i]))
            throw refused("data", "character " + quoted(characterAt(text, i)) + " at byte " +
                                      std::to_string(i + 1) + " cannot be encoded in " +
                                      modeName(mode) + " mode, which holds only " + set);
    }
}

Mode parseMode(std::string_view value)
{
    // The comparison is exact, including case and blanks.
    for (const ModeInfo& info : encodingModes()) {
        if (value == info.word)
            return info.mode;
    }
    throw refused("encoding", quoted(value) + " is not Byte, AlphaNumeric, Numeric or empty");
}

int parseVersion(std::string_view value)
{
    int version = 0;
    // Once false, valid stays false, so version keeps the digits read before the bad character and
    // the test after the loop refuses it. Leading zeros count towards the three characters: "007"
    // is 7, "0007" is refused.
    bool valid = !value.empty() && value.size() <= 3;
    for (const char c : value) {
        valid = valid && isDigitChar(c);
        if (valid) // at most three digits: no overflow
            version = version * 10 + (c - '0');
    }
    // The message spells out 1 to 40, so it has to change together with kMinVersion and
    // kMaxVersion.
    if (!valid || version < kMinVersion || version > kMaxVersion)
        throw refused("version", quoted(value) + " is not a whole number from 1 to 40");
    return version;
}

Level parseLevel(std::string_view value)
{
    for (const Level level : {Level::L, Level::M, Level::Q, Level::H}) {
        if (value == levelName(level))
            return level;
    }
    throw refused("correctionlevel", quoted(value) + " is not L, M, Q or H");
}

Format parseFormat(std::string_view value)
{
    for (const ImageFormatInfo& info : imageFormats()) {
        if (value == info.word)
            return info.format;
    }
    throw refused("format", quoted(value) + " is not " + formatWords());
}

int parseDpi(std::string_view value)
{
    int dpi = 0;
    bool valid = !value.empty();
    for (const char c : value) {
        // The length is not limited here, so dpi is compared before each further digit: once it
        // has passed kMaxDpi the next digit makes the value invalid, which keeps the
        // multiplication from overflowing. Leading zeros leave dpi at 0 and do no harm.
        valid = valid && isDigitChar(c) && dpi <= kMaxDpi;
        if (valid)
            dpi = dpi * 10 + (c - '0');
    }
    if (!valid || dpi < 1 || dpi > kMaxDpi)
        throw refused("dpi", quoted(value) + " is not a whole number from 1 to " +
                                 std::to_string(kMaxDpi));
    return dpi;
}

int parseModuleSize(std::string_view value)
{
    const std::optional<double> number = parseNumber(value);
    if (!number)
        throw refused("size", quoted(value) + " is not a number");
    // Rounded to the nearest whole pixel, halves up. Checked on the unrounded value so that
    // the conversion below is always in range.
    if (!(*number >= 0.5))
        throw refused("size", quoted(value) + " rounds to less than 1 pixel");
    // From this value up, rounding would give more than kMaxImageWidth; infinity is refused here
    // too. It is a first limit that knows no symbol: checkImageWidth applies the real one with the
    // module count.
    if (*number >= kMaxImageWidth + 0.5)
        throw Failure(ExitStatus::CannotEncode, "size", quoted(value) +
                                                    " makes the image wider than " +
                                                    std::to_string(kMaxImageWidth) + " pixels");
    // Adding a half and cutting off the fraction rounds: 2.4 becomes 2, 2.5 becomes 3.
    return static_cast<int>(*number + 0.5);
}

int parseQuietZone(std::string_view value)
{
    int modules = 0;
    // An empty value is refused instead of being read as 0, since 0 is itself a valid quiet zone.
    // Two characters at most keep the number below 100.
    bool valid = !value.empty() && value.size() <= 2;
    for (const char c : value) {
        valid = valid && isDigitChar(c);
        if (valid)
            modules = modules * 10 + (c - '0');
    }
    if (!valid || modules > kMaxQuietZone)
        throw refused("quietzone", quoted(value) + " is not a whole number of modules from 0 to " +
                                       std::to_string(kMaxQuietZone));
    return modules;
}

Eci parseEci(std::string_view value)
{
    for (const Eci eci : {Eci::None, Eci::Utf8}) {
        if (value == eciWord(eci))
            return eci;
    }
    throw refused("eci", quoted(value) + " is not none or utf8");
}

long long parseCodeWidth(std::string_view value)
{
    const std::optional<double> number = parseNumber(value);
    if (!number)
        throw refused("codemm", quoted(value) + " is not a number of millimetres");
    // The widest code any resolution draws within the image limit: kMaxImageWidth dots at
    // 1 dpi. Checked before the conversion so that it is always in range.
    constexpr double kWidestMillimetres = kMaxImageWidth * 25.4;
    if (*number > kWidestMillimetres)
        throw refused("codemm", quoted(value) + " mm makes the image wider than " +
                                    std::to_string(kMaxImageWidth) + " pixels at any resolution");
    const long long micrometres = static_cast<long long>(*number * 1000 + 0.5);
    // The second test catches widths above 0 that round to nothing: 0.0004 mm gives 0.4 + 0.5, cut
    // to 0 micrometres.
    if (!(*number > 0) || micrometres < 1)
        throw refused("codemm", quoted(value) + " is not a width above 0 mm");
    return micrometres;
}

int printModuleSize(const EncodeRequest& request, int symbolModules)
{
    // Tested first because the fit below divides the printed width into dots of this resolution.
    if (request.dpi <= 0)
        throw refused("codemm", "a width in millimetres needs the printer's resolution: give dpi "
                                "as well");
    const PrintFit fit = fitPrintSize(request.codeMicrometres, request.dpi, symbolModules);
    if (!fit.fits())
        throw Failure(ExitStatus::CannotEncode, "codemm",
                      printFitRefusal(fit, request.codeMicrometres));
    // The printed code's modules fit, but the image adds the quiet zone on both sides and must be
    // measured again: 25 modules, a quiet zone of 4 and 12 dots give 33 * 12 = 396.
    const long long width =
        static_cast<long long>(symbolModules + 2 * request.quietZone) * fit.moduleDots;
    if (width > kMaxImageWidth)
        throw Failure(ExitStatus::CannotEncode, "codemm",
                      millimetres(request.codeMicrometres) + " mm at " +
                          std::to_string(request.dpi) + " dpi makes the image " +
                          std::to_string(width) + " pixels wide, more than " +
                          std::to_string(kMaxImageWidth));
    return fit.moduleDots;
}

void checkColours(const EncodeRequest& request)
{
    // Comes before the contrast check, so a transparent JPEG is refused for its format whatever
    // its colours are.
    if (request.colours.transparent && request.format == Format::Jpeg)
        throw refused("background", "transparent needs png or svg: a JPEG image has no "
                                    "transparency");
    checkContrast(request.colours);
}

} // namespace encoder
