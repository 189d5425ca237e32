/*
 * Opens an SDL window, or a hidden offscreen one, with an OpenGL ES 2 context, presents frames on
 * it and turns SDL events into touches, back-key presses and background callbacks. Setup runs in a
 * fixed order: driver hint, video subsystem, context attributes, window, context. The destructor
 * walks back through it, and _videoInitialized, _window and _context record how far setup got, so
 * a half-finished view is torn down the same way. Once video has started, _headless may differ
 * from what the caller asked for, and later code goes by the member.
 */
#include "engine/render/gl/SdlGLView.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/render/gl/GLContextGeneration.h"

namespace engine {

namespace {
// Room left for window borders and panels when fitting the desktop.
constexpr float kDesktopFill = 0.9f;
}  // namespace

// The returned view is autoreleased, so the caller must retain it to keep it. When init() fails,
// the delete runs the destructor, which undoes the steps that had succeeded.
SdlGLView* SdlGLView::create(const Options& options) {
    auto* view = new (std::nothrow) SdlGLView();
    if (view && view->init(options)) return static_cast<SdlGLView*>(view->autorelease());
    delete view;
    return nullptr;
}

bool SdlGLView::init(const Options& options) {
    // The frame sides are divisors when the window scale is fitted below, so sizes under 1 are
    // refused before anything is started.
    VQ_FAIL_COND_V_MSG(options.frameSize.width < 1.f || options.frameSize.height < 1.f, false,
                       "GL view frame %gx%g is too small.", options.frameSize.width, options.frameSize.height);
    _headless = options.headless;
    _frameSize = options.frameSize;
    _dpi = options.dpi;
    _viewName = options.title;

    // The hints have to be in place before SDL_InitSubSystem, which is where SDL picks its video
    // driver.
    if (_headless) {
        // Wins over an SDL_VIDEODRIVER from the environment: headless means offscreen.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        VQ_ERROR("SDL video (%s) could not start: %s", _headless ? "offscreen" : "desktop", SDL_GetError());
        return false;
    }
    // Set at once, so that a failure further down still makes the destructor quit the subsystem.
    _videoInitialized = true;
    if (!_headless) {
        // Without a desktop SDL settles for its offscreen driver: a window nobody sees.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            const char* display = std::getenv("DISPLAY");
            const std::string where =
                display && *display ? "no display at DISPLAY=" + std::string(display) : "DISPLAY is not set";
            VQ_WARN("No display to open a window on (%s); running headless instead: nothing is shown on screen.",
                    where.c_str());
            // From here on the code must read _headless and not options.headless: window flags,
            // scale, vsync and drawable size all follow the fallback.
            _headless = true;
        }
    }

