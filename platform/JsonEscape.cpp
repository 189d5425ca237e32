#include "platform/JsonEscape.h"

#include <cstdio>

namespace vn {

namespace {
constexpr unsigned char kLastControlByte = 0x1f;
constexpr size_t kEscapeLength = 6;  // "\u" and four hex digits
}  // namespace

std::string escapeJsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the
        // control-byte test without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= kLastControlByte || c == '"' || c == '\\') {
            // One extra byte for the terminating zero, which is not copied to the result.
            char buffer[kEscapeLength + 1];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", byte);
            out.append(buffer, kEscapeLength);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace vn
