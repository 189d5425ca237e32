/*
 * Drives a parsed script as a small state machine, stepped once ahead of each engine frame.
 * beforeFrame first moves on the command that is still taking frames, as told by _phase; once that
 * one is over it hands the following commands to _start until one needs a frame, one fails or the
 * script ends. _start acts or checks at once and, for a command that takes time, sets the phase
 * and the data it reads later: _elapsed, _tapPoint or _fileDeadline. _fail and _finish change
 * _state, which ends the loop and turns later calls into no-ops.
 */
#include "app/ScriptPlayer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/LayoutCheck.h"
#include "app/NodeQuery.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"

namespace app {

namespace {

using Kind = ScriptCommand::Kind;
using engine::Director;
using engine::Vec2;

constexpr int kFinger = 0;
// Passed to _touch as a plain int, because the class declaration in the header does not know this
// enum.
enum TouchPhase { kBegan, kMoved, kEnded };
// Frame times are sums of floats; a wait of exactly N frames must not need N + 1.
constexpr double kTimeEpsilon = 1e-6;

/// The folders a file written by a script goes into.
void makeParentFolder(const std::string& file) {
    // The error code keeps create_directories from throwing. Its value is dropped: if the folder
    // is missing, opening the file fails and the calling command reports that.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare name such as "tree.txt" has an empty parent and needs no folder.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, ScriptHooks hooks, std::string scriptName)
    : _script(std::move(script)), _hooks(std::move(hooks)), _name(std::move(scriptName)) {
    // A script with parse errors starts out Failed, so beforeFrame runs none of it; the message
    // carries the first error only.
    if (!_script.ok()) {
        _state = State::Failed;
        _failure = _name + ":" + _script.errors.front().describe();
    }
}

void ScriptPlayer::_touch(int phase, const Vec2& location) {
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        VQ_WARN("Script input without a view is dropped.");
        return;
    }
    if (phase == kBegan) view->handleTouchBegan(kFinger, location);
    if (phase == kMoved) view->handleTouchMoved(kFinger, location);
    if (phase == kEnded) view->handleTouchEnded(kFinger, location);
}

// Looks the node up afresh on each call, so no node pointer is kept across frames in which the
// scene may change. An absent node and a hidden one both give false.
bool ScriptPlayer::_nodeShows(const std::string& reference) {
    engine::Node* node = resolveNodeReference(Director::getInstance()->getRunningScene(), reference);
    return node && isEffectivelyVisible(node);
}

// Wraps the reason in a ScriptError so that run-time failures read like parse errors. Resetting
// the phase does not let the loop go on, since it also asks for State::Running.
void ScriptPlayer::_fail(const ScriptCommand& cmd, const std::string& reason) {
    _state = State::Failed;
    _failure = _name + ":" + ScriptError{cmd.line, cmd.source, reason}.describe();
    _phase = Phase::Idle;
}

void ScriptPlayer::_finish() {
    _state = State::Finished;
    _phase = Phase::Idle;
}

void ScriptPlayer::beforeFrame(float dt) {
    if (_state != State::Running) return;

    // Continue the command that is taking frames.
    switch (_phase) {
    case Phase::Idle:
        break;
    case Phase::Waiting:
        _elapsed += dt;
        // Example: seconds 0.3 and dt 0.1, both floats. Three frames add up to about 0.3000000045,
        // just below the stored 0.3000000119; without the epsilon a fourth frame would be needed.
        if (_elapsed + kTimeEpsilon < _current->seconds) return;
        _phase = Phase::Idle;
        break;
    case Phase::WaitingForNode: {
        _elapsed += dt;
        const bool wantShown = _current->kind == Kind::WaitFor;
        // The node is tested before the time limit, so a change that comes with the very last
        // frame still counts. With a limit of 0 the node is looked at once in _start and once more
        // here before the line fails.
        if (_nodeShows(_current->argument) == wantShown) {
            _phase = Phase::Idle;
            break;
        }
        if (_elapsed + kTimeEpsilon >= _current->seconds) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", static_cast<double>(_current->seconds));
            _fail(*_current, "node '" + _current->argument + (wantShown ? "' did not show" : "' did not go") +
                                 " within " + limit + " s");
        }
        return;
    }
    case Phase::WaitingForFile: {
        std::error_code ec;
        // An error while looking counts as "not there yet" and the wait goes on until the
        // deadline.
        if (std::filesystem::exists(_current->argument, ec)) {
            _phase = Phase::Idle;
            // _start switched to real time for this wait; go back to fast frames unless the script
            // itself asked for the real pace.
            if (_hooks.setPace && !_realPace) _hooks.setPace(false);
            break;
        }
        if (std::chrono::steady_clock::now() >= _fileDeadline) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", static_cast<double>(_current->seconds));
            _fail(*_current, "file '" + _current->argument + "' did not appear within " + limit + " s");
        }
        return;
    }
    case Phase::TapDown:
        // The finger lifts where it went down, even if the node has moved during the frame in
        // between.
        _touch(kEnded, _tapPoint);
        _phase = Phase::Settle;
        return;
    case Phase::Settle:
        _phase = Phase::Idle;
        break;
    case Phase::Dragging: {
        _elapsed += dt;
        const ScriptCommand& c = *_current;
        const Vec2 from(c.x1, c.y1), to(c.x2, c.y2);
        // The last step sends the exact end point instead of an interpolated one, then lifts the
        // finger there. A drag of 0 seconds ends here on its first frame, so the division below
        // never sees a zero.
        if (_elapsed + kTimeEpsilon >= c.seconds) {
            _touch(kMoved, to);
            _touch(kEnded, to);
            _phase = Phase::Settle;
        } else {
            // Example: from (0, 0) to (100, 0) in 0.5 s, after a frame of 0.25 s: t is 0.5 and the
            // finger moves to (50, 0).
            const float t = static_cast<float>(_elapsed / c.seconds);
            _touch(kMoved, from + (to - from) * t);
        }
        return;
    }
    }

