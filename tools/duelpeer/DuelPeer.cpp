/*
 * Plays one side of a duel from outside calls alone: receive() turns an incoming message into
 * state changes, timers and queued replies, and update() runs the due timers and then delivers the
 * messages that are ripe. Replies, timers and deliberate sends all pass through _queue() into one
 * outbox, which adds the latency and drops everything once the peer is silent or gone. Timers
 * carry a tag so that a whole kind can be cancelled, even from inside its own run. A scene goes
 * from handshake to rolls, host decision, set and answers; an agreed rematch leads from receive()
 * back into start(), which resets the scene but keeps the outbox and both logs.
 */
#include "tools/duelpeer/DuelPeer.h"

#include <algorithm>
#include <cstdlib>

#include <rapidjson/document.h>

#include "engine/core/Random.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelProtocol.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "platform/JsonEscape.h"

namespace {

using P = DuelProtocol;

// Tags of the peer's scene timers.
constexpr const char* kInitMPTask = "initMP";
constexpr const char* kKeepAliveTask = "keepalive";
constexpr const char* kPollTask = "poll";
constexpr const char* kAnswerTask = "answer";
constexpr const char* kFaultTask = "fault";
constexpr const char* kRematchTask = "rematch";
constexpr const char* kFloodTask = "flood";

// In seconds. The first initMP and keepalive delays count from the scene's start, kPollFirst from
// the arrival of a "decideRoll". kRepeat also serves as the wait before the second look of
// DuplicateAvatar.
constexpr double kInitMPFirst = 0.1;
constexpr double kKeepAliveFirst = 5.0;
constexpr double kPollFirst = 0.1;
constexpr double kRepeat = 1.0;
constexpr double kFaultDelay = 2.0;
constexpr size_t kHugeData = 1u << 20;
// The flood comes in ten bursts a second; its unknown name carries a kilobyte.
constexpr double kFloodBurst = 0.1;
constexpr size_t kFloodData = 1024;
constexpr const char* kFloodName = "floodMessage";

// A teen without items: a look of its own, told apart from the bare adult a bad look falls back to.
constexpr const char* kPeerLook = "1,-1,-1,-1,-1,0,";

}  // namespace

// --- options -------------------------------------------------------------------------

DuelPeer::Options DuelPeer::Options::honestHost() {
    Options options;
    options.role = Role::Host;
    return options;
}

DuelPeer::Options DuelPeer::Options::honestGuest() { return Options(); }

DuelPeer::Options DuelPeer::Options::silentPeer() {
    Options options;
    options.silent = true;
    return options;
}

DuelPeer::Options DuelPeer::Options::slow(Role role, double latency) {
    Options options;
    options.role = role;
    options.latency = latency;
    return options;
}

DuelPeer::Options DuelPeer::Options::hostile(Role role, Fault fault) {
    Options options;
    options.role = role;
    options.faults.push_back(fault);
    return options;
}

// --- the peer --------------------------------------------------------------------------

DuelPeer::DuelPeer(Options options, SendFunction send) : _options(std::move(options)), _sendFunction(std::move(send)) {
    // Filled in once here, so options() already shows the look that is sent.
    if (_options.look.empty()) _options.look = Utils::b64Encode(kPeerLook);
}

bool DuelPeer::_has(Fault fault) const {
    return std::find(_options.faults.begin(), _options.faults.end(), fault) != _options.faults.end();
}

// The time is absolute, not a delay. An interval of 0 marks a task that runs once; the tag's
// current generation is stamped on it, starting at 0 for a tag not used before.
void DuelPeer::_at(double at, const std::string& tag, std::function<void(double)> run) {
    _tasks.push_back({at, 0.0, tag, _generations[tag], std::move(run)});
}

void DuelPeer::_every(double first, double interval, const std::string& tag, std::function<void(double)> run) {
    _tasks.push_back({first, interval, tag, _generations[tag], std::move(run)});
}

void DuelPeer::_cancel(const std::string& tag) {
    std::erase_if(_tasks, [&tag](const Task& task) { return task.tag == tag; });
    // A running task has already been taken out of _tasks, so the erase above cannot reach it. The
    // new generation is what keeps update() from putting it back.
    ++_generations[tag];
}

