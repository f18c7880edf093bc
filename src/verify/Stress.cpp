#include "verify/Stress.h"

#include "util/DisplayText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace verify {

namespace {

constexpr double kMidGray = 127.5;
// The largest damaged picture made, as large as the largest image the check reads.
constexpr double kMaxStressPixels = 10000.0 * 10000.0;

// For each pixel of a row `to` pixels long laid over `length` pixels of one `from` pixels
// long, from `first` on (a fraction of a pixel too): the source pixels it covers and how
// much of each, so that resampling is an area average both when shrinking and when
// enlarging (each source pixel a sharp square, as the image draws it).
std::vector<std::vector<std::pair<int, double>>> coverage(int from, int to, double first,
                                                          double length)
{
    std::vector<std::vector<std::pair<int, double>>> weights(static_cast<std::size_t>(to));
    const double step = length / to;
    for (int i = 0; i < to; ++i) {
        const double start = first + i * step;
        const double end = start + step;
        for (int j = std::max(0, int(std::floor(start)));
             j < std::min(from, int(std::ceil(end))); ++j) {
            const double covered = std::min(end, j + 1.0) - std::max(start, double(j));
            if (covered > 0)
                weights[std::size_t(i)].push_back({j, covered / step});
        }
    }
    return weights;
}

// The `window` of the picture (within it) as a picture `width` by `height` pixels, each
// new pixel the average of the area it covers, as a camera's sensor takes it.
GrayPicture resampledWindow(const GrayPicture& picture, const QRectF& window, int width,
                            int height)
{
    GrayPicture result;
    result.width = width;
    result.height = height;
    const auto across = coverage(picture.width, result.width, window.left(), window.width());
    const auto down = coverage(picture.height, result.height, window.top(), window.height());
    std::vector<double> rows(std::size_t(result.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row =
            picture.pixels.data() + std::size_t(y) * std::size_t(picture.width);
        for (int x = 0; x < result.width; ++x) {
            double value = 0;
            for (const auto& [source, weight] : across[std::size_t(x)])
                value += weight * row[source];
            rows[std::size_t(y) * std::size_t(result.width) + std::size_t(x)] = value;
        }
    }
    result.pixels.resize(std::size_t(result.width) * std::size_t(result.height));
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            double value = 0;
            for (const auto& [source, weight] : down[std::size_t(y)])
                value +=
                    weight * rows[std::size_t(source) * std::size_t(result.width) + std::size_t(x)];
            result.pixels[std::size_t(y) * std::size_t(result.width) + std::size_t(x)] =
                static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return result;
}

// The picture at kStressModulePixels a module.
GrayPicture resampled(const GrayPicture& picture, double modulePixels)
{
    const double scale = kStressModulePixels / modulePixels;
    return resampledWindow(picture, QRectF(0, 0, picture.width, picture.height),
                           std::max(1, int(std::lround(picture.width * scale))),
                           std::max(1, int(std::lround(picture.height * scale))));
}

// One-module specks on `share` of the symbol's module cells (not on its finder patterns),
// dark and light by turns. The cells are drawn from the Mersenne Twister's raw output (whose
// sequence the C++ standard fixes, unlike its distributions') seeded with kStressSeed.
// `symbol` is in the resampled picture's pixels; empty: the whole picture.
void speckle(GrayPicture& picture, double share, const QRectF& symbol, unsigned char dark,
             unsigned char light)
{
    // A square too small for a symbol (21 modules at least) counts as none.
    const bool known = symbol.width() >= 21 * kStressModulePixels - 1 &&
                       symbol.height() >= 21 * kStressModulePixels - 1;
    const QRectF area = known ? symbol : QRectF(0, 0, picture.width, picture.height);
    const int columns = std::max(1, int(std::lround(area.width() / kStressModulePixels)));
    const int rows = std::max(1, int(std::lround(area.height() / kStressModulePixels)));
    // The finder patterns with their separators and the format information beside them:
    // 9 modules square at three corners.
    constexpr int kFinderModules = 9;
    const auto onFinder = [&](int column, int row) {
        if (!known)
            return false;
        const bool left = column < kFinderModules;
        const bool top = row < kFinderModules;
        return (left && top) || (left && row >= rows - kFinderModules) ||
               (top && column >= columns - kFinderModules);
    };
    const long cells = long(columns) * rows;
    const long specks = std::lround(share * double(cells));
    std::mt19937 random(kStressSeed);
    for (long i = 0; i < specks; ++i) {
        long cell = long(random() % std::uint32_t(cells));
        while (onFinder(int(cell % columns), int(cell / columns)))
            cell = long(random() % std::uint32_t(cells));
        const int column = int(cell % columns);
        const int row = int(cell / columns);
        const unsigned char value = i % 2 == 0 ? dark : light;
        const int left = std::max(0, int(std::lround(area.left() + column * kStressModulePixels)));
        const int right = std::min(
            picture.width, int(std::lround(area.left() + (column + 1) * kStressModulePixels)));
        const int top = std::max(0, int(std::lround(area.top() + row * kStressModulePixels)));
        const int bottom = std::min(picture.height,
                                    int(std::lround(area.top() + (row + 1) * kStressModulePixels)));
        for (int y = top; y < bottom; ++y)
            std::fill(picture.pixels.begin() + y * picture.width + left,
                      picture.pixels.begin() + y * picture.width + right, value);
    }
}

// A Gaussian blur of standard deviation `sigma` pixels, one axis after the other, the
// edge pixels repeated beyond the picture.
void blur(GrayPicture& picture, double sigma)
{
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& weight : kernel)
        weight /= sum;
    const int width = picture.width;
    const int height = picture.height;
    std::vector<double> across(picture.pixels.size());
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = picture.pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[std::size_t(i + radius)] * row[std::clamp(x + i, 0, width - 1)];
            across[std::size_t(y) * std::size_t(width) + std::size_t(x)] = value;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double value = 0;
            for (int i = -radius; i <= radius; ++i)
                value += kernel[std::size_t(i + radius)] *
                         across[std::size_t(std::clamp(y + i, 0, height - 1)) * std::size_t(width) +
                                std::size_t(x)];
            picture.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
}

// Specks, blur and contrast of the recipe on a picture already at kStressModulePixels a
// module; `symbol` is the symbol's square in its pixels.
void damage(GrayPicture& stressed, const StressRecipe& recipe, const QRectF& symbol)
{
    const auto [low, high] = std::minmax_element(stressed.pixels.begin(), stressed.pixels.end());
    const unsigned char dark = *low;
    const unsigned char light = *high;
    if (recipe.speckShare > 0)
        speckle(stressed, recipe.speckShare, symbol, dark, light);
    blur(stressed, recipe.blurModules * kStressModulePixels);
    // About mid-gray, as an image editor's contrast control cuts it: a dark ink stays on
    // the dark side of the middle, a pale one ends up all on the light side.
    for (unsigned char& pixel : stressed.pixels)
        pixel = static_cast<unsigned char>(
            std::lround(kMidGray + (double(pixel) - kMidGray) * recipe.contrast));
}

} // namespace

