/*
 * Queues three steps for the renderer: draw the stencil's shape as a mask, draw the content
 * through it, end the clip. visit() wraps them in groups joined by custom commands. The stencil is
 * held outside the child list, so the lifecycle methods, setStencil() and the destructor have to
 * pass enter, exit and cleanup on to it by hand.
 */
#include "engine/nodes/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) return static_cast<ClippingNode*>(node->autorelease());
    delete node;
    return nullptr;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
}

void ClippingNode::setStencil(Node* stencil) {
    if (_stencil.get() == stencil) return;
    // The old stencil has to exit before the assignment, which may drop its last reference.
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    _stencil = stencil;
    if (_stencil && isRunning()) _stencil->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil && !_stencil->isRunning()) _stencil->onEnter();
}

void ClippingNode::onExit() {
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) _stencil->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const Affine& parentTransform, uint32_t parentFlags) {
    if (!_visible && !renderer.isVisitingHidden()) return;
    // Without a stencil there is nothing to clip against: draw as a plain node
    // (inverted: everything is outside the empty mask, so the same).
    if (!_stencil) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Read before the flag is cleared below, so that the node's own movement reaches stencil and
    // children as a dirty flag.
    const uint32_t flags = parentFlags | (_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0u);
    const Affine transform = parentTransform * getNodeToParentTransform();
    _transformUpdated = false;

    // Mask, content and reset are groups and custom commands at one global z,
    // so sorting keeps them in this order whatever z the children use.
    const float z = _globalZOrder;
    Renderer* target = &renderer;
    const bool inverted = _inverted;
    const float threshold = _alphaThreshold;
    renderer.pushGroup(z);
    // Captures by value: the mask keeps this visit's settings even if the node changes before the
    // command runs.
    renderer.addCustom(z, [target, inverted, threshold] { target->beginClipMask(inverted, threshold); });
    renderer.pushGroup(z);
    _stencil->visit(renderer, transform, flags);
    renderer.popGroup();
    renderer.addCustom(z, [target] { target->beginClipContent(); });
    renderer.pushGroup(z);
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort: it stops at the first z of 0 or more. With z of -2, 0 and 3, one child
    // is drawn before the node itself and two after it.
    for (; i < _children.size() && _children[i]->getLocalZOrder() < 0; ++i) _children[i]->visit(renderer, transform, flags);
    draw(renderer, transform, flags);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, transform, flags);
    renderer.popGroup();
    renderer.addCustom(z, [target] { target->endClip(); });
    renderer.popGroup();
}

}  // namespace engine