    // SDL reads these attributes while creating the window and the context, so they come before
    // both. The reset drops values left by earlier users of SDL's global attribute table.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = int(_frameSize.width);
    int height = int(_frameSize.height);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (_headless) {
        _windowScale = 1.f;
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        _windowScale = options.windowScale;
        if (_windowScale <= 0.f) {
            // Preset to the frame size, so if the query leaves it untouched the scale comes out at
            // 0.9. Example: a 720x1280 frame on a usable area of 1920x1080 gives min(1, 2.4,
            // 0.759) = 0.759, hence a window of 547x972.
            SDL_Rect usable{0, 0, width, height};
            SDL_GetDisplayUsableBounds(0, &usable);
            _windowScale = std::min({1.f, kDesktopFill * float(usable.w) / _frameSize.width,
                                     kDesktopFill * float(usable.h) / _frameSize.height});
        }
        // Rounds to the nearest pixel, and keeps at least one pixel however small the requested
        // scale is.
        width = std::max(1, int(_frameSize.width * _windowScale + 0.5f));
        height = std::max(1, int(_frameSize.height * _windowScale + 0.5f));
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    _window = SDL_CreateWindow(_viewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (!_window) {
        VQ_ERROR("No window for the GL view: %s", SDL_GetError());
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        VQ_ERROR("No OpenGL ES 2 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    // The interval applies to the current context, so this follows SDL_GL_MakeCurrent. Its result
    // is ignored: a driver that refuses vsync does not fail the view.
    SDL_GL_SetSwapInterval(!_headless && options.vsync ? 1 : 0);
    return true;
}

// The context goes before its window and the window before the subsystem. SDL counts subsystem
// starts, so another user of SDL video keeps it running.
SdlGLView::~SdlGLView() {
    if (_context) {
        // GL names die with the context; textures released later must not touch GL.
        gl::endGeneration();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInitialized) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlGLView::makeCurrent() {
    return _context && SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)) == 0;
}

// High-dpi drawables can have more pixels than the window has units, so windowed views ask SDL
// each time. Headless, the frame size is returned unrounded.
Size SdlGLView::getDrawableSize() const {
    if (!_window || _headless) return _frameSize;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return Size(float(w), float(h));
}

void SdlGLView::swapBuffers() {
    if (!_window || !_context) return;
    SDL_GL_SwapWindow(_window);
    // The counter moves only when headless; the 30th swap waits and starts the count again.
    if (_headless && ++_swapsSinceFinish >= HEADLESS_FINISH_INTERVAL) {
        _swapsSinceFinish = 0;
        glFinish();
    }
}

// Only hides the window. Window and context live until the destructor, so GL resources can still
// be released after the view has ended.
void SdlGLView::end() {
    GLView::end();
    if (_window && !_headless) SDL_HideWindow(_window);
}

void SdlGLView::setBackgroundCallbacks(std::function<void()> onBackground, std::function<void()> onForeground) {
    _onBackground = std::move(onBackground);
    _onForeground = std::move(onForeground);
}

void SdlGLView::pollEvents() {
    if (!_videoInitialized) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // An event taken by the hook also skips the state tracking in _handle, such as _mouseDown
        // and _inBackground.
        if (_eventHook && _eventHook(event)) continue;
        _handle(event);
    }
}

// Uses the window size, not the drawable size, because mouse positions come in window units.
// Example: a 720x1280 frame in a 360x640 window maps a click at (90, 160) to (180, 960). Without a
// usable window size, x and y count as frame units.
Vec2 SdlGLView::_toWorld(int x, int y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    if (w <= 0 || h <= 0) return Vec2(float(x), _frameSize.height - float(y));
    // Window pixels run top-down; the world runs bottom-up.
    return Vec2(float(x) * _frameSize.width / float(w), _frameSize.height - float(y) * _frameSize.height / float(h));
}

void SdlGLView::_handle(const SDL_Event& event) {
    constexpr int kMouseFinger = 0;
    switch (event.type) {
        case SDL_QUIT:
            end();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // _mouseDown pairs each begin with one end: moves without a held button are ignored,
            // and so is a release whose touch was already cancelled.
            if (event.button.button == SDL_BUTTON_LEFT && !_mouseDown) {
                _mouseDown = true;
                handleTouchBegan(kMouseFinger, _toWorld(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (_mouseDown) handleTouchMoved(kMouseFinger, _toWorld(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                handleTouchEnded(kMouseFinger, _toWorld(event.button.x, event.button.y));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key != SDLK_ESCAPE && key != SDLK_BACKSPACE && key != SDLK_AC_BACK) break;
            if (event.type == SDL_KEYDOWN) {
                // Auto-repeat is dropped, so holding the key reports a single press.
                if (!event.key.repeat) handleKeyPressed(KeyCode::KEY_BACK);
            } else {
                handleKeyReleased(KeyCode::KEY_BACK);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    _mouseDown = false;
                    cancelAllTouches();
                    // The flag lets each callback fire once per change. SDL also sends RESTORED
                    // when a maximised window returns to normal size, which must not count as
                    // coming back from the background.
                    if (!_inBackground) {
                        _inBackground = true;
                        if (_onBackground) _onBackground();
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (_inBackground) {
                        _inBackground = false;
                        if (_onForeground) _onForeground();
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The button may be released outside the window, where its release might not
                    // be seen; forgetting it here keeps the next press from being ignored.
                    _mouseDown = false;
                    cancelAllTouches();
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    // SDL normally adds SDL_QUIT when the last window closes, so end() can run
                    // twice for one close.
                    end();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
