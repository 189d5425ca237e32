#pragma once
// Loaded pictures by path, shared by every sprite that shows them.
//
// A missing or damaged picture never fails a caller: it logs one warning with
// the path and hands out the shared placeholder (a 64×64 magenta and white
// checker that is easy to spot on screen). The failure is remembered, so the
// same path warns once until removeTextureForKey / removeAllTextures.
//
// A screen's pictures can be preloaded: their files are read at once and
// decoded on worker threads while the caller goes on (the program opens its
// window meanwhile); addImage of a preloaded path waits for its decode instead
// of decoding. Decoding is the larger part of loading a picture, so the first
// screen of the game is drawn sooner.

#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    static constexpr int PLACEHOLDER_SIZE = 64;
    static constexpr int PLACEHOLDER_CHECK = 8;

    static TextureCache& getInstance();

    /// The texture of a picture file (loaded on first use); never null.
    Texture2D* addImage(const std::string& path);
    /// Starts decoding these picture files on worker threads; paths already
    /// cached, already preloading or missing are left to addImage.
    void preload(const std::vector<std::string>& paths);
    /// Lets go of preloaded pictures nobody asked for (waiting for their decode).
    void discardPreloads();
    size_t getPreloadCount() const { return _preloads.size(); }
    /// Caches a decoded image under a key (an HTTP picture, say); null for a null image.
    Texture2D* addImage(const Image* image, const std::string& key);
    /// The cached texture or null; never loads.
    Texture2D* getTextureForKey(const std::string& path) const;
    /// True when the path failed to load and shows the placeholder.
    bool isPlaceholder(const std::string& path) const;

    Texture2D* getPlaceholderTexture();

    /// An uncached texture from RGBA8 pixels (labels, generated art); autoreleased.
    static Texture2D* createTextureWithRGBA(const uint8_t* rgba, int width, int height, bool premultiplied = false);

    void removeTextureForKey(const std::string& path);
    /// Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    /// After the GL context was rebuilt: every texture uploads again on next use.
    void invalidateAll();

private:
    /// A picture decoded for a texture: premultiplied RGBA8, or nothing when it failed.
    struct Decoded {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;
        bool opaque = false;
        bool ok = false;
    };
    static Decoded _decode(const std::vector<uint8_t>& bytes, const std::string& path);

    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
    std::unordered_map<std::string, std::future<Decoded>> _preloads;
    RefPtr<Texture2D> _placeholder;
};

}  // namespace engine
