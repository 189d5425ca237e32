/*
 * Carries out the game's login, matchmaking, duel messages, scores and snapshots on a Redis
 * server. handle() checks a command on the calling thread and queues a job; one worker thread runs
 * the jobs in order over _link and, when none waits, renews the login or tries it again. A second
 * thread sits in blocking reads of the player's inbox over its own _readLink and turns the entries
 * into events. Both threads share the login, room, search and retry fields under _mutex, which is
 * not held while a command waits for its reply. Losing either connection leads to _lostLink, which
 * ends the login; the worker's next successful _tryLogin sets the reader going again.
 */
#include "host/RedisGameServices.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "engine/base/Log.h"
#include "host/HostFiles.h"
#include "host/JsonText.h"
#include "host/RedisScripts.h"

namespace vqhost {

namespace {
namespace scripts = redis::scripts;
using redis::InboxEntry;
using redis::RedisReply;
using redis::ReplyView;

constexpr const char* kModule = GameServicesBackend::MODULE_KEY;
constexpr const char* kSuccess = "success";
constexpr const char* kFailed = "failed";
constexpr const char* kCancelled = "cancelled";
constexpr const char* kDisconnected = "disconnected";
constexpr const char* kDefaultName = "Spieler";
// Written to the state field of rooms and invitations and compared by _handleRoom and
// _readInvitation on the other player's host, so a changed word would make hosts with the old and
// the new one drop each other's entries.
constexpr const char* kOpen = "open";
constexpr const char* kClosed = "closed";
/// Waiting entries the pairing script looks at per search.
constexpr const char* kPairScan = "64";
/// Pairings tried when the queue hands back entries that are not players.
constexpr int kPairAttempts = 3;
/// Entries one blocking read takes at most.
constexpr const char* kReadCount = "64";
// 32 random bytes are stored as 64 hex digits, the length isDeviceKey asks for.
constexpr size_t kKeyBytes = 32;
// Each board shown costs a round trip of its own in _showLeaderboard, so this bounds how long that
// job holds up the ones behind it.
constexpr size_t kMaxBoardsShown = 16;
// ZREVRANGE counts from 0 and includes its end index, so 0 to 9 gives ten entries.
constexpr const char* kTopTen = "9";
constexpr size_t kMaxAchievementsShown = 200;
constexpr size_t kMaxValueBytes = 32;

std::string hex(const unsigned char* bytes, size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // High half first: the byte 0xA3 becomes "a3". The digits are lower case because
        // isDeviceKey accepts no others.
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

bool isDeviceKey(const std::string& text) {
    return text.size() == 2 * kKeyBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

/// Writes text to path readable by its owner only, replacing it atomically (never through a link).
bool writePrivateFile(const std::string& path, const std::string& text) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // swaps the name in a single step.
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    // With O_EXCL the call succeeds only if it creates the file itself, so the 0600 mode holds
    // from the first byte on. A file or link that turns up under this name after the unlink makes
    // the open fail instead of being written through.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure. The fsync comes before the rename so that a power cut
    // cannot leave the final name on a file whose contents never reached the disk.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

/// A whole number read from Redis (a score, a stored value), or nothing.
std::optional<long long> wholeNumber(std::string_view text) {
    // The length is checked before the copy into a std::string, so an oversized value costs no
    // allocation.
    if (text.empty() || text.size() > kMaxValueBytes) return std::nullopt;
    long long out = 0;
    if (!ParsedCommand::parseNumberText(std::string(text), out)) return std::nullopt;
    return out;
}

std::string nameOrId(const std::string& id) {
    std::string name;
    return redis::playerNameOf(id, name) ? name : id;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

RedisGameServices::RedisGameServices(HostContext& context, const RedisAddress& address)
    : RedisGameServices(context, address, Timing()) {}

RedisGameServices::RedisGameServices(HostContext& context, const RedisAddress& address, const Timing& timing)
    : _context(context), _address(address), _timing(timing), _keys(address.prefix) {
    _linkOptions.connectTimeoutSeconds = _timing.connectTimeoutSeconds;
    _linkOptions.ioTimeoutSeconds = _timing.ioTimeoutSeconds;
    _linkOptions.password = context.config().redisPassword;
    _readOptions = _linkOptions;
    // A blocking read waits its full block on a quiet inbox; only a longer silence is a dead server.
    _readOptions.ioTimeoutSeconds = _timing.readBlockSeconds + _timing.ioTimeoutSeconds;
    _retryDelay = _timing.retryFirstSeconds;
    // The threads start last because they read the options, the keys and the retry delay as soon
    // as they run.
    _worker = std::thread(&RedisGameServices::_workerMain, this);
    _reader = std::thread(&RedisGameServices::_readerMain, this);
}

RedisGameServices::~RedisGameServices() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The goodbye is queued behind the jobs already waiting, and the worker looks at _stopping
        // only once its queue is empty, so those jobs still run before the session is given up.
        _jobs.push_back([this] { _goodbye(); });
        _stopping = true;
        // Ends a blocking read at once instead of after its full wait. The pointer can be used
        // here because the reader clears it under this same mutex before it frees the connection.
        if (_readLinkInUse) _readLinkInUse->interrupt();
    }
    _workerWake.notify_all();
    _readerWake.notify_all();
    if (_worker.joinable()) _worker.join();
    if (_reader.joinable()) _reader.join();
}

double RedisGameServices::_now() const {
    using namespace std::chrono;
    // A steady clock, so setting the system time neither triggers nor delays a refresh or retry.
    // The values can be compared only with other results of _now().
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

long long RedisGameServices::_ms(double seconds) const {
    // Cuts off fractions of a millisecond: 1.5 s gives 1500, while 0.0005 s gives 0.
    return static_cast<long long>(seconds * 1000.0);
}

bool RedisGameServices::isLoggedIn() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _loggedIn;
}

bool RedisGameServices::isSearching() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searching;
}

std::string RedisGameServices::playerId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _id;
}

std::string RedisGameServices::roomId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _room.id;
}

std::string RedisGameServices::opponentId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _room.opponent;
}

bool RedisGameServices::_player(std::string& id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // The id and the login flag are read under one lock, so they belong to the same moment. The id
    // is filled in even when the result is false.
    id = _id;
    return _loggedIn;
}

bool RedisGameServices::isIdle() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // _running covers the job that has left the queue but not finished; without it the queue would
    // look idle during the last job.
    return _jobs.empty() && !_running;
}

std::string RedisGameServices::defaultPlayerName() {
    const char* user = std::getenv("USER");
    if (!user || !*user) {
        // The password database is asked only when USER is unset or empty. A USER that is set but
        // not a valid player name leads straight to the default name.
        if (const passwd* entry = ::getpwuid(::getuid())) user = entry->pw_name;
    }
    if (user && redis::isValidPlayerName(user)) return user;
    return kDefaultName;
}

