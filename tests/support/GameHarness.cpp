/*
 * Puts a whole game on top of the engine harness and forwards time, input and lookups to it. The
 * constructor sets up engine, assets, audio, HTTP, renderer and host in that order, and only then
 * launches, because launch() uses the engine's view and the chosen renderer. A non-null _app marks
 * the game as running: launch() refuses a second one, and shutdown() does nothing without one.
 * Engine, host and writable folder outlive a shutdown, so launch() can follow it on the same
 * harness.
 */
#include "tests/support/GameHarness.h"

#include <cstdlib>
#include <filesystem>

#include "app/LayoutCheck.h"
#include "app/NodeQuery.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/io/FileUtils.h"
#include "engine/net/FakeHttpTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/SdlGLView.h"
#include "engine/render/null/NullRenderer.h"
#include "foundation/AppDelegate.h"
#include "foundation/Storage.h"
#include "foundation/StartScene.h"
#include "lobby/GameHooks.h"
#include "platform/AdsModule.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformBridge.h"

namespace {

/// The asset pack the tests read: VQ_ASSET_ROOT, else the build's baked pack.
std::string assetRoot() {
    // A variable that is set but empty counts as not set.
    if (const char* root = std::getenv("VQ_ASSET_ROOT"); root && *root) return root;
    return VQ_ASSET_DIR;
}

/// One headless GL context per process, made on first use. It lives until the
/// process ends: closing it at exit would unload the GL driver before the leak
/// checker can name the driver's one-time allocations.
struct SharedGL {
    engine::RefPtr<engine::SdlGLView> view;
    std::unique_ptr<engine::GLRenderer> renderer;

    // The renderer stays null when either the view cannot be created or the renderer's init fails;
    // sharedGL() tests only that pointer.
    explicit SharedGL(const engine::Size& frame) {
        engine::SdlGLView::Options options;
        options.headless = true;
        options.frameSize = frame;
        view = engine::SdlGLView::create(options);
        if (!view) return;
        renderer = std::make_unique<engine::GLRenderer>();
        if (!renderer->init(frame, view->getDrawableSize())) renderer.reset();
    }
};

engine::GLRenderer* sharedGL(const engine::Size& frame) {
    // Only the first call uses its frame size to create the context. Later calls reuse it, which
    // is why the size is set again below: a first harness at 720x1280 and a second at another size
    // share one context. A failed first attempt is not repeated, so each later call returns null
    // too.
    static SharedGL* gl = new SharedGL(frame);
    if (!gl->renderer) return nullptr;
    gl->view->makeCurrent();
    gl->renderer->setFrameSize(frame, gl->view->getDrawableSize());
    return gl->renderer.get();
}

}  // namespace

GameHarness::GameHarness() : GameHarness(Options{}) {}

GameHarness::GameHarness(const Options& options) : _options(options) {
    engine::testing::EngineHarness::Options engineOptions;
    engineOptions.frameSize = options.frameSize;
    engineOptions.dpi = options.dpi;
    engineOptions.seed = options.seed;
    engineOptions.wallTime = options.wallTime;
    _engine = std::make_unique<engine::testing::EngineHarness>(engineOptions);
    engine::FileUtils::getInstance()->setSearchRoot(assetRoot());
    engine::AudioEngine::reset();
    _http = &engine::FakeHttpTransport::install();
    // Without a usable context _gl stays null and the harness goes on with the null renderer;
    // hasGL() tells a test which one it got.
    if (options.offscreenGL) {
        _gl = sharedGL(options.frameSize);
        if (_gl) {
            _gl->setClearColor(engine::Color4F(0.f, 0.f, 0.f, 1.f));
            director()->setRenderer(_gl);
        }
    }
    _host = std::make_unique<vn::testing::RecordingHost>();
    if (options.launch) launch();
}

GameHarness::~GameHarness() {
    // The game ends first, while the host and the engine it runs on still exist. The engine goes
    // last because the steps before it still work with engine objects.
    shutdown();
    _host.reset();
    engine::AudioEngine::reset();
    engine::HttpClient::shutdown();
    _engine.reset();
}

engine::Director* GameHarness::director() const {
    return engine::Director::getInstance();
}

bool GameHarness::launch() {
    if (_app) {
        ADD_FAILURE() << "launch: the game is running already";
        return false;
    }
    engine::Director* d = director();
    // A shutdown drops the view and the renderer with the scenes; a start finds them set, as in the program.
    d->setOpenGLView(_engine->view());
    // The two branches have different pointer types, so the cast gives the conditional a common
    // one.
    d->setRenderer(_gl ? static_cast<engine::Renderer*>(_gl) : &_engine->renderer());
    d->startAnimation();
    // Each launch is a new process for the game: module state and bridge
    // registrations of an earlier test or start are gone.
    vn::PlatformBridge::clearCallbacks();
    vn::AdsModule::reset();
    vn::MultiplayerModule::reset();
    // The program wires the game's folders together before each launch.
    installGameHooks();
    _app = std::make_unique<AppDelegate>();
    // After a failed launch _app stays set: another launch() is refused until shutdown() or
    // restart() has cleared it.
    if (!_app->applicationDidFinishLaunching()) {
        ADD_FAILURE() << "the launch layer did not start";
        return false;
    }
    return true;
}

