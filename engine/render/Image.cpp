/*
 * Turns PNG and JPEG bytes into tightly packed RGBA8 and back into PNG files. File loading runs
 * from createWithFile through decodeFile and readAssetBytes to decodePixels, which picks a decoder
 * by the leading bytes, never by the file's extension. The decoders write their output arguments
 * only on success, so a refused picture leaves the caller's values as they were. Finished pixels
 * are moved into init, which ties the buffer's length to the stored size; the pixel methods index
 * by that rule.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <png.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/AssetData.h"

namespace engine {

namespace {
// Larger pictures are refused: they would be a damaged header rather than art.
constexpr int kMaxSide = 16384;
// Decoded pictures are at most this many pixels (64 MiB of RGBA), far above the
// pack's largest (an avatar sheet of 2048 × 1732).
constexpr int64_t kMaxDecodedPixels = 4096 * 4096;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The length test comes first so that memcmp never reads past a buffer shorter than the signature.
bool isPng(const uint8_t* data, size_t size) {
    return size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
}

constexpr uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};

bool isJpeg(const uint8_t* data, size_t size) {
    return size >= sizeof(kJpegSignature) && std::memcmp(data, kJpegSignature, sizeof(kJpegSignature)) == 0;
}

// Takes 64-bit values so libpng's unsigned sides and libjpeg-turbo's signed ones both fit without
// wrapping. Both limits must hold: 16384 × 1024 is exactly 16,777,216 pixels and passes, while
// 8192 × 4096 has sides in range but twice the pixels allowed and is refused.
bool isDecodableSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxDecodedPixels;
}

/// JPEG through libjpeg-turbo: stb_image's JPEG decoder writes past its
/// Huffman tables and reads past its symbol arrays on damaged files.
bool decodeJpeg(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                const std::string& what) {
    tjhandle decoder = tjInitDecompress();
    if (!decoder) {
        VQ_WARN("Picture '%s' cannot be decoded: the JPEG decoder did not start.", what.c_str());
        return false;
    }
    // Destroys the decoder on every return below, including the early ones.
    struct Release {
        tjhandle decoder;
        ~Release() { tjDestroy(decoder); }
    } release{decoder};
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    // Only the header is read here, so the claimed size is checked before any memory is set aside
    // for it.
    if (tjDecompressHeader3(decoder, data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) != 0 ||
        !isDecodableSize(w, h)) {
        VQ_WARN("Picture '%s' is not a readable JPEG (%s).", what.c_str(), tjGetErrorStr2(decoder));
        return false;
    }
    // Widened to size_t before multiplying. A local buffer is used so that a failed decode leaves
    // rgba untouched.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * Image::BYTES_PER_PIXEL);
    // The fourth number is the row pitch in bytes: a picture 100 pixels wide has rows of 400
    // bytes, without padding. JPEG carries no alpha, so TJPF_RGBA gives opaque pixels.
    if (tjDecompress2(decoder, data, static_cast<unsigned long>(size), pixels.data(), w,
                      w * Image::BYTES_PER_PIXEL, h, TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(decoder) != TJERR_WARNING) {
        VQ_WARN("Picture '%s' is damaged (%s).", what.c_str(), tjGetErrorStr2(decoder));
        return false;
    }
    // A warning (data cut short, a stray byte) still leaves a whole picture, the rest filled in.
    rgba.swap(pixels);
    width = w;
    height = h;
    return true;
}

/// PNG through libpng: stb_image's PNG decoder copied an empty first data
/// chunk from a null buffer and allocated whatever a chunk's length claimed
/// before looking for its bytes.
bool decodePng(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               const std::string& what) {
    png_image png{};
    // libpng checks this field and refuses the read when it is not set beforehand.
    png.version = PNG_IMAGE_VERSION;
    // Frees libpng's read state on every return. It matters most when the size is refused, since
    // png_image_finish_read, which would otherwise clean up, is then never reached.
    struct Release {
        png_image& png;
        ~Release() { png_image_free(&png); }
    } release{png};
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        VQ_WARN("Picture '%s' is not a readable PNG (%s).", what.c_str(), png.message);
        return false;
    }
    if (!isDecodableSize(png.width, png.height)) {
        VQ_WARN("Picture '%s' is %ux%u pixels, more than a picture of the game can be.", what.c_str(), png.width,
                png.height);
        return false;
    }
    // Must follow the header read, which stores the file's own format here, and precede
    // PNG_IMAGE_SIZE, which computes the buffer from it. Whatever the file holds (grey, palette,
    // no alpha), libpng then converts it to four bytes per pixel.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed, top row first. No background colour is needed
    // because alpha is kept.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        VQ_WARN("Picture '%s' is damaged (%s).", what.c_str(), png.message);
        return false;
    }
    rgba.swap(pixels);
    width = int(png.width);
    height = int(png.height);
    return true;
}
}  // namespace

// A zero side is allowed and gives an image without pixels; only negative or oversized sides are
// refused.
Image* Image::create(int width, int height, uint32_t rgba) {
    VQ_FAIL_COND_V_MSG(width < 0 || height < 0 || width > kMaxSide || height > kMaxSide, nullptr,
                       "Image size %dx%d is out of range.", width, height);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * BYTES_PER_PIXEL);
    // Unpacks 0xRRGGBBAA byte by byte, independent of the machine's byte order: 0xFF8000FF becomes
    // 255, 128, 0, 255.
    const uint8_t px[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    for (size_t i = 0; i < pixels.size(); i += BYTES_PER_PIXEL) std::memcpy(&pixels[i], px, 4);
    return createAutoreleased<Image>(width, height, std::move(pixels));
}

Image* Image::createWithRGBA(const uint8_t* rgba, int width, int height) {
    VQ_FAIL_COND_V_MSG(width < 0 || height < 0 || width > kMaxSide || height > kMaxSide, nullptr,
                       "Image size %dx%d is out of range.", width, height);
    const size_t bytes = size_t(width) * size_t(height) * BYTES_PER_PIXEL;
    // A null pointer is accepted only when the size needs no bytes.
    VQ_FAIL_COND_V_MSG(!rgba && bytes > 0, nullptr, "Image pixels missing.");
    std::vector<uint8_t> pixels(rgba, rgba + bytes);
    return createAutoreleased<Image>(width, height, std::move(pixels));
}

bool Image::decodePixels(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                         const std::string& what) {
    // The upper bound also guarantees that the size survives the decoders' cast to unsigned long,
    // which may be 32 bits wide.
    if (!data || size == 0 || size > size_t(std::numeric_limits<int>::max())) {
        VQ_WARN("Picture '%s' is empty or unreadable.", what.c_str());
        return false;
    }
    if (isPng(data, size)) return decodePng(data, size, width, height, rgba, what);
    if (isJpeg(data, size)) return decodeJpeg(data, size, width, height, rgba, what);
    VQ_WARN("Picture '%s' is neither a PNG nor a JPEG.", what.c_str());
    return false;
}

// Applies none of the limits of isDecodableSize, so a true result does not mean that decodePixels
// will accept the picture. The outputs are written only on success.
bool Image::readSize(const uint8_t* data, size_t size, int& width, int& height) {
    if (!data || size == 0 || size > size_t(std::numeric_limits<int>::max())) return false;
    if (isPng(data, size)) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        const bool ok = png_image_begin_read_from_memory(&png, data, size) != 0;
        // Frees only the read state; width and height stay readable in the struct afterwards.
        png_image_free(&png);
        if (!ok || png.width > uint32_t(std::numeric_limits<int>::max()) ||
            png.height > uint32_t(std::numeric_limits<int>::max())) {
            return false;
        }
        width = int(png.width);
        height = int(png.height);
        return true;
    }
    if (isJpeg(data, size)) {
        tjhandle decoder = tjInitDecompress();
        if (!decoder) return false;
        int w = 0, h = 0, subsampling = 0, colorspace = 0;
        const bool ok =
            tjDecompressHeader3(decoder, data, static_cast<unsigned long>(size), &w, &h, &subsampling, &colorspace) == 0;
        tjDestroy(decoder);
        if (!ok) return false;
        width = w;
        height = h;
        return true;
    }
    return false;
}

Image* Image::createWithBytes(const uint8_t* data, size_t size, const std::string& what) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (!decodePixels(data, size, w, h, pixels, what)) return nullptr;
    return createAutoreleased<Image>(w, h, std::move(pixels));
}

Image* Image::createWithFile(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    if (!decodeFile(path, w, h, pixels)) return nullptr;
    return createAutoreleased<Image>(w, h, std::move(pixels));
}

bool Image::decodeFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> bytes;
    if (!readAssetBytes(path, bytes)) {
        VQ_WARN("Picture '%s' is missing.", path.c_str());
        return false;
    }
    return decodePixels(bytes.data(), bytes.size(), width, height, rgba, path);
}

// Refuses a buffer whose length does not match: 2 × 3 pixels need exactly 24 bytes. Code that
// changes the vector through getPixels() must keep that length, since getPixel and flipVertically
// do not check it again.
bool Image::init(int width, int height, std::vector<uint8_t> pixels) {
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height) * BYTES_PER_PIXEL) return false;
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    return true;
}

uint32_t Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    // In a picture 10 pixels wide, (3, 2) starts at byte (2 × 10 + 3) × 4 = 92.
    const uint8_t* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * BYTES_PER_PIXEL];
    return rgba(p[0], p[1], p[2], p[3]);
}

void Image::flipVertically() {
    const size_t stride = size_t(_width) * BYTES_PER_PIXEL;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
    // row stays; an image without rows never enters the loop.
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
        // Alpha 0 would divide by zero and has no colour to recover; alpha 255 would change
        // nothing.
        if (a == 0 || a == 255) continue;
        for (size_t c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // colour larger than its alpha would exceed a byte, as 200 at alpha 100 gives 510,
            // hence the clamp.
            const unsigned v = (unsigned(_pixels[i + c]) * 255u + a / 2) / a;
            _pixels[i + c] = uint8_t(v > 255u ? 255u : v);
        }
    }
}

namespace {
// Output callback for stb; context is the vector that savePNG passes in, and bytes are appended so
// the data may come in pieces.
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
    // The whole PNG is built in memory first, so a failed encode never touches the file on disk.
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
