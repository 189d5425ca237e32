#pragma once
// Shows its children only inside the shape of a stencil node (or only outside
// it when inverted). The mask is drawn into the stencil buffer with the
// stencil's full transform, so it follows position, scale and rotation of the
// clipping node, of the stencil and of their ancestors. Clipping nodes nest
// up to eight deep.
//
// The stencil is not a child: it is retained, visited only for the mask and
// enters and exits with the clipping node. With an alpha threshold below 1,
// pixels of the stencil whose alpha is at most the threshold do not count
// (for sprite stencils with transparent parts); the default 1 counts every
// covered pixel, which is what draw-node shapes need.

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    bool init() override;
    virtual bool init(Node* stencil);

    std::string getTypeName() const override { return "ClippingNode"; }

    Node* getStencil() const { return _stencil.get(); }
    void setStencil(Node* stencil);

    /// Default false: children show inside the mask.
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }
    /// Default 1 (no alpha test).
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const Affine& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;

private:
    RefPtr<Node> _stencil;
    bool _inverted = false;
    float _alphaThreshold = 1.f;
};

}  // namespace engine
