#pragma once
// Draws node subtrees into a texture of its own, to read the pixels back
// (share pictures, screenshots of one part of the screen) or to show them
// through its texture like any sprite.
//
//   RenderTexture* rt = RenderTexture::create(512, 512);
//   rt->beginWithClear(0, 0, 0, 0);
//   rt->visit(card);          // drawn even if card is hidden
//   rt->end();                // drawn into the texture now
//   rt->saveToFile("share.png");
//
// Nodes are drawn at their world position: world pixels map 1:1 onto the
// texture, origin at its lower-left corner. The texture uses premultiplied
// alpha; read-backs are straight alpha, top row first.
//
// With the director's renderer unable to draw offscreen (the null renderer of
// unit tests) begin, visit and end do nothing and read-backs give a
// transparent image of the right size.
//
// As a node it shows its texture over its content rectangle (w × h, anchor in
// the middle).

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace engine {

class Image;
class Renderer;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    virtual bool initWithSize(int width, int height);

    std::string getTypeName() const override { return "RenderTexture"; }

    /// Starts drawing into the texture, keeping what is already there.
    void begin();
    /// Starts drawing after filling the texture with a colour (straight alpha, 0..1).
    void beginWithClear(float r, float g, float b, float a);
    /// Draws node and its subtree (in the order a frame would) into the texture.
    /// Between begin and end only; a hidden node is drawn anyway (its hidden
    /// descendants stay hidden).
    using Node::visit;
    void visit(Node* node);
    /// Finishes: everything visited since begin is drawn into the texture now.
    void end();
    /// Fills the texture with a colour.
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return _drawing; }

    Texture2D* getTexture() const { return _texture.get(); }
    /// The sprite that shows the texture when this node is drawn.
    Sprite* getSprite() const { return _sprite.get(); }

    /// The pixels (straight alpha, top row first); autoreleased.
    Image* newImage();
    /// newImage() saved as PNG with alpha; relative paths go under the writable directory.
    bool saveToFile(const std::string& path);
    /// Reads back now and writes the file on a worker thread; done(success) runs
    /// on the main thread in a later frame.
    void saveToFileAsync(const std::string& path, std::function<void(bool)> done = nullptr);

    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    void _begin(bool clear, float r, float g, float b, float a);

    RefPtr<Texture2D> _texture;
    RefPtr<Sprite> _sprite;
    Renderer* _renderer = nullptr;  // the renderer between begin and end
    bool _drawing = false;
    bool _offscreen = false;
};

}  // namespace engine
