/*
 * Shows a rectangle of a texture as one quad tinted by the node's displayed colour and opacity.
 * The factories lead to initWithTexture, and every change of texture passes through
 * setTextureRect, which keeps the content size in step with the visible part. Flips, blending and
 * program state are only stored when set; draw turns them into texture coordinates, vertex colours
 * and a triangles command.
 */
#include "engine/nodes/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

// The triangles 0-1-2 and 2-1-3 share the diagonal from bottom-right to top-left, given the corner
// order used in draw.
const uint16_t Sprite::QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};

Sprite::Sprite() = default;

Sprite* Sprite::create() {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->init()) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& path) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(path)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& path, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(TextureCache::getInstance().addImage(path), rect))
        return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    // A null texture is accepted and gives a zero-sized sprite, which draw skips.
    const Rect rect = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(texture, rect)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO); }

bool Sprite::initWithFile(const std::string& path) {
    Texture2D* texture = TextureCache::getInstance().addImage(path);
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _texture = texture;
    // Goes through the virtual setter, so an override also runs during initialisation, after
    // _texture is set.
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    _texture = texture;
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTexture(const std::string& path) { setTexture(TextureCache::getInstance().addImage(path)); }

void Sprite::setTextureRect(const Rect& rect) {
    _textureRect = rect;
    // Overwrites any size set earlier, so a custom content size has to be applied after the
    // rectangle or texture.
    setContentSize(rect.size);
}

void Sprite::setFlippedX(bool flipped) { _flippedX = flipped; }
void Sprite::setFlippedY(bool flipped) { _flippedY = flipped; }

void Sprite::setProgramState(ProgramState* state) { _programState = state; }

Color4B Sprite::getVertexColor() const {
    const uint8_t a = _displayedOpacity;
    if (_blend == BlendFunc::ALPHA_PREMULTIPLIED) {
        // Rounds to nearest: channel 255 at opacity 128 becomes 32767 / 255 = 128. With other
        // blend modes the channel stays 255 and only alpha carries the opacity.
        auto pm = [a](uint8_t c) { return uint8_t((unsigned(c) * a + 127u) / 255u); };
        return {pm(_displayedColor.r), pm(_displayedColor.g), pm(_displayedColor.b), a};
    }
    return {_displayedColor.r, _displayedColor.g, _displayedColor.b, a};
}

void Sprite::draw(Renderer& renderer, const Affine& transform, uint32_t /*flags*/) {
    // Also keeps the divisions below from reading the size of a null texture.
    if (!_texture || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;

    const float tw = float(_texture->getPixelsWide());
    const float th = float(_texture->getPixelsHigh());
    // Pixels become fractions of the texture: x from 32 to 96 in a 128-pixel texture gives u from
    // 0.25 to 0.75.
    float u0 = _textureRect.getMinX() / tw;
    float u1 = _textureRect.getMaxX() / tw;
    // v = 0 is the picture's top row; corners below are listed bottom first.
    float vBottom = _textureRect.getMaxY() / th;
    float vTop = _textureRect.getMinY() / th;
    // A render target's first row is its bottom one.
    if (_texture->isRenderTarget()) {
        // For the whole picture this turns bottom 1 and top 0 into bottom 0 and top 1.
        vBottom = 1.f - vBottom;
        vTop = 1.f - vTop;
    }
    // Flipping swaps only texture coordinates; the corners stay put, so position, size and anchor
    // are unaffected.
    if (_flippedX) std::swap(u0, u1);
    if (_flippedY) std::swap(vBottom, vTop);

    const Color4B color = getVertexColor();
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    _quad[0] = {transform.apply(Vec2(0.f, 0.f)), color, Vec2(u0, vBottom)};
    _quad[1] = {transform.apply(Vec2(w, 0.f)), color, Vec2(u1, vBottom)};
    _quad[2] = {transform.apply(Vec2(0.f, h)), color, Vec2(u0, vTop)};
    _quad[3] = {transform.apply(Vec2(w, h)), color, Vec2(u1, vTop)};

    TrianglesCommand cmd;
    cmd.texture = _texture.get();
    cmd.programState = _programState.get();
    cmd.blend = _blend;
    // The command receives a pointer to _quad, a member array that outlives this call and is
    // overwritten by the next draw.
    cmd.vertices = _quad.data();
    cmd.vertexCount = _quad.size();
    cmd.indices = QUAD_INDICES;
    cmd.indexCount = 6;
    cmd.globalZ = _globalZOrder;
    renderer.addTriangles(cmd);
}

}  // namespace engine
