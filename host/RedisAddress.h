#pragma once
// Where the redis game services live: "redis://HOST:PORT[/PREFIX]".
//
//   HOST    a host name or IPv4 address ([A-Za-z0-9.-], at most 253 bytes), or an
//           IPv6 address in brackets ("[::1]")
//   PORT    1 to 65535; may be left out with its colon (6379, Redis's own port)
//   PREFIX  the first part of every key, [A-Za-z0-9_-], 1 to 32 bytes (default "vq"),
//           so several games or test runs can share one server
//
// Nothing else is accepted (no user, password, query or second path part): a
// password belongs in host.conf ("redis_password="), never on a command line.

#include <string>

namespace vqhost {

struct RedisAddress {
    static constexpr const char* SCHEME = "redis://";
    static constexpr int DEFAULT_PORT = 6379;
    static constexpr const char* DEFAULT_PREFIX = "vq";

    std::string host;
    int port = DEFAULT_PORT;
    std::string prefix = DEFAULT_PREFIX;

    /// Parses text; false with a reason naming what is wrong (out is left unchanged then).
    static bool parse(const std::string& text, RedisAddress& out, std::string& error);
    /// "redis://HOST:PORT/PREFIX" (brackets around an IPv6 host).
    std::string str() const;
};

}  // namespace vqhost
