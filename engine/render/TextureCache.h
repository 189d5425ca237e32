#pragma once
// Loaded pictures by path, shared by every sprite that shows them.
//
// A missing or damaged picture never fails a caller: it logs one warning with
// the path and hands out the shared placeholder (a 64×64 magenta and white
// checker that is easy to spot on screen). The failure is remembered, so the
// same path warns once until removeTextureForKey / removeAllTextures.

#include <string>
#include <unordered_map>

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
    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
    RefPtr<Texture2D> _placeholder;
};

}  // namespace engine
