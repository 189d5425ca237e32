#include "app/Program.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include <GLES2/gl2.h>
#include <sys/resource.h>

#include "app/FrameLoop.h"
#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/SdlGLView.h"
#include "foundation/Storage.h"
#include "host/DesktopHost.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/SoundEngineImpl.h"

namespace app {

namespace {

using engine::Director;
using Stopwatch = std::chrono::steady_clock;

double millisecondsSince(Stopwatch::time_point start) {
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

/// When main() handed over to programMain; start-up is timed from there.
std::optional<Stopwatch::time_point> sMainEntered;

/// The process's peak resident memory, and what is resident now split into
/// the process's own memory and mapped files (libraries, the GL driver).
std::string describeMemory() {
    rusage usage{};
    const double peak = getrusage(RUSAGE_SELF, &usage) == 0 ? static_cast<double>(usage.ru_maxrss) / 1024.0 : 0.0;
    double anonymous = 0.0;
    double files = 0.0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = 0;
        while (std::fgets(line, sizeof(line), status)) {
            if (std::sscanf(line, "RssAnon: %ld", &kib) == 1) anonymous = static_cast<double>(kib) / 1024.0;
            if (std::sscanf(line, "RssFile: %ld", &kib) == 1) files = static_cast<double>(kib) / 1024.0;
        }
        std::fclose(status);
    }
    char text[160];
    std::snprintf(text, sizeof(text), "peak memory %.1f MiB (now %.1f MiB own, %.1f MiB mapped files)", peak,
                  anonymous, files);
    return text;
}

/// The view, the renderer drawing into it, and how to take a screenshot of the current frame.
class Display {
public:
    ~Display() {
        Director::getInstance()->setRenderer(nullptr);
        if (!_gl) return;
        _gl->shutdown();
        // Mesa's software rasteriser, torn down, frees its JIT memory but not
        // what that memory points to, and every leak check of the program
        // fails. The process ends right after this, so the context stays until
        // exit, reachable through this one reference.
        static auto* keptUntilExit = new engine::RefPtr<engine::GLView>();
        *keptUntilExit = _view;
    }

    bool open(const ProgramOptions& options) {
        const engine::Size frame(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight));
        engine::SdlGLView::Options viewOptions;
        viewOptions.frameSize = frame;
        viewOptions.dpi = options.dpi;
        viewOptions.headless = options.headless;
        engine::SdlGLView* sdl = engine::SdlGLView::create(viewOptions);
        if (sdl) {
            _view = sdl;
            _gl = std::make_unique<engine::GLRenderer>();
            if (!_gl->init(frame, sdl->getDrawableSize())) {
                VQ_WARN("The GL renderer could not start; drawing nothing (null renderer).");
                _gl.reset();
            }
        } else if (options.headless) {
            VQ_LOG("No GL ES context could be made; running headless on the null renderer "
                   "(screenshots are blank pictures of the frame size).");
            _view = engine::NullGLView::create(frame, options.dpi);
        } else {
            VQ_ERROR("No window with GL ES could be opened; try --headless.");
            return false;
        }
        Director* director = Director::getInstance();
        director->setOpenGLView(_view);
        director->setRenderer(_gl.get());
        return true;
    }

    engine::SdlGLView* sdlView() const { return dynamic_cast<engine::SdlGLView*>(_view.get()); }
    /// Screenshots hold what GL drew (without GL they are blank pictures).
    bool drawsPictures() const { return _gl != nullptr; }

    /// Waits until GL has drawn everything submitted (a timed frame is then really on screen).
    void finish() const {
        if (_gl) glFinish();
    }

