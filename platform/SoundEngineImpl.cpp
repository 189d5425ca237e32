/*
 * Passes each request either to the engine's background music or to one of its effects, chosen by
 * the id. It keeps no state of its own: SoundEngine holds the registry that init reads and the
 * list of running sounds. The ids that play returns are the ones the other calls take later.
 */
#include "platform/SoundEngineImpl.h"

#include "engine/audio/AudioEngine.h"
#include "engine/platform/HostCall.h"
#include "platform/SoundEngine.h"

namespace vn {

using engine::AudioEngine;

namespace {
constexpr const char* kSoundExtension = ".ogg";
}  // namespace

std::string SoundEngineImpl::musicFile(const std::string& name) {
    return std::string(SoundEngine::MUSIC_FOLDER) + "/" + name + kSoundExtension;
}

std::string SoundEngineImpl::effectFile(const std::string& name) {
    return std::string(SoundEngine::SOUNDS_FOLDER) + "/" + name + kSoundExtension;
}

// Depends on SoundEngine having read its registry first; with an empty one nothing is preloaded.
void SoundEngineImpl::init() {
    for (const auto& [name, info] : SoundEngine::getRegisteredSounds()) {
        if (!info.isMusic) AudioEngine::preloadEffect(effectFile(name));
    }
}

int SoundEngineImpl::play(const std::string& name, bool loop, float volume, bool isMusic) {
    if (isMusic) {
        // A music file that does not play must not leave a music entry behind.
        if (!AudioEngine::playBackgroundMusic(musicFile(name), loop)) return SoundEngine::INVALID_ID;
        // The call that starts the music takes no volume, so a muted track gets its 0 here.
        AudioEngine::setBackgroundMusicVolume(volume);
        return SoundEngine::MUSIC_ID;
    }
    constexpr float kPitch = 1.f;
    constexpr float kPan = 0.f;
    return AudioEngine::playEffect(effectFile(name), loop, kPitch, kPan, volume);
}

void SoundEngineImpl::pause(int id) {
    if (id == SoundEngine::MUSIC_ID) {
        AudioEngine::pauseBackgroundMusic();
    } else {
        AudioEngine::pauseEffect(id);
    }
}

void SoundEngineImpl::resume(int id) {
    if (id == SoundEngine::MUSIC_ID) {
        AudioEngine::resumeBackgroundMusic();
    } else {
        AudioEngine::resumeEffect(id);
    }
}

void SoundEngineImpl::stop(int id) {
    if (id == SoundEngine::MUSIC_ID) {
        AudioEngine::stopBackgroundMusic(false);
    } else {
        AudioEngine::stopEffect(id);
    }
}

void SoundEngineImpl::setVolume(int id, float volume) {
    if (id == SoundEngine::MUSIC_ID) {
        AudioEngine::setBackgroundMusicVolume(volume);
        return;
    }
    // Lost silently when the host lacks the method, as on a phone without it.
    engine::HostCall::call(HOST_CLASS_NAME, HOST_SET_EFFECT_VOLUME, id, volume);
}

// Both kinds of sound are stopped before the audio itself is ended.
void SoundEngineImpl::deinit() {
    AudioEngine::stopAllEffects();
    AudioEngine::stopBackgroundMusic(true);
    AudioEngine::end();
}

}  // namespace vn
