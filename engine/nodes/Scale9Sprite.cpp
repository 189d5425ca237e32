/*
 * Draws a texture rectangle as a 4×4 vertex grid whose outer slices keep their size while the
 * middle ones stretch. Setting a texture or insets runs _resolveInsets, which turns the request
 * into usable insets in _capInsets. On each draw, getColumnPositions and getRowPositions combine
 * those insets with the current content size into grid positions, while the texture coordinates
 * come from the insets and the texture rectangle alone.
 */
#include "engine/nodes/Scale9Sprite.h"

#include <algorithm>

#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// Three slices along an axis need four grid lines.
constexpr int kGridSide = 4;

// Nine quads over a 4×4 vertex grid, row-major from the bottom-left.
constexpr std::array<uint16_t, 54> makeGridIndices() {
    // 9 cells × 2 triangles × 3 indices = 54.
    std::array<uint16_t, 54> idx{};
    size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // For row 1, col 2 the corners are bl 6, br 7, tl 10 and tr 11, giving triangles
            // 6-7-10 and 10-7-11.
            const auto bl = uint16_t(row * kGridSide + col);
            const auto br = uint16_t(bl + 1);
            const auto tl = uint16_t(bl + kGridSide);
            const auto tr = uint16_t(tl + 1);
            idx[n++] = bl; idx[n++] = br; idx[n++] = tl;
            idx[n++] = tl; idx[n++] = br; idx[n++] = tr;
        }
    }
    return idx;
}
constexpr std::array<uint16_t, 54> kGridIndices = makeGridIndices();

/// Slice edges along one axis: two caps keep their size unless they do not fit.
std::array<float, 4> sliceEdges(float size, float capLow, float capHigh) {
    const float caps = capLow + capHigh;
    float low = capLow;
    float high = capHigh;
    // With caps 40 and 20, size 100 gives edges 0, 40, 80, 100. Size 30 scales the caps to 20 and
    // 10, giving 0, 20, 20, 30 with an empty centre. The second test avoids dividing by zero caps.
    if (caps > size && caps > 0.f) {
        low = capLow * size / caps;
        high = capHigh * size / caps;
    }
    return {0.f, low, size - high, size};
}
}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new (std::nothrow) Scale9Sprite();
    if (s && s->init()) return static_cast<Scale9Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& path, const Rect& capInsets) {
    return createWithTexture(TextureCache::getInstance().addImage(path), capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& capInsets) {
    // A null texture yields an empty rectangle, so the sprite is still created but draws nothing.
    const Rect rect = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    return createWithTexture(texture, rect, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    auto* s = new (std::nothrow) Scale9Sprite();
    if (s && s->initWithTexture(texture, rect, capInsets)) return static_cast<Scale9Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

bool Scale9Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _texture = texture;
    _textureRect = rect;
    // Must follow the _textureRect assignment, because insets are resolved against its size.
    _resolveInsets(capInsets);
    setContentSize(rect.size);
    return true;
}

void Scale9Sprite::setTexture(Texture2D* texture) {
    _texture = texture;
    _textureRect = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    // Starts again from the requested insets, not the clamped ones, so a small texture does not
    // permanently shrink them. The content size stays as it was.
    _resolveInsets(_requestedInsets);
}

void Scale9Sprite::setTexture(const std::string& path) { setTexture(TextureCache::getInstance().addImage(path)); }

void Scale9Sprite::setCapInsets(const Rect& capInsets) { _resolveInsets(capInsets); }

void Scale9Sprite::_resolveInsets(const Rect& requested) {
    _requestedInsets = requested;
    const float w = _textureRect.size.width;
    const float h = _textureRect.size.height;
    // The default needs a zero origin as well: an empty centre at a non-zero origin is a valid
    // request. A 90×60 rectangle resolves to (30, 20, 30, 20).
    if (requested.size.width <= 0.f && requested.size.height <= 0.f && requested.origin == Vec2::ZERO) {
        _capInsets = Rect(w / 3.f, h / 3.f, w / 3.f, h / 3.f);
        return;
    }
    // Insets beyond the picture (a wrong number in a layout) are pulled inside it.
    const float x = std::clamp(requested.origin.x, 0.f, w);
    const float y = std::clamp(requested.origin.y, 0.f, h);
    // The size is limited to what remains past the origin: with w = 60 and x = 50, a requested
    // width of 40 becomes 10. This keeps the right and bottom caps from going negative.
    _capInsets = Rect(x, y, std::clamp(requested.size.width, 0.f, w - x), std::clamp(requested.size.height, 0.f, h - y));
}

std::array<float, 4> Scale9Sprite::getColumnPositions() const {
    const float left = _capInsets.origin.x;
    // The right cap is whatever the picture has beyond the centre: width 60 with a centre from 20
    // to 45 leaves 15.
    const float right = _textureRect.size.width - _capInsets.getMaxX();
    return sliceEdges(_contentSize.width, left, right);
}

std::array<float, 4> Scale9Sprite::getRowPositions() const {
    // Insets count from the top; rows count from the bottom.
    const float top = _capInsets.origin.y;
    const float bottom = _textureRect.size.height - _capInsets.getMaxY();
    return sliceEdges(_contentSize.height, bottom, top);
}

void Scale9Sprite::draw(Renderer& renderer, const Affine& transform, uint32_t /*flags*/) {
    if (!_texture || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    const std::array<float, 4> xs = getColumnPositions();
    const std::array<float, 4> ys = getRowPositions();

    const float tw = float(_texture->getPixelsWide());
    const float th = float(_texture->getPixelsHigh());
    const Rect& r = _textureRect;
    // Insets are relative to the texture rectangle, so its origin is added first. A rectangle at x
    // = 100, 60 wide, with a centre from 20 to 40 in a 256-pixel texture gives 100, 120, 140 and
    // 160, each over 256.
    const std::array<float, 4> us = {r.getMinX() / tw, (r.getMinX() + _capInsets.getMinX()) / tw,
                                     (r.getMinX() + _capInsets.getMaxX()) / tw, r.getMaxX() / tw};
    // Rows from the bottom: the picture's bottom edge has the largest v.
    std::array<float, 4> vs = {r.getMaxY() / th, (r.getMinY() + _capInsets.getMaxY()) / th,
                               (r.getMinY() + _capInsets.getMinY()) / th, r.getMinY() / th};
    if (_texture->isRenderTarget()) {
        // Render targets store their bottom row first, so v is mirrored.
        for (float& v : vs) v = 1.f - v;
    }

    const uint8_t a = _displayedOpacity;
    auto pm = [a](uint8_t c) { return uint8_t((unsigned(c) * a + 127u) / 255u); };
    // Colour is multiplied by opacity here because the command below always blends as
    // premultiplied.
    const Color4B color(pm(_displayedColor.r), pm(_displayedColor.g), pm(_displayedColor.b), a);
    for (int row = 0; row < kGridSide; ++row) {
        for (int col = 0; col < kGridSide; ++col) {
            // The row-major order from the bottom-left must match makeGridIndices.
            _grid[size_t(row * kGridSide + col)] = {transform.apply(Vec2(xs[size_t(col)], ys[size_t(row)])), color,
                                                    Vec2(us[size_t(col)], vs[size_t(row)])};
        }
    }
    TrianglesCommand cmd;
    cmd.texture = _texture.get();
    cmd.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    cmd.vertices = _grid.data();
    cmd.vertexCount = _grid.size();
    cmd.indices = kGridIndices.data();
    cmd.indexCount = kGridIndices.size();
    cmd.globalZ = _globalZOrder;
    renderer.addTriangles(cmd);
}

}  // namespace engine
