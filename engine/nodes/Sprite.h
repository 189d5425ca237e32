#pragma once
// A textured rectangle.
//
// The content size is the texture rectangle's size (the whole picture by
// default). Texture rectangles are in texture pixels with the origin at the
// picture's top-left corner, as atlases give them. Colour and opacity tint the
// picture through the vertex colour; a missing picture shows the cache's
// placeholder (and logs one warning), never a null sprite.

#include <array>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;
class ProgramState;

class Sprite : public Node {
public:
    /// An empty sprite (no texture, zero size) that draws nothing until given one.
    static Sprite* create();
    /// The picture at path through the TextureCache.
    static Sprite* create(const std::string& path);
    static Sprite* create(const std::string& path, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithFile(const std::string& path);

    std::string getTypeName() const override { return "Sprite"; }

    /// Shows another texture with its whole rectangle (content size follows).
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& path);
    Texture2D* getTexture() const { return _texture.get(); }

    /// Part of the texture to show; also sets the content size to the rect's size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _textureRect; }

    void setFlippedX(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return _flippedY; }

    /// Premultiplied alpha by default.
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    /// A custom shader for this sprite (retained); null restores the standard one.
    void setProgramState(ProgramState* state);
    ProgramState* getProgramState() const { return _programState.get(); }

    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;

    /// Vertex colour from displayed colour and opacity (premultiplied for premultiplied blending).
    Color4B getVertexColor() const;

protected:
    Sprite();

    RefPtr<Texture2D> _texture;
    RefPtr<ProgramState> _programState;
    Rect _textureRect;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;

private:
    std::array<Vertex, 4> _quad{};
    static const uint16_t QUAD_INDICES[6];
};

}  // namespace engine
