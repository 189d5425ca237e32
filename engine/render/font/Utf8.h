#pragma once
// UTF-8 decoding for text layout.

#include <string>

namespace engine {

/// Decodes UTF-8; every malformed byte becomes U+FFFD, so hostile text still lays out.
std::u32string utf8ToUtf32(const std::string& text);
std::string utf32ToUtf8(const std::u32string& text);

}  // namespace engine
