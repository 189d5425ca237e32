#pragma once
// Plays a Script against the running engine, one frame at a time.
//
// The program (or a test) calls beforeFrame(dt) ahead of every
// Director::mainLoop(dt). Commands that take no time (expectations, shots,
// dumps) run back to back; input commands take frames: a tap is a touch down,
// one frame, the touch up and one more frame, so whatever the tap triggered
// (a scene replacement included) has happened before the next command; back,
// background, foreground, host-event and duel-computer also let one frame pass; wait-file
// lets frames pass until its file is there. Input goes through the
// director's view (finger 0); the running scene comes from the director.
// A tap by name or path is one a finger could make, or the line fails: the
// node and its ancestors are visible and its tap point lies inside the frame.
//
// The first failed expectation stops the play with status 1 and a message
// naming the line; the end of the script or "quit" stops it with status 0.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/Script.h"
#include "engine/base/Types.h"

namespace app {

/// What the player cannot do through the director alone.
struct ScriptHooks {
    /// Writes a PNG of the last drawn frame; returns "" or the reason it failed.
    /// Every shot is then looked at by the layout check (app/LayoutCheck.h):
    /// a finding fails the line.
    std::function<std::string(const std::string& path)> screenshot;
    /// The shots hold what was really drawn (not blank pictures of a run
    /// without GL), so the check also reads the labels' pixels in them.
    bool screenshotsAreDrawn = false;
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
    /// Hands (module, event, data) to the game the way its host sends events;
    /// returns "" or the reason it could not. Unset: host-event fails.
    std::function<std::string(const std::string& module, const std::string& event, const std::string& data)>
        hostEvent;
    /// The store's live value of key as text (integers in decimal), nullopt
    /// when the key is absent. Unset: expect-store fails.
    std::function<std::optional<std::string>(const std::string& key)> storeValue;
    /// Replaces the running scene by a duel against the computer; returns ""
    /// or the reason it could not. Unset: duel-computer fails.
    std::function<std::string()> startComputerDuel;
    /// Frames from now on take real time (true) or run fast (false); returns ""
    /// or the reason it cannot. Unset: pace fails.
    std::function<std::string(bool real)> setPace;
};

class ScriptPlayer {
public:
    enum class State { Running, Finished, Failed };

    /// The script must have parsed without errors (check Script::ok() first).
    ScriptPlayer(Script script, ScriptHooks hooks, std::string scriptName = "script");

    /// Runs the commands due before the next frame of dt seconds.
    void beforeFrame(float dt);

    State getState() const { return _state; }
    bool isDone() const { return _state != State::Running; }
    /// 0 while running or after a clean end, 1 after a failure.
    int getExitStatus() const { return _state == State::Failed ? 1 : 0; }
    /// The failure, "NAME:LINE: SOURCE: REASON"; empty otherwise.
    const std::string& getFailure() const { return _failure; }

private:
    enum class Phase { Idle, Waiting, WaitingForNode, WaitingForFile, TapDown, Dragging, Settle };

    /// Runs one command; returns false when it must wait for frames.
    bool _start(const ScriptCommand& cmd);
    void _fail(const ScriptCommand& cmd, const std::string& reason);
    void _finish();
    void _touch(int phase, const engine::Vec2& location);
    /// The node of reference is in the running scene and visible.
    static bool _nodeShows(const std::string& reference);

    Script _script;
    ScriptHooks _hooks;
    std::string _name;
    size_t _next = 0;
    State _state = State::Running;
    std::string _failure;

    Phase _phase = Phase::Idle;
    double _elapsed = 0.0;
    const ScriptCommand* _current = nullptr;
    engine::Vec2 _tapPoint;
    /// The pace the script chose ("pace real"); a wait-file runs on real time and returns to it.
    bool _realPace = false;
    /// When a wait-file gives up (steady clock).
    std::chrono::steady_clock::time_point _fileDeadline;
};

}  // namespace app
