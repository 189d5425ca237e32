#include "engine/render/Image.h"

#include <cstring>
#include <limits>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/AssetData.h"

namespace engine {

namespace {
// Larger pictures are refused: they would be a damaged header rather than art.
constexpr int kMaxSide = 16384;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Length, type and CRC around every chunk's data.
constexpr size_t kPngChunkFrame = 12;

/// A PNG whose first image-data chunk is empty. stb_image copies that chunk
/// from a buffer it has not allocated yet (a null pointer), which is undefined
/// behaviour; no encoder writes such a file, so it is refused before decoding.
bool hasEmptyFirstPngData(const uint8_t* data, size_t size) {
    if (size < sizeof(kPngSignature) || std::memcmp(data, kPngSignature, sizeof(kPngSignature)) != 0) return false;
    size_t pos = sizeof(kPngSignature);
    while (size - pos >= kPngChunkFrame) {
        const size_t length = (size_t(data[pos]) << 24) | (size_t(data[pos + 1]) << 16) |
                              (size_t(data[pos + 2]) << 8) | size_t(data[pos + 3]);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0) return length == 0;
        if (length > size - pos - kPngChunkFrame) return false;  // cut short: stb_image refuses it itself
        pos += kPngChunkFrame + length;
    }
    return false;
}
}  // namespace

Image* Image::create(int width, int height, uint32_t rgba) {
    VQ_FAIL_COND_V_MSG(width < 0 || height < 0 || width > kMaxSide || height > kMaxSide, nullptr,
                       "Image size %dx%d is out of range.", width, height);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * BYTES_PER_PIXEL);
    const uint8_t px[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    for (size_t i = 0; i < pixels.size(); i += BYTES_PER_PIXEL) std::memcpy(&pixels[i], px, 4);
    return createAutoreleased<Image>(width, height, std::move(pixels));
}

Image* Image::createWithRGBA(const uint8_t* rgba, int width, int height) {
    VQ_FAIL_COND_V_MSG(width < 0 || height < 0 || width > kMaxSide || height > kMaxSide, nullptr,
                       "Image size %dx%d is out of range.", width, height);
    const size_t bytes = size_t(width) * size_t(height) * BYTES_PER_PIXEL;
    VQ_FAIL_COND_V_MSG(!rgba && bytes > 0, nullptr, "Image pixels missing.");
    std::vector<uint8_t> pixels(rgba, rgba + bytes);
    return createAutoreleased<Image>(width, height, std::move(pixels));
}

bool Image::decodePixels(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                         const std::string& what) {
    if (!data || size == 0 || size > size_t(std::numeric_limits<int>::max())) {
        VQ_WARN("Picture '%s' is empty or unreadable.", what.c_str());
        return false;
    }
    if (hasEmptyFirstPngData(data, size)) {
        VQ_WARN("Picture '%s' is damaged (its first image data chunk is empty).", what.c_str());
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || w <= 0 || h <= 0 || w > kMaxSide ||
        h > kMaxSide) {
        VQ_WARN("Picture '%s' is not a readable PNG or JPEG (%s).", what.c_str(), stbi_failure_reason());
        return false;
    }
    unsigned char* decoded = stbi_load_from_memory(data, int(size), &w, &h, &channels, BYTES_PER_PIXEL);
    if (!decoded) {
        VQ_WARN("Picture '%s' is damaged (%s).", what.c_str(), stbi_failure_reason());
        return false;
    }
    rgba.assign(decoded, decoded + size_t(w) * size_t(h) * BYTES_PER_PIXEL);
    stbi_image_free(decoded);
    width = w;
    height = h;
    return true;
}

Image* Image::createWithBytes(const uint8_t* data, size_t size, const std::string& what) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (!decodePixels(data, size, w, h, pixels, what)) return nullptr;
    return createAutoreleased<Image>(w, h, std::move(pixels));
}

Image* Image::createWithFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readAssetBytes(path, bytes)) {
        VQ_WARN("Picture '%s' is missing.", path.c_str());
        return nullptr;
    }
    return createWithBytes(bytes.data(), bytes.size(), path);
}

bool Image::init(int width, int height, std::vector<uint8_t> pixels) {
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height) * BYTES_PER_PIXEL) return false;
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    return true;
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * BYTES_PER_PIXEL];
    return rgba(p[0], p[1], p[2], p[3]);
}

void Image::flipVertically() {
    const size_t stride = size_t(_width) * BYTES_PER_PIXEL;
    std::vector<uint8_t> row(stride);
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = &_pixels[size_t(top) * stride];
        uint8_t* b = &_pixels[size_t(bottom) * stride];
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

void Image::unpremultiply() {
    for (size_t i = 0; i + 3 < _pixels.size(); i += BYTES_PER_PIXEL) {
        const unsigned a = _pixels[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t c = 0; c < 3; ++c) {
            const unsigned v = (unsigned(_pixels[i + c]) * 255u + a / 2) / a;
            _pixels[i + c] = uint8_t(v > 255u ? 255u : v);
        }
    }
}

namespace {
void appendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool Image::saveToFile(const std::string& path) const { return savePNG(_pixels.data(), _width, _height, path); }

bool Image::savePNG(const uint8_t* rgba, int width, int height, const std::string& path) {
    VQ_FAIL_COND_V_MSG(!rgba || width <= 0 || height <= 0, false, "Cannot save an empty image to '%s'.",
                       path.c_str());
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(appendToVector, &png, width, height, BYTES_PER_PIXEL, rgba,
                                width * BYTES_PER_PIXEL)) {
        VQ_WARN("Could not encode PNG '%s'.", path.c_str());
        return false;
    }
    // FileUtils replaces the file atomically and logs a failed write.
    return FileUtils::getInstance()->writeDataToFile(png, path);
}

}  // namespace engine
