#pragma once
// A redis-server of the test's own, started through scripts/redis-local on a
// free loopback port in a temporary folder, and stopped by its process id when
// the object goes (the folder with it). Should the test process die first, the
// script's watcher stops the server.
//
//   vqhost::testing::RedisServer redis;
//   ASSERT_TRUE(redis.running()) << redis.error();
//   options.config.services = redis.url("t1");   // redis://127.0.0.1:PORT/t1
//
// The fault tests kill it as a crash would and start it again on the same port
// and folder; with persist it comes back with its data (append-only file,
// written before every reply).

#include <sys/types.h>

#include <string>

namespace vqhost::testing {

class RedisServer {
public:
    struct Options {
        bool persist = false;
    };

    RedisServer();
    explicit RedisServer(const Options& options);
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    bool running() const { return _pid > 0; }
    /// Why it did not start (the script's words).
    const std::string& error() const { return _error; }
    /// "redis://127.0.0.1:PORT", and with a key prefix.
    std::string url() const;
    std::string url(const std::string& prefix) const;
    const std::string& host() const { return _host; }
    int port() const { return _port; }
    pid_t pid() const { return _pid; }
    const std::string& dir() const { return _dir; }

    /// SIGKILL, as a crash would; the folder stays. True once it is gone.
    bool kill();
    /// Starts it again on the same port and folder after kill().
    bool restart();

private:
    bool _start(const std::string& extraArguments);
    bool _stop(const char* how);

    Options _options;
    std::string _host = "127.0.0.1";
    int _port = 0;
    pid_t _pid = 0;
    std::string _dir;
    std::string _error;
};

}  // namespace vqhost::testing
