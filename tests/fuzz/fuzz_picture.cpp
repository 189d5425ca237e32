// Picture bytes (PNG or JPEG), as an asset, a share picture or a player's
// picture from the web arrives: decoded to RGBA, or refused.

#include "engine/render/Image.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    if (engine::Image::decodePixels(data, size, width, height, rgba, "fuzz")) {
        vqfuzz::check(width > 0 && height > 0, "a decoded picture has a size");
        vqfuzz::check(rgba.size() == size_t(width) * size_t(height) * engine::Image::BYTES_PER_PIXEL,
                      "a decoded picture has every pixel");
    }
    return 0;
}
