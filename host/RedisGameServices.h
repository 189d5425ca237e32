#pragma once
// Game services for players on many machines, who meet through one Redis
// (services=redis://HOST:PORT[/PREFIX]). The key layout is in RedisKeys.h, the
// inbox entries in RedisInbox.h, the server-side scripts in RedisScripts.h.
//
//   login / requestLoginState -> "onReceivedLoginState" {"state": "success" | "failed"}. A login
//       claims the player's name (player=, default: the login name) for this device: the
//       first device to log in with a name owns it by a random key kept in the writable
//       folder ("game_services_key"; Redis holds only a digest of it), and another device
//       cannot log in as that player, so nobody else reads or writes the player's snapshot,
//       scores or inbox. A successful login also reports "onReceivedInvitationCount" and,
//       when one is open, the newest invitation as "onReceivedNewInvitation". A second
//       login of the same player elsewhere ends this one (reported as a lost login).
//   getPlayerIcon  -> {"iconurl": the drawn icon's file URL}; other players get it with rooms
//                     and invitations (an icon URL read from Redis is passed on only when it is
//                     an http(s) URL or another player's icon file on this machine)
//   randomEnemy    -> the pairing script pairs with a waiting player, or this player waits;
//                     either way both get "onReceivedMpConnectionState" {"state": "success",
//                     "self": own icon, "opponent": theirs} once paired. Nobody there: silence.
//   resetRandomEnemyFlag -> leaves the queue (a room opened for it anyway is declined)
//   connectMp      -> false: invites the player named by invite= (nobody named, the player
//                     offline or this player: "onReceivedMpConnectionState" "cancelled");
//                     true: accepts the newest open invitation ("cancelled" when none)
//   startWithInvitation -> accepts that invitation; the room opens for both players
//                     ("failed" when it is gone, taken, not this player's or its sender left)
//   sendMessage    -> appended to the opponent's inbox, tagged with the room; the opponent's
//                     host delivers it as "onReceivedMessage" {"msg", "data"} in order, and
//                     drops entries of any room but its current one
//   disconnectMp   -> closes the room; the other side gets "onReceivedMpConnectionState"
//                     {"state": "disconnected"} (joining a new room closes the old one too)
//   uploadScore, uploadAchievement -> best score per leaderboard, highest value per achievement
//   showLeaderboard, showAchievements -> printed (the top ten of each board the player is on)
//   openSnapshots  -> snapshot=save: stored under the player; snapshot=load: the player's own
//                     snapshot comes back as "onLoadedSnapshot" {"data"} (none stored: no answer)
//
// Threads. Commands are checked on the main thread and run in order by the
// backend's worker thread on its own connection, so the game's frames never
// wait on the network; a reader thread blocks on the player's inbox stream on a
// second connection (XREAD BLOCK from the last entry id it saw) and turns its
// entries into events. Both answer through the host's answer path.
//
// Faults. Everything read from Redis is checked as outside input (types,
// lengths, ids, that a room or invitation really names this player); a bad
// entry is logged and dropped. A lost connection is logged and reported to the
// game as a lost login (so a running duel ends by its own rules), then retried
// with back-off; once Redis answers again the player is logged in again and
// the reader resumes from its last entry, so a restarted Redis is picked up
// without restarting the program. The player's save never depends on Redis.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "host/GameServicesBackend.h"
#include "host/RedisAddress.h"
#include "host/RedisConnection.h"
#include "host/RedisInbox.h"
#include "host/RedisKeys.h"

namespace vqhost {

class RedisGameServices : public GameServicesBackend {
public:
    struct Timing {
        /// A presence not refreshed for this long has left.
        double presenceTtlSeconds = 15.0;
        double refreshSeconds = 5.0;
        double connectTimeoutSeconds = 2.0;
        double ioTimeoutSeconds = 5.0;
        /// One blocking read of the inbox waits at most this long.
        double readBlockSeconds = 1.0;
        /// Back-off after a lost connection: the first wait, doubled up to the longest.
        double retryFirstSeconds = 0.25;
        double retryLongestSeconds = 8.0;
        double invitationTtlSeconds = 600.0;
        double roomTtlSeconds = 86400.0;
    };

    static constexpr const char* KEY_FILE = "game_services_key";
    /// Entries an inbox keeps (about; trimming is by whole stream nodes).
    static constexpr size_t INBOX_LENGTH = 1000;
    /// The largest snapshot record stored or read back.
    static constexpr size_t MAX_SNAPSHOT_BYTES = 1 << 20;
    static constexpr size_t MAX_ICON_URL_BYTES = 512;

    /// The player's name and the invitee are read from the context's config at each
    /// login and invitation; the password once, here.
    RedisGameServices(HostContext& context, const RedisAddress& address, const Timing& timing);
    RedisGameServices(HostContext& context, const RedisAddress& address);
    /// Leaves the room (telling the other side), the queue and the presence, then stops both threads.
    ~RedisGameServices() override;
    RedisGameServices(const RedisGameServices&) = delete;
    RedisGameServices& operator=(const RedisGameServices&) = delete;

