#pragma once
// The one director: owns the running scene, the scheduler, the action
// manager and the event dispatcher, and runs a frame in mainLoop:
//
//   pending scene replacement -> main-thread functions -> scheduler (updates,
//   timers) -> actions -> custom event EVENT_AFTER_UPDATE -> draw (renderer
//   beginFrame, scene visit, endFrame, view swap) -> autorelease pool cleared
//
// Nothing runs while the animation is stopped. The renderer and the view are
// set by the program or the test harness; without a renderer a null renderer
// is used (draws nothing).

#include <cstdint>
#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class NullRenderer;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    /// Dispatched every frame after scheduler and actions, before drawing.
    static constexpr const char* EVENT_AFTER_UPDATE = "director_after_update";
    /// Dispatched by the GL renderer after the context was lost and recreated.
    static constexpr const char* EVENT_RENDERER_RECREATED = "event_renderer_recreated";
    static constexpr double DEFAULT_ANIMATION_INTERVAL = 1.0 / 60.0;

    static Director* getInstance();

    /// Starts the first scene at once; with a scene already running it acts like replaceScene.
    void runWithScene(Scene* scene);
    /// Swaps scenes at the start of the next frame: the old scene exits (and is
    /// cleaned up) before the new one enters, and the new scene is already the
    /// running scene while its children enter. The last request in a frame wins;
    /// asking for the running scene itself cancels a pending swap, and asking
    /// for the scene that is entering right now (from the old scene's onExit)
    /// is ignored.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    /// The scene waiting for the next frame, or null.
    Scene* getNextScene() const { return _nextScene; }

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return _animating; }
    /// Seconds between frames (default 1/60).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return _animationInterval; }
    /// dt of the frame being run (seconds).
    float getDeltaTime() const { return _deltaTime; }
    uint64_t getTotalFrames() const { return _totalFrames; }

    /// Runs one frame that lasted dt seconds (negative dt counts as 0).
    void mainLoop(float dt);

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

    /// Not owned; null restores the built-in null renderer.
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const;
    /// Retained.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _view; }

    /// The view's frame size in pixels (720 × 1280 without a view).
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }

    /// Asks the program to quit (closes the view).
    void end();

    /// Drops scenes, timers, actions, listeners, queued functions, the view and
    /// the renderer setting, and drains the autorelease pool: a clean start for tests.
    void reset();

private:
    Director();
    ~Director();
    void _setNextScene();
    void _drawScene();

    Scene* _runningScene = nullptr;  // retained
    Scene* _nextScene = nullptr;     // retained
    Scene* _enteringScene = nullptr; // during the swap only; held through _runningScene or the swap
    GLView* _view = nullptr;         // retained
    Renderer* _renderer = nullptr;   // not owned
    std::unique_ptr<NullRenderer> _nullRenderer;
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    bool _animating = true;
    double _animationInterval = DEFAULT_ANIMATION_INTERVAL;
    float _deltaTime = 0.f;
    uint64_t _totalFrames = 0;
};

}  // namespace engine
