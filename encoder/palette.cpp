/*
 * Reduces pixels to a palette and a one-byte index for each pixel. quantisePixels packs each pixel
 * into a number, counts the distinct colours and either takes them as they are or hands them to
 * medianCut, then maps each distinct colour to an entry once and looks the pixels up. The boxes of
 * medianCut are neighbouring runs of one colour array, so splitting a box only reorders its own
 * run and sets a boundary. No state outlives a call.
 */
#include "palette.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace encoder {

namespace {

// A colour of up to 4 bytes in one number, the first byte highest.
std::uint32_t colourKey(const unsigned char* pixel, int channels)
{
    std::uint32_t key = 0;
    for (int c = 0; c < channels; ++c)
        key = key << 8 | pixel[c];
    return key;
}

// Undoes colourKey for one channel: with 3 channels, channel 0 of 0x0A141E is shifted right by 16
// to give 0x0A, and the cast drops any higher bytes.
unsigned char channelOf(std::uint32_t key, int channels, int channel)
{
    return static_cast<unsigned char>(key >> (8 * (channels - 1 - channel)));
}

struct Colour
{
    std::uint32_t key = 0;
    std::size_t pixels = 0;
};

// A run of the colours, [begin, end), and its pixels.
struct Box
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t pixels = 0;
    int channel = 0; // the channel of the widest range
    int range = 0;
};

void measure(Box& box, const std::vector<Colour>& colours, int channels)
{
    // Reset first, since the halves of a split arrive as copies with their parent's totals.
    box.pixels = 0;
    box.range = 0;
    int low[4] = {255, 255, 255, 255};
    int high[4] = {0, 0, 0, 0};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        box.pixels += colours[i].pixels;
        for (int c = 0; c < channels; ++c) {
            const int value = channelOf(colours[i].key, channels, c);
            low[c] = std::min(low[c], value);
            high[c] = std::max(high[c], value);
        }
    }
    for (int c = 0; c < channels; ++c) {
        if (high[c] - low[c] > box.range) {
            box.range = high[c] - low[c];
            box.channel = c;
        }
    }
}

// The entries of a median cut of the colours into at most maxColours boxes.
std::vector<unsigned char> medianCut(std::vector<Colour> colours, int channels, int maxColours)
{
    std::vector<Box> boxes(1);
    boxes[0].end = colours.size();
    measure(boxes[0], colours, channels);
    while (boxes.size() < std::size_t(maxColours)) {
        // A box of one colour has a range of 0 and is never split.
        Box* widest = nullptr;
        double best = 0;
        for (Box& box : boxes) {
            // 100 pixels over a range of 10 score 1000 and are split before 3 pixels over 255,
            // which score 765.
            const double score = double(box.pixels) * box.range;
            if (score > best) {
                best = score;
                widest = &box;
            }
        }
        if (!widest)
            break;
        Box box = *widest;
        const int channel = box.channel;
        std::sort(colours.begin() + std::ptrdiff_t(box.begin),
                  colours.begin() + std::ptrdiff_t(box.end),
                  [channels, channel](const Colour& a, const Colour& b) {
                      return channelOf(a.key, channels, channel) <
                             channelOf(b.key, channels, channel);
                  });
        // The first colour past half the box's pixels starts the second box; each keeps one.
        std::size_t split = box.begin + 1;
        // Counts of 1, 1 and 6 have half at 4: the second colour brings seen to 2, then the loop
        // stops so that the last colour is left for the second box.
        std::size_t seen = colours[box.begin].pixels;
        while (split + 1 < box.end && seen + colours[split].pixels <= box.pixels / 2)
            seen += colours[split++].pixels;
        Box first = box;
        first.end = split;
        Box second = box;
        second.begin = split;
        measure(first, colours, channels);
        measure(second, colours, channels);
        *widest = first;
        // Comes after the write through widest, because growing the vector can move the boxes and
        // leave that pointer dangling.
        boxes.push_back(second);
    }
    std::vector<unsigned char> entries;
    for (const Box& box : boxes) {
        double sum[4] = {0, 0, 0, 0};
        for (std::size_t i = box.begin; i < box.end; ++i) {
            for (int c = 0; c < channels; ++c)
                sum[c] += double(channelOf(colours[i].key, channels, c)) * double(colours[i].pixels);
        }
        // Weighted by pixels and rounded: 3 pixels of 10 and 1 of 20 give 12.5, stored as 13. The
        // divisor is at least 1, as each colour was counted from a pixel.
        for (int c = 0; c < channels; ++c)
            entries.push_back(static_cast<unsigned char>(sum[c] / double(box.pixels) + 0.5));
    }
    return entries;
}

// The entry nearest the colour (the sum of the squared differences of its channels).
unsigned char nearest(std::uint32_t key, const std::vector<unsigned char>& entries, int channels)
{
    int bestDistance = std::numeric_limits<int>::max();
    std::size_t best = 0;
    const std::size_t count = entries.size() / std::size_t(channels);
    for (std::size_t entry = 0; entry < count; ++entry) {
        int distance = 0;
        for (int c = 0; c < channels; ++c) {
            const int d = int(channelOf(key, channels, c)) - int(entries[entry * std::size_t(channels) + std::size_t(c)]);
            // The sum is at most 4 * 255 * 255 = 260100, well within an int.
            distance += d * d;
        }
        // An equal distance keeps the earlier entry.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry;
        }
    }
    return static_cast<unsigned char>(best);
}

} // namespace

QuantisedPixels quantisePixels(const unsigned char* pixels, std::size_t count, int channels,
                               int maxColours)
{
    // An index is one byte, so 256 entries are the limit; medianCut starts from one box and cannot
    // return fewer than one entry.
    maxColours = std::clamp(maxColours, 1, 256);
    const auto pixelBytes = std::size_t(channels);
    // Each distinct colour, in the order first met, and its number of pixels.
    std::unordered_map<std::uint32_t, std::size_t> index;
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = colourKey(pixels + i * pixelBytes, channels);
        // For a colour already met emplace changes nothing and returns its position; a new one
        // gets the position it is about to take in colours.
        const auto [at, added] = index.emplace(key, colours.size());
        if (added)
            colours.push_back({key, 0});
        ++colours[at->second].pixels;
    }
    QuantisedPixels result;
    if (colours.size() <= std::size_t(maxColours)) {
        for (const Colour& colour : colours) {
            for (int c = 0; c < channels; ++c)
                result.colours.push_back(channelOf(colour.key, channels, c));
        }
    } else {
        result.colours = medianCut(colours, channels, maxColours);
    }
    // Each distinct colour's entry, found once.
    for (auto& [key, entry] : index)
        entry = colours.size() <= std::size_t(maxColours) ? entry
                                                          : nearest(key, result.colours, channels);
    // From here index gives palette entries, all below 256, instead of positions in colours. With
    // a count of 0 both vectors stay empty.
    result.indexes.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        result.indexes[i] =
            static_cast<unsigned char>(index.find(colourKey(pixels + i * pixelBytes, channels))->second);
    return result;
}

} // namespace encoder