// Returns the URL unchanged when it is acceptable and "" otherwise. Web addresses need only the
// right scheme and plain characters; for file URLs the path is decoded first, but only for the
// check.
std::string RedisGameServices::checkedIconUrl(std::string_view url) {
    if (url.size() > MAX_ICON_URL_BYTES) return "";
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII that needs no quoting anywhere it may end up.
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') return "";
    }
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) return std::string(url);
    // Another copy of the game on this machine: only its icon file, never some other file.
    if (url.rfind("file:///", 0) != 0) return "";
    std::string path;
    for (size_t i = 7; i < url.size(); ++i) {
        if (url[i] == '%') {
            // Both digits must lie inside the URL: a trailing "%4" is refused here rather than
            // read past the end.
            if (i + 2 >= url.size() || hexDigit(url[i + 1]) < 0 || hexDigit(url[i + 2]) < 0) return "";
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            path.push_back(static_cast<char>(hexDigit(url[i + 1]) * 16 + hexDigit(url[i + 2])));
            i += 2;
        } else {
            path.push_back(url[i]);
        }
    }
    const std::string ending = std::string("/") + ICON_FILE;
    // These tests run on the decoded path, so a "/../" or a zero byte written with percent signs
    // is found as well. The ending includes its slash, which makes the whole last path component
    // match and not just the tail of a longer file name.
    if (path.find('\0') != std::string::npos || path.find("/../") != std::string::npos ||
        path.size() < ending.size() || path.compare(path.size() - ending.size(), ending.size(), ending) != 0) {
        return "";
    }
    return std::string(url);
}

// ---------------------------------------------------------------------------------------------
// Commands (main thread): checked here, run in order on the worker thread.

std::string RedisGameServices::handle(const std::string& method, const ParsedCommand& command) {
    // The returned text is an error in the arguments; "" means there was none, not that the
    // command worked. Results follow later as events and notes, once the worker has run the job. A
    // method not listed here also returns "".
    if (method == "login") {
        std::string name = _context.config().playerName.empty() ? defaultPlayerName() : _context.config().playerName;
        const std::string key = _deviceKey();
        if (key.empty()) {
            _note(method, "no device key can be kept in the writable folder; not logged in");
            _post("onReceivedLoginState", JsonText().add("state", kFailed).str());
            return "";
        }
        const std::string icon = playerIconUrl(_context);
        // The job carries copies of the name, key and icon, so it does not depend on the
        // configuration or the locals of this call when the worker gets to it.
        _enqueue([this, name, key, icon] {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                const std::string id = redis::playerIdOf(name);
                if (id != _id && _loggedIn) {
                    // A new name is a new player: this one's session ends first.
                    _loggedIn = false;
                    _room = {};
                    _searching = false;
                    _sentInvites.clear();
                }
                // Keeps the worker trying after a failure, until the login succeeds or _logOut
                // clears the flag.
                _wantLogin = true;
                _id = id;
                _name = name;
                _icon = icon;
                _key = key;
                // Lifts a back-off left by earlier failures; otherwise _ensureLink would refuse to
                // connect until that time had passed, even though the player has just asked.
                _retryAt = 0.0;
            }
            _tryLogin(true);
        });
    } else if (method == "requestLoginState") {
        // Answered from the flag at once, without going through the queue. A login that is still
        // queued is therefore reported as failed, and its own event follows.
        _post("onReceivedLoginState", JsonText().add("state", isLoggedIn() ? kSuccess : kFailed).str());
    } else if (method == "getPlayerIcon") {
        const std::string url = playerIconUrl(_context);
        if (url.empty()) return "";
        _post("getPlayerIcon", JsonText().add("iconurl", url).str());
    } else if (method == "randomEnemy") {
        _enqueue([this] { _search(); });
    } else if (method == "resetRandomEnemyFlag") {
        _enqueue([this] { _leaveSearch(); });
    } else if (method == "connectMp") {
        // One command serves both directions: with the flag it accepts the newest open invitation,
        // without it the player named in the configuration is invited.
        if (command.flag("openInvitations")) {
            _enqueue([this] { _acceptNewest(); });
        } else {
            const std::string invitee = _context.config().inviteName;
            _enqueue([this, invitee] { _invite(invitee); });
        }
    } else if (method == "startWithInvitation") {
        const std::string id = command.text("invitationId");
        _enqueue([this, id] { _accept(id); });
    } else if (method == "sendMessage") {
        const std::string msg = command.text("msg");
        const std::string data = command.text("data");
        // Checked before the job is queued because only this call can hand the reason back to the
        // caller; a job has nobody to return it to.
        if (!redis::isMessageName(msg)) return "a duel message name needs 1 to 32 letters, digits or '_'";
        if (!redis::isMessageData(data)) return "duel message data must be a number or base64 text of at most 4096 bytes";
        _enqueue([this, msg, data] { _send(msg, data); });
    } else if (method == "disconnectMp") {
        _enqueue([this] { _disconnect(); });
    } else if (method == "uploadScore") {
        const std::string type = command.text("leaderboardtype");
        if (!redis::isValidLabel(type)) return "a leaderboard type needs 1 to 64 printable bytes";
        const long long score = command.number("score");
        _enqueue([this, type, score] { _uploadScore(type, score); });
    } else if (method == "uploadAchievement") {
        const std::string achievement = command.text("achievement");
        if (!redis::isValidLabel(achievement)) return "an achievement id needs 1 to 64 printable bytes";
        const long long value = command.number("value");
        _enqueue([this, achievement, value] { _uploadAchievement(achievement, value); });
    } else if (method == "showLeaderboard") {
        _enqueue([this] { _showLeaderboard(); });
    } else if (method == "showAchievements") {
        _enqueue([this] { _showAchievements(); });
    } else if (method == "openSnapshots") {
        if (_context.config().snapshotMode == HostConfig::SnapshotMode::Load) {
            _enqueue([this] { _loadSnapshot(); });
        } else {
            const long long level = command.number("level");
            std::string record = snapshotRecord(level, saveTextOf(command));
            if (record.size() > MAX_SNAPSHOT_BYTES) return "the snapshot is larger than 1 MiB";
            // The record is moved into the job, which spares a copy of up to a megabyte.
            _enqueue([this, level, record = std::move(record)] { _saveSnapshot(level, record); });
        }
    }
    return "";
}

// Gives the key that _tryLogin sends along with the name. A refused login is reported as a name
// belonging to another device, so the key has to stay the same from one start to the next, which
// is why it lives in a file.
std::string RedisGameServices::_deviceKey() {
    const std::string path = _context.writablePath() + KEY_FILE;
    std::string stored;
    const bool found = readHostFile(path, kMaxSmallHostFileBytes, stored);
    // The file holds 65 bytes, the 64 digits and the newline added below; the newline goes before
    // the check.
    if (!stored.empty() && stored.back() == '\n') stored.pop_back();
    if (isDeviceKey(stored)) return stored;
    // A missing file is the ordinary first start and gets no warning; one that exists but holds no
    // valid key does.
    if (found) VQ_WARN("The game-services key in '%s' is damaged; this device takes a new one.", path.c_str());
    std::random_device device;
    unsigned char bytes[kKeyBytes];
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    const std::string key = hex(bytes, kKeyBytes);
    // The key is handed out only after it has been stored. A login with an unsaved key would tie
    // the name to something this device no longer has after a restart.
    if (!writePrivateFile(path, key + "\n")) {
        VQ_WARN("The game-services key cannot be written to '%s'.", path.c_str());
        return "";
    }
    return key;
}

