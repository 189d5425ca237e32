#pragma once
// The duel's message exchange with the other device, as a machine of its own.
//
// In: the duel messages that arrive (receive), the ticks of the timers it
// asked for (onTimer), and what the match scene and its result screen do
// (gameStarted, sendProgress, matchEnded, setLoggedIn, pressRematch,
// pressLeave, newRoomConnected). Out, through the Delegate the scene
// implements: messages to send, timers to start and stop, the prepared match,
// the opponent's look and answers, a lost match, rematch news and the
// rematch's new scene. Every new match scene makes a new machine; nothing
// survives a scene.
//
// Wire. A message is two texts, a name and data; the scene hands them to
// vn::MultiplayerModule::sendMessage, which sends the host command
// ("mp", "sendMessage") with the data {"msg":"<name>", "data":"<data>"}
// (values escaped). The twelve names and their data:
//   "initMP" ""           every 1 s from 0.1 s until an "initMPOkay" arrives
//   "initMPOkay" ""       the answer to every "initMP"
//   "decideRoll" <n>      the own roll, 0 .. 2147483647 in decimal, on the first "initMPOkay"
//   "sendAvatar" <b64>    the own look (Avatar::getAvatarAsString), with the roll
//   "setupGameMode" "0|1" the host's mode (DuelGameMode), then at once
//   "setup" <b64>         the host's question set (MultiplayerContentHelper::getIdList)
//   "progress" "1|0"      each own answer, right or wrong (or time up)
//   "keepalive" <n>       every 1 s from 5 s: seconds left of the question on screen
//   "restartRequest" ""   the rematch button, nothing pending
//   "restart" ""          the rematch button after the opponent asked
//   "restartOkay" ""      the answer to "restart", and once back to "restartOkay"
//   "leavingGame" ""      "Übersicht", a new room, or a rematch wait that ran out
// A copy of the game that knows nothing of the mends below still duels this one.
//
// Handshake and host. Both sides repeat "initMP"; the first "initMPOkay" draws
// the own roll and sends "decideRoll" and "sendAvatar" (a later one sends
// nothing). A "decideRoll" (re)starts a poll every 1 s (first after 0.1 s)
// that decides once both rolls are known: the larger roll hosts, draws the
// mode and the set, sends "setupGameMode" then "setup" and prepares its own
// match; the other side is the guest. Equal rolls: this side draws again and
// sends the new roll; when the opponent answers with a new roll of its own
// the two new rolls decide, and when none comes within three polls (a copy
// that knows no tie-break keeps its roll) the new roll decides against the
// opponent's old one. The decision is taken once per machine: a later
// "decideRoll" changes nothing.
//
// Trust. Everything the opponent sends is checked, logged when refused, and
// then dropped or taken as a lost match; nothing it sends crashes, hangs,
// restarts a round or starts a rematch without this player's press:
//  - every message, refused ones too, refreshes the liveness clock;
//  - names outside the twelve and data over kMaxDataLength bytes are dropped;
//  - "decideRoll" takes only 1 to 10 digits up to 2147483647;
//  - "setupGameMode" and "setup" count only on a side that is not the host,
//    before its match is prepared; "setup" waits for the mode, and both wait
//    for this side's own decision (a set from a side that lost the roll is
//    dropped); the set is checked (MultiplayerContentHelper::setIdList), and
//    a bad one ends the match as lost (Loss::BadQuestionSet);
//  - "sendAvatar" counts once; a text that is no look (Avatar::parseAvatarString)
//    shows kDefaultLook, a bare adult;
//  - "progress" counts from the prepared match until the end, five at most;
//  - rematch messages count only after the match ended and before leaving.
//
// Liveness. "now" is monotonic seconds (engine::Clock::frameTime in the game):
// a wall-clock step changes nothing. The keepalive tick declares the match
// lost (Loss::Silence) when more than kSilenceLimit whole seconds passed since
// the last message (or since start or gameStarted), so 15 s of silence; it keeps checking while the
// game-services login is lost (setLoggedIn(false) only stops the sending), so
// a wait for the opponent always ends. A match not prepared, with the
// opponent's look, within kSetupTimeLimit seconds of start is lost too
// (Loss::SetupTimeout): a peer that answers but never sets up cannot hold
// the player on the start screen.
//
// Rematch. A presses (pressRematch → "restartRequest", 20 s wait); B hears of
// it (RematchNews::OpponentAsked) and presses ("restart", 20 s wait); A sends
// "restartOkay" and starts a new scene (Delegate::startRematch); B, on
// "restartOkay" after its own press, sends "restartOkay" and starts its new
// scene. Requests that cross (both pressed before hearing of the other) count
// as agreement: each side answers the other's request with "restart". A wait
// that runs out sends "leavingGame" (RematchNews::WaitExpired); an opponent
// that leaves ends every pending rematch (RematchNews::OpponentLeft), and the
// next press searches a new opponent (RematchPress::SearchNewMatch). After
// pressLeave every rematch flag is cleared and every rematch message ignored.
// startRematch comes at most once per machine, and only after this player's
// press: a new scene charges the duel's energy.
//
// Computer opponent (Config::computer): nothing is sent and no liveness is
// checked. start prepares the match as a host would, and the opponent's five
// answers come through receive ("progress", right with probability 7/10)
// from the timer NpcAnswers: first 9.5 s after start, then every 5 + 2u
// seconds (u in [0, 1) drawn once). Its rematch answers a press with
// "restart" 4 s later (NpcRematch) unless the player left.
//
// Timers: the machine asks the delegate to start (startTimer: first after
// delay, then every interval, repeat + 1 fires in all or for ever with
// engine::Scheduler::REPEAT_FOREVER, as engine::Scheduler::schedule counts
// them) and to stop them; starting a running timer restarts it. The delegate
// calls onTimer for each fire.
//
// Randomness: rolls, the host's mode and the computer's answers come from the
// engine's seeded generator (engine::Random). Main thread only. The delegate
// may call back into the machine from any of its hooks, but must not destroy
// it while a call runs (a scene replaces itself at the next frame).

