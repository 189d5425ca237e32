// duel_peer: a duel opponent that is not a copy of the game. It logs in to
// the Redis game services as a player, through the desktop host's own
// backend (so it sends the commands and hears the events a copy of the game
// does), finds its opponent (a random search, an invitation by name, or
// accepting one), and plays the duel protocol with a chosen behaviour: the
// scripted peer of tools/duelpeer, honest or faulty on purpose. It is how a
// real copy of the game is tried against peers that are slow, silent,
// flooding, hostile or that leave mid-match.
//
//   duel_peer --services redis://HOST:PORT[/PREFIX] --player NAME [options]
//
// The options are in usage() below and in the README ("The duel peer").
//
// What it does is printed on stdout, one line each ("duel_peer: paired ..."),
// and with --signal-dir every milestone also leaves an empty file of its name
// in that folder (logged-in, searching, inviting, waiting-for-invitation,
// invited, paired, prepared,
// new-scene, answered-N, match-over, leaving, left, closed, lost-login,
// logged-in-again, idle), so a script of the game
// can wait for it (the script player's "wait-file"). The host's journal of
// every command and event is in the writable folder.
//
// Exit status: 0 once it was paired and its room ended (the opponent closed
// it or went quiet for --idle-exit seconds, or this peer left); 1 when it was
// never paired within --timeout seconds; 2 for a bad command line or set-up.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "host/DesktopHost.h"
#include "host/GameServicesBackend.h"
#include "host/RedisAddress.h"
#include "host/RedisConnection.h"
#include "host/RedisGameServices.h"
#include "host/RedisInbox.h"
#include "host/RedisKeys.h"
#include "platform/JsonEscape.h"
#include "quiz/QuizContent.h"
#include "tools/duelpeer/DuelPeer.h"

