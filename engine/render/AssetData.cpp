#include "engine/render/AssetData.h"

#include "engine/io/FileUtils.h"

namespace engine {

bool readAssetBytes(const std::string& path, std::vector<uint8_t>& out) {
    // Checked first so a missing picture gives the loader's one warning, not two.
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return false;
    out = files->getDataFromFile(path);
    return true;
}

}  // namespace engine
