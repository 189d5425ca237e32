/*
 * Converts between UTF-8 bytes and UTF-32 code points, putting U+FFFD in place of malformed input
 * instead of failing. The decoder reads a lead byte, gathers its continuation bytes and then
 * checks the value; the encoder checks the value first and picks the byte count from its range.
 */
#include "engine/render/font/Utf8.h"

#include <cstdint>

namespace engine {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }
}  // namespace

std::u32string utf8ToUtf32(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t length = 0;
        char32_t cp = 0;
        // The smallest value that needs this many bytes. A lower result is an overlong form: C0 80
        // decodes to 0, below 0x80, and is replaced.
        char32_t minimum = 0;
        if (c < 0x80u) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0u) == 0xC0u) {
            length = 2; cp = c & 0x1Fu; minimum = 0x80;
        } else if ((c & 0xF0u) == 0xE0u) {
            length = 3; cp = c & 0x0Fu; minimum = 0x800;
        } else if ((c & 0xF8u) == 0xF0u) {
            length = 4; cp = c & 0x07u; minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < length && i + k < n && isContinuation(s[i + k]); ++k) cp = (cp << 6) | (s[i + k] & 0x3Fu);
        if (k < length) {
            out.push_back(kReplacement);
            // Only the bytes that matched are skipped, so the one that broke the sequence is
            // decoded afresh: E2 82 41 gives one U+FFFD and then "A".
            i += k;
            continue;
        }
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        out.push_back(cp < minimum || cp > 0x10FFFF || surrogate ? kReplacement : cp);
        i += length;
    }
    return out;
}

std::string utf32ToUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // U+00E9 becomes C3 A9: the top bits, 3, go into the lead byte and the low six, 0x29,
            // into the continuation byte. The longer forms add further six-bit groups.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine
