// The save file and the store. Any bytes under the save file's name: the
// store trusts them or keeps them aside and starts afresh, and never stops
// the game. Any property list read from them: what of it the store can hold
// (integers and texts), saved by the store itself, is trusted whole when the
// store opens it again.

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "foundation/Storage.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr const char* kStore = "fuzzsave";
constexpr const char* kSignedStore = "fuzzsigned";

std::string saveFile(const char* store) { return vqfuzz::writableDir() + store + Storage::kFileExtension; }

/// What the store can hold of a map: integers in int range and texts, the digest left out.
/// Nothing with a NUL: the property-list writer takes C strings, and the game puts none into the store.
engine::ValueMap storable(const engine::ValueMap& map) {
    engine::ValueMap out;
    for (const auto& [key, value] : map) {
        if (key == Storage::kHashKey || key.find('\0') != std::string::npos) continue;
        if (value.getType() == engine::Value::Type::STRING && value.asString().find('\0') != std::string::npos) continue;
        if (value.getType() == engine::Value::Type::INTEGER) {
            if (value.asInt64() >= INT32_MIN && value.asInt64() <= INT32_MAX) out[key] = value;
        } else if (value.getType() == engine::Value::Type::STRING) {
            out[key] = value;
        }
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->writeDataToFile(data, size, saveFile(kStore));
    Storage::init(kStore);
    Storage::getForSavegame();

    const engine::ValueMap entries = storable(engine::Plist::parse(vqfuzz::text(data, size), "fuzz"));
    if (entries.empty()) return 0;
    files->removeFile(saveFile(kSignedStore));
    Storage::init(kSignedStore);
    for (const auto& [key, value] : entries) {
        if (value.getType() == engine::Value::Type::INTEGER) {
            Storage::writeToCacheOnly(key, value.asInt());
        } else {
            Storage::writeToCacheOnly(key, value.asString());
        }
    }
    // One ordinary write saves the whole store.
    const auto& [firstKey, firstValue] = *entries.begin();
    const bool saved = firstValue.getType() == engine::Value::Type::INTEGER
                           ? Storage::write(firstKey, firstValue.asInt())
                           : Storage::write(firstKey, firstValue.asString());
    vqfuzz::check(saved, "the store saves what it holds");
    Storage::init(kSignedStore);
    vqfuzz::check(Storage::size() == entries.size() + 1, "a save the store wrote is trusted, whole, when opened again");
    for (const auto& [key, value] : entries) {
        vqfuzz::check(Storage::readAsText(key) == value.asString(), "every value of the save reads back as written");
    }
    return 0;
}