double RedisGameServices::_spread(double seconds) {
    // Hosts that logged in (or lost Redis) together would otherwise refresh and retry in
    // step for as long as they run, and each round would reach Redis as one burst.
    std::uniform_real_distribution<double> share(1.0 - kSpreadShare, 1.0);
    // The result lies between 1 - kSpreadShare and 1 times the input, so a wait gets shorter but
    // not longer: with a share of 0.2, 10 s would become 8 to 10 s. Call this with _mutex held, as
    // the callers do, because both threads draw from _jitter.
    return seconds * share(_jitter);
}

void RedisGameServices::_enqueue(Job job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _workerWake.notify_all();
}

void RedisGameServices::_post(const char* event, const std::string& data) {
    _context.sendEvent(kModule, event, data, 0.0);
}

// self and opponent are icon URLs, not player ids; _joinRoom passes them so the game can show both
// sides.
void RedisGameServices::_postConnection(const char* state, const std::string& self, const std::string& opponent) {
    _post("onReceivedMpConnectionState", JsonText().add("state", state).add("self", self).add("opponent", opponent).str());
}

void RedisGameServices::_note(const std::string& name, const std::string& what) {
    _context.note(kModule, name, what);
}

// ---------------------------------------------------------------------------------------------
// The worker thread.

void RedisGameServices::_workerMain() {
    Connection::keepBrokenPipesFromEndingTheProgram();
    std::unique_lock<std::mutex> lock(_mutex);
    while (true) {
        // Jobs come before the stop flag and before maintenance, so the queue is drained, goodbye
        // included, before the loop can end.
        if (!_jobs.empty()) {
            Job job = std::move(_jobs.front());
            _jobs.pop_front();
            _running = true;
            // Jobs lock _mutex themselves, and a std::mutex cannot be taken twice by one thread.
            // Unlocking also lets other threads queue work while the job waits for the network.
            lock.unlock();
            job();
            lock.lock();
            _running = false;
            continue;
        }
        if (_stopping) break;
        const double now = _now();
        // Logged in, the next thing due is the refresh; wanting to log in, it is the retry. With
        // neither there is nothing to do, and this time merely bounds the sleep.
        double due = now + _timing.refreshSeconds;
        if (_loggedIn) due = _refreshAt;
        else if (_wantLogin) due = _retryAt;
        if (now >= due) {
            lock.unlock();
            _maintain();
            lock.lock();
            continue;
        }
        // May return early for a new job, for a changed deadline or for no reason; the loop then
        // works everything out anew, so no predicate is needed.
        _workerWake.wait_for(lock, std::chrono::duration<double>(due - now));
    }
}

void RedisGameServices::_maintain() {
    bool loggedIn = false;
    bool wantLogin = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        loggedIn = _loggedIn;
        wantLogin = _wantLogin;
    }
    if (loggedIn) {
        _refresh();
    } else if (wantLogin) {
        _tryLogin(false);
    }
}

// Makes _link usable or returns false. A working link passes without a look at the back-off, which
// holds back only new connections. During the back-off the result is false without a note or an
// event, and the job that asked is dropped, not postponed.
bool RedisGameServices::_ensureLink() {
    if (_link && !_link->isBroken()) return true;
    _link.reset();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_now() < _retryAt) return false;
    }
    std::string error;
    _link = Connection::open(_address.host, _address.port, _linkOptions, error);
    if (!_link) {
        _lostLink("cannot reach Redis at " + _address.str() + " (" + error + ")");
        return false;
    }
    return true;
}

// Run after commands on _link to see whether the socket survived; error replies from the server do
// not count as failures. When it returns true, _link is null and the loss has been reported, so
// the caller has to leave without touching _link again.
bool RedisGameServices::_linkFailed() {
    if (_link && !_link->isBroken()) return false;
    // Copied before the reset, which destroys the connection that owns the text.
    const std::string error = _link ? _link->error() : "no connection";
    _link.reset();
    _lostLink("lost the connection to Redis at " + _address.str() + " (" + error + ")");
    return true;
}

// Called by the worker for _link and by the reader for _readLink. It ends the login whichever of
// them failed, but leaves _wantLogin alone, so the worker logs in again when the back-off is over.
void RedisGameServices::_lostLink(const std::string& what) {
    bool firstFailure = false;
    bool wasLoggedIn = false;
    double delay = 0.0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Only the first failure of an outage is worth a warning and a note; the retries after it
        // go to the debug log until _tryLogin clears _outage.
        firstFailure = !_outage;
        _outage = true;
        wasLoggedIn = _loggedIn;
        _loggedIn = false;
        _searching = false;
        _sentInvites.clear();
        _room = {};
        delay = _spread(_retryDelay);
        // Both threads can report the same outage. Taking the later time means a second report
        // cannot bring the retry forward.
        _retryAt = std::max(_retryAt, _now() + delay);
        // Doubles the delay for the next failure up to the limit: starting at 1 s with a limit of
        // 30 s, the delays before spreading are 1, 2, 4, 8, 16 and then 30 s.
        _retryDelay = std::min(_timing.retryLongestSeconds, _retryDelay * 2.0);
    }
    if (firstFailure) {
        VQ_WARN("Game services: %s; trying again with back-off.", what.c_str());
        _note("connection", what);
    } else {
        VQ_LOGD("Game services: %s; next try in %.2f s.", what.c_str(), delay);
    }
    // The flag was read and cleared under one lock, so when both threads report a loss, one of
    // them sends the event and the other stays silent.
    if (wasLoggedIn) _post("onReceivedLoginState", JsonText().add("state", kFailed).str());
    // The worker may be asleep until the old refresh time; it has to wake to work out the earlier
    // or later retry time instead.
    _workerWake.notify_all();
}

void RedisGameServices::_logOut(const std::string& why) {
    bool wasLoggedIn = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        wasLoggedIn = _loggedIn;
        _loggedIn = false;
        // Unlike after a lost connection, the worker must not try again by itself: two devices
        // using one player would keep taking the login from each other. Another "login" command
        // sets the flag again.
        _wantLogin = false;
        _searching = false;
        _sentInvites.clear();
        _room = {};
    }
    VQ_WARN("Game services: %s.", why.c_str());
    _note("login", why);
    if (wasLoggedIn) _post("onReceivedLoginState", JsonText().add("state", kFailed).str());
}

