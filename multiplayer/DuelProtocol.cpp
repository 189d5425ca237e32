/*
 * Runs a duel's message exchange as a state machine driven by the scene's calls, received messages
 * and timers, and answers through the Delegate. Against a real opponent a handshake leads to a
 * roll on each side; the higher roll draws and sends the question set, the lower one waits for it,
 * and both end in _prepare. A computer match skips this, and its timers feed answers and the
 * rematch reply into receive as if an opponent had sent them. Many guards compare states with >=,
 * so the order of the State values matters.
 */
#include "multiplayer/DuelProtocol.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "foundation/Avatar.h"
#include "foundation/Utils.h"
#include "multiplayer/MultiplayerContentHelper.h"

namespace {

// The repeating timers of the handshake and the keepalive.
constexpr float kRepeatInterval = 1.f;
constexpr float kInitMPDelay = 0.1f;
constexpr float kDecideRollDelay = 0.1f;
constexpr float kKeepAliveDelay = 5.f;
constexpr unsigned int kForever = engine::Scheduler::REPEAT_FOREVER;
// The computer opponent: first answer, then every kNpcInterval + kNpcSpread × u seconds.
constexpr float kNpcFirstAnswer = 9.5f;
constexpr float kNpcInterval = 5.f;
constexpr float kNpcSpread = 2.f;
constexpr float kNpcRematchDelay = 4.f;
// A draw of 1 .. 10 above this is a right answer: right 7 times in 10.
constexpr int kNpcWrongUpTo = 3;
// Rolls are 1 to 10 digits.
constexpr size_t kMaxRollDigits = 10;
// What of the opponent's text a log line shows.
constexpr size_t kLoggedLength = 40;

// The opponent's text for a log line: printable ASCII only, cut short.
std::string shown(const std::string& text) {
    std::string out;
    // Bytes above 0x7E become '?' whether char is signed or not: as negative values they fail the
    // first test, as large ones the second.
    for (const char c : text.substr(0, kLoggedLength)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > kLoggedLength) out += "...";
    return out;
}

// 1 to 10 digits, nothing else, at most kMaxRoll.
bool parseRoll(const std::string& text, int& roll) {
    // These checks keep std::stoll from throwing: it gets at least one digit, no sign, and at most
    // 9999999999, which fits a long long. The limit is tested before the cast to int, and roll is
    // written only on success.
    if (text.empty() || text.size() > kMaxRollDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const long long value = std::stoll(text);
    if (value > DuelProtocol::kMaxRoll) return false;
    roll = static_cast<int>(value);
    return true;
}

}  // namespace

const char* DuelProtocol::timerName(Timer timer) {
    switch (timer) {
        case Timer::InitMP: return "initMPSchedule";
        case Timer::DecideRoll: return "decideRollSchedule";
        case Timer::KeepAlive: return "keepAliveSchedule";
        case Timer::SetupTimeout: return "setupTimeout";
        case Timer::RematchWait: return "waitForEnemyResponse";
        case Timer::NpcAnswers: return "npcSchedule";
        case Timer::NpcRematch: return "npcRematchSchedule";
    }
    return "?";
}

const char* DuelProtocol::stateName(State state) {
    switch (state) {
        case State::Connecting: return "connecting";
        case State::Rolled: return "rolled";
        case State::Prepared: return "prepared";
        case State::Playing: return "playing";
        case State::Waiting: return "waiting";
        case State::Ended: return "ended";
        case State::Leaving: return "leaving";
        case State::Replaced: return "replaced";
    }
    return "?";
}

const char* DuelProtocol::lossName(Loss loss) {
    switch (loss) {
        case Loss::Silence: return "silence";
        case Loss::SetupTimeout: return "setup timeout";
        case Loss::BadQuestionSet: return "bad question set";
        case Loss::NoQuestions: return "no questions";
    }
    return "?";
}

DuelProtocol::DuelProtocol(Delegate& delegate, Config config) : _delegate(delegate), _config(std::move(config)) {
    // With this role set from the start, the handlers for a remote mode and question set refuse
    // them.
    if (_config.computer) _role = Role::Computer;
}

DuelProtocol::~DuelProtocol() = default;

// --- the scene's calls -------------------------------------------------------------

void DuelProtocol::start(double now) {
    if (_started) {
        VQ_WARN("Duel: the protocol was started twice; the second start is ignored.");
        return;
    }
    _started = true;
    // Silence is counted from here until the first message arrives.
    _lastMessageTime = now;
    if (_config.computer) {
        _drawOwnSet();
        // Without a question set the match is already lost, so the computer gets no answer timer.
        if (_lost) return;
        // Drawn once, so the computer keeps one pace for the whole match: a draw of 0.5 gives an
        // answer every 6 s.
        const float interval = kNpcInterval + kNpcSpread * engine::Random::random01();
        _delegate.startTimer(Timer::NpcAnswers, interval, kAnswers - 1, kNpcFirstAnswer);
        return;
    }
    // Repeats until the opponent's initMPOkay stops it, so an initMP sent before the other side
    // listens does no harm.
    _delegate.startTimer(Timer::InitMP, kRepeatInterval, kForever, kInitMPDelay);
    _delegate.startTimer(Timer::KeepAlive, kRepeatInterval, kForever, kKeepAliveDelay);
    _delegate.startTimer(Timer::SetupTimeout, kSetupTimeLimit, 0, kSetupTimeLimit);
}

// Restarts the silence count at the match's start. Only a prepared match moves on to Playing, so a
// call after a loss does not revive it.
void DuelProtocol::gameStarted(double now) {
    _lastMessageTime = now;
    if (_state == State::Prepared) _setState(State::Playing);
}

void DuelProtocol::sendProgress(bool right) {
    if (!_prepared || _state >= State::Ended) {
        VQ_WARN("Duel: an own answer outside the match (%s) is not sent.", stateName(_state));
        return;
    }
    if (_ownAnswers >= kAnswers) {
        VQ_WARN("Duel: a %dth own answer is not sent; a match has %d.", _ownAnswers + 1, kAnswers);
        return;
    }
    ++_ownAnswers;
    _send(kProgress, right ? "1" : "0");
    // With all own answers given, the match waits for the opponent's rest; if those are already
    // in, the state stays until matchEnded.
    if (_ownAnswers == kAnswers && _opponentAnswers < kAnswers) _setState(State::Waiting);
}

// Opens the rematch phase, since rematch presses and messages count only in Ended. The keepalive
// stops here too, so silence after the match no longer loses it.
void DuelProtocol::matchEnded() {
    if (_state >= State::Ended) return;
    _setState(State::Ended);
    _stopMatchTimers();
}

void DuelProtocol::setLoggedIn(bool loggedIn) { _loggedIn = loggedIn; }

// What a press means depends on what the opponent did before: after a leave it asks for a new
// search, after a request it agrees, and otherwise it sends the player's own request. Further
// presses are ignored while an own request or an agreement is open.
DuelProtocol::RematchPress DuelProtocol::pressRematch() {
    if (_state != State::Ended) return RematchPress::Ignored;
    if (_restartEnemyLeft) return RematchPress::SearchNewMatch;
    if (_restartAgreed || (_restartSend && !_restartEnemySend)) return RematchPress::Ignored;
    if (_restartEnemySend) {
        _restartAgreed = true;
        _send(kRestart);
        // Agreeing does not start the rematch yet; that takes the opponent's restart confirmation,
        // and this timer limits the wait for it.
        _delegate.startTimer(Timer::RematchWait, kRematchWait, 0, kRematchWait);
        return RematchPress::AgreementSent;
    }
    _restartSend = true;
    _send(kRestartRequest);
    // No message leaves a computer match, so a timer plays the opponent's agreement after 4 s.
    if (_config.computer) {
        _delegate.startTimer(Timer::NpcRematch, kNpcRematchDelay, 0, kNpcRematchDelay);
    } else {
        _delegate.startTimer(Timer::RematchWait, kRematchWait, 0, kRematchWait);
    }
    return RematchPress::RequestSent;
}

// Works from any state before Leaving. Clearing the rematch flags also keeps a computer's pending
// agreement from starting a rematch.
void DuelProtocol::pressLeave() {
    if (_state >= State::Leaving) return;
    _setState(State::Leaving);
    _restartSend = false;
    _restartAgreed = false;
    _restartEnemySend = false;
    _stopMatchTimers();
    _delegate.stopTimer(Timer::RematchWait);
    _delegate.stopTimer(Timer::NpcRematch);
    _send(kLeavingGame);
}

// Cuts this duel off from the connection: from now on receive drops every message and _send lets
// only the leaving message through. The state itself is not changed.
void DuelProtocol::newRoomConnected() {
    if (_replacedByNewRoom) return;
    _replacedByNewRoom = true;
    _stopMatchTimers();
    _delegate.stopTimer(Timer::RematchWait);
}

// --- receiving -----------------------------------------------------------------------

void DuelProtocol::receive(const std::string& msg, const std::string& data, double now) {
    // Any message, even one that is refused, shows the opponent is there.
    _lastMessageTime = std::max(_lastMessageTime, now);
    if (_replacedByNewRoom || _state == State::Replaced) return;
    // Checked before any handler decodes or stores the data.
    if (data.size() > kMaxDataLength) {
        VQ_WARN("Duel: '%s' with %zu bytes of data is dropped (at most %zu).", shown(msg).c_str(), data.size(),
                kMaxDataLength);
        return;
    }
    if (msg == kInitMP) {
        // Repeated requests are answered again, because the sender goes on asking until an okay
        // reaches it.
        if (!_config.computer) _send(kInitMPOkay);
    } else if (msg == kInitMPOkay) {
        _onInitMPOkay();
    } else if (msg == kDecideRoll) {
        _onDecideRoll(data);
    } else if (msg == kSetupGameMode) {
        _onSetupGameMode(data);
    } else if (msg == kSetup) {
        _onSetup(data);
    } else if (msg == kSendAvatar) {
        _onSendAvatar(data);
    } else if (msg == kProgress) {
        _onProgress(data);
    } else if (msg == kKeepAlive) {
        // The refreshed clock is all a keepalive does.
    } else if (msg == kRestartRequest || msg == kRestart || msg == kRestartOkay) {
        if (!_rematchCounts(msg)) return;
        if (msg == kRestartRequest) {
            _onRestartRequest();
        } else if (msg == kRestart) {
            _onRestart();
        } else {
            _onRestartOkay();
        }
    } else if (msg == kLeavingGame) {
        _onLeavingGame();
    } else {
        VQ_WARN("Duel: unknown message '%s' is dropped.", shown(msg).c_str());
    }
}

void DuelProtocol::_onInitMPOkay() {
    _delegate.stopTimer(Timer::InitMP);
    // Several requests can bring several okays. Only the first may roll, or this side's number
    // could change after the opponent had already compared it.
    if (_handshakeDone || _config.computer || _state >= State::Ended) return;
    _handshakeDone = true;
    _ownRoll = engine::Random::randomInt(0, kMaxRoll);
    _send(kDecideRoll, Utils::intToString(_ownRoll));
    _send(kSendAvatar, _config.ownLook);
    if (_state == State::Connecting) _setState(State::Rolled);
}

// Only stores the roll and starts the poll, because the opponent's roll can arrive before this
// side has rolled. Once the roles are set, a new roll no longer counts.
void DuelProtocol::_onDecideRoll(const std::string& data) {
    if (_config.computer) return;
    int roll = -1;
    if (!parseRoll(data, roll)) {
        VQ_WARN("Duel: roll '%s' is not a number from 0 to %d; dropped.", shown(data).c_str(), kMaxRoll);
        return;
    }
    if (_role != Role::Undecided || _lost) {
        VQ_WARN("Duel: a roll after the host was decided is ignored.");
        return;
    }
    _enemyRoll = roll;
    _enemyRolledAgain = true;
    _delegate.startTimer(Timer::DecideRoll, kRepeatInterval, kForever, kDecideRollDelay);
}

// Decides the host once both rolls are known. Both sides compare the same two numbers from
// opposite ends, so one becomes host and the other guest.
void DuelProtocol::_pollRolls() {
    if (_role != Role::Undecided || _lost) {
        _delegate.stopTimer(Timer::DecideRoll);
        return;
    }
    // Rolls start at 0, so a negative value means that side has not rolled yet.
    if (_ownRoll < 0 || _enemyRoll < 0) return;
    if (_tiePollsLeft > 0 && !_enemyRolledAgain) {
        // A copy that breaks ties itself sends its new roll; one that does not keeps its old one.
        if (--_tiePollsLeft > 0) return;
    }
    _tiePollsLeft = 0;
    if (_ownRoll == _enemyRoll) {
        VQ_LOG("Duel: both rolled %d; rolling again.", _ownRoll);
        _ownRoll = engine::Random::randomInt(0, kMaxRoll);
        _send(kDecideRoll, Utils::intToString(_ownRoll));
        // The comparison now waits for a new roll from the opponent, but for a limited number of
        // polls. If both rolled 500 and this side then draws 812, a silent opponent still counts
        // with 500 once the polls run out, and this side hosts.
        _tiePollsLeft = kTiePolls;
        _enemyRolledAgain = false;
        return;
    }
    _delegate.stopTimer(Timer::DecideRoll);
    if (_ownRoll > _enemyRoll) {
        _role = Role::Host;
        if (_pendingModeKnown || _pendingSetupKnown) {
            VQ_WARN("Duel: the opponent sent a question set although this side hosts; it is dropped.");
        }
        _drawOwnSet();
    } else {
        _role = Role::Guest;
        // The host may have decided sooner and sent its set already; what was stored then is used
        // now.
        _applyPendingSetup();
    }
}

// While the roles are open the mode is only stored, since the opponent may know sooner that it
// hosts. A guest tries to apply it at once, and the set follows the same path.
void DuelProtocol::_onSetupGameMode(const std::string& data) {
    if (_role == Role::Host || _role == Role::Computer || _prepared || _lost) {
        VQ_WARN("Duel: a mode from the opponent is ignored (%s).", _prepared ? "the match is prepared" : "this side hosts");
        return;
    }
    if (data != "0" && data != "1") {
        VQ_WARN("Duel: mode '%s' is neither 0 nor 1; the duel plays top answers.", shown(data).c_str());
    }
    _pendingMode = data == "1" ? GAMEMODE_QUIZ : GAMEMODE_TOPANSWER;
    _pendingModeKnown = true;
    if (_role == Role::Guest) _applyPendingSetup();
}

void DuelProtocol::_onSetup(const std::string& data) {
    if (_role == Role::Host || _role == Role::Computer || _prepared || _lost) {
        VQ_WARN("Duel: a question set from the opponent is ignored (%s).",
                _prepared ? "the match is prepared" : "this side hosts");
        return;
    }
    _pendingSetup = data;
    _pendingSetupKnown = true;
    if (!_pendingModeKnown) VQ_LOG("Duel: the question set came before its mode; it waits for the mode.");
    if (_role == Role::Guest) _applyPendingSetup();
}

void DuelProtocol::_applyPendingSetup() {
    // The mode decides how the id list is read, so nothing happens until both have come, in either
    // order. Once prepared, the match keeps its set.
    if (!_pendingModeKnown || !_pendingSetupKnown || _prepared) return;
    auto set = MultiplayerContentHelper::createFromIdList(_pendingMode, Utils::b64Decode(_pendingSetup));
    if (!set) {
        VQ_WARN("Duel: the host's question set '%s' cannot be played; the match is lost.",
                shown(_pendingSetup).c_str());
        _lose(Loss::BadQuestionSet);
        return;
    }
    _prepare(_pendingMode, std::move(set));
}

void DuelProtocol::_onSendAvatar(const std::string& data) {
    if (_config.computer || _state >= State::Leaving) return;
    if (_lookTaken) {
        VQ_WARN("Duel: a second look of the opponent is ignored.");
        return;
    }
    // Set before the look is parsed: an unreadable look also counts as received and is replaced by
    // the default, so it cannot hold up the setup.
    _lookTaken = true;
    std::string plain = Utils::b64Decode(data);
    Avatar::Look look;
    if (!Avatar::parseAvatarString(plain, look)) {
        VQ_WARN("Duel: look '%s' is no look; the opponent shows as a bare adult.", shown(data).c_str());
        plain = kDefaultLook;
    }
    _delegate.showOpponentLook(plain);
    // The look may come before or after the question set, so both paths check whether the setup is
    // complete.
    _checkReady();
}

// Takes the answers of real and computer opponents alike. Answers before the match is prepared,
// after its end or beyond kAnswers are dropped, so the delegate never hears of more than a match
// holds.
void DuelProtocol::_onProgress(const std::string& data) {
    if (!_prepared || _state >= State::Ended) {
        VQ_WARN("Duel: an opponent answer outside the match (%s) is dropped.", stateName(_state));
        return;
    }
    if (data != "0" && data != "1") {
        VQ_WARN("Duel: answer '%s' is neither 0 nor 1; dropped.", shown(data).c_str());
        return;
    }
    if (_opponentAnswers >= kAnswers) {
        VQ_WARN("Duel: a %dth opponent answer is dropped; a match has %d.", _opponentAnswers + 1, kAnswers);
        return;
    }
    // Counted first, so the delegate gets 1 with the first answer.
    ++_opponentAnswers;
    _delegate.opponentAnswered(data == "1", _opponentAnswers);
}

// --- the rematch ---------------------------------------------------------------------

bool DuelProtocol::_rematchCounts(const std::string& msg) const {
    if (_state == State::Ended) return true;
    VQ_WARN("Duel: '%s' is ignored while %s.", msg.c_str(), stateName(_state));
    return false;
}

void DuelProtocol::_onRestartRequest() {
    // A message from the opponent shows it is still there, so a leave noted after a loss or an
    // expired wait is taken back and the next press agrees instead of searching.
    _restartEnemyLeft = false;
    if (_restartEnemySend) {
        VQ_WARN("Duel: a repeated rematch request is ignored.");
        return;
    }
    _restartEnemySend = true;
    if (_restartSend) {
        // Both pressed before hearing of the other: each takes the other's request as the answer to its own.
        _restartAgreed = true;
        // Both sides send restart here. Each then finds its own request open in _onRestart,
        // confirms and starts over, and a confirmation that arrives after that is dropped.
        _send(kRestart);
        _delegate.startTimer(Timer::RematchWait, kRematchWait, 0, kRematchWait);
        return;
    }
    _delegate.stopTimer(Timer::RematchWait);
    _delegate.rematchNews(RematchNews::OpponentAsked);
}

void DuelProtocol::_onRestart() {
    _restartEnemyLeft = false;
    // Without an own request there is nothing to agree to; this keeps a stray message from pulling
    // the player into a new match.
    if (!_restartSend) {
        VQ_WARN("Duel: a rematch agreement without this player's request is ignored.");
        return;
    }
    _send(kRestartOkay);
    _replace();
}

void DuelProtocol::_onRestartOkay() {
    // Either flag will do: _restartAgreed when this player answered the opponent's request,
    // _restartSend when the player asked first.
    if (!_restartAgreed && !_restartSend) {
        VQ_WARN("Duel: a rematch confirmation without this player's press is ignored.");
        return;
    }
    _restartEnemyLeft = false;
    // If the opponent has already started over, its receive drops this echo, so the two sides do
    // not confirm back and forth.
    _send(kRestartOkay);
    _replace();
}

void DuelProtocol::_onLeavingGame() {
    if (_state >= State::Leaving) return;
    // Read before the flags are cleared. The scene gets news only when a rematch was pending;
    // otherwise just the flag stays, and the next press after the match searches for a new
    // opponent.
    const bool pending = _restartSend || _restartAgreed || _restartEnemySend;
    _restartEnemyLeft = true;
    _restartSend = false;
    _restartAgreed = false;
    _restartEnemySend = false;
    if (!pending) return;
    _delegate.stopTimer(Timer::RematchWait);
    _delegate.rematchNews(RematchNews::OpponentLeft);
}

// Treats the unanswered rematch as a leave on both sides: the opponent is told, and this player's
// next press searches for a new match.
void DuelProtocol::_onRematchWaitExpired() {
    if (_state != State::Ended) return;
    _restartSend = false;
    _restartAgreed = false;
    _restartEnemySend = false;
    _restartEnemyLeft = true;
    _send(kLeavingGame);
    _delegate.rematchNews(RematchNews::WaitExpired);
}

void DuelProtocol::_replace() {
    _setState(State::Replaced);
    _stopMatchTimers();
    _delegate.stopTimer(Timer::RematchWait);
    _delegate.stopTimer(Timer::NpcRematch);
    // Comes last, when the state is Replaced and the timers are stopped, so a message or timer
    // arriving during the call is ignored.
    _delegate.startRematch();
}

// --- timers --------------------------------------------------------------------------

void DuelProtocol::onTimer(Timer timer, double now) {
    if (_state == State::Replaced) return;
    switch (timer) {
        case Timer::InitMP:
            if (_state == State::Connecting && !_replacedByNewRoom) _send(kInitMP);
            break;
        case Timer::DecideRoll:
            _pollRolls();
            break;
        case Timer::KeepAlive:
            // The timer does two jobs: it checks for silence first, and only a match that is still
            // alive sends its own sign of life.
            if (_config.computer || _lost || _state >= State::Ended) break;
            // Whole seconds, as the liveness rule has always counted them: 14 s and a bit is still alive.
            if (static_cast<long long>(now - _lastMessageTime) > kSilenceLimit) {
                VQ_WARN("Duel: nothing heard from the opponent for %.0f s; the match is lost.",
                        now - _lastMessageTime);
                _lose(Loss::Silence);
            } else if (_loggedIn) {
                _send(kKeepAlive, Utils::intToString(_delegate.keepAliveSeconds()));
            }
            break;
        case Timer::SetupTimeout:
            if (_lost || (_prepared && _lookTaken)) break;
            VQ_WARN("Duel: the match is not set up after %.0f s (%s, look %s); it is lost.", kSetupTimeLimit,
                    stateName(_state), _lookTaken ? "known" : "missing");
            _lose(Loss::SetupTimeout);
            break;
        case Timer::RematchWait:
            _onRematchWaitExpired();
            break;
        case Timer::NpcAnswers:
            if (!_config.computer || _npcAnswersGiven >= kAnswers) break;
            ++_npcAnswersGiven;
            if (_npcAnswersGiven == kAnswers) _delegate.stopTimer(Timer::NpcAnswers);
            // Goes through receive so that a computer's answer meets the same checks and count as
            // a real one.
            receive(kProgress, engine::Random::randomInt(1, 10) > kNpcWrongUpTo ? "1" : "0", now);
            break;
        case Timer::NpcRematch:
            // The player may have left during the delay; _restartSend is false then and the
            // agreement is not given.
            if (_config.computer && _restartSend) receive(kRestart, std::string(), now);
            break;
    }
}

// --- helpers ---------------------------------------------------------------------------

void DuelProtocol::_send(const char* msg, const std::string& data) {
    // Lets the computer match share the code paths of a real one without a message going out.
    if (_config.computer) return;
    // After a new room only the way out is said, and it reaches the new room's opponent.
    if (_replacedByNewRoom && std::string(msg) != kLeavingGame) return;
    _delegate.sendDuelMessage(msg, data);
}

void DuelProtocol::_setState(State state) {
    if (_state == state) return;
    VQ_LOGD("Duel: %s -> %s", stateName(_state), stateName(state));
    _state = state;
}

// The two rematch timers are left out because they belong to the time after the match; callers
// that leave or replace the duel stop them as well.
void DuelProtocol::_stopMatchTimers() {
    _delegate.stopTimer(Timer::InitMP);
    _delegate.stopTimer(Timer::DecideRoll);
    _delegate.stopTimer(Timer::KeepAlive);
    _delegate.stopTimer(Timer::SetupTimeout);
    _delegate.stopTimer(Timer::NpcAnswers);
}

// Reports a loss at most once and not after the player has left. It marks the opponent as gone, so
// a rematch press then searches for a new match unless a later rematch message clears the mark.
void DuelProtocol::_lose(Loss why) {
    if (_lost || _state >= State::Leaving) return;
    _lost = true;
    _restartEnemyLeft = true;
    _setState(State::Ended);
    _stopMatchTimers();
    _delegate.matchLost(why);
}

// The host's own set, and the computer match's: the drawn mode, or the other
// one when the content holds no set of it.
void DuelProtocol::_drawOwnSet() {
    const auto drawn = static_cast<DuelGameMode>(engine::Random::randomInt(GAMEMODE_TOPANSWER, GAMEMODE_QUIZ));
    DuelGameMode mode = drawn;
    auto set = MultiplayerContentHelper::create(mode);
    if (!set) {
        // If quiz was drawn but the content has no quiz set, top answers are tried, and the other
        // way round.
        mode = drawn == GAMEMODE_QUIZ ? GAMEMODE_TOPANSWER : GAMEMODE_QUIZ;
        set = MultiplayerContentHelper::create(mode);
    }
    if (!set) {
        VQ_WARN("Duel: the question files hold no duel of either mode; the match cannot start.");
        _lose(Loss::NoQuestions);
        return;
    }
    // The list is sent before _prepare takes the set over, because set is empty after the move.
    _send(kSetupGameMode, Utils::intToString(mode));
    _send(kSetup, set->getIdList());
    _prepare(mode, std::move(set));
}

void DuelProtocol::_prepare(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) {
    _prepared = true;
    _mode = mode;
    // Moves the state only forward, from Connecting or Rolled.
    if (_state < State::Prepared) _setState(State::Prepared);
    _delegate.prepareMatch(mode, std::move(set));
    _checkReady();
}

// The setup limit ends only when both the question set and the opponent's look are there. Called
// from both paths, it takes effect with whichever comes last.
void DuelProtocol::_checkReady() {
    if (_prepared && _lookTaken) _delegate.stopTimer(Timer::SetupTimeout);
}
