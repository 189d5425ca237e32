#pragma once
// Reads a picture file's bytes for the render layer: through FileUtils, so the
// asset root and search rules apply the same way for every loader.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// False when the file is missing (an empty file gives true and no bytes).
bool readAssetBytes(const std::string& path, std::vector<uint8_t>& out);

}  // namespace engine