// Logs in, or claims the presence again for a session that is still logged in. answerFailure is
// true for the game's own "login" command, which must get an answer, and false for retries and
// renewals, which fail without an event of their own.
void RedisGameServices::_tryLogin(bool answerFailure) {
    std::string id, name, key, icon, session;
    bool already = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id, name = _name, key = _key, icon = _icon;
        already = _loggedIn;
        // A renewal keeps the session id, so Redis goes on seeing the same login; a fresh login
        // gets a new one, which tells it apart from logins elsewhere.
        session = _loggedIn ? _session : redis::newId();
    }
    // A session that was logged in has its loss reported where it is noticed.
    const auto failed = [this, answerFailure, already] {
        if (answerFailure && !already) _post("onReceivedLoginState", JsonText().add("state", kFailed).str());
    };
    if (!_ensureLink()) return failed();
    RedisReply reply = _link->eval(scripts::LOGIN, {_keys.player(id), _keys.presence(id)},
                                   {name, key, session, std::to_string(_ms(_timing.presenceTtlSeconds)), icon});
    if (_linkFailed()) return failed();
    const std::optional<long long> result = reply.integer();
    // 1 means accepted. Another number is taken as a name held by a different device, and a reply
    // that is no number as an error, whose text goes into the note. Both end in _logOut, because
    // trying again would not change the answer.
    if (!result || *result != 1) {
        const std::string why = result ? "the name '" + name + "' belongs to another device; pick another with --player"
                                       : "Redis refused the login of '" + name + "' (" + std::string(reply.message()) + ")";
        _logOut(why);
        return failed();
    }
    if (!already) {
        // An entry of an earlier session (before a crash or a restart of Redis) must not be paired.
        _link->command({"ZREM", _keys.queue(), id});
        _link->command({"ZREM", _keys.alive(), id});
        bool positioned = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The start position is looked up once per player id. After a reconnect the old
            // position stays, so entries that arrived during the outage are still read.
            positioned = _positionedFor == id;
        }
        // Stands when the inbox is empty: reading after 0-0 takes in whatever arrives first.
        std::string position = "0-0";
        if (!positioned) {
            // Entries from before this program started are of rooms long gone; invitations are
            // reported from the invitation set instead.
            RedisReply last = _link->command({"XREVRANGE", _keys.inbox(id), "+", "-", "COUNT", "1"});
            // The first index picks the newest entry and the second its id. On an empty inbox both
            // views are empty and the position stays as it is.
            const std::optional<std::string_view> lastId = last[0][0].text(64);
            if (lastId && redis::isStreamId(*lastId)) position = std::string(*lastId);
        }
        if (_linkFailed()) return failed();
        bool cameBack = false;
        {
            // The position and the login flag change under one lock: the reader starts as soon as
            // it sees _loggedIn and would otherwise read from an outdated position.
            std::lock_guard<std::mutex> lock(_mutex);
            if (!positioned) {
                _inboxPosition = position;
                _positionedFor = id;
            }
            cameBack = _outage;
            _outage = false;
            // A successful login ends the back-off, so the next outage starts again with the
            // shortest delay.
            _retryDelay = _timing.retryFirstSeconds;
            _retryAt = 0.0;
            _loggedIn = true;
            _session = session;
            _refreshAt = _now() + _spread(_timing.refreshSeconds);
        }
        _readerWake.notify_all();
        if (cameBack) VQ_LOG("Game services: Redis at %s answers again.", _address.str().c_str());
        _note("login", "logged in as " + name + " at " + _address.str());
    }
    // A presence claimed again in passing is nothing the game needs to hear of.
    if (already && !answerFailure) return;
    _post("onReceivedLoginState", JsonText().add("state", kSuccess).str());
    if (!_reportInvitations(*_link, true)) _linkFailed();
}

void RedisGameServices::_refresh() {
    std::string id, session;
    bool searching = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id, session = _session, searching = _searching;
        // Set before anything is sent, so a renewal that fails with an error reply waits a full
        // period. If the old time stayed, _workerMain would find it due again at once and loop
        // without a pause.
        _refreshAt = _now() + _spread(_timing.refreshSeconds);
    }
    if (!_ensureLink()) return;
    RedisReply reply = _link->eval(scripts::REFRESH_PRESENCE, {_keys.presence(id)},
                                   {session, std::to_string(_ms(_timing.presenceTtlSeconds))});
    if (_linkFailed()) return;
    const std::optional<long long> result = reply.integer();
    // -1 means another session holds the presence, 0 that there is none. An error reply leaves
    // result empty, which equals neither number, so it falls through to the warning below.
    if (result == -1) {
        _logOut("player " + nameOrId(id) + " logged in on another device; logged out here");
        return;
    }
    if (result == 0) {
        // The presence expired (this host stalled) or Redis lost it: claim it again.
        _tryLogin(false);
        return;
    }
    if (!result) {
        VQ_WARN("Game services: the presence could not be renewed (%s).", std::string(reply.message()).c_str());
        return;
    }
    if (searching) {
        _link->eval(scripts::TOUCH_SEARCH, {_keys.queue(), _keys.alive()}, {id});
        _linkFailed();
    }
}

void RedisGameServices::_search() {
    std::string id;
    const char* refusal = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id;
        if (!_loggedIn) refusal = "not logged in; nobody is searched";
        else if (_searching) refusal = "already searching";
        // Set before the script runs: a player pairing with us at once must find us expecting it.
        else _searching = true;
    }
    if (refusal) return _note("randomEnemy", refusal);
    // Losing the link ends the loop as well, and the lines after it then clear _searching.
    for (int attempt = 0; attempt < kPairAttempts && _ensureLink(); ++attempt) {
        RedisReply reply = _link->eval(scripts::PAIR, {_keys.queue(), _keys.alive()},
                                       {id, std::to_string(_ms(_timing.presenceTtlSeconds)), kPairScan});
        if (_linkFailed()) return;
        // The player now stands in the queue and _searching stays true. The room arrives later
        // through the inbox, where _handleRoom checks that flag.
        if (reply.isNil()) return _note("randomEnemy", "waiting in the queue for an opponent");
        const std::optional<std::string_view> other = reply.text(3 * redis::MAX_NAME_BYTES);
        // The one who finds a waiting player opens the room and the one who waited is told through
        // the inbox, so a pair gets one room and not two.
        if (other && redis::isPlayerId(*other) && *other != id) return _openRoom(std::string(*other), "");
        if (reply.isError()) {
            VQ_WARN("Game services: the pairing failed (%s).", std::string(reply.message()).c_str());
            break;
        }
        // The script took the bad entry out of the queue, and this player with it: search again.
        VQ_WARN("Game services: the random queue held a bad entry; dropped.");
    }
    // Reached when no opponent was found and the player is not waiting either. Left set, the flag
    // would answer the next search with "already searching".
    std::lock_guard<std::mutex> lock(_mutex);
    _searching = false;
}

void RedisGameServices::_leaveSearch() {
    std::string id;
    bool loggedIn = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Cleared before the queue entries go: if someone pairs with this player in between,
        // _handleRoom finds no search and declines the room.
        _searching = false;
        id = _id;
        loggedIn = _loggedIn;
    }
    _note("resetRandomEnemyFlag", "search dropped");
    // Without a login or a link the entries stay for now; the next fresh login removes them before
    // it counts as done.
    if (!loggedIn || !_ensureLink()) return;
    _link->command({"ZREM", _keys.queue(), id});
    _link->command({"ZREM", _keys.alive(), id});
    _linkFailed();
}