namespace {

namespace fs = std::filesystem;
using Fault = DuelPeer::Fault;
using Role = DuelPeer::Role;

// Prefix of each stdout line and of the error lines, so a script that reads several programs'
// output can pick out this one.
constexpr const char* kMe = "duel_peer";
// Pause between two passes of the run loop. It sets how fine the peer's timing can be: at 100
// flood messages a second, one falls due about every second pass.
constexpr auto kStep = std::chrono::milliseconds(5);
// From "leavingGame" to closing the room, as the game's result screen waits.
constexpr double kLeaveToClose = 2.0;

// The names --fault takes. The same table prints the list in usage(), in the map's alphabetical
// order, so a fault added here is accepted and documented at once.
const std::map<std::string, Fault> kFaults = {
    {"duplicate-setup", Fault::DuplicateSetup},
    {"duplicate-decide-roll", Fault::DuplicateDecideRoll},
    {"setup-before-mode", Fault::SetupBeforeMode},
    {"setup-without-mode", Fault::SetupWithoutMode},
    {"short-id-list", Fault::ShortIdList},
    {"out-of-range-id-list", Fault::OutOfRangeIdList},
    {"bad-roll", Fault::BadRoll},
    {"equal-roll", Fault::EqualRoll},
    {"garbage-avatar", Fault::GarbageAvatar},
    {"duplicate-avatar", Fault::DuplicateAvatar},
    {"progress-flood", Fault::ProgressFlood},
    {"early-progress", Fault::EarlyProgress},
    {"unknown-names", Fault::UnknownNames},
    {"huge-data", Fault::HugeData},
    {"forged-rematch", Fault::ForgedRematch},
    {"stall-after-handshake", Fault::StallAfterHandshake},
};

enum class Approach { Search, Invite, Accept };
// What happens once the scripted peer reports that it has left; _step() acts on it. Only Stay
// keeps _inRoom set, so only then does the run go on afterwards.
enum class LeaveHow { Disconnect, Quit, Stay };

struct Settings {
    std::string services;
    std::string player;
    std::string writable;
    std::string assets;
    std::string signalDir;
    Approach approach = Approach::Search;
    std::string inviteName;
    std::string acceptFrom;  // "" accepts any sender
    std::string behaviour = "honest";
    std::string role = "host";
    std::vector<Fault> faults;
    // Empty means the option was not given, which differs from 0: "--behaviour slow --latency 0"
    // really removes the 1.5 s delay, while leaving --latency out keeps it.
    std::optional<double> latency;
    std::optional<double> firstAnswer;
    std::optional<double> answerInterval;
    std::optional<int> floodRate;
    std::optional<int> leaveAfter;
    LeaveHow leaveHow = LeaveHow::Disconnect;
    std::string answers;
    // -1 means no choice was made; the command line can only set 0 or 1.
    int mode = -1;
    std::string rematch = "no";
    // Negative means never leave on its own after a match. parseNumber() refuses negative input,
    // so this value only ever comes from the default, and 0 stays usable for leaving at once.
    double leaveAfterMatch = -1.0;
    bool pastHost = false;
    double idleExit = 30.0;
    double timeout = 600.0;
    // The process id gives two peers started side by side different draws. Pass --seed to repeat a
    // run.
    uint32_t seed = static_cast<uint32_t>(::getpid());
    bool verbose = false;
};

// Set by the signal handler and polled by run(), so an interrupted run still prints its summary
// and takes the host down in order.
std::atomic<bool> gStop{false};

// Does nothing but store the flag: printing, locking or allocating is not allowed inside a signal
// handler.
void onSignal(int) { gStop = true; }

void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --services redis://HOST:PORT[/PREFIX] --player NAME [options]\n"
                 "  finding the opponent (one of):\n"
                 "    --search                 a random search (the default)\n"
                 "    --invite NAME            invites the player NAME\n"
                 "    --accept                 accepts the first invitation that comes\n"
                 "    --accept-from NAME       accepts the first invitation from NAME\n"
                 "  how it plays:\n"
                 "    --behaviour B            honest | slow | silent | flood | leave | hostile (honest)\n"
                 "    --fault F                hostile: a fault to commit (repeatable):\n"
                 "                             ",
                 program);
    // Printed between the two halves of the text so that the names come from kFaults and cannot
    // drift from what the parser accepts.
    for (const auto& [name, fault] : kFaults) std::fprintf(stderr, "%s ", name.c_str());
    std::fprintf(stderr,
                 "\n"
                 "    --role host|guest|any    host: rolls the largest roll; guest: rolls 0; any: a random roll\n"
                 "    --mode 0|1               as host: top answer (0) or quiz (1); default drawn\n"
                 "    --answers 10110          its five answers, right (1) or wrong (0)\n"
                 "    --first-answer S         seconds from its set to its first answer (6; slow: 10)\n"
                 "    --answer-interval S      seconds between its answers (3; slow: 8)\n"
                 "    --latency S              every message it sends leaves S seconds late (0; slow: 1.5)\n"
                 "    --flood-rate N           flood: extra messages a second (100)\n"
                 "    --leave-after N          leave: vanishes after N own answers (2)\n"
                 "    --leave-how H            leave: disconnect (closes the room) | quit (ends at once, no\n"
                 "                             goodbye, as a phone switched off) | stay (silent in the room)\n"
                 "    --rematch R              no | accept (presses after the game asked) | ask (asks for one)\n"
                 "    --leave-after-match S    S seconds after a match is over (and no rematch began), presses\n"
                 "                             \"Übersicht\": \"leavingGame\", then 2 s later closes the room\n"
                 "    --past-host              writes its duel messages straight into the opponent's inbox in\n"
                 "                             Redis, past its own host's checks, as a program that is no copy\n"
                 "                             of the game could (what the opponent's host lets through is its own)\n"
                 "  the run:\n"
                 "    --writable DIR           its folder: device key, host journal (default: a temporary one,\n"
                 "                             removed at the end; a name stays with the folder that claimed it)\n"
                 "    --assets DIR             the baked assets, for the question files (default: beside it)\n"
                 "    --signal-dir DIR         an empty file per milestone in DIR\n"
                 "    --idle-exit S            ends S seconds after the last message in a room (30)\n"
                 "    --timeout S              ends after S seconds in all (600)\n"
                 "    --seed N                 the random generator's seed\n"
                 "    --verbose                the host's notes on stdout too\n");
}

// Accepts a text only if strtod consumes all of it and the result is not negative: "2.5" passes,
// "3s" stops at the s, and "" leaves end at text. NaN fails too, since it compares false with 0.
// Note that out is overwritten even when the result is false.
bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && out >= 0.0;
}

