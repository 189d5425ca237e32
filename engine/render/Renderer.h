#pragma once
// The renderer collects the commands a frame's visit() emits, sorts them by
// global z (stable, so tree order breaks ties), batches neighbours that share
// texture, program and blend state, and draws them through a backend
// (OpenGL ES 2.0, or nothing at all for the null backend used by unit tests).
//
// Vertices are given in world space (frame pixels, origin bottom-left); the
// renderer applies the projection.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Texture2D;
class ProgramState;

struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;  // 0..1; ignored when the command has no texture
};

struct BlendFunc {
    enum Factor : uint32_t { ZERO, ONE, SRC_ALPHA, ONE_MINUS_SRC_ALPHA, DST_ALPHA, ONE_MINUS_DST_ALPHA };
    Factor src = ONE;
    Factor dst = ONE_MINUS_SRC_ALPHA;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    /// Premultiplied-alpha textures (the default for loaded pictures).
    static const BlendFunc ALPHA_PREMULTIPLIED;
    /// Straight alpha (colour layers, draw nodes).
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
};
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};

/// Triangles with one texture (or none), one program and one blend state.
struct TrianglesCommand {
    Texture2D* texture = nullptr;         // not owned; null draws plain colour
    ProgramState* programState = nullptr; // null: the standard position-texture-colour program
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    const Vertex* vertices = nullptr;
    size_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    size_t indexCount = 0;
    float globalZ = 0.f;
};

/// Figures of the last finished frame.
struct FrameStats {
    int drawCalls = 0;
    int vertices = 0;
    int commands = 0;
    /// Triangle commands left out because nothing of them was in the frame (GL:
    /// or an opaque picture over the whole frame hid them).
    int culled = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Starts a frame: empties the command queue (real backends also clear the target).
    virtual void beginFrame() = 0;
    /// Sorts and draws the collected commands, then fills the frame stats.
    virtual void endFrame() = 0;

    /// Copies the geometry into the frame's buffers; the caller's arrays may die afterwards.
    virtual void addTriangles(const TrianglesCommand& command) = 0;
    /// Runs fn at this point of the sorted frame (stencil set-up, render targets...).
    virtual void addCustom(float globalZ, std::function<void()> fn) = 0;
    /// Commands between push and pop are sorted among themselves and drawn as one
    /// unit at the group's place (clipping nodes and render textures use this).
    virtual void pushGroup(float globalZ) = 0;
    virtual void popGroup() = 0;

    /// True while a render texture visits a subtree on purpose even if hidden.
    /// Node::visit asks only when the node is hidden; an armed one-shot answers
    /// true once, so a hidden root is drawn while its hidden descendants stay hidden.
    virtual bool isVisitingHidden() const { return _visitHidden || std::exchange(_visitHiddenOnce, false); }
    /// Every hidden node is drawn while set.
    void setVisitingHidden(bool v) { _visitHidden = v; }
    /// The next hidden-node query answers true (RenderTexture::visit of a hidden root).
    void armVisitingHiddenOnce() { _visitHiddenOnce = true; }
    void disarmVisitingHiddenOnce() { _visitHiddenOnce = false; }

    virtual const FrameStats& getLastFrameStats() const = 0;

    // --- stencil clipping ---------------------------------------------------
    // ClippingNode calls these from custom commands, so they run at the mask's
    // place in the sorted frame. Backends without a stencil buffer ignore them.

    /// Starts a mask layer: the triangles drawn until beginClipContent() only
    /// write the mask (no colour). Pixels whose alpha is at most alphaThreshold
    /// do not count (1 = every covered pixel counts).
    virtual void beginClipMask(bool inverted, float alphaThreshold) { (void)inverted; (void)alphaThreshold; }
    /// What follows is drawn only inside the mask (outside it when inverted).
    virtual void beginClipContent() {}
    /// Drops the innermost mask layer.
    virtual void endClip() {}

    // --- offscreen targets ----------------------------------------------------

    /// Starts collecting commands for a render-target texture (Texture2D::createRenderTarget).
    /// They are drawn into it, in their own sorted order, at endOffscreen(). With
    /// clear, the target is first filled with clearColor (straight alpha).
    /// False when the backend cannot draw offscreen (the null renderer); then
    /// nothing must be added for it and endOffscreen() must not be called.
    virtual bool beginOffscreen(Texture2D* target, bool clear, const Color4F& clearColor) {
        (void)target; (void)clear; (void)clearColor;
        return false;
    }
    virtual void endOffscreen() {}
    /// Reads a render target back as RGBA8 with straight alpha, top row first.
    /// False when the backend has no pixels (the caller uses a transparent image).
    virtual bool readTargetPixels(Texture2D* target, std::vector<uint8_t>& rgba) {
        (void)target; (void)rgba;
        return false;
    }

protected:
    bool _visitHidden = false;
    mutable bool _visitHiddenOnce = false;
};

}  // namespace engine
