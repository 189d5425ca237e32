#pragma once
// The game's launch layer: the engine's application callbacks.
//
// The program installs the game's hooks (installGameHooks) before the launch:
// the start scene, the bars and the lobby reach their higher-folder scenes
// and dialogs through them.
//
// Launch: the sound engine reads its registries, the GL extension check is
// logged, a view named "VarnokQuiz" is made when the program has not set one,
// the screen globals (DISPLAY_WIDTH, DISPLAY_HEIGHT, UI_UNIT) come from the
// view's frame and dpi, the frame interval becomes 1/60 s and StartScene runs
// as the first scene.
//
// Background and foreground stop or start the frame loop first and then tell
// the game through the custom event "application" (user data: an EventData
// named "onEnterBackground" / "onEnterForeground" with the JSON text "{}",
// alive for that one synchronous dispatch).
//
// Going to the background and the shutdown both try once more to save what a
// failed save left unsaved (Storage::flush).
//
// Destroying the launch layer is the game's shutdown: the sound engine is
// ended (and a renderer the launch made for its own view is released). One launch layer lives per process; a new one starts the game's
// process-wide start-up over (tests boot several in one test process).

#include <memory>

#include "engine/platform/Application.h"

namespace engine {
class GLRenderer;
}

class AppDelegate : public engine::Application {
public:
    /// Window and view name of the game.
    static constexpr const char* kViewName = "VarnokQuiz";
    /// Custom event of the background and foreground changes, and its two names.
    static constexpr const char* kApplicationEvent = "application";
    static constexpr const char* kEnterBackground = "onEnterBackground";
    static constexpr const char* kEnterForeground = "onEnterForeground";
    /// Seconds between frames.
    static constexpr double kAnimationInterval = 1.0 / 60.0;
    /// GL extension whose presence is logged at launch (nothing depends on it).
    static constexpr const char* kQcomExtension = "GL_QCOM";

    AppDelegate();
    ~AppDelegate() override;

    /// Always true once StartScene is running; false only when it cannot be made.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// Whether the current GL context's extension list contains name
    /// (false without a GL context, e.g. on the null view).
    static bool hasGLExtension(const char* name);

private:
    static void _dispatchApplicationEvent(const char* name);
    /// Makes and sets a window with its renderer when the program set no view.
    void _createView();

    /// The renderer of a view this launch layer made itself (null when the program set the view).
    std::unique_ptr<engine::GLRenderer> _renderer;
};
