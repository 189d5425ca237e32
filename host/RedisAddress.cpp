/*
 * Takes an address apart into a local value and copies it to out only at the very end, so a
 * failure leaves out untouched. The scheme goes first, then the prefix is cut off at the first
 * '/', and what remains is split into host and port. Hosts in brackets take their own branch
 * because an IPv6 address contains colons itself. str() writes a parsed address in a form that
 * parse() reads back to the same fields.
 */
#include "host/RedisAddress.h"

#include <cctype>

namespace vqhost {

namespace {
constexpr size_t kMaxHostBytes = 253;
constexpr size_t kMaxPrefixBytes = 32;
constexpr int kMaxPort = 65535;

bool isHostByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

bool isIpv6Byte(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

bool isPrefixByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}
}  // namespace

bool RedisAddress::parse(const std::string& text, RedisAddress& out, std::string& error) {
    const std::string scheme = SCHEME;
    // Searching backwards from position 0 can match only at the start, which makes this a
    // case-sensitive "starts with".
    if (text.rfind(scheme, 0) != 0) {
        error = "a Redis address starts with redis://";
        return false;
    }
    RedisAddress parsed;
    std::string rest = text.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        parsed.prefix = rest.substr(slash + 1);
        rest.erase(slash);
        // A '/' with nothing behind it is refused and does not fall back to the default.
        if (parsed.prefix.empty() || parsed.prefix.size() > kMaxPrefixBytes) {
            error = "the key prefix after the '/' needs 1 to 32 letters, digits, '_' or '-'";
            return false;
        }
        // Also catches a second '/', since the prefix runs to the end of the text.
        for (const char c : parsed.prefix) {
            if (!isPrefixByte(c)) {
                error = "the key prefix may hold only letters, digits, '_' and '-'";
                return false;
            }
        }
    }
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            error = "an IPv6 host needs its closing ']'";
            return false;
        }
        // For "[::1]" the bracket closes at index 4, so three characters are taken: "::1". "[]"
        // gives an empty host, refused further down.
        parsed.host = rest.substr(1, close - 1);
        for (const char c : parsed.host) {
            if (!isIpv6Byte(c)) {
                error = "the IPv6 host holds a character it cannot have";
                return false;
            }
        }
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "only ':PORT' may follow the host";
                return false;
            }
            portText = after.substr(1);
            if (portText.empty()) {
                error = "the port after ':' is missing";
                return false;
            }
        }
    } else {
        const size_t colon = rest.find(':');
        parsed.host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            // Split at the first colon, so in "a:1:2" the port text is "1:2" and fails the digit
            // test.
            portText = rest.substr(colon + 1);
            if (portText.empty()) {
                error = "the port after ':' is missing";
                return false;
            }
        }
        for (const char c : parsed.host) {
            if (!isHostByte(c)) {
                error = "the host may hold only letters, digits, '.' and '-' (user names and passwords do not "
                        "belong in the address)";
                return false;
            }
        }
    }
    if (parsed.host.empty() || parsed.host.size() > kMaxHostBytes) {
        error = "the host name is missing or too long";
        return false;
    }
    if (!portText.empty()) {
        // Five digits keep the sum at 99999 or less, so the int cannot overflow. Leading zeros
        // count: "00080" is port 80, "000080" is refused.
        if (portText.size() > 5) {
            error = "the port needs a number from 1 to 65535";
            return false;
        }
        int port = 0;
        for (const char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                error = "the port needs a number from 1 to 65535";
                return false;
            }
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > kMaxPort) {
            error = "the port needs a number from 1 to 65535";
            return false;
        }
        parsed.port = port;
    }
    out = parsed;
    return true;
}

std::string RedisAddress::str() const {
    // A colon is proof enough, because parse() lets none into a host given without brackets.
    const bool ipv6 = host.find(':') != std::string::npos;
    return std::string(SCHEME) + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/" + prefix;
}

}  // namespace vqhost