void DuelPeer::_queue(const std::string& msg, const std::string& data, double now) {
    if (_options.silent || _left) return;
    _outbox.push_back({msg, data, now + _options.latency});
}

void DuelPeer::send(const std::string& msg, const std::string& data, double now) { _queue(msg, data, now); }

void DuelPeer::start(double now) {
    ++_scenes;
    _tasks.clear();
    // As in _cancel(): a repeating task that is in mid run must not return to the cleared list.
    for (auto& generation : _generations) ++generation.second;
    _handshakeDone = false;
    // -1 means no roll yet; _poll() waits until both numbers are 0 or more.
    _ownRoll = -1;
    _enemyRoll = -1;
    _mirrorRoll = false;
    _isHost = false;
    _prepared = false;
    _mode = -1;
    _idList.clear();
    _answersReceived = 0;
    _answersSent = 0;
    _restartSend = false;
    _restartEnemySend = false;
    _restartEnemyLeft = false;
    _left = false;
    _overHandled = false;
    _floodTurn = 0;
    if (_options.silent) return;
    if (_options.floodPerSecond > 0) {
        _every(now + kFloodBurst, kFloodBurst, kFloodTask, [this](double t) { _flood(t); });
    }
    _every(now + kInitMPFirst, kRepeat, kInitMPTask, [this](double t) { _queue(P::kInitMP, "", t); });
    _every(now + kKeepAliveFirst, kRepeat, kKeepAliveTask,
           [this](double t) { _queue(P::kKeepAlive, _options.keepAliveData, t); });
}

// Timers run before delivery, so with no latency a message queued by a timer leaves in the same
// update.
void DuelPeer::update(double now) {
    for (;;) {
        // Earliest first, and among equal times the one added first.
        auto due = std::min_element(_tasks.begin(), _tasks.end(),
                                    [](const Task& a, const Task& b) { return a.at < b.at; });
        if (due == _tasks.end() || due->at > now) break;
        // Taken out before it runs, because the run may add to or clear _tasks and so invalidate
        // the iterator.
        Task task = std::move(*due);
        _tasks.erase(due);
        // The task gets its planned time, not now, so a late update catches up: after start(0), a
        // first update(2.5) runs "initMP" for 0.1, 1.1 and 2.1.
        task.run(task.at);
        // A repeating task goes on unless its run cancelled it or began a new scene.
        if (task.interval > 0.0 && _generations[task.tag] == task.generation) {
            task.at += task.interval;
            _tasks.push_back(std::move(task));
        }
    }
    // In sending order: a message never overtakes an earlier one.
    size_t ready = 0;
    while (ready < _outbox.size() && _outbox[ready].time <= now) ++ready;
    // Moved out of the outbox before delivery: a SendFunction that calls back into the peer may
    // append to _outbox while this loop runs.
    std::vector<Message> leaving(_outbox.begin(), _outbox.begin() + static_cast<long>(ready));
    _outbox.erase(_outbox.begin(), _outbox.begin() + static_cast<long>(ready));
    for (Message& message : leaving) {
        // The log holds the moment of delivery, not the moment the message became due.
        message.time = now;
        _sent.push_back(message);
        if (_sendFunction) _sendFunction(message.msg, message.data);
    }
}

