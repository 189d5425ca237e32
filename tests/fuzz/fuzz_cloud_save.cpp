// The cloud-save text a snapshot brings back: the store takes what it can
// read, and what it exports of itself reads back to the same profile.

#include "engine/io/FileUtils.h"
#include "foundation/Storage.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    constexpr const char* kStore = "fuzzcloud";
    engine::FileUtils::getInstance()->removeFile(vqfuzz::writableDir() + kStore + Storage::kFileExtension);
    Storage::init(kStore);
    Storage::setFromSavegame(vqfuzz::text(data, size));
    const std::string exported = Storage::getForSavegame();
    Storage::setFromSavegame(exported);
    vqfuzz::check(Storage::getForSavegame() == exported, "an exported profile imports to itself");
    return 0;
}
