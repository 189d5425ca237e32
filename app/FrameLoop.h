#pragma once
// The program's frame loop around Director::mainLoop, shared by the program
// and the tests (which run it on a null view).
//
// A frame: the view's native input -> the script's input and checks ->
// Director::mainLoop(dt). In fast mode the engine clock is virtual and every
// frame advances it by exactly one frame interval without waiting; otherwise
// dt is the real time since the last frame and the loop sleeps to keep the
// frame rate. The interval is the director's animation interval (1/60 s).
// A fast loop can be paced on real time for a while (setRealPace, a script's
// "pace real"): the clock stays virtual but moves by the real time each frame
// took, so it keeps step with other processes.

#include <cstdint>
#include <functional>
#include <string>

namespace app {

class ScriptPlayer;

struct FrameLoopSettings {
    bool fast = false;
    /// Stop after this many frames; 0 = no limit.
    uint64_t maxFrames = 0;
};

class FrameLoop {
public:
    explicit FrameLoop(FrameLoopSettings settings);

    /// Not owned; the loop stops when the script is done.
    void setScriptPlayer(ScriptPlayer* player) { _player = player; }
    /// Fast loops only: frames take real time (true) or none (false). Returns ""
    /// or why not (a loop on real time cannot go fast).
    std::string setRealPace(bool real);
    /// Called once after the first frame was drawn (start-up timing).
    void setFirstFrameCallback(std::function<void()> callback) { _firstFrame = std::move(callback); }

    /// Runs one frame; false when the loop is over (view closed, script done,
    /// frame limit reached) and nothing ran.
    bool step();
    /// Runs frames until step() returns false.
    void run();

    uint64_t getFrameCount() const { return _frames; }

private:
    bool _shouldStop() const;

    FrameLoopSettings _settings;
    ScriptPlayer* _player = nullptr;
    std::function<void()> _firstFrame;
    uint64_t _frames = 0;
    double _lastTime = -1.0;
    bool _realPace = false;
    /// Real seconds (steady clock) of the last frame under a real pace; < 0 before the first.
    double _lastRealTime = -1.0;
};

}  // namespace app