void DuelPeer::receive(const std::string& msg, const std::string& data, double now) {
    _received.push_back({msg, data, now});
    if (_options.silent || _left) return;
    if (msg == P::kInitMP) {
        _queue(P::kInitMPOkay, "", now);
    } else if (msg == P::kInitMPOkay) {
        // Ends the repeated "initMP". Later "initMPOkay" messages find _handshakeDone set, so roll
        // and look go out once a scene.
        _cancel(kInitMPTask);
        if (!_handshakeDone) {
            _handshakeDone = true;
            if (!_has(Fault::StallAfterHandshake)) _sendRollAndLook(now);
        }
    } else if (msg == P::kDecideRoll) {
        _enemyRoll = std::atoi(data.c_str());
        // Set when the handshake was done before the game's roll came in; the peer now echoes that
        // roll, text unchanged.
        if (_mirrorRoll) {
            _mirrorRoll = false;
            _ownRoll = _enemyRoll;
            _queue(P::kDecideRoll, data, now);
        }
        // Cancelled first so that only one poll is pending. A later "decideRoll" makes the peer
        // decide again with the new number, while _prepared keeps its answers from being scheduled
        // twice.
        _cancel(kPollTask);
        _every(now + kPollFirst, kRepeat, kPollTask, [this](double t) { _poll(t); });
    } else if (msg == P::kSetupGameMode) {
        _mode = data == "1" ? GAMEMODE_QUIZ : GAMEMODE_TOPANSWER;
    } else if (msg == P::kSetup) {
        _idList = data;
        _onSetKnown(now);
    } else if (msg == P::kProgress) {
        ++_answersReceived;
        // Equality rather than "at least", so that further "progress" messages do not schedule the
        // forgery again.
        if (_has(Fault::ForgedRematch) && _answersReceived == P::kAnswers) {
            _at(now + kFaultDelay, kFaultTask, [this](double t) { forgeRematch(t); });
        }
        _checkOver(now);
    } else if (msg == P::kRestartRequest) {
        _restartEnemySend = true;
        _restartEnemyLeft = false;
        // Drops a press still waiting, be it from an earlier request or from askRematch, so
        // repeated requests restart the delay instead of adding presses.
        _cancel(kRematchTask);
        if (_options.acceptRematch) {
            _at(now + _options.acceptDelay, kRematchTask, [this](double t) { pressRematch(t); });
        }
    } else if (msg == P::kRestart) {
        _restartEnemyLeft = false;
        // Counts only if the peer itself has asked. The okay is queued before the new scene, and
        // survives it because start() leaves the outbox alone.
        if (_restartSend) {
            _queue(P::kRestartOkay, "", now);
            _newScene(now);
        }
    } else if (msg == P::kRestartOkay) {
        // Counts only if the game has asked. The new scene clears this flag, so an okay sent back
        // in return is ignored and the two sides do not answer each other endlessly.
        if (_restartEnemySend) {
            _queue(P::kRestartOkay, "", now);
            _newScene(now);
        }
        _restartEnemyLeft = false;
    } else if (msg == P::kLeavingGame) {
        // Blocks pressRematch() until another rematch message from the game, or a new scene,
        // clears the flag.
        _restartEnemySend = false;
        _restartEnemyLeft = true;
    }
}

// Queue order is the order of arrival, so the faulty rolls and looks queued here come before the
// real ones.
void DuelPeer::_sendRollAndLook(double now) {
    if (_has(Fault::BadRoll)) {
        for (const char* bad : {"12ab", "-1", "99999999999"}) _queue(P::kDecideRoll, bad, now);
    }
    if (_has(Fault::HugeData)) {
        _queue(P::kDecideRoll, std::string(kHugeData, '7'), now);
        _queue(P::kSendAvatar, std::string(kHugeData, 'A'), now);
    }
    if (_has(Fault::UnknownNames)) {
        for (const char* name : {"hello", "Progress", "initmp"}) _queue(name, "1", now);
        _queue(std::string(300, 'x'), "", now);
    }
    if (_has(Fault::EqualRoll)) {
        if (_enemyRoll >= 0) {
            _ownRoll = _enemyRoll;
            _queue(P::kDecideRoll, Utils::intToString(_ownRoll), now);
        } else {
            _mirrorRoll = true;
        }
    } else {
        // The role takes effect only through this default: the maximum beats any smaller roll, and
        // 0 never beats a valid one. With options.roll set, the numbers alone decide who hosts.
        _ownRoll = _options.roll >= 0 ? _options.roll : (_options.role == Role::Host ? P::kMaxRoll : 0);
        _queue(P::kDecideRoll, Utils::intToString(_ownRoll), now);
    }
    _queue(P::kSendAvatar, _has(Fault::GarbageAvatar) ? "%%no look%%" : _options.look, now);
    if (_has(Fault::DuplicateAvatar)) {
        // Fault timers share one tag and are not cancelled by it, so several may be pending
        // together; a new scene or vanishing drops them.
        _at(now + kRepeat, kFaultTask, [this](double t) {
            _queue(P::kSendAvatar, Utils::b64Encode("2,-1,-1,-1,-1,1,"), t);
        });
    }
    if (_has(Fault::EarlyProgress)) {
        for (int i = 0; i < 3; ++i) _queue(P::kProgress, "1", now);
    }
}

