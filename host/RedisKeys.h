#pragma once
// The key layout of the redis game services, and the rules for every name and
// id that goes into a key or comes back out of Redis.
//
// Every key starts with the prefix (default "vq") and carries the id of its
// player, room or invitation in braces, so a Redis Cluster keeps all keys of
// one player, room or invitation on one shard; the matchmaking keys share the
// tag "{mm}", so the pairing script touches one shard only.
//
//   P:{p:ID}:player        hash: name, icon (URL), level, key (digest of the owning device's key)
//   P:{p:ID}:presence      string: the session token of the host logged in as ID; expires unless refreshed
//   P:{p:ID}:inbox         stream: every event for ID (room, msg, closed, invite), trimmed to a bounded length
//   P:{p:ID}:invites       sorted set: open invitations to ID, scored by their expiry (server milliseconds)
//   P:{p:ID}:achievements  hash: achievement id -> highest value
//   P:{p:ID}:snapshot      string: the cloud snapshot (JSON: level, data, savedAt)
//   P:{p:ID}:boards        set: the leaderboard types ID has a score on
//   P:{mm}:queue           sorted set: players searching at random, scored by time of entry
//   P:{mm}:alive           sorted set: searching players, scored by their last sign of life
//   P:{i:ID}:invite        hash: from, to, name, icon, state (open | accepted); expires
//   P:{r:ID}:room          hash: a, b (the players), invite (or ""), state (open | closed), opened; expires
//   P:{lb:TYPE}:board      sorted set: player id -> best score
//
// A player's id is the player's name with every byte outside [A-Za-z0-9_.~-]
// written as %XX (upper-case hex): readable, one id per name, and never a
// brace, colon or blank in a key. Room and invitation ids are 32 lower-case
// hex digits drawn at random. A leaderboard type is escaped like a name.

#include <string>
#include <string_view>

namespace vqhost::redis {

/// Longest player name in bytes (UTF-8).
constexpr size_t MAX_NAME_BYTES = 32;
/// Longest leaderboard type and achievement id in bytes.
constexpr size_t MAX_LABEL_BYTES = 64;
/// Room and invitation ids.
constexpr size_t ID_HEX_DIGITS = 32;

/// A name a player may take: 1 to MAX_NAME_BYTES bytes of valid UTF-8 without
/// control characters and without blanks at either end. reason says why not.
bool isValidPlayerName(std::string_view name, std::string* reason = nullptr);
/// The id of a valid name.
std::string playerIdOf(std::string_view name);
/// The name behind an id read from Redis; false unless id is exactly the id of a valid name.
bool playerNameOf(std::string_view id, std::string& name);
inline bool isPlayerId(std::string_view id) {
    std::string name;
    return playerNameOf(id, name);
}
/// A leaderboard type or achievement id: 1 to MAX_LABEL_BYTES bytes, no control characters.
bool isValidLabel(std::string_view label);

/// A fresh room or invitation id (random).
std::string newId();
/// 32 lower-case hex digits.
bool isRandomId(std::string_view id);
/// A stream entry id as Redis writes it ("<ms>-<seq>").
bool isStreamId(std::string_view id);

class RedisKeys {
public:
    explicit RedisKeys(std::string prefix);

    std::string player(std::string_view playerId) const { return _of("p", playerId, "player"); }
    std::string presence(std::string_view playerId) const { return _of("p", playerId, "presence"); }
    std::string inbox(std::string_view playerId) const { return _of("p", playerId, "inbox"); }
    std::string invites(std::string_view playerId) const { return _of("p", playerId, "invites"); }
    std::string achievements(std::string_view playerId) const { return _of("p", playerId, "achievements"); }
    std::string snapshot(std::string_view playerId) const { return _of("p", playerId, "snapshot"); }
    std::string boards(std::string_view playerId) const { return _of("p", playerId, "boards"); }
    std::string queue() const { return _prefix + ":{mm}:queue"; }
    std::string alive() const { return _prefix + ":{mm}:alive"; }
    std::string invite(std::string_view inviteId) const { return _of("i", inviteId, "invite"); }
    std::string room(std::string_view roomId) const { return _of("r", roomId, "room"); }
    /// The type is escaped here.
    std::string leaderboard(std::string_view type) const;

    const std::string& prefix() const { return _prefix; }

private:
    std::string _of(const char* kind, std::string_view id, const char* what) const;

    std::string _prefix;
};

}  // namespace vqhost::redis
