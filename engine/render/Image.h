#pragma once
// A decoded picture in CPU memory: tightly packed RGBA8, straight (not
// premultiplied) alpha, rows from top to bottom.
//
// Images are reference counted and autoreleased, so make them on the main
// thread. The static decodePixels and savePNG touch no engine state and work
// on any thread (an HTTP worker decoding a picture, a render texture's
// read-back written to disk in the background).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image : public Ref {
public:
    static constexpr int BYTES_PER_PIXEL = 4;

    /// An image of the given size filled with one colour (default transparent black).
    static Image* create(int width, int height, uint32_t rgba = 0);
    /// Takes a copy of width × height RGBA8 pixels (top row first).
    static Image* createWithRGBA(const uint8_t* rgba, int width, int height);
    /// Decodes PNG or JPEG bytes; null (and a warning naming `what`) when they are not a picture.
    static Image* createWithBytes(const uint8_t* data, size_t size, const std::string& what = "image");
    /// Decodes PNG or JPEG bytes into tightly packed RGBA8; false (and a warning) when
    /// they are not a readable picture. Any thread.
    static bool decodePixels(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                             const std::string& what = "image");
    /// Reads only the header of PNG or JPEG bytes: their size in pixels, without
    /// decoding (a few bytes may claim a picture of gigabytes). False when they are
    /// not a picture. Any thread; logs nothing.
    static bool readSize(const uint8_t* data, size_t size, int& width, int& height);
    /// Reads a file through FileUtils (asset root applies); null and a warning when it fails.
    static Image* createWithFile(const std::string& path);
    /// The same into bare pixels (width × height RGBA8, top row first); false and a warning.
    static bool decodeFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba);

    bool init(int width, int height, std::vector<uint8_t> pixels);

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    const std::vector<uint8_t>& getPixels() const { return _pixels; }
    std::vector<uint8_t>& getPixels() { return _pixels; }
    /// Pixel at (x, y), y counted from the top; 0 outside the picture.
    uint32_t getPixel(int x, int y) const;

    /// Reverses the row order (GL read-backs arrive bottom row first).
    void flipVertically();
    /// Divides colour by alpha (GL read-backs are premultiplied).
    void unpremultiply();

    /// Writes a PNG with alpha, replacing the file atomically (relative paths go under the
    /// writable directory); false and a warning on failure.
    bool saveToFile(const std::string& path) const;
    /// The same for bare pixels (width × height RGBA8, top row first). Any thread.
    static bool savePNG(const uint8_t* rgba, int width, int height, const std::string& path);

    /// Packs r, g, b, a into the 0xRRGGBBAA form getPixel() returns.
    static constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
    }

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

}  // namespace engine