    // Commands that need no frame run back to back within one call. Both conditions matter: a
    // failure leaves the phase Idle, so only the state stops the loop then.
    while (_state == State::Running && _phase == Phase::Idle) {
        if (_next >= _script.commands.size()) {
            _finish();
            return;
        }
        // _next moves on before the command starts, so a command that waits is continued through
        // its phase and not started again. _current points into _script.commands, which must
        // therefore stay unchanged while the script plays.
        const ScriptCommand& cmd = _script.commands[_next++];
        _current = &cmd;
        if (!_start(cmd)) return;
    }
}

bool ScriptPlayer::_start(const ScriptCommand& cmd) {
    Director* director = Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    switch (cmd.kind) {
    case Kind::Wait:
        _elapsed = 0.0;
        if (cmd.seconds <= 0.f) return true;
        _phase = Phase::Waiting;
        return false;
    case Kind::WaitFor:
    case Kind::WaitGone:
        _elapsed = 0.0;
        // The comparison serves both kinds: wait-for is done when the node shows (true == true),
        // wait-gone when it does not (false == false). Done at once means no frame is spent.
        if (_nodeShows(cmd.argument) == (cmd.kind == Kind::WaitFor)) return true;
        _phase = Phase::WaitingForNode;
        return false;
    case Kind::TapPoint:
    case Kind::TapNode: {
        Vec2 point(cmd.x1, cmd.y1);
        // Only a tap on a node is checked for reach; a tap on a point is sent with the coordinates
        // as given.
        if (cmd.kind == Kind::TapNode) {
            engine::Node* node = resolveNodeReference(scene, cmd.argument);
            if (!node) {
                _fail(cmd, "no node '" + cmd.argument + "' in the running scene");
                // True after a failure does not mean success, only that no frames are awaited;
                // beforeFrame sees the Failed state and stops.
                return true;
            }
            point = tapPoint(node);
            // A finger reaches only what shows on the screen.
            const engine::GLView* view = director->getOpenGLView();
            const engine::Size frame = view ? view->getFrameSize() : engine::Size::ZERO;
            if (const std::string reason = untappableReason(node, point, frame); !reason.empty()) {
                _fail(cmd, "no finger can tap '" + cmd.argument + "': " + reason);
                return true;
            }
        }
        _tapPoint = point;
        _touch(kBegan, point);
        _phase = Phase::TapDown;
        return false;
    }
    case Kind::Drag:
        _elapsed = 0.0;
        _touch(kBegan, Vec2(cmd.x1, cmd.y1));
        _phase = Phase::Dragging;
        return false;
    case Kind::Back:
        // Press and release both arrive before the same frame.
        if (engine::GLView* view = director->getOpenGLView()) {
            view->handleKeyPressed(engine::KeyCode::KEY_BACK);
            view->handleKeyReleased(engine::KeyCode::KEY_BACK);
        }
        _phase = Phase::Settle;
        return false;
    case Kind::Background:
        // Without the hook the command does nothing but let its frame pass, unlike the hooks whose
        // absence fails the line.
        if (_hooks.enterBackground) _hooks.enterBackground();
        _phase = Phase::Settle;
        return false;
    case Kind::Foreground:
        if (_hooks.enterForeground) _hooks.enterForeground();
        _phase = Phase::Settle;
        return false;
    case Kind::Shot: {
        const std::string error = _hooks.screenshot ? _hooks.screenshot(cmd.argument) : "screenshots are not available";
        if (!error.empty()) {
            _fail(cmd, error);
            return true;
        }
        // Stays null when the shots are not really drawn; the layout check then has only the scene
        // and the window size. The picture is read back from the file, so the hook must have
        // written it before this.
        engine::RefPtr<engine::Image> picture;
        if (_hooks.screenshotsAreDrawn) {
            std::error_code ec;
            picture = engine::Image::createWithFile(std::filesystem::absolute(cmd.argument, ec).string());
        }
        const std::vector<layout::Finding> findings = layout::check(scene, director->getWinSize(), picture.get());
        if (!findings.empty()) _fail(cmd, "the layout check found:\n" + layout::describe(findings));
        return true;
    }
    case Kind::Dump: {
        makeParentFolder(cmd.argument);
        std::ofstream out(cmd.argument, std::ios::binary | std::ios::trunc);
        out << dumpNodeTree(scene);
        // One test covers a file that did not open and a write that failed, since the stream keeps
        // its error state until here.
        if (!out.flush()) _fail(cmd, "cannot write '" + cmd.argument + "'");
        return true;
    }
    case Kind::ExpectScene: {
        const std::string actual = scene ? scene->getTypeName() : "(no scene)";
        if (actual != cmd.argument) _fail(cmd, "the running scene is " + actual);
        return true;
    }
    case Kind::ExpectNode: {
        engine::Node* node = resolveNodeReference(scene, cmd.argument);
        if (!node) {
            _fail(cmd, "no node '" + cmd.argument + "'");
        } else if (!isEffectivelyVisible(node)) {
            _fail(cmd, "node '" + cmd.argument + "' is not visible");
        }
        return true;
    }
    case Kind::ExpectNoNode: {
        engine::Node* node = resolveNodeReference(scene, cmd.argument);
        // A node that exists but is hidden passes, the counterpart of expect-node, which fails on
        // it.
        if (node && isEffectivelyVisible(node)) _fail(cmd, "node '" + cmd.argument + "' is there and visible");
        return true;
    }
    case Kind::ExpectStore: {
        if (!_hooks.storeValue) {
            _fail(cmd, "the store cannot be read here");
            return true;
        }
        const std::optional<std::string> actual = _hooks.storeValue(cmd.argument);
        // Compared as text, so "05" differs from "5". An absent key differs from any expected
        // value, the empty text included.
        if (actual != cmd.argument2) {
            _fail(cmd, "store key '" + cmd.argument + "' is " + (actual ? "'" + *actual + "'" : "absent") +
                           ", expected '" + cmd.argument2 + "'");
        }
        return true;
    }
    case Kind::HostEvent: {
        const std::string error = _hooks.hostEvent ? _hooks.hostEvent(cmd.argument, cmd.argument2, cmd.data)
                                                   : "no host to send events";
        if (!error.empty()) {
            _fail(cmd, error);
            return true;
        }
        _phase = Phase::Settle;
        return false;
    }
    case Kind::DuelComputer: {
        const std::string error = _hooks.startComputerDuel ? _hooks.startComputerDuel() : "no duels here";
        if (!error.empty()) {
            _fail(cmd, error);
            return true;
        }
        _phase = Phase::Settle;
        return false;
    }
    case Kind::WaitFile: {
        std::error_code ec;
        if (std::filesystem::exists(cmd.argument, ec)) return true;
        // The deadline is on the steady clock and not a sum of dt, as another process does not
        // follow the game's frame time. The cast turns fractional seconds into the clock's own
        // ticks.
        _fileDeadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(cmd.seconds));
        _phase = Phase::WaitingForFile;
        // Waiting on another process, the game runs on real time: a fast loop would race
        // through its timers (a search's time-out, a duel's keepalive) while the other catches up.
        if (_hooks.setPace) _hooks.setPace(true);
        return false;
    }
    case Kind::Touch: {
        makeParentFolder(cmd.argument);
        // Append mode creates a missing file and leaves the content of an existing one alone.
        std::ofstream out(cmd.argument, std::ios::binary | std::ios::app);
        if (!out) _fail(cmd, "cannot make '" + cmd.argument + "'");
        return true;
    }
    case Kind::Pace: {
        // Any argument other than "real" asks for the fast pace. The choice is remembered only if
        // the hook accepts it, because wait-file returns to it later.
        const bool real = cmd.argument == "real";
        const std::string error = _hooks.setPace ? _hooks.setPace(real) : "the pace cannot change here";
        if (!error.empty()) _fail(cmd, error);
        else _realPace = real;
        return true;
    }
    case Kind::ExpectText:
        if (!findVisibleLabelWithText(scene, cmd.argument)) _fail(cmd, "no visible label shows this text");
        return true;
    case Kind::Quit:
        // Commands after a quit are not run, as the loop ends with the state.
        _finish();
        return true;
    }
    return true;
}

}  // namespace app
