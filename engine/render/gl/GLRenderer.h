#pragma once
// The OpenGL ES 2.0 renderer.
//
// Needs a current GL ES 2 context (SdlGLView makes one, windowed or headless).
// A frame is drawn in frame pixels with the origin at the bottom-left. When the
// drawable (window) size differs from the frame size, the frame is drawn into
// an offscreen target of frame size and shown scaled, so screenshots always
// have the frame's size.
//
// Per frame: commands are sorted stably by global z (tree order breaks ties,
// groups sort within themselves and draw at their own place), neighbours with
// the same texture, program and blend state go out as one draw call (at most
// MAX_BATCH_VERTICES vertices, the reach of 16-bit indices), and the stats of
// the finished frame count draw calls, vertices and commands.
//
// Triangles of the standard program that lie wholly outside the frame are
// dropped when added (counted as culled): panels parked beside the screen
// then cost nothing and do not split the batches of their neighbours. And
// when an opaque picture covers the whole frame (the splash over the start
// screen), what the frame would draw under it is left out too (also counted
// as culled): not a pixel of it would show, and its textures are uploaded
// when they first do.
//
// Blending writes premultiplied colour and correct coverage alpha into the
// target whatever the command's colour blend, so read-backs can be turned back
// into straight alpha.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class EventListenerCustom;
class Image;
class Texture2D;

class GLRenderer : public Renderer {
public:
    static constexpr size_t MAX_BATCH_VERTICES = 65535;

    GLRenderer();
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    /// Builds the standard programs for the current context. False (logged) when
    /// they cannot be built. drawableSize defaults to frameSize.
    bool init(const Size& frameSize, const Size& drawableSize = Size::ZERO);
    bool isInitialized() const { return _initialized; }

    void setFrameSize(const Size& frameSize, const Size& drawableSize = Size::ZERO);
    const Size& getFrameSize() const { return _frameSize; }

    /// Colour the frame is cleared to (default opaque black).
    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }

    void beginFrame() override;
    void endFrame() override;
    void addTriangles(const TrianglesCommand& command) override;
    void addCustom(float globalZ, std::function<void()> fn) override;
    void pushGroup(float globalZ) override;
    void popGroup() override;
    const FrameStats& getLastFrameStats() const override { return _stats; }

    void beginClipMask(bool inverted, float alphaThreshold) override;
    void beginClipContent() override;
    void endClip() override;

    bool beginOffscreen(Texture2D* target, bool clear, const Color4F& clearColor) override;
    void endOffscreen() override;
    bool readTargetPixels(Texture2D* target, std::vector<uint8_t>& rgba) override;

    /// The last drawn frame as an image of frame size (top row first, straight
    /// alpha). Call between endFrame() and the view's swapBuffers(). Null without GL.
    Image* readFramePixels();
    /// readFramePixels() saved as PNG; false (logged) on failure.
    bool saveScreenshot(const std::string& path);

    /// After the context was lost and made again: rebuilds programs, re-uploads
    /// textures on next use, and dispatches "event_renderer_recreated".
    void notifyContextRecreated();
    /// Deletes this renderer's GL objects (the context is about to go away).
    /// One GL renderer is live at a time: its context's generation ends here.
    void shutdown();

private:
    struct Program;
    struct Queue;
    struct Item;
    struct Group;

    bool _buildStandardPrograms();
    void _ensureRecreatedListener();
    Queue& _queue() { return *_queues.back(); }
    /// Triangles of the frame's own queue that lie wholly outside the frame.
    bool _outsideFrame(const TrianglesCommand& command) const;
    /// frame: the frame's own queue (in frame pixels), where covered items are left out.
    void _drawQueue(Queue& queue, bool frame);
    void _flushBatch();
    /// Draws the group's items in z order from the first'th on.
    void _drawGroup(Queue& queue, Group& group, size_t first = 0);
    /// Index of the last item of the frame's top group that covers the whole frame
    /// with opaque pixels, when everything before it is plain triangles; else 0.
    size_t _firstUncovered(const Queue& queue, const Group& top) const;
    static void _sortGroup(Group& group);
    bool _coversFrame(const Queue& queue, const Item& item) const;
    const Program* _programFor(ProgramState* state);
    const Program* _alphaTestProgram();
    void _applyTarget(uint32_t framebuffer, int width, int height);
    void _presentFrameTarget();
    uint32_t _whiteTexture();

    bool _initialized = false;
    Size _frameSize{720.f, 1280.f};
    Size _drawableSize{720.f, 1280.f};
    Color4F _clearColor{0.f, 0.f, 0.f, 1.f};
    uint64_t _generation = 0;

    std::unique_ptr<Program> _standard;
    std::unique_ptr<Program> _alphaTest;
    std::unique_ptr<Program> _custom;  // locations of the custom program being drawn
    uint32_t _vbo = 0;
    uint32_t _ibo = 0;
    uint32_t _white = 0;
    RefPtr<Texture2D> _frameTarget;

    std::vector<std::unique_ptr<Queue>> _queues;
    struct OffscreenPass {
        RefPtr<Texture2D> target;
        bool clear = false;
        Color4F clearColor;
    };
    std::vector<OffscreenPass> _passes;

    // Batch being assembled while drawing a queue.
    std::vector<Vertex> _batchVertices;
    std::vector<uint16_t> _batchIndices;
    Texture2D* _batchTexture = nullptr;
    ProgramState* _batchProgram = nullptr;
    BlendFunc _batchBlend;
    bool _batchOpen = false;

    // Stencil state of the target being drawn.
    struct ClipLayer {
        bool inverted = false;
        float alphaThreshold = 1.f;
    };
    std::vector<ClipLayer> _clipLayers;
    bool _writingMask = false;
    std::array<float, 16> _projection{};
    uint32_t _currentFramebuffer = 0;

    FrameStats _stats;
    FrameStats _building;
    RefPtr<EventListenerCustom> _recreatedListener;
};

}  // namespace engine