    /// Draws the running scene again (no time passes) and saves it; "" or the reason it failed.
    std::string screenshot(const std::string& requested) {
        namespace fs = std::filesystem;
        // Relative to the current directory (saving alone would put it under the writable folder).
        std::error_code ec;
        const std::string path = fs::absolute(requested, ec).string();
        if (ec) return "cannot resolve the screenshot path '" + requested + "'";
        fs::create_directories(fs::path(path).parent_path(), ec);

        Director* director = Director::getInstance();
        if (_gl) {
            _gl->beginFrame();
            if (engine::Scene* scene = director->getRunningScene()) {
                scene->visit(*_gl, engine::Affine::identity(), 0);
            }
            _gl->endFrame();
            return _gl->saveScreenshot(path) ? "" : "cannot write the screenshot '" + path + "'";
        }
        const engine::Size frame = director->getWinSize();
        engine::RefPtr<engine::Image> blank(engine::Image::create(static_cast<int>(frame.width),
                                                                  static_cast<int>(frame.height),
                                                                  engine::Image::rgba(0, 0, 0, 255)));
        if (!blank || !blank->saveToFile(path)) return "cannot write the screenshot '" + path + "'";
        return "";
    }

private:
    engine::RefPtr<engine::GLView> _view;
    std::unique_ptr<engine::GLRenderer> _gl;
};

/// A scripted host event takes the host's own road to the game (journaled,
/// held until the ads module's init, then delivered in order).
std::string sendHostEvent(const std::string& module, const std::string& event, const std::string& data) {
    vqhost::DesktopHost* host = vqhost::getDesktopHost();
    if (!host) return "no desktop host is running";
    host->sendEvent(module, event, data, 0.0);
    return "";
}

std::string startComputerDuel() {
    MultiplayerGame* duel = MultiplayerGame::create("", "", true);
    if (!duel) return "the duel could not be made";
    Director::getInstance()->replaceScene(duel);
    return "";
}

bool prepareFiles(const ProgramOptions& options) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string assets = options.assetDir.empty() ? defaultAssetDir() : options.assetDir;
    // Every lookup below the root works from the full path (a relative root
    // would be resolved twice by full-path checks).
    std::error_code absoluteError;
    if (const auto full = std::filesystem::absolute(assets, absoluteError); !absoluteError) assets = full.string();
    if (!files->isDirectoryExist(assets)) {
        VQ_WARN("Asset folder '%s' does not exist; pictures and sounds will be missing.", assets.c_str());
    }
    files->setSearchRoot(assets);

    // Absolute from here on: the save is looked up by its full path, and a
    // relative one would be taken under the asset folder or the folder twice.
    std::error_code ec;
    std::filesystem::path absolute =
        std::filesystem::absolute(options.writableDir.empty() ? defaultWritableDir() : options.writableDir, ec);
    if (!ec) absolute = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) {
        VQ_ERROR("The folder for player data '%s' cannot be found from here.", options.writableDir.c_str());
        return false;
    }
    const std::string writable = absolute.string();
    std::filesystem::create_directories(writable, ec);
    if (!std::filesystem::is_directory(writable, ec)) {
        VQ_ERROR("The folder for player data '%s' cannot be created.", writable.c_str());
        return false;
    }
    files->setWritablePath(writable);
    return true;
}

}  // namespace