#include <memory>
#include <string>

#include "multiplayer/DuelGameMode.h"

class MultiplayerContentHelper;

class DuelProtocol {
public:
    // --- the wire ---------------------------------------------------------------

    static constexpr const char* kInitMP = "initMP";
    static constexpr const char* kInitMPOkay = "initMPOkay";
    static constexpr const char* kDecideRoll = "decideRoll";
    static constexpr const char* kSetupGameMode = "setupGameMode";
    static constexpr const char* kSetup = "setup";
    static constexpr const char* kSendAvatar = "sendAvatar";
    static constexpr const char* kProgress = "progress";
    static constexpr const char* kKeepAlive = "keepalive";
    static constexpr const char* kRestartRequest = "restartRequest";
    static constexpr const char* kRestart = "restart";
    static constexpr const char* kRestartOkay = "restartOkay";
    static constexpr const char* kLeavingGame = "leavingGame";

    /// Largest roll; rolls are uniform in 0 .. kMaxRoll.
    static constexpr int kMaxRoll = 2147483647;
    /// Longest data taken from the opponent; the longest a copy sends is a
    /// top-answer id list of a few hundred bytes.
    static constexpr size_t kMaxDataLength = 4096;
    /// Whole seconds without any message the match survives.
    static constexpr int kSilenceLimit = 14;
    /// Seconds from start within which the match must be prepared.
    static constexpr float kSetupTimeLimit = 20.f;
    /// Seconds a rematch request or agreement waits for its answer.
    static constexpr float kRematchWait = 20.f;
    /// Answers of each side in a match.
    static constexpr int kAnswers = 5;
    /// Polls a tied roll waits for the opponent's new roll.
    static constexpr int kTiePolls = 3;
    /// The look shown for an opponent whose look is no look: a bare adult.
    static constexpr const char* kDefaultLook = "2,-1,-1,-1,-1,0,";

    // --- the machine's own vocabulary --------------------------------------------