void GameHarness::shutdown() {
    // Makes a second call harmless, such as the destructor's after a test's own shutdown(), and
    // lets restart() serve as a first launch.
    if (!_app) return;
    // The scenes go before the launch layer, so they are torn down while the AppDelegate still
    // exists.
    director()->reset();
    _app.reset();
}

bool GameHarness::restart() {
    shutdown();
    return launch();
}

const std::string& GameHarness::writablePath() const {
    return _engine->writablePath();
}

std::string GameHarness::savePath() const {
    return writablePath() + StartScene::kStoreName + Storage::kFileExtension;
}

void GameHarness::advance(double seconds) {
    _engine->advance(seconds);
}

void GameHarness::frames(int n) {
    _engine->frames(n);
}

bool GameHarness::tap(const std::string& path) {
    engine::Node* node = findNode(path);
    if (!node) {
        ADD_FAILURE() << "tap: no node at path '" << path << "' in the running scene";
        return false;
    }
    // A test taps only what a finger could reach: shown, and inside the frame.
    const engine::Vec2 point = app::tapPoint(node);
    // The check needs a frame even when the director has no view; the configured size stands in
    // then.
    const engine::GLView* view = director()->getOpenGLView();
    const engine::Size frame = view ? view->getFrameSize() : _options.frameSize;
    if (const std::string reason = app::untappableReason(node, point, frame); !reason.empty()) {
        ADD_FAILURE() << "tap: no finger can tap '" << path << "': " << reason;
        return false;
    }
    // Sends the very point that was checked above, so the check and the touch cannot disagree.
    _engine->tap(point);
    return true;
}

void GameHarness::tap(const engine::Vec2& point) {
    _engine->tap(point);
}

void GameHarness::drag(const engine::Vec2& from, const engine::Vec2& to, int steps) {
    _engine->drag(from, to, steps);
}

void GameHarness::backKey() {
    _engine->backKey();
}

void GameHarness::background() {
    // Runs even when no game is launched; only the callback below depends on _app.
    _engine->view()->cancelAllTouches();
    if (_app) _app->applicationDidEnterBackground();
}

void GameHarness::foreground() {
    if (_app) _app->applicationWillEnterForeground();
}

engine::Scene* GameHarness::runningScene() const {
    return director()->getRunningScene();
}

std::string GameHarness::runningSceneType() const {
    engine::Scene* scene = runningScene();
    return scene ? scene->getTypeName() : std::string();
}

engine::Node* GameHarness::findNode(const std::string& path) const {
    return _engine->findNode(path);
}

std::string GameHarness::dumpTree() const {
    return _engine->dumpTree();
}

void GameHarness::sendHostEvent(const std::string& module, const std::string& event, const std::string& data) {
    _host->sendEvent(module, event, data);
    frames(1);
}

engine::NullAudioBackend* GameHarness::audio() const {
    return engine::AudioEngine::getNullBackend();
}

std::string GameHarness::screenshotFolder() {
    return std::string(VQ_BINARY_DIR) + "/test-screenshots/";
}

bool GameHarness::screenshot(const std::string& path) {
    if (!_gl) {
        ADD_FAILURE() << "screenshot: no headless GL (set Options::offscreenGL; the SDL offscreen driver needs EGL)";
        return false;
    }
    // An error here is not reported on its own: if the folder is really unusable, saving the
    // picture fails below and that is the failure the test sees.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Draws the scene directly instead of running an engine frame, so taking a picture does not
    // advance the game.
    _gl->beginFrame();
    if (engine::Scene* scene = runningScene()) scene->visit(*_gl, engine::Affine::identity(), 0);
    _gl->endFrame();
    if (!_gl->saveScreenshot(path)) {
        ADD_FAILURE() << "screenshot: cannot write " << path;
        return false;
    }
    // Every picture a test takes is looked at as a player would.
    engine::RefPtr<engine::Image> picture(engine::Image::createWithFile(path));
    const std::vector<app::layout::Finding> findings =
        app::layout::check(runningScene(), _engine->view()->getFrameSize(), picture.get());
    // A finding fails the test but does not stop it or change the result: true means only that the
    // picture was written.
    EXPECT_TRUE(findings.empty()) << "the layout check found in " << path << ":\n" << app::layout::describe(findings);
    return true;
}