// Fills s from left to right, so a repeated option overrides the earlier one, except --fault,
// which adds up. Checks that involve several options or a required one come after the loop, which
// makes the order of options irrelevant to them. False with an empty error means help was asked
// for.
bool parseArguments(int argc, char** argv, Settings& s, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves the loop's own i past it, so the value is not read
        // again as an option. It is taken as it stands, even if it starts with dashes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Leaves out untouched when the value is missing; error is already set by then, so callers
        // just return false.
        auto text = [&](std::string& out) {
            const char* v = value();
            if (v) out = v;
            return v != nullptr;
        };
        auto number = [&](double& out) {
            const char* v = value();
            if (!v) return false;
            if (!parseNumber(v, out)) {
                error = arg + " needs a number of at least 0, got '" + v + "'";
                return false;
            }
            return true;
        };
        // Options that store their text unchanged. Those with a limited set of words, behaviour
        // and role, are checked after the loop.
        const std::map<std::string, std::string*> texts = {
            {"--services", &s.services}, {"--player", &s.player},        {"--writable", &s.writable},
            {"--assets", &s.assets},     {"--signal-dir", &s.signalDir}, {"--behaviour", &s.behaviour},
            {"--behavior", &s.behaviour}, {"--role", &s.role},
        };
        if (const auto plain = texts.find(arg); plain != texts.end()) {
            if (!text(*plain->second)) return false;
            continue;
        }
        double n = 0.0;
        if (arg == "--search") {
            // The last of the search, invite and accept options decides the approach.
            s.approach = Approach::Search;
        } else if (arg == "--invite") {
            if (!text(s.inviteName)) return false;
            s.approach = Approach::Invite;
        } else if (arg == "--accept") {
            s.approach = Approach::Accept;
        } else if (arg == "--accept-from") {
            if (!text(s.acceptFrom)) return false;
            s.approach = Approach::Accept;
        } else if (arg == "--fault") {
            std::string name;
            if (!text(name)) return false;
            // Names are turned into enum values here, so an unknown one stops the program before
            // it logs in.
            const auto fault = kFaults.find(name);
            if (fault == kFaults.end()) {
                error = "unknown fault '" + name + "'";
                return false;
            }
            s.faults.push_back(fault->second);
        } else if (arg == "--mode") {
            std::string mode;
            if (!text(mode)) return false;
            if (mode != "0" && mode != "1") {
                error = "--mode is 0 (top answer) or 1 (quiz)";
                return false;
            }
            s.mode = mode == "1" ? 1 : 0;
        } else if (arg == "--answers") {
            if (!text(s.answers)) return false;
            // Both tests are needed: the length alone would let "10x10" through, and the character
            // test alone would let "101" through.
            if (s.answers.size() != 5 || s.answers.find_first_not_of("01") != std::string::npos) {
                error = "--answers needs five of 0 and 1, like 10110";
                return false;
            }
        } else if (arg == "--first-answer") {
            if (!number(n)) return false;
            s.firstAnswer = n;
        } else if (arg == "--answer-interval") {
            if (!number(n)) return false;
            s.answerInterval = n;
        } else if (arg == "--latency") {
            if (!number(n)) return false;
            s.latency = n;
        } else if (arg == "--flood-rate") {
            if (!number(n)) return false;
            // The fraction is dropped, so 2.7 becomes 2.
            s.floodRate = static_cast<int>(n);
        } else if (arg == "--leave-after") {
            if (!number(n)) return false;
            s.leaveAfter = static_cast<int>(n);
        } else if (arg == "--leave-how") {
            std::string how;
            if (!text(how)) return false;
            if (how == "disconnect") s.leaveHow = LeaveHow::Disconnect;
            else if (how == "quit") s.leaveHow = LeaveHow::Quit;
            else if (how == "stay") s.leaveHow = LeaveHow::Stay;
            else {
                error = "--leave-how is disconnect, quit or stay";
                return false;
            }
        } else if (arg == "--rematch") {
            if (!text(s.rematch)) return false;
            if (s.rematch != "no" && s.rematch != "accept" && s.rematch != "ask") {
                error = "--rematch is no, accept or ask";
                return false;
            }
        } else if (arg == "--leave-after-match") {
            if (!number(s.leaveAfterMatch)) return false;
        } else if (arg == "--idle-exit") {
            if (!number(s.idleExit)) return false;
        } else if (arg == "--timeout") {
            if (!number(s.timeout)) return false;
        } else if (arg == "--seed") {
            if (!number(n)) return false;
            s.seed = static_cast<uint32_t>(n);
        } else if (arg == "--past-host") {
            s.pastHost = true;
        } else if (arg == "--verbose") {
            s.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            // The empty error is the sign for main() to print the usage text without an error
            // line. The exit status is 2 here as well.
            error.clear();
            return false;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (s.services.empty() || s.player.empty()) {
        error = "--services and --player are needed";
        return false;
    }
    const std::vector<std::string> behaviours = {"honest", "slow", "silent", "flood", "leave", "hostile"};
    if (std::find(behaviours.begin(), behaviours.end(), s.behaviour) == behaviours.end()) {
        error = "unknown behaviour '" + s.behaviour + "'";
        return false;
    }
    // "hostile" sets nothing of its own in peerOptions(), so without a fault it would play just as
    // "honest" does.
    if (s.behaviour == "hostile" && s.faults.empty()) {
        error = "--behaviour hostile needs at least one --fault";
        return false;
    }
    if (s.role != "host" && s.role != "guest" && s.role != "any") {
        error = "--role is host, guest or any";
        return false;
    }
    return true;
}

// Builds the scripted peer's options in two layers: first the preset of the behaviour, then the
// single options on top. With "--behaviour slow --latency 0.2" the result is a latency of 0.2 with
// the slow preset's first answer at 10 s and interval of 8 s. Swapping the layers would make the
// presets win.
DuelPeer::Options peerOptions(const Settings& s) {
    DuelPeer::Options o;
    o.role = s.role == "guest" ? Role::Guest : Role::Host;
    // "any" keeps the Host role but replaces its roll with a drawn one, so who becomes host
    // depends on both rolls. The draw uses the generator that main() has seeded, which must
    // therefore happen before this runs.
    if (s.role == "any") o.roll = engine::Random::randomInt(0, 2147483647);
    if (s.behaviour == "slow") {
        o.latency = 1.5;
        o.firstAnswerAfter = 10.0;
        o.answerInterval = 8.0;
    } else if (s.behaviour == "silent") {
        o.silent = true;
    } else if (s.behaviour == "flood") {
        o.floodPerSecond = 100;
    } else if (s.behaviour == "leave") {
        o.leaveAfterAnswers = 2;
    }
    o.faults = s.faults;
    if (s.latency) o.latency = *s.latency;
    if (s.firstAnswer) o.firstAnswerAfter = *s.firstAnswer;
    if (s.answerInterval) o.answerInterval = *s.answerInterval;
    // The rate counts only for the flood behaviour, and --leave-after below only for leave.
    // Otherwise the option would switch on flooding or leaving in a peer that was asked to play
    // honestly.
    if (s.floodRate && s.behaviour == "flood") o.floodPerSecond = *s.floodRate;
    if (s.leaveAfter && s.behaviour == "leave") o.leaveAfterAnswers = *s.leaveAfter;
    if (!s.answers.empty()) {
        // The given answers replace whatever the options hold by default instead of following
        // them. "10110" becomes right, wrong, right, right, wrong.
        o.answers.clear();
        for (const char c : s.answers) o.answers.push_back(c == '1');
    }
    o.mode = s.mode;
    o.acceptRematch = s.rematch == "accept";
    o.askRematch = s.rematch == "ask";
    return o;
}

// Asks Linux for the path of the running program, so the default assets folder is found whatever
// the working directory is. Falls back to "." when the link cannot be read.
std::string exeFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

/// A string member of an event's JSON object, or "".
std::string member(const rapidjson::Document& document, const char* key) {
    // FindMember may only be called on an object. Text that did not parse leaves the document
    // null, so it ends here too and reads as a missing member.
    if (!document.IsObject()) return "";
    const auto it = document.FindMember(key);
    if (it == document.MemberEnd() || !it->value.IsString()) return "";
    // The explicit length keeps a string whole even if it holds a zero character, which a peer's
    // message may carry.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// Uses the steady clock, so setting the system time during a run cannot trigger or delay a
// timeout.
double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// The peer program: the host, the events it hands over, the scripted peer, the milestones.
class PeerProgram {
public:
    // Only keeps the settings and the start time. The host and the peer are built in run(), where
    // a bad address can still be reported by an exit status.
    explicit PeerProgram(const Settings& settings) : _s(settings), _start(secondsNow()) {}

    int run();

private:
    void _say(const std::string& line) {
        // Flushed after every line because stdout is buffered in blocks when it goes to a pipe or
        // file, and a reader waiting for a line would get it late.
        std::printf("%s: %s\n", kMe, line.c_str());
        std::fflush(stdout);
    }
    // Prints the line, then leaves the file. The detail goes to stdout only; the file name is the
    // bare milestone, so one that happens twice, such as "paired", reuses its file. Failure to
    // create the folder or the file is passed over silently, and the run goes on.
    void _milestone(const std::string& name, const std::string& detail = "") {
        _say(name + (detail.empty() ? "" : " " + detail));
        if (_s.signalDir.empty()) return;
        std::error_code ec;
        fs::create_directories(_s.signalDir, ec);
        std::FILE* f = std::fopen((fs::path(_s.signalDir) / name).c_str(), "w");
        if (f) std::fclose(f);
    }
    // Seconds since the program object was made. The peer, the idle check, the timeout and the
    // closing time all use this one scale, so values can be compared directly.
    double _now() const { return secondsNow() - _start; }
    void _command(const std::string& method, const std::string& data = "") {
        _host->handleCommand(vqhost::GameServicesBackend::MODULE_KEY, method, data);
    }
    /// A duel message: through the host, or past it (--past-host).
    void _sendMessage(const std::string& msg, const std::string& data);
    void _onEvent(const vqhost::HostEvent& event);
    void _findOpponent();
    void _step();

    // A copy, so the settings stay unchanged for the whole run.
    Settings _s;
    double _start;
    std::unique_ptr<vqhost::DesktopHost> _host;
    // Reaches the host only through the callback given in run(), which leads to _sendMessage().
    std::unique_ptr<DuelPeer> _peer;
    vqhost::RedisAddress _address;
    // Opened at the first message sent with --past-host and dropped when a command fails, so that
    // the next message opens a new one.
    std::unique_ptr<vqhost::redis::RedisConnection> _pastHostLink;
    // Guards _events and nothing else. The other state is touched only by the thread that runs the
    // loop.
    std::mutex _mutex;
    // Events wait here from the host's callback until the next _step(), in the order they came.
    std::deque<vqhost::HostEvent> _events;

    bool _loggedIn = false;
    bool _everLoggedIn = false;
    // Keeps a second search or invitation from going out while one is pending. It is cleared when
    // the login is lost outside a room.
    bool _asked = false;      // its search, invitation or acceptance went out (this login)
    // True from a successful pairing until either side closes the room. The peer is updated and
    // fed messages only while it is true.
    bool _inRoom = false;
    // Never goes back to false; it decides between exit status 0 and 1 at a timeout or signal.
    bool _everPaired = false;
    // The opponent's side ended the room. Kept apart from _leftRoom, which marks that this peer
    // left.
    bool _closed = false;
    bool _leftRoom = false;
    int _rooms = 0;
    // Time of the last duel message, or of the pairing if none has come yet, so a silent opponent
    // is also given the full idle time.
    double _lastHeard = 0.0;
    // Milestones already told this scene.
    int _toldScene = 0;
    bool _toldPrepared = false;
    // Counts the answers already announced in this scene. If the peer's count goes from 1 to 3
    // within one pass, answered-2 and answered-3 are both announced, so no file is skipped.
    int _toldAnswers = 0;
    bool _toldOver = false;
    double _overAt = 0.0;
    // When the room is to be closed after the goodbye; negative means no closing is planned.
    double _closeAt = -1.0;
};

// The normal way wraps name and data into one text and gives it to the host as a command. The
// other way builds the inbox entry itself and writes it over a separate connection, so the host's
// handling of outgoing messages does not touch it.
void PeerProgram::_sendMessage(const std::string& msg, const std::string& data) {
    if (!_s.pastHost) {
        _command("sendMessage", DuelPeer::wireText(msg, data));
        return;
    }
    // Room and opponent are known only to the Redis services object. If the host runs on another
    // kind, or no opponent is set, both stay empty and the message is dropped; past that check,
    // services cannot be null.
    auto* services = dynamic_cast<vqhost::RedisGameServices*>(&_host->gameServices());
    const std::string room = services ? services->roomId() : "";
    const std::string opponent = services ? services->opponentId() : "";
    if (room.empty() || opponent.empty()) return;
    if (!_pastHostLink) {
        std::string why;
        vqhost::redis::RedisConnection::Options options;
        // The password comes from the host's configuration, so the second connection logs in with
        // the same one.
        options.password = _host->config().redisPassword;
        _pastHostLink = vqhost::redis::RedisConnection::open(_address.host, _address.port, options, why);
        if (!_pastHostLink) {
            _say("no connection of its own to Redis: " + why);
            return;
        }
    }
    // The entry the opponent's host reads, exactly as a host writes it, with whatever it carries.
    vqhost::redis::InboxEntry entry;
    entry.kind = vqhost::redis::InboxEntry::Kind::Message;
    entry.room = room;
    entry.from = services->playerId();
    entry.msg = msg;
    entry.data = data;
    const vqhost::redis::RedisKeys keys(_address.prefix);
    if (!_pastHostLink->command(entry.xadd(keys.inbox(opponent), vqhost::RedisGameServices::INBOX_LENGTH)).exists()) {
        // The entry that failed is not sent again; only the connection is renewed, by the next
        // call.
        _pastHostLink.reset();
    }
}

// Starts the chosen approach once per login. It runs on every change to logged-in, so the first
// line must stop it when a request is pending, a duel is running or this peer has already left its
// room.
void PeerProgram::_findOpponent() {
    if (_asked || _inRoom || _leftRoom) return;
    // Set before the command goes out, so an answer to it finds the flag already up.
    _asked = true;
    switch (_s.approach) {
    case Approach::Search:
        _command("randomEnemy");
        _milestone("searching");
        break;
    case Approach::Invite:
        // The name is not part of this command; it reached the host through the "invite=" setting
        // in run().
        _command("connectMp", "{\"openInvitations\":false}");
        _milestone("inviting", _s.inviteName);
        break;
    case Approach::Accept:
        // Sends nothing. The acceptance itself goes out from _onEvent() when a fitting invitation
        // arrives.
        _milestone("waiting-for-invitation", _s.acceptFrom.empty() ? "" : "from " + _s.acceptFrom);
        break;
    }
}

// Turns one host event into state changes, commands and milestones. Runs on the loop's thread,
// from _step(), without the lock held. Events of other modules, such as the ads one started in
// run(), are ignored.
void PeerProgram::_onEvent(const vqhost::HostEvent& event) {
    if (event.module != vqhost::GameServicesBackend::MODULE_KEY) return;
    rapidjson::Document document;
    document.Parse(event.data.c_str(), event.data.size());
    if (event.event == "onReceivedLoginState") {
        const bool loggedIn = member(document, "state") == "success";
        // A repeated report of the same state is dropped, so each milestone marks a real change.
        // As _loggedIn starts false, a first login that fails prints nothing here.
        if (loggedIn == _loggedIn) return;
        _loggedIn = loggedIn;
        if (!loggedIn) {
            _milestone("lost-login");
            // The search or invitation waits in Redis no longer once it is back (a restart forgets them).
            if (!_inRoom) _asked = false;
            return;
        }
        _milestone(_everLoggedIn ? "logged-in-again" : "logged-in", _s.player);
        _everLoggedIn = true;
        _findOpponent();
    } else if (event.event == "onReceivedMpConnectionState") {
        const std::string state = member(document, "state");
        if (state == "success") {
            ++_rooms;
            _inRoom = true;
            _everPaired = true;
            _lastHeard = _now();
            // The peer is started before the milestone is told, so a script that sees "paired" can
            // count on a running peer.
            _peer->start(_now());
            _milestone("paired", "room " + std::to_string(_rooms));
        } else if (state == "disconnected") {
            // Ignores a closing heard outside a room, such as one that follows this peer's own
            // disconnectMp; "closed" thus always stands for a room ended from the other side.
            if (!_inRoom) return;
            _milestone("closed", "the opponent closed the room");
            _inRoom = false;
            _closed = true;
        } else {
            _say("connection " + state);
            // A refused invitation or acceptance may be tried again later, as a player would.
            if (!_inRoom && _s.approach != Approach::Search) _asked = false;
        }
    } else if (event.event == "onReceivedNewInvitation") {
        const std::string id = member(document, "id");
        const std::string name = member(document, "name");
        _say("invitation from " + name);
        if (_s.approach == Approach::Accept && !_inRoom && !id.empty() &&
            (_s.acceptFrom.empty() || _s.acceptFrom == name)) {
            // The id comes from outside and may hold quotes or backslashes, so it is escaped
            // before it is placed in the JSON text.
            _command("startWithInvitation", "{\"invitationId\":\"" + vn::escapeJsonString(id) + "\"}");
            _milestone("invited", "accepts the invitation from " + name);
        }
    } else if (event.event == "onReceivedMessage") {
        // A message that arrives after the room ended must not reach the peer or count as a sign
        // of life.
        if (!_inRoom) return;
        _lastHeard = _now();
        _peer->receive(member(document, "msg"), member(document, "data"), _now());
    }
}

// One pass of the loop: handle the waiting events, let the peer act, then compare its state with
// what has been told and announce the difference. Events come first, so a pairing starts the peer
// and its first update follows in the same pass.
void PeerProgram::_step() {
    std::deque<vqhost::HostEvent> events;
    {
        // The lock is held only for the swap. Handling events under it would block the host's
        // callback, and would deadlock if a command sent from _onEvent() raised an event on this
        // same thread.
        std::lock_guard<std::mutex> lock(_mutex);
        events.swap(_events);
    }
    for (const vqhost::HostEvent& event : events) _onEvent(event);
    if (!_inRoom) return;
    _peer->update(_now());
    if (_peer->scenes() != _toldScene) {
        // A new room, or a rematch in the same room.
        _toldScene = _peer->scenes();
        // The first scene is already announced by "paired", so only later ones are told.
        if (_toldScene > 1) _milestone("new-scene", std::to_string(_toldScene));
        _toldPrepared = false;
        _toldAnswers = 0;
        _toldOver = false;
        // A rematch cancels a closing that was planned after the previous match; otherwise the
        // room would be closed in the middle of the new one.
        _closeAt = -1.0;
    }
    if (_peer->isPrepared() && !_toldPrepared) {
        // The flag keeps the milestone to once a scene, since isPrepared() is asked on every pass.
        _toldPrepared = true;
        _milestone("prepared", std::string(_peer->isHost() ? "as host" : "as guest") + ", mode " +
                                   std::to_string(_peer->mode()));
    }
    while (_toldAnswers < _peer->answersSent()) _milestone("answered-" + std::to_string(++_toldAnswers));
    if (_peer->isMatchOver() && !_toldOver) {
        _toldOver = true;
        _milestone("match-over", "scene " + std::to_string(_peer->scenes()));
        // Start of the wait for --leave-after-match. With 5 seconds and a match over at 40, the
        // goodbye goes out at 45 and the room closes at 47.
        _overAt = _now();
    }
    // "Übersicht": the goodbye, then the room closes as the game's result screen closes it.
    if (_toldOver && _s.leaveAfterMatch >= 0.0 && _closeAt < 0.0 && _now() >= _overAt + _s.leaveAfterMatch) {
        _peer->leave(_now());
        // Also keeps the block above from running again, as that needs _closeAt to be negative.
        _closeAt = _now() + kLeaveToClose;
        _milestone("leaving");
    }
    if (_closeAt >= 0.0 && _now() >= _closeAt) {
        _command("disconnectMp");
        // Cleared here without waiting for the host's event. Together with _leftRoom it makes
        // run() end after this pass.
        _inRoom = false;
        _leftRoom = true;
        return;
    }
    // The leave behaviour reports here. _leftRoom makes it act once, which matters for Stay, where
    // passes go on until the idle time, the timeout or the opponent ends them.
    if (_peer->hasLeft() && !_leftRoom) {
        _leftRoom = true;
        _milestone("left", "after " + std::to_string(_peer->answersSent()) + " answers");
        if (_s.leaveHow == LeaveHow::Quit) {
            // As a phone switched off: no goodbye to the room, the queue or the presence.
            std::fflush(nullptr);
            ::_exit(0);
        }
        if (_s.leaveHow == LeaveHow::Disconnect) {
            _command("disconnectMp");
            _inRoom = false;
        }
    }
}

// Sets up the host and the peer, logs in, and loops until the room is over, time runs out or a
// signal comes. Returns the exit status; a bad address returns 2 before the host is made.
int PeerProgram::run() {
    vqhost::DesktopHost::Options options =
        vqhost::DesktopHost::optionsFromConfig(_s.writable, {"services=" + _s.services, "player=" + _s.player});
    // Applied only when a name was given, so that searching and accepting runs carry no invitation
    // setting.
    if (!_s.inviteName.empty()) options.config.apply("invite=" + _s.inviteName);
    options.answerMode = vqhost::DesktopHost::AnswerMode::WorkerThread;
    options.printToConsole = _s.verbose;
    std::string why;
    if (!vqhost::RedisAddress::parse(_s.services, _address, why)) {
        std::fprintf(stderr, "%s: '%s' is no Redis address: %s\n", kMe, _s.services.c_str(), why.c_str());
        return 2;
    }
    // The callback uses _host, which does not exist yet. That holds because the peer is started
    // only by a pairing event, which the loop handles after the host is built.
    _peer = std::make_unique<DuelPeer>(peerOptions(_s), [this](const std::string& msg, const std::string& data) {
        _sendMessage(msg, data);
    });
    _host = std::make_unique<vqhost::DesktopHost>(options, [this](const std::string& m, const std::string& e,
                                                                  const std::string& d) {
        // Only queues the event, since the host may call from another thread than the loop's.
        // Acting on it here would race with _step() over the peer and the flags.
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back({m, e, d});
    });
    // Writing to a socket that the server has closed raises SIGPIPE, which by default ends the
    // process. This has to be in place before the extra connection is first used.
    if (_s.pastHost) vqhost::redis::RedisConnection::keepBrokenPipesFromEndingTheProgram();
    // The game's modules listen from the ads "init" on; the host holds its events until then.
    _host->handleCommand("ads", "init", "{\"adUnitId\":\"\",\"bannerList\":[],\"videoAdId\":\"\"}");
    _say("player " + _s.player + " on " + _s.services + ", behaviour " + _s.behaviour + ", writable " + _s.writable);
    _command("login");

    int status = 0;
    while (!gStop) {
        _step();
        const double now = _now();
        // Checked right after the pass that changed the flags. With Stay, _inRoom is still true,
        // so leaving alone does not end the loop.
        if (_closed || (_leftRoom && !_inRoom)) break;
        // Counts only inside a room; the wait for an opponent is limited by the timeout alone.
        if (_inRoom && now - _lastHeard > _s.idleExit) {
            _milestone("idle", "nothing heard for " + std::to_string(static_cast<int>(_s.idleExit)) + " s");
            break;
        }
        // Covers the whole run, a duel in progress included. A run that was paired at least once
        // still ends with 0.
        if (now > _s.timeout) {
            _say("timeout");
            if (!_everPaired) status = 1;
            break;
        }
        std::this_thread::sleep_for(kStep);
    }
    // A signal before any pairing counts as a failed run, like the timeout.
    if (gStop && !_everPaired) status = 1;
    // Read from the peer while it still exists, and printed before the host goes down so that it
    // appears even if the shutdown takes a while.
    _say("summary: rooms=" + std::to_string(_rooms) + " scenes=" + std::to_string(_peer->scenes()) +
         " sent=" + std::to_string(_peer->sent().size()) + " received=" + std::to_string(_peer->received().size()) +
         " answers-sent=" + std::to_string(_peer->answersSent()) +
         " answers-received=" + std::to_string(_peer->answersReceived()) + " host=" + (_peer->isHost() ? "yes" : "no") +
         " mode=" + std::to_string(_peer->mode()));
    // Leaves the room (telling the opponent), the queue and the presence.
    _host.reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::string error;
    if (!parseArguments(argc, argv, settings, error)) {
        if (!error.empty()) std::fprintf(stderr, "%s: %s\n", kMe, error.c_str());
        usage(argv[0]);
        return 2;
    }
    engine::setLogLevel(engine::LogLevel::Warning);
    // Must come before run(), which may draw the roll for "--role any".
    engine::Random::seed(settings.seed);
    const bool ownFolder = settings.writable.empty();
    if (ownFolder) {
        // mkdtemp() writes the final name into this array, so it has to be a writable array and
        // not a string literal. The name is copied into settings before the array goes out of
        // scope.
        char pattern[] = "/tmp/vq-duel-peer.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) {
            std::fprintf(stderr, "%s: no temporary folder\n", kMe);
            return 2;
        }
        settings.writable = made;
    }
    std::error_code ec;
    fs::create_directories(settings.writable, ec);
    // Made absolute so the folder stays the same one whatever the working directory is later.
    settings.writable = fs::absolute(settings.writable).string();
    if (settings.assets.empty()) settings.assets = exeFolder() + "/assets";
    QuizContent::loadAllFrom(settings.assets + "/gamecontent");
    // Loading gives no result to test, so the filled question lists are checked instead. Both
    // kinds are needed because the mode may be drawn and either could come up.
    if (GAME_ONEOUTOFFOUR.empty() || GAME_TOPANSWER.empty()) {
        std::fprintf(stderr, "%s: no question files under %s/gamecontent (--assets)\n", kMe, settings.assets.c_str());
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int status = 0;
    {
        // The inner block destroys the program, and with it anything still using the writable
        // folder, before the folder is deleted.
        PeerProgram program(settings);
        status = program.run();
    }
    // Only a folder made here is removed; one given with --writable keeps its device key and
    // journal for the next run.
    if (ownFolder) fs::remove_all(settings.writable, ec);
    return status;
}
