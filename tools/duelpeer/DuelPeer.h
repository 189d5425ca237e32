#pragma once
// A scripted opponent for duels. It speaks the twelve duel messages the way a
// copy of the game does that follows the duel rules word for word and knows
// none of our mends: it answers every "initMP", rolls on its first
// "initMPOkay", (re)starts its host poll on every "decideRoll" and hosts when
// its roll is larger, takes "setupGameMode" and "setup" as they come, and
// runs the rematch exchange on the plain flags. On top of that it can be told
// to commit any of the faults below on purpose.
//
// Behaviours (Options factories): honest host, honest guest, silent (sends
// nothing, not even an answer), slow (every message it sends arrives
// `latency` seconds late) and hostile (one Fault); and by their options,
// flooding (floodPerSecond extra messages a second until the match is over)
// and leaving (vanishes after leaveAfterAnswers own answers: nothing more is
// sent or answered).
//
// Time: the peer has no clock of its own. start(now) begins a scene on its
// side; update(now) runs its timers ("initMP" every 1 s from 0.1 s,
// "keepalive" every 1 s from 5 s until the match is over, its poll, its
// answers) and hands the
// messages whose time has come to the SendFunction, in the order they were
// sent. receive() only records and reacts; nothing leaves the peer before the
// next update, so a reply never re-enters the game inside its own send.
//
// Two users: the in-process tests plug it into the recording host
// (DuelPeerLink, tests/support/DuelPeer.h) or call receive/update themselves;
// the duel_peer program (tools/duel_peer.cpp) puts it behind a desktop host
// on the Redis game services, so a copy of the game meets it over the wire.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DuelPeer {
public:
    enum class Role { Host, Guest };

    enum class Fault {
        DuplicateSetup,      ///< host: a second "setupGameMode" and "setup" with a new set, 2 s after the first
        DuplicateDecideRoll, ///< a second "decideRoll" (another value) 2 s after its decision
        SetupBeforeMode,     ///< host: "setup" first, then "setupGameMode"
        SetupWithoutMode,    ///< host: "setup" only
        ShortIdList,         ///< host: a quiz list of four positions
        OutOfRangeIdList,    ///< host: a quiz list with a position past the content
        BadRoll,             ///< "decideRoll" "12ab", "-1" and "99999999999" before its real roll
        EqualRoll,           ///< waits for the game's roll and sends the same number
        GarbageAvatar,       ///< "sendAvatar" with text that is no base64 look
        DuplicateAvatar,     ///< a second, different "sendAvatar" 1 s after the first
        ProgressFlood,       ///< six "progress" "1" at once when the set is out, instead of its answers
        EarlyProgress,       ///< three "progress" "1" right after the handshake, before any set
        UnknownNames,        ///< "hello", "Progress", "initmp" and a name of 300 bytes next to its rolls
        HugeData,            ///< a 1 MiB "decideRoll" and "sendAvatar" before the real ones
        ForgedRematch,       ///< "restartRequest" and at once "restartOkay", 2 s after all ten answers
        StallAfterHandshake, ///< answers "initMP" and sends keepalives, nothing more
    };

    struct Message {
        std::string msg;
        std::string data;
        double time = 0.0;
    };

    struct Options {
        Role role = Role::Guest;
        /// Sends nothing at all.
        bool silent = false;
        /// Every message it sends arrives this many seconds late.
        double latency = 0.0;
        /// Its roll; -1: 2147483647 as host, 0 as guest.
        int roll = -1;
        /// Host: the mode it draws; -1 draws 0 or 1 from the engine's generator.
        int mode = -1;
        /// Host: the base64 id list it sends; empty draws a set from the content.
        std::string idList;
        /// Its look (base64 duel text); empty is a teen without items.
        std::string look;
        /// Its five answers, right or wrong.
        std::vector<bool> answers{true, false, true, true, false};
        /// Seconds from its set (sent or received) to its first answer, and between answers.
        double firstAnswerAfter = 6.0;
        double answerInterval = 3.0;
        /// The data of its keepalives.
        std::string keepAliveData = "10";
        /// Answers a rematch request by pressing "Mitspielen!" after acceptDelay seconds.
        bool acceptRematch = false;
        double acceptDelay = 1.0;
        /// Asks for one rematch, acceptDelay seconds after its first match is over (five answers each way).
        bool askRematch = false;
        /// Extra messages a second from its scene's start on: "keepalive", "initMP" and a name
        /// no copy knows with a kilobyte of data, in turn. 0: none.
        int floodPerSecond = 0;
        /// Vanishes after this many own answers: nothing more is sent, received ones are only
        /// recorded. -1: stays.
        int leaveAfterAnswers = -1;
        std::vector<Fault> faults;

        static Options honestHost();
        static Options honestGuest();
        static Options silentPeer();
        static Options slow(Role role, double latency);
        static Options hostile(Role role, Fault fault);
    };

    using SendFunction = std::function<void(const std::string& msg, const std::string& data)>;

    DuelPeer(Options options, SendFunction send);

    /// A new scene on the peer's side (its first, or a rematch's).
    void start(double now);
    /// Runs its timers due by now and delivers its messages due by now.
    void update(double now);
    /// A message from the game.
    void receive(const std::string& msg, const std::string& data, double now);
    /// The data of a ("mp", "sendMessage") command. "" when it was taken; else why not: it is
    /// not exactly the wire text (see wireText) of the message in it, and nothing happens.
    std::string receiveWire(const std::string& commandData, double now);

    /// Sends any message on purpose (latency applies).
    void send(const std::string& msg, const std::string& data, double now);
    /// The rematch button as the rules say: "restart" after the game asked,
    /// "restartRequest" when nothing is pending, nothing otherwise.
    void pressRematch(double now);
    /// "Übersicht": "leavingGame".
    void leave(double now);
    /// "restartRequest" and "restartOkay" at once (ForgedRematch without waiting for the end).
    void forgeRematch(double now);

    const Options& options() const { return _options; }
    /// Everything received from the game / handed to the SendFunction, all scenes.
    const std::vector<Message>& received() const { return _received; }
    const std::vector<Message>& sent() const { return _sent; }
    size_t receivedCount(const std::string& msg) const;
    size_t sentCount(const std::string& msg) const;
    /// Scenes it started: 1, plus one per rematch.
    int scenes() const { return _scenes; }
    /// This scene: it decided to host / its set is out or in / the mode and base64 list of that set.
    bool isHost() const { return _isHost; }
    bool isPrepared() const { return _prepared; }
    int mode() const { return _mode; }
    const std::string& idList() const { return _idList; }
    int ownRoll() const { return _ownRoll; }
    /// "progress" messages the game sent this scene, and its own answers this scene.
    int answersReceived() const { return _answersReceived; }
    int answersSent() const { return _answersSent; }
    /// This scene's match is over for it: five answers each way.
    bool isMatchOver() const;
    /// It vanished (leaveAfterAnswers).
    bool hasLeft() const { return _left; }

    /// The data text the game's module gives the host for a message:
    /// {"msg":"<msg>", "data":"<data>"}, values escaped.
    static std::string wireText(const std::string& msg, const std::string& data);
    /// The data of the ("mp", "onReceivedMessage") event that carries a message.
    static std::string eventData(const std::string& msg, const std::string& data);
    /// msg and data of a wire text; nullopt when it is not a JSON object with those two strings.
    static std::optional<std::pair<std::string, std::string>> parseWire(const std::string& text);

