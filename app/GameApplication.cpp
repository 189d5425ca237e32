#include "app/GameApplication.h"

#include <string>
#include <vector>

#include "app/DemoApplication.h"
#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/GLView.h"
#include "foundation/AppDelegate.h"
#include "foundation/StartScene.h"
#include "host/DesktopHost.h"
#include "lobby/GameHooks.h"
#include "platform/PlatformBridge.h"

namespace app {

namespace {

/// The game's launch layer with the desktop host beside it: the host starts
/// before the launch (the start scene already sends commands) and stops before
/// the game's own shutdown.
class DesktopGame : public AppDelegate {
public:
    explicit DesktopGame(const ProgramOptions& options) {
        installGameHooks();
        vqhost::DesktopHost::Options hostOptions = vqhost::DesktopHost::optionsFromConfig(
            engine::FileUtils::getInstance()->getWritablePath(), hostSettings(options));
        hostOptions.windowed = !options.headless;
        vqhost::DesktopHost* host = vqhost::startDesktopHost(
            hostOptions, [](const std::string& module, const std::string& event, const std::string& data) {
                vn::PlatformBridge::receivePlatformEvent(module, event, data);
            });
        if (host && hostOptions.windowed) {
            // A phone shows notices over the game; the desktop shows them in the window's title.
            host->setNoticeCallback([](const std::string& title, const std::string& message) {
                engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
                if (!view) return;
                const std::string& text = title.empty() ? message : title;
                view->setViewName(text.empty() ? std::string(kViewName) : std::string(kViewName) + " – " + text);
            });
        }
    }

    ~DesktopGame() override { vqhost::stopDesktopHost(); }
};

}  // namespace

std::unique_ptr<engine::Application> createGameApplication(const ProgramOptions& options) {
    return std::make_unique<DesktopGame>(options);
}

std::unique_ptr<engine::Application> createApplication(const ProgramOptions& options) {
    return options.demo ? createDemoApplication(options) : createGameApplication(options);
}

std::vector<std::string> firstScreenPictures(const ProgramOptions& options) {
    if (options.demo) return {};
    return StartScene::getPreloadPictures();
}

}  // namespace app
