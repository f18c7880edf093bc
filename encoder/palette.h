// Few colours for many pixels: the palette of a palette image.
#pragma once

#include <cstddef>
#include <vector>

namespace encoder {

struct QuantisedPixels
{
    std::vector<unsigned char> colours; // channels bytes an entry
    std::vector<unsigned char> indexes; // one a pixel, into colours
};

// The pixels (count of them, channels bytes each, 1 to 4) in at most maxColours colours (1 to
// 256). When they have no more distinct colours than that, each is an entry of its own, in the
// order first met, and every pixel keeps its colour exactly. Else the entries come from a
// median cut: the colours are split into boxes, each time the box with the most pixels times
// its widest range of one channel, at the median pixel along that channel; each entry is the
// mean of its box, and each pixel takes the nearest entry.
QuantisedPixels quantisePixels(const unsigned char* pixels, std::size_t count, int channels,
                               int maxColours);

} // namespace encoder
