#pragma once
// The program's stand-in launch layer while the game's is not plugged in:
// one scene showing the visual nodes (sprite, nine-slice, labels with
// umlauts, colour layer, draw node, clipping node).

#include <memory>

#include "app/ProgramOptions.h"
#include "engine/platform/Application.h"

namespace engine {
class Scene;
}

namespace app {

class DemoApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    /// Stops and restarts the director's animation.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

std::unique_ptr<engine::Application> createDemoApplication(const ProgramOptions& options);

/// The demo scene (type name "DemoScene"); labels use fonts/gamefont.otf from the
/// asset root, or the system's Quicksand when the pack is not baked.
engine::Scene* createDemoScene();

}  // namespace app
