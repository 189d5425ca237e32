#pragma once
// Drives the engine headless for tests: a clean director with a NullGLView
// (720 × 1280 at 320 dpi unless set), the null renderer, the virtual clock, a
// fixed random seed and a temporary writable folder that is removed again.
//
// Time only moves in advance(), in whole frames of FRAME_DT seconds. Input is
// injected through the view as the desktop program would (world coordinates).
// Node paths are names separated by '/', starting below the running scene.

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Types.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"

namespace engine {
class Director;
class Node;
class NullGLView;
class NullRenderer;
class Scene;
}  // namespace engine

namespace engine::testing {

class EngineHarness {
public:
    static constexpr double FRAME_DT = 1.0 / 60.0;

    struct Options {
        Size frameSize{720.f, 1280.f};
        float dpi = 320.f;
        uint32_t seed = Random::DEFAULT_SEED;
        double wallTime = Clock::DEFAULT_VIRTUAL_WALL_TIME;
    };

    EngineHarness();
    explicit EngineHarness(const Options& options);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    Director* director() const;
    NullGLView* view() const { return _view; }
    NullRenderer& renderer() const { return *_renderer; }
    /// The temporary writable folder (ends with '/').
    const std::string& writablePath() const { return _writablePath; }
    /// Changes the view's frame (scenes created afterwards take the new size).
    void setFrameSize(const Size& size);
    void setDpi(float dpi);

    void runWithScene(Scene* scene);
    Scene* runningScene() const;

    /// Runs whole frames covering seconds (at least one when seconds > 0).
    void advance(double seconds);
    /// Runs exactly n frames.
    void frames(int n);

    void touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id, const Vec2& point);
    /// Finger 0 down, one frame, up at the same point.
    void tap(const Vec2& point);
    /// Taps the centre of the node at path; fails the test (and returns false) when missing.
    bool tap(const std::string& path);
    /// Finger 0 from one point to another in steps, one frame apart.
    void drag(const Vec2& from, const Vec2& to, int steps = 4);
    void backKey();

    /// Calls the hook if set, else the installed Application (if any).
    void background();
    void foreground();
    void setBackgroundHook(std::function<void()> hook) { _backgroundHook = std::move(hook); }
    void setForegroundHook(std::function<void()> hook) { _foregroundHook = std::move(hook); }

    /// Node at a path of names from the running scene ("" is the scene), or null.
    Node* findNode(const std::string& path) const;
    /// First visible node with that name, pre-order from the running scene (visible subtrees only).
    Node* findFirstByName(const std::string& name) const;
    /// Centre of a node's content rectangle in world coordinates.
    static Vec2 worldCenter(const Node* node);

    /// JSON of the tree (the running scene by default): type, name, world
    /// position, size, visible, opacity, description and children.
    std::string dumpTree(const Node* root = nullptr) const;

private:
    void _setUp(const Options& options);

    NullGLView* _view = nullptr;      // retained
    NullRenderer* _renderer = nullptr;  // owned
    std::string _writablePath;
    std::function<void()> _backgroundHook;
    std::function<void()> _foregroundHook;
};

/// GoogleTest fixture with a fresh harness per test.
class EngineTest : public ::testing::Test {
protected:
    EngineHarness harness;
};

}  // namespace engine::testing