int runProgram(const ProgramOptions& options, const ApplicationFactory& factory, const FirstPictures& firstPictures) {
    const auto launched = sMainEntered.value_or(Stopwatch::now());
    sMainEntered.reset();

    std::optional<ScriptPlayer> player;
    Script script;
    if (!options.scriptFile.empty()) {
        script = Script::load(options.scriptFile);
        if (!script.ok()) {
            for (const ScriptError& e : script.errors) {
                std::fprintf(stderr, "%s:%s\n", options.scriptFile.c_str(), e.describe().c_str());
            }
            return 1;
        }
    }

    const uint32_t seed = options.seed.value_or(static_cast<uint32_t>(std::time(nullptr)));
    engine::Random::seed(seed);
    if (options.fast) {
        engine::Clock::useVirtualTime();
    } else {
        engine::Clock::useRealTime();
    }
    if (options.verbose) std::fprintf(stderr, "varnokquiz: seed %u\n", seed);
    if (!prepareFiles(options)) return 1;

    int status = 0;
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    if (firstPictures) textures.preload(firstPictures(options));
    {
        Display display;
        if (!display.open(options)) {
            textures.discardPreloads();
            return 1;
        }

        // Without a display the view fell back to headless, and the run is headless from here on.
        ProgramOptions effective = options;
        if (const engine::SdlGLView* view = display.sdlView(); view && view->isHeadless()) effective.headless = true;

        // Sound before the game launches (it preloads its effects first thing);
        // a headless run stays silent, on a backend that stays small however long it runs.
        if (effective.headless) {
            engine::AudioEngine::useSilentBackend();
        } else {
            engine::AudioEngine::useSdlBackend();
        }
        engine::AudioEngine::registerHostAudioHelper(vn::SoundEngineImpl::HOST_CLASS_NAME);

        std::unique_ptr<engine::Application> application = factory ? factory(effective) : nullptr;
        if (!application || !application->applicationDidFinishLaunching()) {
            VQ_ERROR("The game could not start.");
            Director::getInstance()->reset();
            return 1;
        }
        engine::Application* live = application.get();
        if (engine::SdlGLView* view = display.sdlView()) {
            view->setBackgroundCallbacks([live] { live->applicationDidEnterBackground(); },
                                         [live] { live->applicationWillEnterForeground(); });
        }

        FrameLoop loop({.fast = options.fast, .maxFrames = options.frames});
        if (!options.scriptFile.empty()) {
            ScriptHooks hooks;
            hooks.screenshot = [&display](const std::string& path) { return display.screenshot(path); };
            hooks.screenshotsAreDrawn = display.drawsPictures();
            hooks.enterBackground = [live] {
                // As on a phone: fingers that are down are lost when the app goes away.
                if (engine::GLView* view = Director::getInstance()->getOpenGLView()) view->cancelAllTouches();
                live->applicationDidEnterBackground();
            };
            hooks.enterForeground = [live] { live->applicationWillEnterForeground(); };
            hooks.hostEvent = &sendHostEvent;
            hooks.storeValue = &Storage::readAsText;
            hooks.startComputerDuel = &startComputerDuel;
            hooks.setPace = [&loop](bool real) { return loop.setRealPace(real); };
            player.emplace(std::move(script), std::move(hooks), options.scriptFile);
        }

        if (player) loop.setScriptPlayer(&*player);
        loop.setFirstFrameCallback([launched, &display, &textures, verbose = options.verbose] {
            if (verbose) {
                display.finish();
                engine::Scene* scene = Director::getInstance()->getRunningScene();
                std::fprintf(stderr, "varnokquiz: first frame (%s) drawn %.1f ms after start\n",
                             scene ? scene->getTypeName().c_str() : "no scene", millisecondsSince(launched));
            }
            textures.discardPreloads();
        });
        loop.run();

        if (player && player->getState() == ScriptPlayer::State::Failed) {
            std::fprintf(stderr, "%s\n", player->getFailure().c_str());
            status = 1;
        } else if (player && player->getState() == ScriptPlayer::State::Running) {
            std::fprintf(stderr, "%s: stopped before its end (after %llu frames)\n", options.scriptFile.c_str(),
                         static_cast<unsigned long long>(loop.getFrameCount()));
            status = 1;
        }
        if (!options.screenshotFile.empty()) {
            const std::string error = display.screenshot(options.screenshotFile);
            if (!error.empty()) {
                std::fprintf(stderr, "varnokquiz: %s\n", error.c_str());
                status = 1;
            }
        }
        if (options.verbose) {
            std::fprintf(stderr, "varnokquiz: %llu frames, %.1f ms in all, %s\n",
                         static_cast<unsigned long long>(loop.getFrameCount()), millisecondsSince(launched),
                         describeMemory().c_str());
        }
        // Closing is the game's shutdown: scenes go first, then the launch
        // layer; the HTTP worker is joined before the libraries unload.
        Director::getInstance()->reset();
        application.reset();
        engine::HttpClient::shutdown();
    }
    return status;
}

int programMain(int argc, const char* const* argv, const ApplicationFactory& factory,
                const FirstPictures& firstPictures) {
    sMainEntered = Stopwatch::now();
    ProgramOptions options;
    std::string error;
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "varnokquiz";
    if (!parseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n\n%s", name.c_str(), error.c_str(), programUsage(name).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(programUsage(name).c_str(), stdout);
        return 0;
    }
    return runProgram(options, factory, firstPictures);
}

}  // namespace app