    /// Timers the machine asks for, with the names the scene schedules them under.
    enum class Timer {
        InitMP,        ///< "initMPSchedule": every 1 s from 0.1 s, until an "initMPOkay"
        DecideRoll,    ///< "decideRollSchedule": every 1 s from 0.1 s, until decided
        KeepAlive,     ///< "keepAliveSchedule": every 1 s from 5 s, until the end
        SetupTimeout,  ///< "setupTimeout": once, kSetupTimeLimit after start
        RematchWait,   ///< "waitForEnemyResponse": once, kRematchWait after a rematch press
        NpcAnswers,    ///< "npcSchedule": the computer's five answers
        NpcRematch,    ///< "npcRematchSchedule": once, 4 s after a rematch press against the computer
    };
    static const char* timerName(Timer timer);

    /// Where the match stands (the duel's state machine).
    enum class State {
        Connecting,  ///< repeating "initMP", waiting for "initMPOkay"
        Rolled,      ///< own roll sent; the host is decided in the poll, the guest waits for the set
        Prepared,    ///< the set is in place (Delegate::prepareMatch); the start screen runs
        Playing,     ///< gameStarted: the rounds run
        Waiting,     ///< own five answers sent, the opponent's not all in
        Ended,       ///< matchEnded or lost: the result screen, rematch exchange
        Leaving,     ///< pressLeave: on the way out; nothing counts any more
        Replaced,    ///< startRematch was called; nothing counts any more
    };
    static const char* stateName(State state);

    enum class Role { Undecided, Host, Guest, Computer };

    enum class Loss {
        Silence,         ///< nothing heard for more than kSilenceLimit whole seconds
        SetupTimeout,    ///< not prepared within kSetupTimeLimit seconds
        BadQuestionSet,  ///< the host's set failed the checks
        NoQuestions,     ///< this side was to draw a set and the content has none
    };
    static const char* lossName(Loss loss);

    /// What a press of the rematch button did.
    enum class RematchPress {
        Ignored,         ///< nothing (already pending, or not at the result screen)
        RequestSent,     ///< "restartRequest" sent (or the computer's rematch started): show the wait
        AgreementSent,   ///< "restart" sent to the opponent's request: show the wait
        SearchNewMatch,  ///< the opponent left: look for a new match (connectMp)
    };

    enum class RematchNews {
        OpponentAsked,  ///< the opponent asked: the button becomes "Mitspielen!"
        OpponentLeft,   ///< the opponent left while a rematch was pending: "Neues Duell!" and the notice
        WaitExpired,    ///< no answer within kRematchWait: "leavingGame" sent, "Neues Duell!" and the notice
    };