void DuelPeer::_poll(double now) {
    if (_ownRoll < 0 || _enemyRoll < 0) return;
    _cancel(kPollTask);
    if (_has(Fault::DuplicateDecideRoll)) {
        _at(now + kFaultDelay, kFaultTask, [this](double t) {
            // Always differs from the own roll without going below zero: 0 becomes 1, 7 becomes 6.
            _queue(P::kDecideRoll, Utils::intToString(_ownRoll == 0 ? 1 : _ownRoll - 1), t);
        });
    }
    // Strictly larger: on equal rolls the peer does not host, and as the poll has ended it waits
    // for another "decideRoll".
    if (_ownRoll > _enemyRoll) _hostMatch(now);
}

void DuelPeer::_hostMatch(double now) {
    _isHost = true;
    _mode = _options.mode >= 0 ? _options.mode : engine::Random::randomInt(GAMEMODE_TOPANSWER, GAMEMODE_QUIZ);
    // The list faults below override both options.mode and options.idList; content is drawn only
    // when neither gave a list. If no set can be created, the list stays empty and is sent that
    // way.
    _idList = _options.idList;
    if (_has(Fault::ShortIdList)) {
        _mode = GAMEMODE_QUIZ;
        _idList = Utils::b64Encode("0,1,2,3,");
    } else if (_has(Fault::OutOfRangeIdList)) {
        _mode = GAMEMODE_QUIZ;
        _idList = Utils::b64Encode("0,1,2,3,99999,");
    } else if (_idList.empty()) {
        const auto set = MultiplayerContentHelper::create(static_cast<DuelGameMode>(_mode));
        if (set) _idList = set->getIdList();
    }
    const std::string mode = Utils::intToString(_mode);
    if (_has(Fault::SetupBeforeMode)) {
        _queue(P::kSetup, _idList, now);
        _queue(P::kSetupGameMode, mode, now);
    } else if (_has(Fault::SetupWithoutMode)) {
        _queue(P::kSetup, _idList, now);
    } else {
        _queue(P::kSetupGameMode, mode, now);
        _queue(P::kSetup, _idList, now);
    }
    if (_has(Fault::DuplicateSetup)) {
        // _mode and _idList keep the first set, so mode() and idList() do not report this second
        // one.
        _at(now + kFaultDelay, kFaultTask, [this](double t) {
            const auto other = _mode == GAMEMODE_QUIZ ? GAMEMODE_TOPANSWER : GAMEMODE_QUIZ;
            const auto set = MultiplayerContentHelper::create(other);
            _queue(P::kSetupGameMode, Utils::intToString(other), t);
            _queue(P::kSetup, set ? set->getIdList() : std::string(), t);
        });
    }
    _onSetKnown(now);
}

void DuelPeer::_onSetKnown(double now) {
    // A second set may replace _idList, but the answers stay scheduled from the first.
    if (_prepared) return;
    _prepared = true;
    if (_has(Fault::ProgressFlood)) {
        // These do not count in _answersSent, so the match never ends for the peer and its
        // keepalives go on.
        for (int i = 0; i < P::kAnswers + 1; ++i) _queue(P::kProgress, "1", now);
        return;
    }
    // With the default options, a set known at 10 s gives answers at 16, 19, 22, 25 and 28 s,
    // before latency.
    double at = now + _options.firstAnswerAfter;
    for (const bool right : _options.answers) {
        _at(at, kAnswerTask, [this, right](double t) {
            ++_answersSent;
            _queue(P::kProgress, right ? "1" : "0", t);
            // Checked after the answer is queued, since _queue() drops everything once _left is
            // set; messages already in the outbox are still delivered. The count is at least 1
            // here, so -1 and 0 never match.
            if (_answersSent == _options.leaveAfterAnswers) {
                _left = true;
                _tasks.clear();
                for (auto& generation : _generations) ++generation.second;
            }
            _checkOver(t);
        });
        at += _options.answerInterval;
    }
}

void DuelPeer::pressRematch(double now) {
    if (_restartEnemyLeft) return;
    if (_restartEnemySend) {
        _queue(P::kRestart, "", now);
    } else if (!_restartSend) {
        _queue(P::kRestartRequest, "", now);
        _restartSend = true;
    }
}

// Unlike vanishing after leaveAfterAnswers, this leaves _left and the timers alone: the peer keeps
// running and reacting.
void DuelPeer::leave(double now) { _queue(P::kLeavingGame, "", now); }

