/*
 * Runs frames one at a time. Each step checks the stop conditions, polls the view, works out dt,
 * lets the script act and then drives the director. Because the stop conditions come first, a
 * limit of N never gives more than N frames.
 */
#include "app/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/ScriptPlayer.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/platform/GLView.h"

namespace app {

namespace {
// A long stall (a debugger, a suspended laptop) must not become one giant step.
constexpr double kMaxFrameSeconds = 0.25;
}  // namespace

FrameLoop::FrameLoop(FrameLoopSettings settings) : _settings(settings) {}

bool FrameLoop::_shouldStop() const {
    if (_settings.maxFrames > 0 && _frames >= _settings.maxFrames) return true;
    if (_player && _player->isDone()) return true;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view && view->windowShouldClose();
}

bool FrameLoop::step() {
    engine::Director* director = engine::Director::getInstance();
    if (_shouldStop()) return false;
    if (engine::GLView* view = director->getOpenGLView()) {
        view->pollEvents();
        // Polling may just have delivered the close request, so it is tested again before time
        // passes.
        if (view->windowShouldClose()) return false;
    }

    const double interval = director->getAnimationInterval();
    double dt = interval;
    if (_settings.fast) {
        engine::Clock::advance(dt);
    } else {
        const double now = engine::Clock::frameTime();
        if (_lastTime >= 0.0) {
            // Keep the frame rate: wait out the rest of this frame's interval.
            const double due = _lastTime + interval;
            if (now < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
            const double after = engine::Clock::frameTime();
            dt = std::clamp(after - _lastTime, 0.0, kMaxFrameSeconds);
            // Taken from the actual wake-up, not from due, so a late frame is not made up by
            // shorter ones later.
            _lastTime = after;
        } else {
            _lastTime = now;
        }
    }

    if (_player) {
        _player->beforeFrame(static_cast<float>(dt));
        // A script that ends in beforeFrame stops the loop before this frame is drawn or counted.
        if (_player->isDone()) return false;
    }
    director->mainLoop(static_cast<float>(dt));
    ++_frames;
    if (_frames == 1 && _firstFrame) _firstFrame();
    return true;
}

void FrameLoop::run() {
    while (step()) {
    }
}

}  // namespace app
