// A code at the size it prints: a width in millimetres at a printer's dots per inch turned
// into whole dots per module. The encoder, the window's dialog and varnholt-batch all ask
// this one rule.
#pragma once

#include <string>

namespace encoder {

// The fewest dots a module may take, and the narrowest a module may print (in micrometres):
// under either, printers smear modules into their neighbours and phones read poorly.
constexpr int kMinPrintDots = 2;
constexpr int kMinPrintModuleMicrometres = 250;
// Under this resolution a module of fewer than kSafePrintDots dots prints unevenly.
constexpr int kSafePrintDpi = 300;
constexpr int kSafePrintDots = 4;

struct PrintFit
{
    enum class Problem {
        None,
        TooFewDots,     // a module would take fewer than kMinPrintDots dots
        ModuleTooSmall, // a module would print narrower than 0.25 mm
    };
    int symbolModules = 0; // modules across the symbol, without its quiet zone
    int dpi = 0;
    int moduleDots = 0;     // the largest whole number of dots that keeps the code within the width
    long long codeDots = 0; // symbolModules × moduleDots
    long long codeMicrometres = 0; // the code's printed width, rounded to the nearest micrometre
    Problem problem = Problem::None;
    bool fits() const { return problem == Problem::None; }
    // A module of fewer than kSafePrintDots dots on a printer under kSafePrintDpi.
    bool coarse() const { return fits() && dpi < kSafePrintDpi && moduleDots < kSafePrintDots; }
};

// The module size that makes a symbol of `symbolModules` modules at most `widthMicrometres`
// wide at `dpi` dots per inch. Both positive.
PrintFit fitPrintSize(long long widthMicrometres, int dpi, int symbolModules);

// Why a fit is refused and what would fit instead (a smaller version or level, a larger
// width, a higher resolution, whichever would help), as one clause with no key: "version 7
// (45 modules) at 20.0 mm would take 1 dot a module at 100 dpi, fewer than 2; ...". Empty
// when it fits.
std::string printFitRefusal(const PrintFit& fit, long long widthMicrometres);

// The warning for a coarse fit, as one sentence; empty otherwise.
std::string printFitWarning(const PrintFit& fit);

// "Version 7: 45 modules of 6 dots = 270 dots = 22.9 mm at 300 dpi (quiet zone 4 modules:
// 33.0 mm in all)" for a fit; the version is the symbol's.
std::string printFitLine(const PrintFit& fit, int version, int quietZone);

// Micrometres written as millimetres with one decimal, rounded half up: "22.9".
std::string millimetres(long long micrometres);

} // namespace encoder
