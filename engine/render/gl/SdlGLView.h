#pragma once
// The GL view of the desktop program and of pixel tests: an SDL2 window with
// an OpenGL ES 2 context through EGL, or the same context headless.
//
// Windowed: on X11 SDL is asked for EGL (SDL_HINT_VIDEO_X11_FORCE_EGL) and a
// GLES 2 profile; the window keeps the frame's shape, scaled down to fit the
// desktop (the frame is still drawn at full size, see GLRenderer).
//
// Headless: SDL's "offscreen" video driver, which makes an EGL pbuffer
// context (Mesa's llvmpipe without a GPU or display); the view sets the driver
// hint itself, no environment variable is needed. The drawable is the frame.
// Nothing ever waits for a pbuffer's frames, and the software rasteriser keeps
// the memory of every frame not yet waited for: a headless view waits for GL
// every HEADLESS_FINISH_INTERVAL swaps, so a long fast run stays flat.
//
// A view asked for a window where there is no display (no DISPLAY, no
// desktop) says so and runs headless: isHeadless() turns true.
//
// Context attributes: RGBA 8/8/8/8, depth 24, stencil 8. Input: the left mouse
// button is finger 0, Escape, Backspace and the Android back key are the back
// key, closing the window ends the view; minimise and restore reach the
// background/foreground callbacks (touches are cancelled on minimise and on
// focus loss).

#include <functional>
#include <string>

#include "engine/platform/GLView.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class SdlGLView : public GLView {
public:
    /// Swaps of a headless view between two waits for GL (half a second of frames).
    static constexpr int HEADLESS_FINISH_INTERVAL = 30;

    struct Options {
        Size frameSize{720.f, 1280.f};
        float dpi = 320.f;
        bool headless = false;
        std::string title = "VarnokQuiz";
        /// Window size over frame size; 0 picks the largest scale ≤ 1 that fits the desktop.
        float windowScale = 0.f;
        /// Wait for the display between frames (windowed only).
        bool vsync = true;
    };

    /// Null (logged with SDL's reason) when no GL ES 2 context can be made.
    static SdlGLView* create(const Options& options);
    bool init(const Options& options);
    ~SdlGLView() override;

    bool isOpenGLReady() override { return _context != nullptr; }
    void swapBuffers() override;
    void pollEvents() override;
    void end() override;

    bool isHeadless() const { return _headless; }
    /// Pixels GL draws into (window size × high-dpi factor, or the frame when headless).
    Size getDrawableSize() const;
    float getWindowScale() const { return _windowScale; }
    /// Makes this view's context current again (after another was used).
    bool makeCurrent();

    /// Called when the window is minimised / restored.
    void setBackgroundCallbacks(std::function<void()> onBackground, std::function<void()> onForeground);
    /// Sees every SDL event first; returning true stops the view's own handling.
    void setEventHook(std::function<bool(const SDL_Event&)> hook) { _eventHook = std::move(hook); }

    /// Use create().
    SdlGLView() = default;

private:
    void _handle(const SDL_Event& event);
    Vec2 _toWorld(int x, int y) const;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _headless = false;
    int _swapsSinceFinish = 0;
    bool _videoInitialized = false;
    bool _mouseDown = false;
    bool _inBackground = false;
    float _windowScale = 1.f;
    std::function<void()> _onBackground;
    std::function<void()> _onForeground;
    std::function<bool(const SDL_Event&)> _eventHook;
};

}  // namespace engine
