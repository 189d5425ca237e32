/*
 * Turns the body of an HTTP result into RGBA pixels in place, by reading the size, checking it and
 * then decoding, each step failing with its own error text.
 */
#include "engine/net/HttpTransport.h"
#include "engine/render/Image.h"

namespace engine {

bool decodeHttpPicture(HttpResult& result, int maxSide) {
    std::string body;
    // The swap takes the bytes out of the result, so they are freed on every return, whether
    // decoding worked or not.
    body.swap(result.body);
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    // The size is checked before decoding: a few bytes may claim a picture of
    // gigabytes.
    int w = 0, h = 0;
    if (body.empty() || !Image::readSize(bytes, body.size(), w, h)) {
        result.error = "the answer is not a PNG or JPEG picture";
        return false;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        result.error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than " +
                       std::to_string(maxSide) + " a side";
        return false;
    }
    std::vector<uint8_t> rgba;
    if (!Image::decodePixels(bytes, body.size(), w, h, rgba, "downloaded picture")) {
        result.error = "the picture is damaged";
        return false;
    }
    result.width = w;
    result.height = h;
    result.pixels = std::move(rgba);
    return true;
}

}  // namespace engine
