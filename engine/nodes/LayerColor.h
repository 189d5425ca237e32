#pragma once
// A solid colour rectangle, placed by its lower-left corner: the anchor does
// not move it (it still is the centre of scale and rotation).
//
// Colour and opacity are the node's own (setColor / setOpacity), so fades and
// tints act on it like on any node; create() takes them from the Color4B.

#include <array>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class LayerColor : public Node {
public:
    /// Transparent black, the size of the frame.
    static LayerColor* create();
    /// The size of the frame.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    std::string getTypeName() const override { return "LayerColor"; }

    void changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }
    void changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

    /// Straight alpha by default.
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;

protected:
    LayerColor() = default;

private:
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::array<Vertex, 4> _quad{};
};

}  // namespace engine
