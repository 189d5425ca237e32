#pragma once
// One synchronous connection to Redis (hiredis), owned by one thread.
//
// Replies are read through ReplyView, which trusts nothing: every accessor
// checks the reply's type (and a length limit where one is given) and answers
// "nothing" when it does not match, so a key of the wrong type or a damaged
// value written by some other client is a value the caller drops, never a crash.
//
// A command that fails on the socket (server gone, time-out) returns a reply
// that does not exist() and marks the connection broken: hiredis cannot use it
// again, the owner makes a new one. Error replies from the server ("-ERR …")
// leave the connection usable.
//
// Scripts run by their digest: the first use on a connection loads the script
// (SCRIPT LOAD), and a server that has forgotten it (restarted, flushed) gets it
// again once.

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReader;
struct redisReply;

namespace vqhost::redis {

class ReplyView {
public:
    ReplyView() = default;
    explicit ReplyView(const redisReply* reply) : _reply(reply) {}

    /// False when there is no reply at all (the command failed on the socket).
    bool exists() const { return _reply != nullptr; }
    bool isNil() const;
    bool isError() const;
    bool isArray() const;
    bool isInteger() const;
    /// A status reply ("+OK").
    bool isStatus() const;

    /// The bytes of a bulk string reply; nothing for any other type.
    std::optional<std::string_view> text() const;
    /// The same, and nothing when it is longer than maxBytes.
    std::optional<std::string_view> text(size_t maxBytes) const;
    std::optional<long long> integer() const;
    /// The text of an error or status reply ("" for others).
    std::string_view message() const;
    /// Elements of an array reply (0 for any other type).
    size_t size() const;
    /// Element i of an array reply; a view that does not exist() when out of range.
    ReplyView operator[](size_t i) const;

protected:
    const redisReply* _reply = nullptr;
};

/// Owns a reply and frees it.
class RedisReply : public ReplyView {
public:
    RedisReply() = default;
    explicit RedisReply(redisReply* reply) : ReplyView(reply) {}
    ~RedisReply();
    RedisReply(RedisReply&& other) noexcept;
    RedisReply& operator=(RedisReply&& other) noexcept;
    RedisReply(const RedisReply&) = delete;
    RedisReply& operator=(const RedisReply&) = delete;
};

/// A server-side Lua script: a name for the logs and its source.
struct RedisScript {
    const char* name;
    const char* source;
};

class RedisConnection {
public:
    struct Options {
        double connectTimeoutSeconds = 2.0;
        /// Longest wait for a reply (a blocking read must wait less than this).
        double ioTimeoutSeconds = 5.0;
        /// Sent with AUTH right after connecting when not empty; never logged.
        std::string password;
    };

    /// Elements an array reply may announce: a server announcing more would have hiredis
    /// reserve room for all of them at once (gigabytes for "*1000000000"). Far above any reply
    /// the game services ask for.
    static constexpr int MAX_REPLY_ELEMENTS = 1 << 16;
    /// Makes a reply reader build its replies with the element limit above; every connection's
    /// reader gets it. An array over the limit (or of a negative size) fails the reply, and with
    /// it the connection.
    static void limitReplies(redisReader* reader);

    /// Writing to a connection the server has reset raises SIGPIPE, which would end the
    /// program: every thread that owns a connection calls this first, so such a write just fails.
    static void keepBrokenPipesFromEndingTheProgram();

    /// Connects; null with a reason in error when the server cannot be reached or refuses.
    static std::unique_ptr<RedisConnection> open(const std::string& host, int port, const Options& options,
                                                 std::string& error);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    RedisReply command(std::initializer_list<std::string_view> args);
    RedisReply command(const std::vector<std::string>& args);
    /// EVALSHA of the script with its keys and arguments.
    RedisReply eval(const RedisScript& script, std::initializer_list<std::string_view> keys,
                    std::initializer_list<std::string_view> args);

    /// Pipelining: append commands, then take their replies in the same order.
    void append(std::initializer_list<std::string_view> args);
    RedisReply next();

    /// A socket error happened; nothing more can be sent on this connection.
    bool isBroken() const { return _broken; }
    /// What went wrong on the socket.
    const std::string& error() const { return _error; }
    /// Makes a command blocked on this connection in another thread return at once
    /// (failed). The caller keeps the connection alive meanwhile.
    void interrupt();

private:
    explicit RedisConnection(redisContext* context) : _context(context) {}
    RedisReply _run(int argc, const char** argv, const size_t* lengths);
    void _append(int argc, const char** argv, const size_t* lengths);
    RedisReply _evalsha(const std::string& digest, std::initializer_list<std::string_view> keys,
                        std::initializer_list<std::string_view> args);
    void _fail();

    redisContext* _context;
    std::map<const RedisScript*, std::string> _digests;
    bool _broken = false;
    std::string _error;
};

}  // namespace vqhost::redis
