/*
 * Holds the Lua scripts for login, presence, pairing, invitations, rooms and scores. Redis runs a
 * script without interleaving other clients' commands, so a check and the write depending on it
 * cannot be split. Scripts needing the time prepend VQ_LUA_NOW, which defines now from the
 * server's clock and spares hosts from agreeing on theirs.
 */
#include "host/RedisScripts.h"

namespace vqhost::redis::scripts {

namespace {
// Milliseconds on the server's clock.
#define VQ_LUA_NOW "local t = redis.call('TIME') local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)\n"
}  // namespace

// The first login stores the digest; a different one later returns 0 before anything is written.
// Success overwrites the presence token, so the previous host's next refresh gets -1.
const RedisScript LOGIN = {"login", R"lua(
local digest = redis.sha1hex(ARGV[2])
local owner = redis.call('HGET', KEYS[1], 'key')
if owner and owner ~= digest then return 0 end
redis.call('HSET', KEYS[1], 'name', ARGV[1], 'key', digest, 'icon', ARGV[5])
redis.call('SET', KEYS[2], ARGV[3], 'PX', ARGV[4])
return 1
)lua"};

const RedisScript REFRESH_PRESENCE = {"refresh presence", R"lua(
local current = redis.call('GET', KEYS[1])
if current == ARGV[1] then
  redis.call('PEXPIRE', KEYS[1], ARGV[2])
  return 1
end
if current then return -1 end
return 0
)lua"};

// Comparing the token first keeps a departing host from deleting the presence of a newer login.
const RedisScript LEAVE_PRESENCE = {"leave presence", R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) return 1 end
return 0
)lua"};

// Tries the longest-waiting players first and drops stale ones on the way. With now 100000 and a
// window of 5000, a player last seen at 94000 is removed and one seen at 96000 is returned. NX
// keeps the caller's original place when it asks again.
const RedisScript PAIR = {"pair", VQ_LUA_NOW R"lua(
local self = ARGV[1]
local stale = now - tonumber(ARGV[2])
local waiting = redis.call('ZRANGE', KEYS[1], 0, tonumber(ARGV[3]) - 1)
for _, other in ipairs(waiting) do
  if other ~= self then
    local seen = tonumber(redis.call('ZSCORE', KEYS[2], other))
    redis.call('ZREM', KEYS[1], other)
    redis.call('ZREM', KEYS[2], other)
    if seen and seen >= stale then
      redis.call('ZREM', KEYS[1], self)
      redis.call('ZREM', KEYS[2], self)
      return other
    end
  end
end
redis.call('ZADD', KEYS[1], 'NX', now, self)
redis.call('ZADD', KEYS[2], now, self)
return false
)lua"};

// The queue check keeps a player who was already paired from reappearing in the alive set.
const RedisScript TOUCH_SEARCH = {"touch search", VQ_LUA_NOW R"lua(
if not redis.call('ZSCORE', KEYS[1], ARGV[1]) then return 0 end
redis.call('ZADD', KEYS[2], now, ARGV[1])
return 1
)lua"};

const RedisScript INVITES = {"invites", VQ_LUA_NOW R"lua(
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now)
if ARGV[1] ~= '' then redis.call('ZADD', KEYS[1], now + tonumber(ARGV[2]), ARGV[1]) end
local newest = redis.call('ZREVRANGE', KEYS[1], 0, 0)
return {redis.call('ZCARD', KEYS[1]), newest[1] or ''}
)lua"};

const RedisScript ACCEPT_INVITE = {"accept invitation", R"lua(
local h = redis.call('HMGET', KEYS[1], 'to', 'state', 'from')
if not h[1] then return {0, 'gone'} end
if h[1] ~= ARGV[1] then return {0, 'not yours'} end
if h[2] ~= 'open' then return {0, 'taken'} end
redis.call('HSET', KEYS[1], 'state', 'accepted')
return {1, h[3] or ''}
)lua"};

// ARGV[1] is the lifetime in milliseconds, so the field pairs start at 2.
const RedisScript CREATE_HASH = {"create hash", R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
for i = 2, #ARGV, 2 do redis.call('HSET', KEYS[1], ARGV[i], ARGV[i + 1]) end
redis.call('PEXPIRE', KEYS[1], ARGV[1])
return 1
)lua"};

// An equal score writes nothing: with 70 stored, 50 and 70 both return 70.
const RedisScript KEEP_HIGHEST = {"keep highest", R"lua(
local old = tonumber(redis.call('HGET', KEYS[1], ARGV[1]))
local new = tonumber(ARGV[2])
if old and old >= new then return old end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
return new
)lua"};

#undef VQ_LUA_NOW

}  // namespace vqhost::redis::scripts
