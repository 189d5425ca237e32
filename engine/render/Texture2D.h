#pragma once
// A picture the renderer can draw.
//
// Width and height are known as soon as the texture exists, GPU or not, so
// headless tests lay out real pictures. The CPU pixels (premultiplied RGBA8,
// top row first) stay in memory until a GL backend first draws the texture; it
// uploads them then. Textures loaded from a file drop their CPU copy after the
// upload (they can be read again from the file); textures made from a buffer
// keep it, so they survive a renderer rebuild.
//
// Render-target textures have no CPU pixels: their content lives on the GPU and
// is read back through the renderer (RenderTexture).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    /// Copies the image's pixels and premultiplies them. Null for a null or empty image.
    static Texture2D* createWithImage(const Image* image);
    /// width × height RGBA8 pixels, top row first; premultiplied says whether they
    /// already are (labels render premultiplied glyphs), otherwise they are converted.
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height, bool premultiplied = false);
    /// The same, taking the pixels over instead of copying them (a decoded picture).
    /// opaque: for pixels already premultiplied, that every one is opaque (straight
    /// pixels are looked at here).
    static Texture2D* createWithPixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied = false,
                                       bool opaque = false);
    /// Multiplies colour by alpha in place, the form every texture keeps its pixels
    /// in; true when every pixel is opaque. Any thread.
    static bool premultiplyAlpha(std::vector<uint8_t>& rgba);
    /// A GPU-only texture to draw into (render textures); starts transparent.
    static Texture2D* createRenderTarget(int width, int height);

    ~Texture2D() override;

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    /// Size in pixels (points and pixels are the same in this engine).
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    bool hasPremultipliedAlpha() const { return true; }
    /// Every pixel fully opaque: known for pictures made from straight pixels (files,
    /// images); false for pixels given premultiplied without saying so (labels) and
    /// for render targets.
    bool isOpaque() const { return _opaque; }
    bool isRenderTarget() const { return _renderTarget; }

    /// The file it was loaded from (empty for buffer and target textures).
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    /// Linear (default) or nearest filtering when scaled.
    void setAntiAliased(bool linear);
    bool isAntiAliased() const { return _linear; }

    /// Replaces the content with new pixels of the same or another size (labels re-render).
    void updateWithRGBA(const uint8_t* rgba, int width, int height, bool premultiplied = false);

    /// Premultiplied CPU pixels, or null once dropped after upload (and for targets).
    const std::vector<uint8_t>* getCpuPixels() const { return _hasCpuPixels ? &_pixels : nullptr; }

    // --- GL backend side (called with a current context) ------------------------
    /// The GL texture name, uploading the CPU pixels on first use; 0 when it cannot.
    uint32_t getGLName();
    /// Frame buffer with a depth-stencil buffer for render targets; 0 when it cannot.
    uint32_t getGLFramebuffer();
    /// Lets go of the GL objects (deleting them only while their context is the
    /// current one) and re-reads pixels from the file when they were dropped;
    /// the next draw uploads again.
    void invalidateGL();

    bool init(int width, int height);

    /// Use the create functions.
    Texture2D() = default;

private:
    void _setPixels(const uint8_t* rgba, int width, int height, bool premultiplied);
    void _takePixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied, bool opaque = false);
    void _releaseGL();
    bool _reloadFromPath();

    int _width = 0;
    int _height = 0;
    bool _renderTarget = false;
    bool _opaque = false;
    bool _linear = true;
    std::string _path;
    std::vector<uint8_t> _pixels;
    bool _hasCpuPixels = false;

    uint32_t _glName = 0;
    uint32_t _glFramebuffer = 0;
    uint32_t _glDepthStencil = 0;
    /// Context generation the GL names belong to (0: none).
    uint64_t _glGeneration = 0;
    bool _glDirty = true;
};

}  // namespace engine