StressRecipe stressRecipe(int level)
{
    switch (level) {
    case 1:
        return {0.4, 0.5, 0};
    case 2:
        return {0.42, 0.5, 0.02};
    default:
        return {};
    }
}

GrayPicture stressedPicture(const GrayPicture& picture, double modulePixels, int level,
                            const QRectF& symbol)
{
    const StressRecipe recipe = stressRecipe(level);
    if (!picture.isValid() || !(modulePixels > 0) || recipe.blurModules <= 0)
        return picture;
    // A module measured far smaller than a pixel (no real symbol) would swell the picture
    // without end; such a picture is left as it is.
    const double scale = kStressModulePixels / modulePixels;
    if (double(picture.width) * scale * double(picture.height) * scale > kMaxStressPixels)
        return picture;
    GrayPicture stressed = resampled(picture, modulePixels);
    damage(stressed, recipe,
           QRectF(symbol.left() * scale, symbol.top() * scale, symbol.width() * scale,
                  symbol.height() * scale));
    return stressed;
}

namespace {

// The picture at `level`, resampled on the grid of a symbol whose module size and square
// (at any fraction of a pixel) are known, so that each module lands on the new pixels as
// it does in an image drawn at whole pixels a module; the quiet zone kept is as many
// whole modules as the picture holds around the symbol.
GrayPicture alignedStressedPicture(const GrayPicture& picture, double modulePixels, int level,
                                   const QRectF& symbol)
{
    const StressRecipe recipe = stressRecipe(level);
    const int modules = int(std::lround(symbol.width() / modulePixels));
    const double room = std::min({symbol.left(), symbol.top(), picture.width - symbol.right(),
                                  picture.height - symbol.bottom()});
    const int quiet = std::max(0, int(std::floor(room / modulePixels + 1e-6)));
    const double scale = kStressModulePixels / modulePixels;
    if (!picture.isValid() || recipe.blurModules <= 0 || modules < 21 ||
        double(picture.width) * scale * double(picture.height) * scale > kMaxStressPixels)
        return stressedPicture(picture, modulePixels, level, symbol);
    const double margin = quiet * modulePixels;
    const QRectF window = QRectF(symbol.left(), symbol.top(), modules * modulePixels,
                                 modules * modulePixels)
                              .adjusted(-margin, -margin, margin, margin);
    const int side = int(std::lround((modules + 2 * quiet) * kStressModulePixels));
    GrayPicture stressed = resampledWindow(picture, window, side, side);
    damage(stressed, recipe,
           QRectF(quiet * kStressModulePixels, quiet * kStressModulePixels,
                  modules * kStressModulePixels, modules * kStressModulePixels));
    return stressed;
}

} // namespace

