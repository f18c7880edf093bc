// The run-length deflate of image rows. For any bytes: the stream is a zlib stream that zlib
// and libdeflate both inflate to exactly those bytes, ending where the stream ends.
#include "FuzzSupport.h"

#include "encoder/run_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<unsigned char> stream = encoder::zlibByRuns(data, size);

    std::vector<unsigned char> inflated(size + 1);
    uLongf made = uLongf(inflated.size());
    FUZZ_CHECK(uncompress(inflated.data(), &made, stream.data(), uLong(stream.size())) == Z_OK,
               "zlib cannot inflate the stream");
    FUZZ_CHECK(made == size && std::equal(data, data + size, inflated.data()),
               "zlib inflates the stream to other bytes");

    static libdeflate_decompressor* const decompressor = libdeflate_alloc_decompressor();
    std::size_t used = 0;
    std::size_t out = 0;
    FUZZ_CHECK(libdeflate_zlib_decompress_ex(decompressor, stream.data(), stream.size(),
                                             inflated.data(), inflated.size(), &used,
                                             &out) == LIBDEFLATE_SUCCESS,
               "libdeflate cannot inflate the stream");
    FUZZ_CHECK(used == stream.size() && out == size &&
                   std::equal(data, data + size, inflated.data()),
               "libdeflate inflates the stream to other bytes, or ends before it");
    return 0;
}