private:
    struct Task {
        double at;
        double interval;  // 0: once
        std::string tag;
        int generation;   // of its tag when it was set; a cancel moves the tag on
        std::function<void(double)> run;
    };

    bool _has(Fault fault) const;
    void _at(double at, const std::string& tag, std::function<void(double)> run);
    void _every(double first, double interval, const std::string& tag, std::function<void(double)> run);
    void _cancel(const std::string& tag);
    void _queue(const std::string& msg, const std::string& data, double now);
    void _sendRollAndLook(double now);
    void _poll(double now);
    void _hostMatch(double now);
    void _onSetKnown(double now);
    void _newScene(double now);
    void _flood(double now);
    void _checkOver(double now);

    Options _options;
    SendFunction _sendFunction;
    std::vector<Task> _tasks;
    std::map<std::string, int> _generations;
    std::vector<Message> _outbox;  // time = when it arrives
    std::vector<Message> _received;
    std::vector<Message> _sent;
    int _scenes = 0;

    // One scene's state, as the rules name it.
    bool _handshakeDone = false;
    int _ownRoll = -1;
    int _enemyRoll = -1;
    bool _mirrorRoll = false;
    bool _isHost = false;
    bool _prepared = false;
    int _mode = -1;
    std::string _idList;
    int _answersReceived = 0;
    int _answersSent = 0;
    bool _restartSend = false;
    bool _restartEnemySend = false;
    bool _restartEnemyLeft = false;
    bool _left = false;
    bool _overHandled = false;
    int _floodTurn = 0;
};