// Creates the room, enters it and then tells the peer. inviteId is empty for a random pairing;
// otherwise it lets the inviting host recognise the room as the answer to its invitation. Needs a
// working _link, which may be gone on return.
void RedisGameServices::_openRoom(const std::string& peer, const std::string& inviteId) {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id;
    }
    std::string roomId;
    // A number other than 1 leads to another try with a new id, up to three in all. A reply that
    // is no number is an error that a new id would not cure, so the loop stops.
    for (int attempt = 0; attempt < 3 && roomId.empty(); ++attempt) {
        const std::string candidate = redis::newId();
        // The first argument is the lifetime, the rest are field and value pairs. "a" is the side
        // that opens the room and "b" the side that is told; _handleRoom compares both with its
        // inbox entry.
        RedisReply created = _link->eval(scripts::CREATE_HASH, {_keys.room(candidate)},
                                         {std::to_string(_ms(_timing.roomTtlSeconds)), "a", id, "b", peer, "invite",
                                          inviteId, "state", kOpen});
        if (_linkFailed()) return;
        if (created.integer() == 1) roomId = candidate;
        else if (!created.integer()) break;
    }
    if (roomId.empty()) {
        VQ_WARN("Game services: no room could be opened with %s.", nameOrId(peer).c_str());
        _postConnection(kFailed);
        return;
    }
    // The game hears of the room before the opponent does, so no message of theirs finds it unready.
    _joinRoom(*_link, {roomId, peer, _iconOf(*_link, peer)}, inviteId);
    InboxEntry entry;
    entry.kind = InboxEntry::Kind::Room;
    entry.room = roomId;
    entry.from = id;
    entry.invite = inviteId;
    // Sent after the hash exists, because the peer reads the hash to confirm this entry and drops
    // it if the two do not match.
    _link->command(entry.xadd(_keys.inbox(peer), INBOX_LENGTH));
    _linkFailed();
}

void RedisGameServices::_invite(const std::string& inviteeName) {
    std::string id, name, icon;
    if (!_player(id)) return _postConnection(kFailed);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        name = _name, icon = _icon;
    }
    if (inviteeName.empty()) {
        _note("connectMp", "nobody to invite: name a player with invite=NAME in host.conf or --invite NAME");
        _postConnection(kCancelled);
        return;
    }
    // Names are compared as ids, the form in which players are told apart in the keys.
    const std::string invitee = redis::playerIdOf(inviteeName);
    if (invitee == id) {
        _note("connectMp", "a player cannot invite themselves");
        _postConnection(kCancelled);
        return;
    }
    if (!_ensureLink()) return _postConnection(kFailed);
    // The presence key expires unless its host keeps renewing it, so its existence stands for
    // being online. Players who are offline are not left an invitation.
    RedisReply present = _link->command({"EXISTS", _keys.presence(invitee)});
    if (_linkFailed()) return;
    if (present.integer() != 1) {
        _note("connectMp", inviteeName + " is not online");
        _postConnection(kCancelled);
        return;
    }
    const std::string inviteId = redis::newId();
    {
        // Noted before anything is written to Redis: the invitee may accept at once, and the
        // reader must already find the id here when the room entry arrives.
        std::lock_guard<std::mutex> lock(_mutex);
        _sentInvites.insert(inviteId);
    }
    const std::string ttl = std::to_string(_ms(_timing.invitationTtlSeconds));
    // The hash is written first because the list entry and the inbox entry below both refer to it.
    // The list serves counts and reports after a login; the inbox entry makes a running game show
    // the invitation straight away.
    RedisReply created = _link->eval(scripts::CREATE_HASH, {_keys.invite(inviteId)},
                                     {ttl, "from", id, "to", invitee, "name", name, "icon", icon, "state", kOpen});
    if (_linkFailed()) return;
    if (created.integer() != 1) {
        _note("connectMp", "the invitation could not be written");
        _postConnection(kFailed);
        return;
    }
    _link->eval(scripts::INVITES, {_keys.invites(invitee)}, {inviteId, ttl});
    InboxEntry entry;
    entry.kind = InboxEntry::Kind::Invite;
    entry.invite = inviteId;
    entry.from = id;
    _link->command(entry.xadd(_keys.inbox(invitee), INBOX_LENGTH));
    if (_linkFailed()) return;
    _note("connectMp", "invited " + inviteeName + "; the room opens when they accept");
}

void RedisGameServices::_acceptNewest() {
    std::string id;
    if (!_player(id)) return _postConnection(kFailed);
    if (!_ensureLink()) return _postConnection(kFailed);
    RedisReply reply = _link->eval(scripts::INVITES, {_keys.invites(id)}, {"", "0"});
    if (_linkFailed()) return;
    // The reply is read as a pair: the number of open invitations, then the id of the newest.
    const std::optional<std::string_view> newest = reply[1].text(64);
    // The id becomes part of a key in _accept, so anything that does not have the form of a random
    // id ends here.
    if (!newest || !redis::isRandomId(*newest)) {
        _note("connectMp", "no open invitation");
        _postConnection(kCancelled);
        return;
    }
    _accept(std::string(*newest));
}

void RedisGameServices::_accept(const std::string& inviteId) {
    std::string id;
    if (!_player(id)) return _postConnection(kFailed);
    // The id can come straight from the game's command, so its form is checked before a key is
    // built from it.
    if (!redis::isRandomId(inviteId)) {
        _note("startWithInvitation", "no such invitation");
        _postConnection(kFailed);
        return;
    }
    if (!_ensureLink()) return _postConnection(kFailed);
    RedisReply reply = _link->eval(scripts::ACCEPT_INVITE, {_keys.invite(inviteId)}, {id});
    // Taken off the list whether or not the acceptance worked: an invitation that is used up or no
    // longer open should not be counted again.
    _link->command({"ZREM", _keys.invites(id), inviteId});
    if (_linkFailed()) return;
    // The second element has two meanings: the sender's id after a success, otherwise the reason,
    // which goes into the note below.
    const std::optional<std::string_view> value = reply[1].text(3 * redis::MAX_NAME_BYTES);
    std::string from = value ? std::string(*value) : "";
    if (reply[0].integer() != 1 || !redis::isPlayerId(from) || from == id) {
        _note("startWithInvitation", "invitation not open: " + (value ? std::string(*value) : std::string("damaged")));
        _postConnection(kFailed);
        if (!_reportInvitations(*_link, false)) _linkFailed();
        return;
    }
    // The sender may have left since inviting, and a room opened now would have nobody in it.
    RedisReply present = _link->command({"EXISTS", _keys.presence(from)});
    if (_linkFailed()) return;
    if (present.integer() != 1) {
        _note("startWithInvitation", nameOrId(from) + " is no longer online");
        _postConnection(kFailed);
    } else {
        _openRoom(from, inviteId);
        // _openRoom may have lost the link and reported it. Another _linkFailed would report the
        // same loss twice and double the back-off once more.
        if (!_link) return;
    }
    if (!_reportInvitations(*_link, false)) _linkFailed();
}

void RedisGameServices::_send(const std::string& msg, const std::string& data) {
    Room room;
    std::string id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A copy, because the reader may replace or clear _room while this message is on its way.
        // The entry names its room, so a message that arrives after a change is dropped by
        // _handleMessage on the other side.
        room = _room;
        id = _id;
    }
    if (room.id.empty()) {
        _note("sendMessage", "no match to send '" + msg + "' to");
        return;
    }
    if (!_ensureLink()) return;
    InboxEntry entry;
    entry.kind = InboxEntry::Kind::Message;
    entry.room = room.id;
    entry.from = id;
    entry.msg = msg;
    entry.data = data;
    _link->command(entry.xadd(_keys.inbox(room.opponent), INBOX_LENGTH));
    _linkFailed();
}

void RedisGameServices::_disconnect() {
    Room room;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        room = _room;
        // The room is left locally before the opponent hears of it, even if Redis cannot be
        // reached. Messages still arriving from it no longer match and are dropped.
        _room = {};
    }
    if (room.id.empty()) {
        _note("disconnectMp", "no match to leave");
        return;
    }
    _note("disconnectMp", "left the room with " + nameOrId(room.opponent));
    if (_ensureLink() && !_sendClosed(*_link, room)) _linkFailed();
}

