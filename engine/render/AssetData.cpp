#include "engine/render/AssetData.h"

#include <fstream>
#include <iterator>

namespace engine {

bool readAssetBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

}  // namespace engine
