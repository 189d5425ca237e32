/*
 * Builds a node filled with one colour and submits it as a two-triangle quad. The create overloads
 * fill in missing arguments, down to transparent black at window size, and end in initWithColor,
 * which stores colour, opacity and size in the base node. Each draw reads the displayed values and
 * current size again, so later changes need no rebuild.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/core/Director.h"

namespace engine {

namespace {
// Two triangles, 0-1-2 and 2-1-3, share the diagonal; draw must fill _quad as bottom-left,
// bottom-right, top-left, top-right.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
}  // namespace

LayerColor* LayerColor::create() { return create(Color4B::TRANSPARENT_BLACK); }

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) return static_cast<LayerColor*>(layer->autorelease());
    delete layer;
    return nullptr;
}

bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B::TRANSPARENT_BLACK, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const Affine& transform, uint32_t /*flags*/) {
    if (_contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    Color4B c(_displayedColor, _displayedOpacity);
    if (_blend == BlendFunc::ALPHA_PREMULTIPLIED) {
        // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100, and alpha 255
        // leaves v unchanged.
        auto pm = [a = unsigned(c.a)](uint8_t v) { return uint8_t((unsigned(v) * a + 127u) / 255u); };
        c = Color4B(pm(c.r), pm(c.g), pm(c.b), c.a);
    }
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    _quad[0] = {transform.apply(Vec2(0.f, 0.f)), c, Vec2(0.f, 0.f)};
    _quad[1] = {transform.apply(Vec2(w, 0.f)), c, Vec2(1.f, 0.f)};
    _quad[2] = {transform.apply(Vec2(0.f, h)), c, Vec2(0.f, 1.f)};
    _quad[3] = {transform.apply(Vec2(w, h)), c, Vec2(1.f, 1.f)};
    TrianglesCommand cmd;
    cmd.blend = _blend;
    cmd.vertices = _quad.data();
    cmd.vertexCount = _quad.size();
    cmd.indices = kQuadIndices;
    cmd.indexCount = 6;
    cmd.globalZ = _globalZOrder;
    renderer.addTriangles(cmd);
}

}  // namespace engine