    std::string handle(const std::string& method, const ParsedCommand& command) override;
    bool isLoggedIn() const override;
    bool isSearching() const override;

    /// Where it connects.
    const RedisAddress& address() const { return _address; }
    /// The logged-in player's id ("" before the first login).
    std::string playerId() const;
    /// The current room and opponent ("" when in none).
    std::string roomId() const;
    std::string opponentId() const;
    /// No command is queued or running.
    bool isIdle() const;

    /// An icon URL read from Redis as it may be passed on to the game, or "".
    static std::string checkedIconUrl(std::string_view url);
    /// The default player name: the login name when it is a valid name, else "Spieler".
    static std::string defaultPlayerName();

private:
    struct Room {
        std::string id;
        std::string opponent;
        std::string opponentIcon;
    };
    struct Invitation {
        std::string from;
        std::string name;
        std::string icon;
        bool open = false;
    };
    enum class Found { Ok, Gone, Bad };
    using Job = std::function<void()>;
    using Connection = redis::RedisConnection;

    void _enqueue(Job job);
    void _workerMain();
    void _readerMain();
    double _now() const;
    /// A wait of up to this many seconds, shortened at random by up to kSpreadShare (under _mutex).
    double _spread(double seconds);
    static constexpr double kSpreadShare = 0.2;

    // worker thread
    bool _ensureLink();
    bool _linkFailed();
    void _maintain();
    void _tryLogin(bool answerFailure);
    void _refresh();
    void _search();
    void _leaveSearch();
    void _invite(const std::string& inviteeName);
    void _acceptNewest();
    void _accept(const std::string& inviteId);
    void _openRoom(const std::string& peer, const std::string& inviteId);
    void _send(const std::string& msg, const std::string& data);
    void _disconnect();
    void _uploadScore(const std::string& type, long long score);
    void _uploadAchievement(const std::string& achievement, long long value);
    void _showLeaderboard();
    void _showAchievements();
    void _saveSnapshot(long long level, const std::string& record);
    void _loadSnapshot();
    void _goodbye();

    // reader thread
    /// Handles the entries of one read of reader's inbox.
    void _readBatch(const redis::ReplyView& reply, const std::string& reader);
    void _handleEntry(Connection& link, const redis::InboxEntry& entry);
    void _handleRoom(Connection& link, const redis::InboxEntry& entry);
    void _handleMessage(const redis::InboxEntry& entry);
    void _handleClosed(const redis::InboxEntry& entry);
    void _handleInvite(Connection& link, const redis::InboxEntry& entry);

    // either thread (on its own connection)
    /// Joins a room: the old one is closed (its opponent told), the game hears "success".
    void _joinRoom(Connection& link, const Room& room, const std::string& inviteId);
    /// Marks the room closed and tells its opponent; false when the connection failed.
    bool _sendClosed(Connection& link, const Room& room);
    std::string _iconOf(Connection& link, const std::string& player);
    /// Reads an invitation to this player, checked against its sender's name.
    Found _readInvitation(Connection& link, const std::string& inviteId, Invitation& out);
    void _postInvitation(const std::string& inviteId, const Invitation& invitation);
    /// Reports the open invitations (and the newest one when asked); false when the connection failed.
    bool _reportInvitations(Connection& link, bool withNewest);
    /// The connection is gone: logged, the login reported lost, the next try scheduled.
    void _lostLink(const std::string& what);
    /// Logs this player out (another device took over, or the name is refused).
    void _logOut(const std::string& why);

    void _post(const char* event, const std::string& data);
    void _postConnection(const char* state, const std::string& self = "", const std::string& opponent = "");
    void _note(const std::string& name, const std::string& what);
    /// The player's id; true when logged in.
    bool _player(std::string& id) const;
    std::string _deviceKey();
    long long _ms(double seconds) const;

    HostContext& _context;
    const RedisAddress _address;
    const Timing _timing;
    const redis::RedisKeys _keys;
    Connection::Options _linkOptions;
    Connection::Options _readOptions;

    mutable std::mutex _mutex;
    std::condition_variable _workerWake;
    std::condition_variable _readerWake;
    std::deque<Job> _jobs;
    bool _running = false;
    bool _stopping = false;

    // The session, shared by both threads (under _mutex).
    bool _wantLogin = false;
    bool _loggedIn = false;
    bool _outage = false;
    double _retryAt = 0.0;
    double _retryDelay = 0.0;
    double _refreshAt = 0.0;
    std::minstd_rand _jitter{std::random_device{}()};
    std::string _id;
    std::string _name;
    std::string _icon;
    std::string _key;
    std::string _session;
    bool _searching = false;
    std::set<std::string> _sentInvites;
    Room _room;
    std::string _inboxPosition;
    std::string _positionedFor;
    Connection* _readLinkInUse = nullptr;

    std::unique_ptr<Connection> _link;      // worker thread only
    std::unique_ptr<Connection> _readLink;  // reader thread only (interrupted through _readLinkInUse)
    std::thread _worker;                    // last: they start once everything they use exists
    std::thread _reader;
};

}  // namespace vqhost