void RedisGameServices::_uploadScore(const std::string& type, long long score) {
    std::string id;
    if (!_player(id)) return _note("uploadScore", "not logged in; the score stays on this device");
    if (!_ensureLink()) return;
    // GT keeps a higher score that is already stored, so uploading a lower one does no harm. Both
    // commands go out together and cost one round trip.
    _link->append({"ZADD", _keys.leaderboard(type), "GT", std::to_string(score), id});
    // Remembers which boards this player has scores on; _showLeaderboard starts from this set.
    _link->append({"SADD", _keys.boards(id), type});
    RedisReply added = _link->next();
    // Taken although it is not looked at: a reply left behind would be handed to the next command
    // on this link.
    RedisReply listed = _link->next();
    if (_linkFailed()) return;
    if (added.isError()) {
        VQ_WARN("Game services: leaderboard '%s' refused the score (%s).", type.c_str(),
                std::string(added.message()).c_str());
        return;
    }
    _note("uploadScore", type + ": " + std::to_string(score) + (added.integer() == 1 ? " (new best)" : ""));
}

void RedisGameServices::_uploadAchievement(const std::string& achievement, long long value) {
    std::string id;
    if (!_player(id)) return _note("uploadAchievement", "not logged in; the value stays on this device");
    if (!_ensureLink()) return;
    // The reply is the number now stored, which may be higher than the one just sent; the note
    // below shows it.
    RedisReply kept = _link->eval(scripts::KEEP_HIGHEST, {_keys.achievements(id)}, {achievement, std::to_string(value)});
    if (_linkFailed()) return;
    if (!kept.integer()) {
        VQ_WARN("Game services: achievement '%s' refused (%s).", achievement.c_str(), std::string(kept.message()).c_str());
        return;
    }
    _note("uploadAchievement", achievement + " = " + std::to_string(*kept.integer()));
}

void RedisGameServices::_showLeaderboard() {
    std::string id;
    if (!_player(id)) return _note("showLeaderboard", "not logged in");
    if (!_ensureLink()) return;
    RedisReply boards = _link->command({"SMEMBERS", _keys.boards(id)});
    if (_linkFailed()) return;
    std::ostringstream text;
    for (size_t b = 0; b < std::min(boards.size(), kMaxBoardsShown); ++b) {
        const std::optional<std::string_view> type = boards[b].text(redis::MAX_LABEL_BYTES);
        // The name comes from Redis and becomes part of a key and of the note, so one that breaks
        // the label rules is skipped.
        if (!type || !redis::isValidLabel(*type)) continue;
        RedisReply top = _link->command({"ZREVRANGE", _keys.leaderboard(*type), "0", kTopTen, "WITHSCORES"});
        if (_linkFailed()) return;
        // tellp() is above 0 once something has been written, so separators appear only between
        // boards.
        text << (text.tellp() > 0 ? "; " : "") << *type << ":";
        // WITHSCORES gives a flat list of player, score, player, score. At i = 2 the rank is 2 / 2
        // + 1 = 2. A damaged pair is skipped but keeps its rank, and a last element without a
        // partner is ignored.
        for (size_t i = 0; i + 1 < top.size(); i += 2) {
            const std::optional<std::string_view> player = top[i].text(3 * redis::MAX_NAME_BYTES);
            const std::optional<std::string_view> score = top[i + 1].text(kMaxValueBytes);
            std::string name;
            if (!player || !score || !redis::playerNameOf(*player, name)) continue;
            text << " " << (i / 2 + 1) << ". " << name << " " << *score;
        }
    }
    _note("showLeaderboard", text.tellp() > 0 ? text.str() : "nothing recorded yet");
}

void RedisGameServices::_showAchievements() {
    std::string id;
    if (!_player(id)) return _note("showAchievements", "not logged in");
    if (!_ensureLink()) return;
    RedisReply all = _link->command({"HGETALL", _keys.achievements(id)});
    if (_linkFailed()) return;
    std::ostringstream text;
    // HGETALL alternates names and values, so 200 achievements are 400 elements and the last pair
    // starts at 398.
    for (size_t i = 0; i + 1 < std::min(all.size(), 2 * kMaxAchievementsShown); i += 2) {
        const std::optional<std::string_view> name = all[i].text(redis::MAX_LABEL_BYTES);
        const std::optional<std::string_view> value = all[i + 1].text(kMaxValueBytes);
        // The value is parsed only to make sure it is a whole number; the text is shown as stored.
        if (!name || !value || !redis::isValidLabel(*name) || !wholeNumber(*value)) continue;
        text << (text.tellp() > 0 ? ", " : "") << *name << " " << *value;
    }
    _note("showAchievements", text.tellp() > 0 ? text.str() : "nothing recorded yet");
}

void RedisGameServices::_saveSnapshot(long long level, const std::string& record) {
    std::string id;
    if (!_player(id)) return _note("openSnapshots", "not logged in; no snapshot saved");
    if (!_ensureLink()) return;
    // The record and the level travel together but are stored separately, so the level can be read
    // from the player's hash without fetching the snapshot.
    _link->append({"SET", _keys.snapshot(id), record});
    _link->append({"HSET", _keys.player(id), "level", std::to_string(level)});
    RedisReply saved = _link->next();
    // Read to keep the replies in step with the commands; whether the snapshot counts as saved
    // depends on the first reply alone.
    RedisReply levelSet = _link->next();
    if (_linkFailed()) return;
    if (!saved.isStatus()) {
        VQ_WARN("Game services: the snapshot was refused (%s).", std::string(saved.message()).c_str());
        return;
    }
    _note("openSnapshots", "snapshot of level " + std::to_string(level) + " saved");
}

void RedisGameServices::_loadSnapshot() {
    std::string id;
    if (!_player(id)) return _note("openSnapshots", "not logged in; no snapshot to load");
    if (!_ensureLink()) return;
    RedisReply stored = _link->command({"GET", _keys.snapshot(id)});
    if (_linkFailed()) return;
    if (stored.isNil()) return _note("openSnapshots", "no snapshot stored to load");
    // The limit is the one handle() applies before saving, so a record accepted there is not too
    // long here.
    const std::optional<std::string_view> record = stored.text(MAX_SNAPSHOT_BYTES);
    std::string text;
    if (!record || !saveTextOfRecord(std::string(*record), text)) {
        VQ_WARN("Game services: the stored snapshot of %s is damaged; nothing loaded.", nameOrId(id).c_str());
        return _note("openSnapshots", "the stored snapshot is damaged");
    }
    _post("onLoadedSnapshot", JsonText().add("data", text).str());
}

void RedisGameServices::_goodbye() {
    Room room;
    std::string id, session;
    bool loggedIn = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        room = _room;
        id = _id, session = _session, loggedIn = _loggedIn;
        // Stops the reader from handling further entries: _readBatch checks this flag before each
        // one.
        _loggedIn = false;
        _room = {};
    }
    // No new connection is made just to say goodbye; without it the presence runs out by itself
    // after its lifetime.
    if (!loggedIn || !_link || _link->isBroken()) return;
    if (!room.id.empty()) _sendClosed(*_link, room);
    _link->command({"ZREM", _keys.queue(), id});
    _link->command({"ZREM", _keys.alive(), id});
    _link->eval(scripts::LEAVE_PRESENCE, {_keys.presence(id)}, {session});
}

