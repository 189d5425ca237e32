/*
 * Hands out shared textures by path and keeps a reference to each one in `_textures`. A load goes
 * from asset bytes through `_decode` to premultiplied pixels that a `Texture2D` takes over;
 * preload runs the same decode on a worker and parks its future in `_preloads`, where addImage
 * collects it. Paths that fail are stored too, pointing at the placeholder, so a later request is
 * a plain map hit.
 */
#include "engine/render/TextureCache.h"

#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/AssetData.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Alpha is 255 in both colours, so they equal their premultiplied form and the placeholder can be
// created as premultiplied.
constexpr uint8_t kMagenta[4] = {255, 0, 255, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
}  // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::getPlaceholderTexture() {
    if (!_placeholder) {
        std::vector<uint8_t> px(size_t(PLACEHOLDER_SIZE) * PLACEHOLDER_SIZE * 4);
        for (int y = 0; y < PLACEHOLDER_SIZE; ++y) {
            for (int x = 0; x < PLACEHOLDER_SIZE; ++x) {
                // The cell numbers are added and the parity picks the colour: with cells of 8
                // pixels, (8, 0) gives 1 and is white, (8, 8) gives 2 and is magenta.
                const bool odd = ((x / PLACEHOLDER_CHECK) + (y / PLACEHOLDER_CHECK)) % 2 != 0;
                const uint8_t* c = odd ? kWhite : kMagenta;
                std::copy(c, c + 4, &px[(size_t(y) * PLACEHOLDER_SIZE + size_t(x)) * 4]);
            }
        }
        _placeholder = Texture2D::createWithRGBA(px.data(), PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, true);
    }
    return _placeholder.get();
}

// Works on its arguments alone and touches no cache member, which is what lets preload run it on
// another thread.
TextureCache::Decoded TextureCache::_decode(const std::vector<uint8_t>& bytes, const std::string& path) {
    Decoded picture;
    picture.ok = Image::decodePixels(bytes.data(), bytes.size(), picture.width, picture.height, picture.pixels, path);
    if (picture.ok) picture.opaque = Texture2D::premultiplyAlpha(picture.pixels);
    return picture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // A path that failed before is found here as well and gets the placeholder again without a new
    // warning.
    if (auto it = _textures.find(path); it != _textures.end()) return it->second.get();
    Texture2D* texture = nullptr;
    if (path.empty()) {
        VQ_WARN("Picture with an empty path requested; showing the placeholder.");
    } else {
        // Image logs why it failed (missing, not a picture, damaged) with the path.
        Decoded picture;
        // get() blocks until the worker is done and can be called once per future, so the entry is
        // erased right after.
        if (auto preloaded = _preloads.find(path); preloaded != _preloads.end()) {
            picture = preloaded->second.get();
            _preloads.erase(preloaded);
        } else if (std::vector<uint8_t> bytes; readAssetBytes(path, bytes)) {
            picture = _decode(bytes, path);
        } else {
            VQ_WARN("Picture '%s' is missing.", path.c_str());
        }
        if (picture.ok) {
            // The pixels left `_decode` premultiplied; passing true keeps them from being
            // multiplied by alpha a second time.
            texture = Texture2D::createWithPixels(std::move(picture.pixels), picture.width, picture.height, true,
                                                  picture.opaque);
        }
        // The path lets the texture read its pixels again later. The placeholder gets none, since
        // many paths share it.
        if (texture) texture->setPath(path);
    }
    if (!texture) texture = getPlaceholderTexture();
    _textures[path] = texture;
    return texture;
}

void TextureCache::preload(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.empty() || _textures.count(path) || _preloads.count(path)) continue;
        // Read here, where FileUtils lives; only the decode goes to a worker.
        std::vector<uint8_t> bytes;
        if (!readAssetBytes(path, bytes)) continue;
        try {
            // The async policy demands a real thread instead of a decode put off until get(). The
            // bytes move into the lambda, so they live as long as the task.
            _preloads.emplace(path, std::async(std::launch::async, [bytes = std::move(bytes), path] {
                                  return _decode(bytes, path);
                              }));
        } catch (const std::system_error& e) {
            // No thread to be had: addImage decodes it as it always did.
            VQ_WARN("Picture '%s' is not preloaded: %s", path.c_str(), e.what());
        }
    }
}

// Destroying a future made by std::async waits for its task, so this call can block.
void TextureCache::discardPreloads() { _preloads.clear(); }

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    VQ_FAIL_COND_V_MSG(!image, nullptr, "No image to cache under '%s'.", key.c_str());
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    _textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = _textures.find(path);
    return it == _textures.end() ? nullptr : it->second.get();
}

bool TextureCache::isPlaceholder(const std::string& path) const {
    auto it = _textures.find(path);
    return it != _textures.end() && _placeholder && it->second.get() == _placeholder.get();
}

Texture2D* TextureCache::createTextureWithRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    return Texture2D::createWithRGBA(rgba, width, height, premultiplied);
}

void TextureCache::removeTextureForKey(const std::string& path) { _textures.erase(path); }

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the map's own reference. The placeholder is also held by `_placeholder`,
        // so its count is at least 2 here and remembered failures stay.
        if (it->second->getReferenceCount() == 1) {
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    _textures.clear();
    _preloads.clear();
}

void TextureCache::invalidateAll() {
    for (auto& [path, texture] : _textures) texture->invalidateGL();
    // The placeholder may be held outside the map, for example after removeAllTextures, so the
    // loop alone could miss it.
    if (_placeholder) _placeholder->invalidateGL();
}

}  // namespace engine
