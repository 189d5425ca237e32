#pragma once
// The server-side Lua scripts of the redis game services. Each touches keys of
// one hash tag only (one player, one invitation, one room, or the matchmaking
// keys "{mm}"), so each runs on one shard of a cluster, and each is atomic:
// no other client's command runs between its steps. Times are the server's
// own clock (TIME), so hosts whose clocks disagree still agree on who is alive.

#include "host/RedisConnection.h"

namespace vqhost::redis::scripts {

/// KEYS: player hash, presence. ARGV: name, device key, session token, presence ttl (ms), icon URL.
/// Claims the name for the device (only a digest of its key is stored) and marks the session
/// present. 1: logged in; 0: the name belongs to another device.
extern const RedisScript LOGIN;

/// KEYS: presence. ARGV: session token, presence ttl (ms).
/// 1: still this session's, time-to-live renewed; 0: gone (expired, server restarted);
/// -1: another session of the same player logged in since.
extern const RedisScript REFRESH_PRESENCE;

/// KEYS: presence. ARGV: session token. Removes the presence if it is still this session's.
extern const RedisScript LEAVE_PRESENCE;

/// KEYS: queue, alive. ARGV: own player id, presence ttl (ms), how many waiting entries to look at.
/// Pairs the caller with the longest-waiting other player whose last sign of life is recent,
/// taking both out of the queue; drops the stale entries it passes. Nobody fit: the caller
/// waits in the queue (entered once, by time of entry) and nil is answered.
extern const RedisScript PAIR;

/// KEYS: queue, alive. ARGV: own player id. A searching player's sign of life (0: not queued).
extern const RedisScript TOUCH_SEARCH;

/// KEYS: invites (sorted set). ARGV: invitation id to add ("" for none), its ttl (ms).
/// Drops expired invitations, adds the new one; answers {count, newest id or ""}.
extern const RedisScript INVITES;

/// KEYS: invitation hash. ARGV: own player id.
/// {1, inviter id} and the invitation taken, or {0, reason} ("gone", "not yours", "taken").
extern const RedisScript ACCEPT_INVITE;

/// KEYS: a hash that must not exist yet. ARGV: ttl (ms), then field, value, field, value...
/// 1: written with its expiry; 0: the key existed (nothing changed).
extern const RedisScript CREATE_HASH;

/// KEYS: achievements hash. ARGV: achievement id, value. Keeps the higher value; answers it.
extern const RedisScript KEEP_HIGHEST;

}  // namespace vqhost::redis::scripts
