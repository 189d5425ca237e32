#pragma once
// The launch layer the game implements. Exactly one application exists; it
// registers itself on construction and unregisters when destroyed (shutdown).

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The live application, or null.
    static Application* getInstance();

    /// Builds the view, the first scene... false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background (phone: home button, call).
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