    /// What the match scene does for the machine.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        /// Networked matches only: vn::MultiplayerModule::sendMessage(msg, data).
        virtual void sendDuelMessage(const std::string& msg, const std::string& data) = 0;
        /// Schedules onTimer(timer, now) as engine::Scheduler::schedule(interval, repeat, delay)
        /// would, under timerName(timer), replacing a running one.
        virtual void startTimer(Timer timer, float interval, unsigned int repeat, float delay) = 0;
        virtual void stopTimer(Timer timer) = 0;
        /// The match is set up with this mode and set (the scene's _setupGame); once per machine.
        virtual void prepareMatch(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) = 0;
        /// The opponent's look, decoded and checked (or kDefaultLook); once per machine.
        virtual void showOpponentLook(const std::string& plainLook) = 0;
        /// An opponent answer; answered counts them (1 .. kAnswers).
        virtual void opponentAnswered(bool right, int answered) = 0;
        /// The match is over as lost ("VERBINDUNG VERLOREN"); once per machine.
        virtual void matchLost(Loss why) = 0;
        virtual void rematchNews(RematchNews news) = 0;
        /// Replace the scene by a new match with the same opponent; once per machine.
        virtual void startRematch() = 0;
        /// Seconds left of the question on screen, 0 before the question panel exists.
        virtual int keepAliveSeconds() = 0;
    };

    struct Config {
        /// The opponent is the computer: nothing is sent.
        bool computer = false;
        /// The own look as the wire carries it (Avatar::getAvatarAsString).
        std::string ownLook;
    };

    /// delegate must outlive the machine.
    DuelProtocol(Delegate& delegate, Config config);
    ~DuelProtocol();
    DuelProtocol(const DuelProtocol&) = delete;
    DuelProtocol& operator=(const DuelProtocol&) = delete;

    // --- in ---------------------------------------------------------------------

    /// The scene is made: starts the handshake timers, or prepares the computer match.
    void start(double now);
    /// A duel message from the opponent (the scene's getResponse).
    void receive(const std::string& msg, const std::string& data, double now);
    /// A fire of a timer the machine started.
    void onTimer(Timer timer, double now);

    /// The rounds start (the start screen ended); counts as a sign of life.
    void gameStarted(double now);
    /// Sends the own answer ("progress"); answers past the fifth are dropped.
    void sendProgress(bool right);
    /// The end sequence runs: the keepalive and the set-up timers stop.
    void matchEnded();
    /// The game-services login state: while logged out no keepalive is sent
    /// (silence is still checked).
    void setLoggedIn(bool loggedIn);
    /// The result screen's rematch button (energy already checked by the scene).
    RematchPress pressRematch();
    /// "Übersicht" (or the way out after a new room): sends "leavingGame".
    void pressLeave();
    /// A new match room connected while this scene runs: every message is
    /// dropped and nothing is sent from now on, except pressLeave's
    /// "leavingGame" (which goes through the new room).
    void newRoomConnected();

    // --- out (reading) ----------------------------------------------------------

    State getState() const { return _state; }
    Role getRole() const { return _role; }
    bool isComputer() const { return _config.computer; }
    bool isLost() const { return _lost; }
    bool isPrepared() const { return _prepared; }
    bool hasOpponentLook() const { return _lookTaken; }
    /// The mode once prepared.
    DuelGameMode getGameMode() const { return _mode; }
    /// -1 until known.
    int getOwnRoll() const { return _ownRoll; }
    int getEnemyRoll() const { return _enemyRoll; }
    int getOwnAnswers() const { return _ownAnswers; }
    int getOpponentAnswers() const { return _opponentAnswers; }
    /// This player asked for a rematch; the opponent asked; the opponent left
    /// (or a wait ran out, or the connection was lost).
    bool getRestartSend() const { return _restartSend; }
    bool getRestartEnemySend() const { return _restartEnemySend; }
    bool getRestartEnemyLeft() const { return _restartEnemyLeft; }
    /// The last message's time (now of receive, start or gameStarted).
    double getLastMessageTime() const { return _lastMessageTime; }

private:
    void _send(const char* msg, const std::string& data = std::string());
    void _setState(State state);
    void _stopMatchTimers();
    void _lose(Loss why);
    void _drawOwnSet();
    void _prepare(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set);
    void _checkReady();
    void _pollRolls();
    void _applyPendingSetup();
    void _replace();
    bool _rematchCounts(const std::string& msg) const;

    void _onInitMPOkay();
    void _onDecideRoll(const std::string& data);
    void _onSetupGameMode(const std::string& data);
    void _onSetup(const std::string& data);
    void _onSendAvatar(const std::string& data);
    void _onProgress(const std::string& data);
    void _onRestartRequest();
    void _onRestart();
    void _onRestartOkay();
    void _onLeavingGame();
    void _onRematchWaitExpired();

    Delegate& _delegate;
    Config _config;
    State _state = State::Connecting;
    Role _role = Role::Undecided;
    bool _started = false;
    bool _lost = false;
    bool _loggedIn = true;
    bool _replacedByNewRoom = false;
    bool _handshakeDone = false;
    bool _prepared = false;
    bool _lookTaken = false;
    DuelGameMode _mode = GAMEMODE_QUIZ;
    int _ownRoll = -1;
    int _enemyRoll = -1;
    /// A tie is waiting for the opponent's new roll: polls left, and whether it came.
    int _tiePollsLeft = 0;
    bool _enemyRolledAgain = false;
    /// What a side that is not (yet) the host heard of the host's set.
    bool _pendingModeKnown = false;
    DuelGameMode _pendingMode = GAMEMODE_TOPANSWER;
    bool _pendingSetupKnown = false;
    std::string _pendingSetup;
    int _ownAnswers = 0;
    int _opponentAnswers = 0;
    int _npcAnswersGiven = 0;
    double _lastMessageTime = 0.0;
    bool _restartSend = false;
    bool _restartAgreed = false;  // this player answered the opponent's request ("restart" sent)
    bool _restartEnemySend = false;
    bool _restartEnemyLeft = false;
};