// Does not set _restartSend, so a "restart" coming back begins no new scene unless the peer had
// really asked.
void DuelPeer::forgeRematch(double now) {
    _queue(P::kRestartRequest, "", now);
    _queue(P::kRestartOkay, "", now);
}

void DuelPeer::_newScene(double now) { start(now); }

void DuelPeer::_flood(double now) {
    // Rounded to whole messages a burst, at least one: a rate of 24 gives 2 a burst, or 20 a
    // second, and a rate of 3 still gives ten a second.
    const int burst = std::max(1, static_cast<int>(_options.floodPerSecond * kFloodBurst + 0.5));
    // _floodTurn runs on across bursts, so the three kinds take turns even at one message a burst.
    for (int i = 0; i < burst; ++i, ++_floodTurn) {
        switch (_floodTurn % 3) {
        case 0: _queue(P::kKeepAlive, _options.keepAliveData, now); break;
        case 1: _queue(P::kInitMP, "", now); break;
        default: _queue(kFloodName, std::string(kFloodData, 'f'), now); break;
        }
    }
}

// Called after an answer in either direction, because either side may give the last one;
// _overHandled lets the ending run once a scene.
void DuelPeer::_checkOver(double now) {
    if (_overHandled || !isMatchOver()) return;
    _overHandled = true;
    // The end sequence stops the keepalive (and with it the flood).
    _cancel(kKeepAliveTask);
    _cancel(kFloodTask);
    // _scenes is 1 only in the first scene, so a rematch is not followed by another request.
    if (_options.askRematch && _scenes == 1) {
        _at(now + _options.acceptDelay, kRematchTask, [this](double t) { pressRematch(t); });
    }
}

bool DuelPeer::isMatchOver() const {
    // "At least", because the game may send more "progress" than a match has answers. With fewer
    // own answers in the options, the match never counts as over.
    return _answersSent >= P::kAnswers && _answersReceived >= P::kAnswers;
}

size_t DuelPeer::receivedCount(const std::string& msg) const {
    return static_cast<size_t>(
        std::count_if(_received.begin(), _received.end(), [&msg](const Message& m) { return m.msg == msg; }));
}

size_t DuelPeer::sentCount(const std::string& msg) const {
    return static_cast<size_t>(
        std::count_if(_sent.begin(), _sent.end(), [&msg](const Message& m) { return m.msg == msg; }));
}

// --- the wire ----------------------------------------------------------------------------

std::string DuelPeer::wireText(const std::string& msg, const std::string& data) {
    // The space after the comma matters: receiveWire() compares whole texts. eventData() writes
    // none, so the two forms are not interchangeable.
    return "{\"msg\":\"" + vn::escapeJsonString(msg) + "\", \"data\":\"" + vn::escapeJsonString(data) + "\"}";
}

std::string DuelPeer::eventData(const std::string& msg, const std::string& data) {
    return "{\"msg\":\"" + vn::escapeJsonString(msg) + "\",\"data\":\"" + vn::escapeJsonString(data) + "\"}";
}

std::optional<std::pair<std::string, std::string>> DuelPeer::parseWire(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return std::nullopt;
    const auto msg = document.FindMember("msg");
    const auto data = document.FindMember("data");
    if (msg == document.MemberEnd() || data == document.MemberEnd() || !msg->value.IsString() ||
        !data->value.IsString()) {
        return std::nullopt;
    }
    // Built with explicit lengths, so an escaped zero character does not cut the text short.
    return std::make_pair(std::string(msg->value.GetString(), msg->value.GetStringLength()),
                          std::string(data->value.GetString(), data->value.GetStringLength()));
}

std::string DuelPeer::receiveWire(const std::string& commandData, double now) {
    const auto message = parseWire(commandData);
    if (!message) return "a duel message is not a JSON object with \"msg\" and \"data\": " + commandData;
    // parseWire() accepts any spacing, member order and extra members; rebuilding the text catches
    // these. {"msg":"keepalive","data":"10"} parses, but is refused for the missing space.
    if (commandData != wireText(message->first, message->second)) {
        return "a duel message is not in the wire form: " + commandData + " instead of " +
               wireText(message->first, message->second);
    }
    receive(message->first, message->second, now);
    return "";
}
