// The sound registries ("music/metadata.csv", "sounds/metadata.csv") of an
// asset pack: the sound engine starts on them (reading both, preloading the
// effects they name), plays what they register, and ends.

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "platform/SoundEngine.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/engine/EngineHarness.h"

namespace {
constexpr int kPlayed = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::testing::EngineHarness& harness = vqfuzz::engineHarness();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string pack = vqfuzz::writableDir() + "pack/";
    const std::string text = vqfuzz::text(data, size);
    for (const char* folder : {vn::SoundEngine::MUSIC_FOLDER, vn::SoundEngine::SOUNDS_FOLDER}) {
        files->createDirectory(pack + folder);
        files->writeStringToFile(text, pack + folder + vn::SoundEngine::METADATA_FILE);
    }
    const std::string assets = files->getSearchRoot();
    files->setSearchRoot(pack);
    vn::SoundEngine::init();
    int played = 0;
    for (const auto& [name, info] : vn::SoundEngine::getRegisteredSounds()) {
        if (played++ == kPlayed) break;
        vn::SoundEngine::play(name, played % 2 == 0, 0.5f);
    }
    vn::SoundEngine::pauseAll();
    vn::SoundEngine::resumeAll();
    harness.frames(1);
    vn::SoundEngine::deinit();
    engine::AudioEngine::setBackend(nullptr);
    files->setSearchRoot(assets);
    return 0;
}
