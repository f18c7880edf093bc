#include "print_size.h"

#include "request.h"

#include <string>
#include <vector>

namespace encoder {

namespace {

constexpr long long kMicrometresPerInch = 25400;

// a / b rounded up; both positive.
long long ceilDiv(long long a, long long b)
{
    return (a + b - 1) / b;
}

int versionOf(int symbolModules)
{
    return (symbolModules - 17) / 4;
}

std::string dots(long long count)
{
    return std::to_string(count) + (count == 1 ? " dot" : " dots");
}

// Micrometres as millimetres with two decimals, rounded half up: "0.17".
std::string hundredths(long long micrometres)
{
    const long long h = (micrometres + 5) / 10;
    std::string fraction = std::to_string(h % 100);
    if (fraction.size() < 2)
        fraction.insert(0, 1, '0');
    return std::to_string(h / 100) + "." + fraction;
}

// The largest version below the fit's whose symbol fits the width; 0 when none does.
int largestFittingVersion(const PrintFit& fit, long long widthMicrometres)
{
    for (int version = versionOf(fit.symbolModules) - 1; version >= kMinVersion; --version) {
        if (fitPrintSize(widthMicrometres, fit.dpi, symbolModules(version)).fits())
            return version;
    }
    return 0;
}

// The smallest resolution above the fit's at which the symbol fits the width; 0 when none
// up to kMaxDpi does (its modules would be narrower than 0.25 mm at any resolution).
int smallestFittingDpi(const PrintFit& fit, long long widthMicrometres)
{
    // Under 0.25 mm a module at any resolution: no resolution helps.
    if (widthMicrometres < static_cast<long long>(kMinPrintModuleMicrometres) * fit.symbolModules)
        return 0;
    for (int dpi = fit.dpi + 1; dpi <= kMaxDpi; ++dpi) {
        if (fitPrintSize(widthMicrometres, dpi, fit.symbolModules).fits())
            return dpi;
    }
    return 0;
}

} // namespace

PrintFit fitPrintSize(long long widthMicrometres, int dpi, int symbolModules)
{
    PrintFit fit;
    fit.symbolModules = symbolModules;
    fit.dpi = dpi;
    // The largest whole number of dots with modules × dots × 25400 ≤ width × dpi.
    fit.moduleDots = static_cast<int>(
        widthMicrometres * dpi / (kMicrometresPerInch * static_cast<long long>(symbolModules)));
    fit.codeDots = static_cast<long long>(symbolModules) * fit.moduleDots;
    fit.codeMicrometres = (fit.codeDots * kMicrometresPerInch * 2 + dpi) / (2LL * dpi);
    if (fit.moduleDots < kMinPrintDots)
        fit.problem = PrintFit::Problem::TooFewDots;
    // dots / dpi × 25400 µm < 250 µm, in whole numbers.
    else if (static_cast<long long>(fit.moduleDots) * kMicrometresPerInch <
             static_cast<long long>(kMinPrintModuleMicrometres) * dpi)
        fit.problem = PrintFit::Problem::ModuleTooSmall;
    return fit;
}

std::string printFitRefusal(const PrintFit& fit, long long widthMicrometres)
{
    if (fit.fits())
        return std::string();
    const int version = versionOf(fit.symbolModules);
    std::string text = "version " + std::to_string(version) + " (" +
                       std::to_string(fit.symbolModules) + " modules) " +
                       millimetres(widthMicrometres) + " mm wide at " + std::to_string(fit.dpi) +
                       " dpi would have modules of " + dots(fit.moduleDots);
    if (fit.problem == PrintFit::Problem::TooFewDots) {
        text += ", fewer than " + std::to_string(kMinPrintDots);
    } else {
        const long long moduleMicrometres =
            static_cast<long long>(fit.moduleDots) * kMicrometresPerInch / fit.dpi;
        text += " (" + hundredths(moduleMicrometres) + " mm), under 0.25 mm";
    }

    std::vector<std::string> remedies;
    if (const int smaller = largestFittingVersion(fit, widthMicrometres))
        remedies.push_back("version " + std::to_string(smaller) +
                           " or smaller (a shorter text or a lower correction level)");
    // The fewest dots a module may take at this resolution, and the width that gives them,
    // rounded up to a tenth of a millimetre.
    long long leastDots = kMinPrintDots;
    const long long quarterMmDots =
        ceilDiv(static_cast<long long>(kMinPrintModuleMicrometres) * fit.dpi, kMicrometresPerInch);
    if (quarterMmDots > leastDots)
        leastDots = quarterMmDots;
    const long long width =
        ceilDiv(ceilDiv(leastDots * kMicrometresPerInch * fit.symbolModules, fit.dpi), 100) * 100;
    remedies.push_back("a width of at least " + millimetres(width) + " mm");
    if (const int dpi = smallestFittingDpi(fit, widthMicrometres))
        remedies.push_back("at least " + std::to_string(dpi) + " dpi");
    text += "; what would fit: ";
    for (std::size_t i = 0; i < remedies.size(); ++i) {
        if (i > 0)
            text += i + 1 == remedies.size() ? ", or " : ", ";
        text += remedies[i];
    }
    return text;
}

std::string printFitWarning(const PrintFit& fit)
{
    if (!fit.coarse())
        return std::string();
    return "modules of " + dots(fit.moduleDots) + " at " + std::to_string(fit.dpi) +
           " dpi may print unevenly: printers under " + std::to_string(kSafePrintDpi) +
           " dpi print codes best with modules of " + std::to_string(kSafePrintDots) +
           " dots or more (a larger width)";
}

std::string printFitLine(const PrintFit& fit, int version, int quietZone)
{
    const long long allDots =
        static_cast<long long>(fit.symbolModules + 2 * quietZone) * fit.moduleDots;
    const long long allMicrometres =
        (allDots * kMicrometresPerInch * 2 + fit.dpi) / (2LL * fit.dpi);
    return "Version " + std::to_string(version) + ": " + std::to_string(fit.symbolModules) +
           " modules of " + dots(fit.moduleDots) + " = " + dots(fit.codeDots) + " = " +
           millimetres(fit.codeMicrometres) + " mm at " + std::to_string(fit.dpi) +
           " dpi (quiet zone " + std::to_string(quietZone) +
           " modules: " + millimetres(allMicrometres) + " mm in all)";
}

std::string millimetres(long long micrometres)
{
    const long long tenths = (micrometres + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace encoder
