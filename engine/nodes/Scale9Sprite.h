#pragma once
// A nine-slice sprite: the picture is cut by its cap insets into corners,
// edges and centre. Resizing (setPreferredSize or setContentSize) keeps the
// corners at their size and stretches edges and centre. When the size is
// smaller than two corners, the corners shrink in proportion.
//
// Cap insets are the centre rectangle (x, y, w, h) in texture pixels relative
// to the sprite's texture rectangle, origin at its top-left corner. Zero
// insets mean the middle third in each direction.

#include <array>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& path, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& capInsets = Rect::ZERO);
    /// A part of a texture (texture pixels, top-left origin).
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    std::string getTypeName() const override { return "Scale9Sprite"; }

    void setTexture(Texture2D* texture);
    void setTexture(const std::string& path);
    Texture2D* getTexture() const { return _texture.get(); }
    const Rect& getTextureRect() const { return _textureRect; }

    void setCapInsets(const Rect& capInsets);
    /// The insets in use (zero insets resolved to the middle third, clamped to the rect).
    const Rect& getCapInsets() const { return _capInsets; }

    /// Same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }
    /// The texture rectangle's size.
    Size getOriginalSize() const { return _textureRect.size; }

    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;

    /// Column x positions and row y positions in node space (left to right,
    /// bottom to top) for the current size: the slice edges.
    std::array<float, 4> getColumnPositions() const;
    std::array<float, 4> getRowPositions() const;

protected:
    Scale9Sprite() = default;

private:
    void _resolveInsets(const Rect& requested);

    RefPtr<Texture2D> _texture;
    Rect _textureRect;
    Rect _requestedInsets;
    Rect _capInsets;
    std::array<Vertex, 16> _grid{};
};

}  // namespace engine