// ---------------------------------------------------------------------------------------------
// Either thread.

void RedisGameServices::_joinRoom(Connection& link, const Room& room, const std::string& inviteId) {
    Room old;
    std::string icon;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The old room is taken out and the new one put in under one lock, so a message is judged
        // against one or the other. Ending the search in the same step means a second random room
        // arriving now is declined.
        old = _room;
        _room = room;
        _searching = false;
        // An invitation opens one room: once its id is gone, another room entry naming it is no
        // longer expected.
        if (!inviteId.empty()) _sentInvites.erase(inviteId);
        icon = _icon;
    }
    if (!old.id.empty() && old.id != room.id) {
        _note("room", "left the room with " + nameOrId(old.opponent) + " for a new one");
        // The former opponent is told after the lock is released, since this waits for the
        // network.
        _sendClosed(link, old);
    }
    _note("room", "in a room with " + nameOrId(room.opponent));
    _postConnection(kSuccess, icon, room.opponentIcon);
}

bool RedisGameServices::_sendClosed(Connection& link, const Room& room) {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id;
    }
    InboxEntry entry;
    entry.kind = InboxEntry::Kind::Closed;
    entry.room = room.id;
    entry.from = id;
    // Marked closed before the entry is sent, so an opponent who has not yet read the entry that
    // opened the room finds it no longer open and drops it.
    link.command({"HSET", _keys.room(room.id), "state", kClosed});
    link.command(entry.xadd(_keys.inbox(room.opponent), INBOX_LENGTH));
    // Reports the state of the socket, not whether the server accepted the commands. A false
    // result leaves the reporting to the caller, which knows whose connection this is.
    return !link.isBroken();
}

std::string RedisGameServices::_iconOf(Connection& link, const std::string& player) {
    RedisReply icon = link.command({"HGET", _keys.player(player), "icon"});
    const std::optional<std::string_view> url = icon.text(MAX_ICON_URL_BYTES);
    // The stored URL was written by another player's host, so it passes the same check as one from
    // an invitation. A missing, overlong or refused one becomes "", and the room opens without an
    // icon.
    return url ? checkedIconUrl(*url) : "";
}

// Posts the number of open invitations and, if asked, the newest of them. False means that the
// link broke; a damaged list gives true, because the connection is still good and must not be
// dropped for it.
bool RedisGameServices::_reportInvitations(Connection& link, bool withNewest) {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id;
    }
    RedisReply reply = link.eval(scripts::INVITES, {_keys.invites(id)}, {"", "0"});
    if (link.isBroken()) return false;
    const std::optional<long long> count = reply[0].integer();
    if (!count || *count < 0) {
        VQ_WARN("Game services: the invitation list of %s is damaged (%s).", nameOrId(id).c_str(),
                std::string(reply.message()).c_str());
        return true;
    }
    _post("onReceivedInvitationCount", JsonText().add("count", *count).str());
    const std::optional<std::string_view> newest = reply[1].text(64);
    if (!withNewest || !newest || !redis::isRandomId(*newest)) return true;
    Invitation invitation;
    // The invitation may expire or be accepted between the two commands; then the count has been
    // sent and no invitation follows.
    if (_readInvitation(link, std::string(*newest), invitation) == Found::Ok && invitation.open) {
        _postInvitation(std::string(*newest), invitation);
    }
    return !link.isBroken();
}

// ---------------------------------------------------------------------------------------------
// The reader thread.

void RedisGameServices::_readerMain() {
    Connection::keepBrokenPipesFromEndingTheProgram();
    // To Redis a BLOCK of 0 means waiting without end, so the configured wait has to be at least
    // one millisecond.
    const std::string block = std::to_string(_ms(_timing.readBlockSeconds));
    bool unreadable = false;
    while (true) {
        std::string reader, inbox, position;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _readerWake.wait(lock, [this] { return _stopping || _loggedIn; });
            if (_stopping) break;
            // Kept for _readBatch, which compares it with the current id: the player may change
            // while the read is blocked.
            reader = _id;
            inbox = _keys.inbox(_id);
            position = _inboxPosition;
        }
        if (!_readLink) {
            std::string error;
            _readLink = Connection::open(_address.host, _address.port, _readOptions, error);
            if (!_readLink) {
                _lostLink("the inbox reader cannot reach Redis at " + _address.str() + " (" + error + ")");
                std::unique_lock<std::mutex> lock(_mutex);
                // Waits for the stop flag alone, so other wake-ups do not shorten the pause.
                // _lostLink has ended the login, so the loop then also waits for the worker to log
                // in again.
                _readerWake.wait_for(lock, std::chrono::duration<double>(_timing.retryFirstSeconds),
                                     [this] { return _stopping; });
                continue;
            }
            std::lock_guard<std::mutex> lock(_mutex);
            // The check and the assignment share one lock with the destructor. Either it finds the
            // pointer and interrupts the read, or this line sees _stopping; without that, leaving
            // could take a full blocking read.
            if (_stopping) break;
            _readLinkInUse = _readLink.get();
        }
        // Returns the entries after position at once if there are some; otherwise it waits and
        // answers nil when the time is up.
        RedisReply reply = _readLink->command({"XREAD", "COUNT", kReadCount, "BLOCK", block, "STREAMS", inbox, position});
        if (!reply.exists()) {
            const std::string error = _readLink->error();
            bool stopping = false;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                stopping = _stopping;
                // Cleared under the lock before the connection is freed, so the destructor cannot
                // interrupt one that no longer exists.
                _readLinkInUse = nullptr;
            }
            _readLink.reset();
            // A read cut short by the destructor is no outage and is not reported as one.
            if (stopping) break;
            _lostLink("the inbox reader lost Redis at " + _address.str() + " (" + error + ")");
            continue;
        }
        // Nothing arrived in time. Going round again also picks up a logout or a change of player.
        if (reply.isNil()) continue;
        if (!reply.isArray()) {
            // Warned about once until a read succeeds. The pause below matters because an error
            // comes back at once, without the blocking wait, and would turn this loop into a busy
            // one.
            if (!unreadable) {
                VQ_WARN("Game services: the inbox cannot be read (%s); trying again.", std::string(reply.message()).c_str());
            }
            unreadable = true;
            std::unique_lock<std::mutex> lock(_mutex);
            _readerWake.wait_for(lock, std::chrono::duration<double>(_timing.readBlockSeconds),
                                 [this] { return _stopping; });
            continue;
        }
        unreadable = false;
        _readBatch(reply, reader);
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _readLinkInUse = nullptr;
}

