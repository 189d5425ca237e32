/*
 * Steps one or two duel machines through simulated frames and keeps a log of what they ask of
 * their scene. DuelRig::advance() is the loop: in each frame it runs the shared scheduler, hands
 * over messages that are due, updates the scripted peer if there is one, then lets each side act
 * in _frame(). A machine's timers come back to it through the scheduler, and its messages go
 * through _post() into the rig's queue. Its other calls become text lines in DuelSide, where the
 * tests look them up by prefix.
 */
#include "tests/multiplayer/DuelRig.h"

#include <algorithm>

#include "foundation/Utils.h"

namespace dueltest {

namespace {

const char* newsName(DuelProtocol::RematchNews news) {
    switch (news) {
        case DuelProtocol::RematchNews::OpponentAsked: return "asked";
        case DuelProtocol::RematchNews::OpponentLeft: return "left";
        case DuelProtocol::RematchNews::WaitExpired: return "expired";
    }
    return "?";
}

}  // namespace

// --- one side ---------------------------------------------------------------------------

DuelSide::DuelSide(DuelRig& rig, DuelProtocol::Config config) : _rig(rig), _config(std::move(config)) {}

// The timer callbacks capture this side, so they have to go before it does. The rig declares
// _scheduler ahead of _sides, so the scheduler still exists when the sides are destroyed.
DuelSide::~DuelSide() { _rig._scheduler.unscheduleAllForTarget(this); }

// Old timers are dropped first, because their callbacks look up _machine when they fire and would
// reach the new machine. start() comes last, so that delegate calls made during it are not undone
// by the resets above. The call and message logs are kept, as they cover all scenes.
void DuelSide::_newScene(double now) {
    _rig._scheduler.unscheduleAllForTarget(this);
    _machine = std::make_unique<DuelProtocol>(*this, _config);
    _set.reset();
    ++_scenes;
    _replacePending = false;
    _sceneStart = now;
    _startAt = -1.0;
    _gameStarted = false;
    _answered = 0;
    _ended = false;
    _machine->start(now);
}

void DuelSide::_frame(double now) {
    // Checked before autoplay and _ended, because a rematch follows a finished match and must also
    // work for a side that the test plays by hand.
    if (_replacePending) {
        _newScene(now);
        return;
    }
    if (!autoplay || _ended) return;
    DuelProtocol& protocol = *_machine;
    // Relies on the declaration order of State: Leaving and whatever is declared after it stop the
    // automatic play.
    if (protocol.getState() >= DuelProtocol::State::Leaving) return;
    if (protocol.isLost() ||
        (protocol.getOwnAnswers() == DuelProtocol::kAnswers &&
         protocol.getOpponentAnswers() == DuelProtocol::kAnswers)) {
        _ended = true;
        protocol.matchEnded();
        return;
    }
    const bool ready = protocol.isPrepared() && (protocol.hasOpponentLook() || protocol.isComputer());
    if (!ready) return;
    // Fixed once, in the first ready frame; a negative value means not ready yet. With the
    // defaults and a side ready at 1.0 s, the game starts at 6.0 s and the answers go out at 9,
    // 12, 15, 18 and 21 s.
    if (_startAt < 0.0) _startAt = now + startAfter;
    if (!_gameStarted && now >= _startAt) {
        _gameStarted = true;
        protocol.gameStarted(now);
    }
    // Due times count from _startAt and not from the previous answer, so frame rounding does not
    // add up. At most one answer leaves per frame.
    if (_gameStarted && _answered < answers.size() &&
        now >= _startAt + answerInterval * static_cast<double>(_answered + 1)) {
        protocol.sendProgress(answers[_answered]);
        ++_answered;
    }
}

size_t DuelSide::count(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(_calls.begin(), _calls.end(),
                                             [&prefix](const std::string& call) { return call.starts_with(prefix); }));
}

std::string DuelSide::first(const std::string& prefix) const {
    for (const std::string& call : _calls) {
        if (call.starts_with(prefix)) return call;
    }
    return std::string();
}

std::vector<double> DuelSide::times(const std::string& prefix) const {
    std::vector<double> out;
    for (size_t i = 0; i < _calls.size(); ++i) {
        if (_calls[i].starts_with(prefix)) out.push_back(_callTimes[i]);
    }
    return out;
}

// Both vectors grow together here, which lets times() use one index for a line and its time.
void DuelSide::_record(const std::string& line) {
    _calls.push_back(line);
    _callTimes.push_back(_rig.now());
}

size_t DuelSide::sentCount(const std::string& msg) const {
    return static_cast<size_t>(
        std::count_if(_sent.begin(), _sent.end(), [&msg](const DuelPeer::Message& m) { return m.msg == msg; }));
}

bool DuelSide::timerRunning(DuelProtocol::Timer timer) const {
    return _rig._scheduler.isScheduled(DuelProtocol::timerName(timer), this);
}

