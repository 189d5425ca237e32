/*
 * Checks and converts the text that goes into Redis keys or comes back from them. Player names are
 * decoded as UTF-8 for validation and percent-escaped into ids; playerNameOf reverses that and
 * escapes the result again to prove the id is the canonical one. Random ids and stream ids get
 * shape checks only. RedisKeys then joins prefix, tag and suffix into the final key.
 */
#include "host/RedisKeys.h"

#include <cctype>
#include <random>

namespace vqhost::redis {

namespace {
constexpr const char* kHex = "0123456789ABCDEF";
constexpr const char* kLowerHex = "0123456789abcdef";
constexpr size_t kMaxStreamIdBytes = 41;  // two 64-bit numbers and the dash

// '%' is not in this set, so a literal percent sign is itself escaped and an escape can't be
// confused with name text.
bool isPlainIdByte(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == '~' || c == '-';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is not what playerIdOf writes, so it is not an id
}

/// Length of the UTF-8 sequence starting at text[i] and its code point, or 0 when invalid.
size_t utf8Sequence(std::string_view text, size_t i, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and 3 * 64 + 0x29
        // gives 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // min refuses overlong forms: C0 80 would decode to 0, below 0x80. Surrogates and values past
    // 0x10FFFF are refused too, so one code point has one accepted byte sequence.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Tab and line breaks are absent because isControl has already refused them by the time this is
// asked. Blanks inside a name are allowed; only the first and last code points are tested.
bool isBlank(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B) || c == 0xFEFF;
}

// Works byte by byte, so a space becomes %20 and a two-byte character becomes two escapes.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPlainIdByte(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}
}  // namespace

bool isValidPlayerName(std::string_view name, std::string* reason) {
    // The message about length spells out 32, so it has to change along with MAX_NAME_BYTES.
    // reason is left untouched for a valid name.
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (name.empty()) return fail("the name is empty");
    if (name.size() > MAX_NAME_BYTES) return fail("the name is longer than 32 bytes");
    char32_t first = 0;
    char32_t last = 0;
    for (size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const size_t length = utf8Sequence(name, i, c);
        if (length == 0) return fail("the name is not valid UTF-8");
        if (isControl(c)) return fail("the name holds a control character");
        if (i == 0) first = c;
        last = c;
        i += length;
    }
    if (isBlank(first) || isBlank(last)) return fail("the name starts or ends with a blank");
    return true;
}

std::string playerIdOf(std::string_view name) {
    return escaped(name);
}

bool playerNameOf(std::string_view id, std::string& name) {
    // Escaping turns one byte into at most three, so no valid id is longer than this.
    if (id.empty() || id.size() > 3 * MAX_NAME_BYTES) return false;
    std::string decoded;
    for (size_t i = 0; i < id.size(); ++i) {
        const auto byte = static_cast<unsigned char>(id[i]);
        if (byte == '%') {
            // Both digits must exist: in "a%4", i is 1 and i + 2 equals the size 3, so the id is
            // refused before reading past its end.
            if (i + 2 >= id.size()) return false;
            const int high = hexValue(id[i + 1]);
            const int low = hexValue(id[i + 2]);
            if (high < 0 || low < 0) return false;
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (isPlainIdByte(byte)) {
            decoded.push_back(static_cast<char>(byte));
        } else {
            return false;
        }
    }
    // One id per name: a byte escaped that needs no escaping is not an id we wrote.
    if (!isValidPlayerName(decoded) || escaped(decoded) != id) return false;
    name = std::move(decoded);
    return true;
}

// Bytes from 0x80 up pass without a UTF-8 check, unlike in player names.
bool isValidLabel(std::string_view label) {
    if (label.empty() || label.size() > MAX_LABEL_BYTES) return false;
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::string newId() {
    // One generator per thread, seeded on that thread's first call, so concurrent callers need no
    // lock.
    static thread_local std::mt19937_64 generator([] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }());
    std::string id;
    id.reserve(ID_HEX_DIGITS);
    for (int part = 0; part < 2; ++part) {
        uint64_t bits = generator();
        // Sixteen digits are taken from each 64-bit draw, lowest four bits first. Two draws give
        // the 32 that isRandomId demands, so the loop counts and ID_HEX_DIGITS must agree.
        for (int i = 0; i < 16; ++i, bits >>= 4) id.push_back(kLowerHex[bits & 0x0F]);
    }
    return id;
}

bool isRandomId(std::string_view id) {
    if (id.size() != ID_HEX_DIGITS) return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool isStreamId(std::string_view id) {
    if (id.empty() || id.size() > kMaxStreamIdBytes) return false;
    const size_t dash = id.find('-');
    // Requires digits on both sides of the first dash. A second dash, as in "1-2-3", fails the
    // digit test below.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == id.size()) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        if (i != dash && !std::isdigit(static_cast<unsigned char>(id[i]))) return false;
    }
    return true;
}

RedisKeys::RedisKeys(std::string prefix) : _prefix(std::move(prefix)) {}

std::string RedisKeys::leaderboard(std::string_view type) const {
    return _of("lb", escaped(type), "board");
}

// id goes in unescaped, so callers pass ids already in key form; leaderboard escapes its type
// first. With prefix "vq", inbox("Ann") gives "vq:{p:Ann}:inbox".
std::string RedisKeys::_of(const char* kind, std::string_view id, const char* what) const {
    std::string key;
    key.reserve(_prefix.size() + id.size() + 24);
    key.append(_prefix).append(":{").append(kind).append(":").append(id).append("}:").append(what);
    return key;
}

}  // namespace vqhost::redis
