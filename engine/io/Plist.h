#pragma once
// XML property lists (libplist) as a ValueMap: integers (64-bit, signed),
// reals, booleans, strings (UTF-8, byte-exact), nested dictionaries and
// arrays. Dates and data blobs are skipped with a warning.
//
// Unreadable or malformed input gives an empty map and a warning; nothing throws.
// Binary plists, documents nested deeper than 64 containers and text holding a
// NUL character in any form (a NUL byte, a character reference to 0, a
// malformed character reference) are refused the same way: they are not what
// the game writes, and reading them could run the stack out or stop libplist.

#include <string>

#include "engine/base/Value.h"

namespace engine::Plist {

/// Parses XML plist text; the root must be a dictionary.
ValueMap parse(const std::string& data, const std::string& sourceName = "<memory>");
/// The XML text of a dictionary.
std::string toXml(const ValueMap& map);

/// Reads a file by full path.
ValueMap readFile(const std::string& fullPath);
/// Writes through FileUtils' atomic replace.
bool writeFile(const ValueMap& map, const std::string& fullPath);

}  // namespace engine::Plist