void DuelSide::sendDuelMessage(const std::string& msg, const std::string& data) {
    _sent.push_back({msg, data, _rig.now()});
    _rig._post(this, msg, data);
}

// The key is the timer's name plus this side as target, so two sides can run the same timer on one
// scheduler.
void DuelSide::startTimer(DuelProtocol::Timer timer, float interval, unsigned int repeat, float delay) {
    _rig._scheduler.schedule([this, timer](float) { _machine->onTimer(timer, _rig.now()); }, this, nullptr,
                             interval, repeat, delay, false, DuelProtocol::timerName(timer));
}

void DuelSide::stopTimer(DuelProtocol::Timer timer) { _rig._scheduler.unschedule(DuelProtocol::timerName(timer), this); }

void DuelSide::prepareMatch(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) {
    // The id list is read before the next line moves the set away.
    _record("prepare " + Utils::intToString(mode) + " " + (set ? set->getIdListText() : "null"));
    _set = std::move(set);
}

void DuelSide::showOpponentLook(const std::string& plainLook) { _record("look " + plainLook); }

void DuelSide::opponentAnswered(bool right, int answered) {
    _record(std::string("answer ") + (right ? "1 " : "0 ") + Utils::intToString(answered));
}

void DuelSide::matchLost(DuelProtocol::Loss why) { _record(std::string("lost ") + DuelProtocol::lossName(why)); }

void DuelSide::rematchNews(DuelProtocol::RematchNews news) { _record(std::string("news ") + newsName(news)); }

void DuelSide::startRematch() {
    _record("rematch");
    // Only a flag, because the machine is still running the method that called this; _newScene()
    // would destroy it in mid-call.
    _replacePending = true;
}

// --- the rig ------------------------------------------------------------------------------

DuelProtocol::Config DuelRig::ownConfig() {
    DuelProtocol::Config config;
    config.ownLook = Utils::b64Encode("2,0,-1,-1,-1,0,");
    return config;
}

DuelRig::DuelRig(DuelPeer::Options peer, DuelProtocol::Config game) {
    _sides.push_back(std::make_unique<DuelSide>(*this, std::move(game)));
    _peer = std::make_unique<DuelPeer>(std::move(peer), [this](const std::string& msg, const std::string& data) {
        _sides[0]->machine().receive(msg, data, _now);
    });
    // The machine must exist before the peer starts, since the peer's callback goes straight to
    // machine().
    _sides[0]->_newScene(_now);
    _peer->start(_now);
}

DuelRig::DuelRig(DuelProtocol::Config a, DuelProtocol::Config b) {
    _sides.push_back(std::make_unique<DuelSide>(*this, std::move(a)));
    _sides.push_back(std::make_unique<DuelSide>(*this, std::move(b)));
    // Started only after both sides are in the list, because _post() finds the receiver by the
    // number of sides.
    for (auto& side : _sides) side->_newScene(_now);
}

std::unique_ptr<DuelRig> DuelRig::computer() {
    // Uses new because make_unique cannot reach the private constructor.
    std::unique_ptr<DuelRig> rig(new DuelRig());
    DuelProtocol::Config config = ownConfig();
    config.computer = true;
    rig->_sides.push_back(std::make_unique<DuelSide>(*rig, std::move(config)));
    rig->_sides[0]->_newScene(rig->_now);
    return rig;
}

void DuelRig::_post(const DuelSide* from, const std::string& msg, const std::string& data) {
    int to = -1;
    if (_sides.size() == 2) to = from == _sides[0].get() ? 1 : 0;
    // The time stored here is the arrival, while the sender's own log holds the time of sending.
    _inFlight.push_back({to, {msg, data, _now + latency}});
}

void DuelRig::deliver(const std::string& msg, const std::string& data) { game().machine().receive(msg, data, _now); }

void DuelRig::advance(double seconds) {
    // Half a frame of margin absorbs rounding in the summed frame times. advance(1.0) from 0 ends
    // at about 0.992, so frame 60 still runs and a 61st does not. Less than half a frame moves
    // nothing.
    const double end = _now + seconds - kFrame / 2;
    while (_now < end) {
        _now += kFrame;
        _scheduler.update(static_cast<float>(kFrame));
        // In order of sending; a message that is not due holds back the ones behind it.
        while (!_inFlight.empty() && _inFlight.front().message.time <= _now) {
            // The receiver may post a reply during delivery. With latency 0 that reply is already
            // due and is handled by this same loop, within the frame.
            const InFlight next = _inFlight.front();
            _inFlight.pop_front();
            if (next.to < 0) {
                if (_peer) _peer->receive(next.message.msg, next.message.data, _now);
            } else {
                _sides[static_cast<size_t>(next.to)]->machine().receive(next.message.msg, next.message.data, _now);
            }
        }
        if (_peer) _peer->update(_now);
        for (auto& side : _sides) side->_frame(_now);
    }
}

}  // namespace dueltest
