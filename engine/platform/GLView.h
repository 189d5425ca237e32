#pragma once
// The surface the director draws into and the source of raw input.
//
// Frame size is in pixels; world coordinates are frame pixels with the origin
// at the bottom-left. A concrete view (the SDL window of the desktop program,
// or NullGLView for headless tests) converts its native input to world
// coordinates and feeds it to handleTouch*/handleKey*, which turn it into
// engine events on the director's event dispatcher.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/KeyCode.h"

namespace engine {

class Touch;

class GLView : public Ref {
public:
    /// Frame size in pixels.
    const Size& getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);
    /// Screen density in dots per inch (phones: 160 = 1x, 320 = 2x).
    float getDpi() const { return _dpi; }
    void setDpi(float dpi) { _dpi = dpi; }
    /// Window caption / view name ("VarnokQuiz").
    const std::string& getViewName() const { return _viewName; }
    virtual void setViewName(const std::string& name) { _viewName = name; }

    /// True once a drawing context exists (always true for the null view).
    virtual bool isOpenGLReady() = 0;
    /// Presents the finished frame.
    virtual void swapBuffers() = 0;
    /// Closes the view; windowShouldClose() turns true.
    virtual void end() { _shouldClose = true; }
    virtual bool windowShouldClose() const { return _shouldClose; }
    /// Reads native input and turns it into handle* calls (no-op for the null view).
    virtual void pollEvents() {}

    // --- input, in world coordinates --------------------------------------
    /// A finger went down. A second down for an id that is still down is ignored.
    void handleTouchBegan(int id, const Vec2& location);
    /// Ignored for ids that are not down.
    void handleTouchMoved(int id, const Vec2& location);
    void handleTouchEnded(int id, const Vec2& location);
    void handleTouchCancelled(int id, const Vec2& location);
    /// Cancels every finger that is down (the view lost focus, the app went away).
    void cancelAllTouches();
    void handleKeyPressed(KeyCode key);
    void handleKeyReleased(KeyCode key);
    size_t getActiveTouchCount() const { return _touches.size(); }

    ~GLView() override;

protected:
    GLView() = default;

    Size _frameSize{720.f, 1280.f};
    float _dpi = 320.f;
    std::string _viewName = "VarnokQuiz";
    bool _shouldClose = false;

private:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void _dispatchTouch(Touch* touch, TouchPhase phase);
    std::map<int, Touch*> _touches;  // retained while the finger is down
};

/// A view without a window: a settable frame size and dpi, nothing is shown.
class NullGLView : public GLView {
public:
    /// Default frame 720 × 1280 pixels at 320 dpi.
    static NullGLView* create(const Size& frameSize = Size(720.f, 1280.f), float dpi = 320.f);
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { ++_swapCount; }
    /// Frames presented so far.
    int getSwapCount() const { return _swapCount; }

private:
    int _swapCount = 0;
};

}  // namespace engine
