#pragma once
// Runs the duel protocol without a scene: the game's machine against a
// scripted DuelPeer, or two machines against each other, on one
// engine::Scheduler and a virtual time that only advance() moves (frames of
// 1/60 s). Messages between the two sides take `latency` seconds (the peer
// adds its own); each side's timers run on the scheduler as the scene's would.
//
// A DuelSide stands in for the match scene: it records every delegate call as
// one line and plays like a player when autoplay is on (the rounds start
// startAfter seconds after the set and the look are in, one answer every
// answerInterval seconds, the end sequence once both sides have five answers
// or the match is lost). A rematch replaces its machine in the next frame, as
// a new scene would, and counts a scene (each charges the duel's energy).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "multiplayer/DuelProtocol.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "tests/support/DuelPeer.h"

namespace dueltest {

class DuelRig;

class DuelSide : public DuelProtocol::Delegate {
public:
    DuelSide(DuelRig& rig, DuelProtocol::Config config);
    ~DuelSide() override;

    DuelProtocol& machine() { return *_machine; }
    /// One line per delegate call, all scenes: "prepare <mode> <id list text>",
    /// "look <plain>", "answer <0|1> <n>", "lost <loss>", "news asked|left|expired", "rematch".
    const std::vector<std::string>& calls() const { return _calls; }
    /// Calls whose line starts with prefix.
    size_t count(const std::string& prefix) const;
    /// The first call line starting with prefix, or "".
    std::string first(const std::string& prefix) const;
    /// When the calls whose line starts with prefix came.
    std::vector<double> times(const std::string& prefix) const;
    /// Messages this side sent, all scenes (time = when sent).
    const std::vector<DuelPeer::Message>& sent() const { return _sent; }
    size_t sentCount(const std::string& msg) const;
    /// The set of this scene's prepared match, or null.
    const MultiplayerContentHelper* set() const { return _set.get(); }
    /// Scenes made: 1, plus one per rematch.
    int scenes() const { return _scenes; }
    bool timerRunning(DuelProtocol::Timer timer) const;
    /// When the current scene was made.
    double sceneStart() const { return _sceneStart; }

    bool autoplay = true;
    std::vector<bool> answers{true, true, false, true, true};
    double startAfter = 5.0;
    double answerInterval = 3.0;
    int keepAliveValue = 7;

    // DuelProtocol::Delegate
    void sendDuelMessage(const std::string& msg, const std::string& data) override;
    void startTimer(DuelProtocol::Timer timer, float interval, unsigned int repeat, float delay) override;
    void stopTimer(DuelProtocol::Timer timer) override;
    void prepareMatch(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) override;
    void showOpponentLook(const std::string& plainLook) override;
    void opponentAnswered(bool right, int answered) override;
    void matchLost(DuelProtocol::Loss why) override;
    void rematchNews(DuelProtocol::RematchNews news) override;
    void startRematch() override;
    int keepAliveSeconds() override { return keepAliveValue; }

private:
    friend class DuelRig;
    void _newScene(double now);
    void _frame(double now);

    DuelRig& _rig;
    DuelProtocol::Config _config;
    std::unique_ptr<DuelProtocol> _machine;
    std::unique_ptr<MultiplayerContentHelper> _set;
    void _record(const std::string& line);

    std::vector<std::string> _calls;
    std::vector<double> _callTimes;
    std::vector<DuelPeer::Message> _sent;
    int _scenes = 0;
    bool _replacePending = false;
    // This scene's play.
    double _sceneStart = 0.0;
    double _startAt = -1.0;
    bool _gameStarted = false;
    size_t _answered = 0;
    bool _ended = false;
};

class DuelRig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    /// The game against a scripted peer; both scenes start at time 0.
    explicit DuelRig(DuelPeer::Options peer, DuelProtocol::Config game = ownConfig());
    /// Two machines against each other.
    DuelRig(DuelProtocol::Config a, DuelProtocol::Config b);
    /// A computer match: one machine, nothing to talk to.
    static std::unique_ptr<DuelRig> computer();

    /// The game's look in these tests: an adult with hat 0.
    static DuelProtocol::Config ownConfig();

    void advance(double seconds);
    double now() const { return _now; }

    DuelSide& game() { return *_sides[0]; }
    DuelSide& other() { return *_sides[1]; }
    DuelPeer& peer() { return *_peer; }
    engine::Scheduler& scheduler() { return _scheduler; }

    /// Seconds a message from one machine takes to reach the other side.
    double latency = 0.0;

    /// Hands a message to the game's machine now, as if the opponent sent it.
    void deliver(const std::string& msg, const std::string& data);

private:
    friend class DuelSide;
    DuelRig() = default;
    void _post(const DuelSide* from, const std::string& msg, const std::string& data);

    struct InFlight {
        int to;  // side index, or -1 for the peer
        DuelPeer::Message message;
    };

    engine::Scheduler _scheduler;
    double _now = 0.0;
    std::vector<std::unique_ptr<DuelSide>> _sides;
    std::unique_ptr<DuelPeer> _peer;
    std::deque<InFlight> _inFlight;
};

}  // namespace dueltest
