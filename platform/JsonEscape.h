#pragma once
// Escaping of string values in the JSON text the modules send to the host.
//
// Every byte 0x00 to 0x1F, the double quote and the backslash becomes a
// six-character "\u00XX" escape (lower-case hex), so a line break becomes
// backslash, u, 0, 0, 0, a. Every other byte, 0x80 to 0xFF included, is copied
// unchanged: UTF-8 texts (umlauts) pass as they are. Ordinary values (ids,
// URLs, numbers) come out byte for byte the same.

#include <string>

namespace vn {

/// The text ready to go between the quotes of a JSON string.
std::string escapeJsonString(const std::string& text);

}  // namespace vn