namespace {

// The levels of a picture whose clean reading matched.
StressRead stressLevels(const GrayPicture& picture, const ReadBack& clean,
                        const QByteArray& expected, int level, double modulePixels,
                        const QRectF& symbol)
{
    StressRead read;
    read.clean = clean;
    read.margin = 0;
    const bool known = modulePixels > 0;
    for (int next = 1; next <= std::min(level, kMaxStressLevel); ++next) {
        const GrayPicture stressed =
            known ? alignedStressedPicture(picture, modulePixels, next, symbol)
                  : stressedPicture(picture, clean.modulePixels, next, clean.symbol);
        const ReadBack damaged = readBackGray(stressed.pixels.data(), stressed.width,
                                              stressed.height, stressed.width, expected,
                                              Split::MidGray);
        if (damaged.outcome != ReadBack::Outcome::Match) {
            read.failedLevel = next;
            break;
        }
        read.margin = next;
    }
    return read;
}

} // namespace

StressRead readStressed(const GrayPicture& picture, const QByteArray& expected, int level,
                        double modulePixels, const QRectF& symbol)
{
    StressRead read;
    if (!picture.isValid()) {
        read.clean.problem = picture.problem;
        return read;
    }
    read.clean =
        readBackGray(picture.pixels.data(), picture.width, picture.height, picture.width, expected);
    if (read.clean.outcome != ReadBack::Outcome::Match)
        return read;
    return stressLevels(picture, read.clean, expected, level, modulePixels, symbol);
}

StressRead readStressedAfter(const GrayPicture& picture, const ReadBack& clean,
                             const QByteArray& expected, int level)
{
    if (!picture.isValid() || clean.outcome != ReadBack::Outcome::Match)
        return readStressed(picture, expected, level);
    return stressLevels(picture, clean, expected, level, 0, QRectF());
}

namespace {

// A copy of the pixels of `area`, which lies within the picture.
GrayPicture copiedArea(const unsigned char* pixels, int stride, const QRect& area)
{
    GrayPicture crop;
    crop.width = area.width();
    crop.height = area.height();
    crop.pixels.resize(std::size_t(crop.width) * std::size_t(crop.height));
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(crop.pixels.data() + std::size_t(y - area.top()) * std::size_t(crop.width),
                    pixels + std::size_t(y) * std::size_t(stride) + std::size_t(area.left()),
                    std::size_t(crop.width));
    return crop;
}

} // namespace

StressRead readStressedGray(const unsigned char* pixels, int width, int height, int stride,
                            const QByteArray& expected, int level, double modulePixels,
                            const QRectF& symbol)
{
    if (width <= 0 || height <= 0) {
        StressRead none;
        none.clean = readBackGray(pixels, width, height, stride, expected);
        return none;
    }
    return readStressed(copiedArea(pixels, stride, QRect(0, 0, width, height)), expected, level,
                        modulePixels, symbol);
}

int marginOfArea(const unsigned char* pixels, int width, int height, int stride,
                 const QRect& area, const QByteArray& expected)
{
    if (area.isEmpty() || width <= 0 || height <= 0)
        return -1;
    // The quiet zone is 4 modules and a symbol has at least 21 modules a side; one module
    // more for a bounding box that misses the symbol's edge a little. The copy stays within
    // the picture, so that a code alone in its file is read on the file's own pixels, as the
    // run that made it read it (the specks and the resampling follow the picture's grid).
    constexpr double kQuietShare = 5.0 / 21.0;
    const int quiet = int(std::ceil(std::max(area.width(), area.height()) * kQuietShare));
    const QRect copied = area.adjusted(-quiet, -quiet, quiet, quiet) & QRect(0, 0, width, height);
    if (copied.isEmpty())
        return -1;
    return readStressed(copiedArea(pixels, stride, copied), expected, kMaxStressLevel).margin;
}

GrayPicture checkedPicture(const QByteArray& bytes, ImageFormat format)
{
    switch (format) {
    case ImageFormat::Jpeg:
        return jpegPicture(bytes);
    case ImageFormat::Png:
        return pngPicture(bytes);
    case ImageFormat::Svg:
        return svgPicture(bytes);
    }
    GrayPicture none;
    none.problem = QStringLiteral("the image format is unknown");
    return none;
}

QString stressLevelWords(int level)
{
    const StressRecipe recipe = stressRecipe(level);
    QString words = QStringLiteral("blurred %1 module, contrast halved")
                        .arg(QString::number(recipe.blurModules, 'g', 2));
    if (recipe.speckShare > 0)
        words +=
            QStringLiteral(", %1 % of modules speckled").arg(recipe.speckShare * 100, 0, 'g', 2);
    return words;
}

QString stressClause(int failedLevel)
{
    return QStringLiteral("does not read under print damage at stress level %1 (%2)")
        .arg(failedLevel)
        .arg(stressLevelWords(failedLevel));
}

QString stressMessage(const QString& itemText, int failedLevel)
{
    return QStringLiteral("String ") + shortenedForDisplay(itemText) +
           QStringLiteral(" was encoded, but it ") + stressClause(failedLevel) +
           QStringLiteral(". It was not saved.");
}

} // namespace verify
