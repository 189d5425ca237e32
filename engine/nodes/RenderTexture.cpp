/*
 * Wraps a render target texture and a sprite showing it in one node. Drawing is a bracket: _begin
 * fetches the director's renderer and opens the offscreen pass, visit sends subtrees through that
 * renderer, and end closes the pass and forgets it. The flags _drawing and _offscreen track the
 * bracket and whether a pass really opened. Read-backs go through newImage, which both save
 * methods share.
 */
#include "engine/nodes/RenderTexture.h"

#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new (std::nothrow) RenderTexture();
    if (rt && rt->initWithSize(width, height)) return static_cast<RenderTexture*>(rt->autorelease());
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    _texture = Texture2D::createRenderTarget(width, height);
    if (!_texture) return false;
    _sprite = Sprite::createWithTexture(_texture.get());
    if (!_sprite) return false;
    // draw hands this node's own transform to the sprite, so a bottom-left anchor makes the sprite
    // cover exactly the content rectangle.
    _sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture() {
    if (_drawing) end();
}

void RenderTexture::_begin(bool clear, float r, float g, float b, float a) {
    VQ_FAIL_COND_MSG(_drawing, "RenderTexture::begin called twice without end.");
    _renderer = Director::getInstance()->getRenderer();
    _drawing = true;
    // _drawing is already set even if no pass opens, so begin and end still pair up; _offscreen
    // alone decides whether visit and end touch the renderer.
    _offscreen = _renderer && _renderer->beginOffscreen(_texture.get(), clear, Color4F(r, g, b, a));
}

void RenderTexture::begin() { _begin(false, 0.f, 0.f, 0.f, 0.f); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) { _begin(true, r, g, b, a); }

void RenderTexture::visit(Node* node) {
    VQ_FAIL_COND_MSG(!node, "RenderTexture::visit of a null node.");
    VQ_FAIL_COND_MSG(!_drawing, "RenderTexture::visit outside begin/end.");
    if (!_offscreen) return;
    // The parent's world transform stands in for the ancestors a normal frame would have walked,
    // which puts the node at its world position.
    const Affine parent = node->getParent() ? node->getParent()->getNodeToWorldTransform() : Affine::identity();
    if (!node->isVisible()) _renderer->armVisitingHiddenOnce();
    node->visit(*_renderer, parent, Node::FLAGS_TRANSFORM_DIRTY);
    // Disarming after every visit keeps an unused one-time permission from reaching a later hidden
    // node.
    _renderer->disarmVisitingHiddenOnce();
}

void RenderTexture::end() {
    VQ_FAIL_COND_MSG(!_drawing, "RenderTexture::end without begin.");
    if (_offscreen) _renderer->endOffscreen();
    _drawing = false;
    _offscreen = false;
    _renderer = nullptr;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

Image* RenderTexture::newImage() {
    const int w = _texture->getPixelsWide();
    const int h = _texture->getPixelsHigh();
    std::vector<uint8_t> rgba;
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer && renderer->readTargetPixels(_texture.get(), rgba)) return Image::createWithRGBA(rgba.data(), w, h);
    // Without a read-back the caller still gets an image of the texture's size.
    return Image::create(w, h);
}

bool RenderTexture::saveToFile(const std::string& path) {
    RefPtr<Image> image = newImage();
    return image && image->saveToFile(path);
}

void RenderTexture::saveToFileAsync(const std::string& path, std::function<void(bool)> done) {
    RefPtr<Image> image = newImage();
    if (!image) {
        if (done) done(false);
        return;
    }
    // The worker gets plain pixels: reference counts are main-thread only.
    std::vector<uint8_t> pixels = image->getPixels();
    const int w = image->getWidth();
    const int h = image->getHeight();
    // The lambda captures no pointer to this node, so the node may be destroyed before the file is
    // written. It is mutable so that done can be moved onward instead of copied.
    std::thread([pixels = std::move(pixels), w, h, path, done = std::move(done)]() mutable {
        const bool ok = Image::savePNG(pixels.data(), w, h, path);
        if (done) {
            Director::getInstance()->getScheduler()->performFunctionInMainThread(
                [done = std::move(done), ok] { done(ok); });
        }
    }).detach();
}

void RenderTexture::draw(Renderer& renderer, const Affine& transform, uint32_t flags) {
    // initWithSize does not add the sprite as a child, so this node's order, opacity and colour
    // are passed on by hand before each visit.
    _sprite->setGlobalZOrder(_globalZOrder);
    _sprite->updateDisplayedOpacity(_displayedOpacity);
    _sprite->updateDisplayedColor(_displayedColor);
    _sprite->visit(renderer, transform, flags);
}

}  // namespace engine
