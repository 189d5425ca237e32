#pragma once
// Boots the real game for tests: the launch layer (AppDelegate) against a
// temporary writable folder, the recording host, the null audio backend and
// the null renderer (or headless GL for screenshots), on the virtual clock
// with a fixed seed, with canned HTTP answers. Assets come from VQ_ASSET_ROOT
// (the baked pack of the build folder when it is not set).
//
// Time only moves in advance()/frames(). restart() ends the game and starts it
// again on the same writable folder, as a second start of the app does.
//
//   GameHarness game;                 // launched: StartScene is running
//   game.advance(1.2);                // splash gone, modules started
//   game.tap(StartScene::kPlayButtonName);
//   game.advance(0.1);
//   EXPECT_EQ(game.runningSceneType(), "TutorialStart");

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Types.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
class FakeHttpTransport;
class GLRenderer;
class Node;
class NullAudioBackend;
}  // namespace engine

class AppDelegate;

class GameHarness {
public:
    struct Options {
        engine::Size frameSize{720.f, 1280.f};
        float dpi = 320.f;
        uint32_t seed = engine::Random::DEFAULT_SEED;
        /// Wall time of the first frame (seconds since 1970).
        double wallTime = engine::Clock::DEFAULT_VIRTUAL_WALL_TIME;
        /// Draw through headless GL so screenshot() has pixels (slower).
        bool offscreenGL = false;
        /// Launch at construction; false leaves it to launch() (to prepare the save file first).
        bool launch = true;
    };

    GameHarness();
    explicit GameHarness(const Options& options);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    /// A new launch layer runs its launch; false (and a test failure) when it fails.
    bool launch();
    /// The game's shutdown: scenes dropped, launch layer destroyed (sound engine ended).
    void shutdown();
    /// shutdown() then launch() on the same writable folder.
    bool restart();
    AppDelegate* app() const { return _app.get(); }

    engine::testing::EngineHarness& engineHarness() { return *_engine; }
    engine::Director* director() const;
    /// The temporary writable folder (ends with '/') and the save file in it.
    const std::string& writablePath() const;
    std::string savePath() const;

    // --- time and input -------------------------------------------------------
    void advance(double seconds);
    void frames(int n);
    /// Taps the node at a path of names below the running scene: a Button at
    /// the centre of its touch zone, any other node at its content's centre.
    /// A node a finger could not tap (it or an ancestor hidden, or its tap
    /// point outside the frame) fails the test, naming it and its place, and
    /// is not tapped.
    bool tap(const std::string& path);
    void tap(const engine::Vec2& point);
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 4);
    void backKey();
    /// The launch layer's background / foreground callbacks (touches are cancelled first, as on a phone).
    void background();
    void foreground();

    // --- what runs ------------------------------------------------------------
    engine::Scene* runningScene() const;
    /// Type name of the running scene ("" when none).
    std::string runningSceneType() const;
    template <class T>
    T* runningSceneAs() const {
        return dynamic_cast<T*>(runningScene());
    }
    /// Node at a path of names from the running scene, or null.
    engine::Node* findNode(const std::string& path) const;
    std::string dumpTree() const;

    // --- the host and the sound -----------------------------------------------
    /// Every command the game sent (module, method, data), and event injection.
    vn::testing::RecordingHost& host() { return *_host; }
    /// An event from the host, delivered: it reaches the game during the one frame this runs.
    void sendHostEvent(const std::string& module, const std::string& event, const std::string& data);
    /// What the game played (the null backend of the engine's audio).
    engine::NullAudioBackend* audio() const;
    /// The HTTP client's canned answers (installed for every harness, so no
    /// game test reaches the network): map the URLs a test needs.
    engine::FakeHttpTransport& http() const { return *_http; }

    /// Draws the running scene through headless GL and saves a PNG; false (with
    /// the reason as a test failure) without offscreenGL or without GL. The
    /// layout check (app/LayoutCheck.h) then looks at the scene and the
    /// picture: each finding is a test failure.
    bool screenshot(const std::string& path);
    /// Whether frames are drawn through headless GL (offscreenGL and a context could be made).
    bool hasGL() const { return _gl != nullptr; }

    /// The folder screenshots of the tests go to (in the build folder).
    static std::string screenshotFolder();

private:
    Options _options;
    std::unique_ptr<engine::testing::EngineHarness> _engine;
    std::unique_ptr<vn::testing::RecordingHost> _host;
    std::unique_ptr<AppDelegate> _app;
    engine::GLRenderer* _gl = nullptr;  // the process's shared headless renderer, or null
    engine::FakeHttpTransport* _http = nullptr;  // owned by the HTTP client
};

/// GoogleTest fixture with a freshly launched game per test.
class GameTest : public ::testing::Test {
protected:
    GameHarness game;
};
