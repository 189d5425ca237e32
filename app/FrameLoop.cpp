/*
 * Drives the director one frame at a time until a frame limit, a finished script or a closed view
 * ends the loop. Each step checks those stops, polls the view, settles dt from one of three
 * clocks, then hands the same dt to the script and the director. The pacing state lives in two
 * separate "last time" fields, where a negative value means no frame has been timed yet.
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

std::string FrameLoop::setRealPace(bool real) {
    if (!_settings.fast) return real ? "" : "the program runs on real time (no --fast); it cannot go fast";
    // Only a real change drops the old baseline; otherwise the first paced frame would count the
    // time spent running fast.
    if (real != _realPace) _lastRealTime = -1.0;
    _realPace = real;
    return "";
}

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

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
        // Polling may have just closed the window, so this is asked again before any time passes.
        if (view->windowShouldClose()) return false;
    }

    const double interval = director->getAnimationInterval();
    double dt = interval;
    if (_settings.fast && _realPace) {
        // The virtual clock keeps step with the real one: wait out the interval, then move by what passed.
        const double now = steadySeconds();
        if (_lastRealTime >= 0.0) {
            const double due = _lastRealTime + interval;
            if (now < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
            const double after = steadySeconds();
            // With a 1/60 s interval and 5 ms already gone, it sleeps about 11.7 ms and dt is
            // about 0.0167; a 2 s stall yields 0.25.
            dt = std::clamp(after - _lastRealTime, 0.0, kMaxFrameSeconds);
            _lastRealTime = after;
        } else {
            _lastRealTime = now;
        }
        engine::Clock::advance(dt);
    } else if (_settings.fast) {
        engine::Clock::advance(dt);
    } else {
        const double now = engine::Clock::frameTime();
        if (_lastTime >= 0.0) {
            // Keep the frame rate: wait out the rest of this frame's interval.
            const double due = _lastTime + interval;
            if (now < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
            const double after = engine::Clock::frameTime();
            dt = std::clamp(after - _lastTime, 0.0, kMaxFrameSeconds);
            _lastTime = after;
        } else {
            _lastTime = now;
        }
    }

    if (_player) {
        _player->beforeFrame(static_cast<float>(dt));
        // A script that ends here leaves this frame undrawn and uncounted, though the clock has
        // already moved.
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