void RedisGameServices::_readBatch(const ReplyView& reply, const std::string& reader) {
    // [[inbox key, [entry, entry, ...]]]: one stream was asked for.
    const ReplyView entries = reply[0][1];
    // Indexing before this check does no harm: on another shape the views are empty and isArray()
    // is false.
    if (reply.size() != 1 || !entries.isArray()) {
        VQ_WARN("Game services: the inbox answered in a shape it never has; ignored.");
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string streamId;
        InboxEntry entry;
        std::string reason;
        const bool ok = redis::parseInboxEntry(entries[i], streamId, entry, reason);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Logged out meanwhile (or in as someone else): the rest is read again once logged in, in order.
            if (!_loggedIn || _id != reader) return;
            // Moved on before the entry is handled, so an entry that is damaged or refused is
            // passed over and not read again on the next round.
            if (!streamId.empty()) _inboxPosition = streamId;
        }
        // Without an id the position cannot move past this entry, and moving to a later one would
        // skip it unseen, so the batch ends here.
        if (streamId.empty()) {
            VQ_WARN("Game services: an inbox entry without a valid id; the rest of this read is dropped.");
            return;
        }
        if (!ok) {
            VQ_WARN("Game services: dropped inbox entry %s: %s.", streamId.c_str(), reason.c_str());
            _note("inbox", "dropped entry " + streamId + ": " + reason);
            continue;
        }
        _handleEntry(*_readLink, entry);
        if (_readLink->isBroken()) return;  // the next read sees it and reports it
    }
}

void RedisGameServices::_handleEntry(Connection& link, const InboxEntry& entry) {
    switch (entry.kind) {
        case InboxEntry::Kind::Room: return _handleRoom(link, entry);
        case InboxEntry::Kind::Message: return _handleMessage(entry);
        case InboxEntry::Kind::Closed: return _handleClosed(entry);
        case InboxEntry::Kind::Invite: return _handleInvite(link, entry);
    }
}

void RedisGameServices::_handleRoom(Connection& link, const InboxEntry& entry) {
    std::string id;
    bool expected = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _id;
        // A random room is welcome only during a search, an invited one only if this host sent
        // that invitation and it has not been answered yet.
        expected = entry.invite.empty() ? _searching : _sentInvites.count(entry.invite) > 0;
    }
    RedisReply room = link.command({"HMGET", _keys.room(entry.room), "a", "b", "invite", "state"});
    const std::optional<std::string_view> a = room[0].text(3 * redis::MAX_NAME_BYTES);
    const std::optional<std::string_view> b = room[1].text(3 * redis::MAX_NAME_BYTES);
    const std::optional<std::string_view> invite = room[2].text(64);
    const std::optional<std::string_view> state = room[3].text(16);
    if (link.isBroken()) return;
    // The entry is only a claim; the hash has to agree that its sender opened the room, that this
    // player is the other side and that the invitation is the same. A field that is missing or of
    // the wrong type counts as a mismatch.
    const bool genuine = a && b && invite && state && *a == entry.from && *b == id && *invite == entry.invite &&
                         *state == kOpen;
    if (!genuine) {
        VQ_WARN("Game services: a room entry from %s names no open room of ours; dropped.",
                nameOrId(entry.from).c_str());
        _note("inbox", "dropped a room entry that names no open room of ours");
        return;
    }
    const Room offered{entry.room, entry.from, ""};
    if (!expected) {
        _note("room", "declined a room from " + nameOrId(entry.from) + ": no search or invitation of ours waits");
        // Closing tells the sender, who entered the room before writing the entry and would
        // otherwise wait there for someone who is not coming.
        _sendClosed(link, offered);
        return;
    }
    _joinRoom(link, {entry.room, entry.from, _iconOf(link, entry.from)}, entry.invite);
}

void RedisGameServices::_handleMessage(const InboxEntry& entry) {
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Both the room and the sender must match, so late messages from a room already left do
        // not reach the new match.
        current = _room.id == entry.room && _room.opponent == entry.from;
    }
    if (!current) {
        _note("inbox", "dropped '" + entry.msg + "' of another room");
        return;
    }
    _post("onReceivedMessage", JsonText().add("msg", entry.msg).add("data", entry.data).str());
}

void RedisGameServices::_handleClosed(const InboxEntry& entry) {
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        current = _room.id == entry.room && _room.opponent == entry.from;
        // Checked and cleared under one lock, so a closing entry for an earlier room cannot end
        // one that has just begun.
        if (current) _room = {};
    }
    if (!current) return;
    _note("room", nameOrId(entry.from) + " left the room");
    _postConnection(kDisconnected);
}

void RedisGameServices::_handleInvite(Connection& link, const InboxEntry& entry) {
    Invitation invitation;
    const Found found = _readInvitation(link, entry.invite, invitation);
    // Asked before found is used: on a broken link the fields are missing and the result would be
    // Bad, which would blame the sender for a lost connection.
    if (link.isBroken()) return;
    if (found == Found::Gone) {
        _note("inbox", "an invitation from " + nameOrId(entry.from) + " expired before it was read");
        return;
    }
    if (found == Found::Bad || invitation.from != entry.from) {
        VQ_WARN("Game services: an invitation entry from %s does not match its invitation; dropped.",
                nameOrId(entry.from).c_str());
        _note("inbox", "dropped an invitation that does not match its entry");
        return;
    }
    // Already answered, or no longer open for another reason: there is nothing to offer the
    // player.
    if (!invitation.open) return;
    std::string id;
    _player(id);
    RedisReply counted = link.eval(scripts::INVITES, {_keys.invites(id)}, {"", "0"});
    if (link.isBroken()) return;
    // If the count cannot be read, 1 is reported, since at least the invitation just checked is
    // there.
    _post("onReceivedInvitationCount", JsonText().add("count", counted[0].integer().value_or(1)).str());
    _postInvitation(entry.invite, invitation);
}

RedisGameServices::Found RedisGameServices::_readInvitation(Connection& link, const std::string& inviteId,
                                                            Invitation& out) {
    std::string id;
    _player(id);
    RedisReply invite = link.command({"HMGET", _keys.invite(inviteId), "from", "to", "name", "icon", "state"});
    // HMGET answers nil for the fields of a key that has expired. That is ordinary and kept apart
    // from Bad, which stands for contents that do not fit together.
    if (invite[0].isNil()) return Found::Gone;
    const std::optional<std::string_view> from = invite[0].text(3 * redis::MAX_NAME_BYTES);
    const std::optional<std::string_view> to = invite[1].text(3 * redis::MAX_NAME_BYTES);
    const std::optional<std::string_view> name = invite[2].text(redis::MAX_NAME_BYTES);
    const std::optional<std::string_view> icon = invite[3].text(MAX_ICON_URL_BYTES);
    const std::optional<std::string_view> state = invite[4].text(16);
    // The name shown is the sender's own, so an invitation cannot pass itself off as someone else's.
    std::string fromName;
    // The invitation must be addressed to this player, and the name in it must equal the one
    // contained in the sender's id.
    if (!from || !to || *to != id || !name || !redis::playerNameOf(*from, fromName) || *name != fromName || !state) {
        return Found::Bad;
    }
    out.from = std::string(*from);
    out.name = fromName;
    // An unusable icon does not spoil the invitation; it is shown without one.
    out.icon = icon ? checkedIconUrl(*icon) : "";
    out.open = *state == kOpen;
    return Found::Ok;
}

void RedisGameServices::_postInvitation(const std::string& inviteId, const Invitation& invitation) {
    _post("onReceivedNewInvitation",
          JsonText().add("id", inviteId).add("icon", invitation.icon).add("name", invitation.name).str());
}

}  // namespace vqhost
