/*
 * Static front of the audio output: calls go to the one backend held in a process-wide state,
 * after file names are resolved and numbers brought into range. Plays and preloads pass through
 * _resolve(), which stops missing files before the backend sees them; effect ids are handed out
 * here. The backend pointer is never null, because a silent one is installed when none is given,
 * and the methods rely on that without checking. The state has no lock, so calls belong on the
 * main thread.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/HostCall.h"

namespace engine {
namespace {

constexpr int kFirstId = 1;

struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    int nextId = kFirstId;
    float musicVolume = 1.f;
    std::unordered_set<std::string> missingReported;
    std::function<void(int)> finished;
};

AudioState& state() {
    // Never destroyed: sounds may still be stopped during static destruction.
    static auto* s = new AudioState();
    return *s;
}

float clampUnit(float v) {
    // std::clamp would hand NaN back, since comparisons with it are false; infinities end up at 0
    // or 1.
    if (std::isnan(v)) return 0.f;
    return std::clamp(v, 0.f, 1.f);
}

float clampPan(float v) {
    if (std::isnan(v)) return 0.f;
    return std::clamp(v, -1.f, 1.f);
}

// The lambda looks the callback up at each call, so a later setEffectFinishedCallback() takes
// effect without reconnecting and the callback outlives a change of backend.
void connectFinished(AudioBackend& backend) {
    backend.setFinishedCallback([](int id) {
        // The copy keeps the function alive if it replaces or clears the callback while it runs.
        std::function<void(int)> callback = state().finished;
        if (callback) callback(id);
    });
}

}  // namespace

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = state();
    if (s.backend) s.backend->end();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    connectFinished(*s.backend);
}

AudioBackend* AudioEngine::getBackend() {
    return state().backend.get();
}

NullAudioBackend* AudioEngine::getNullBackend() {
    return dynamic_cast<NullAudioBackend*>(state().backend.get());
}

bool AudioEngine::useSdlBackend() {
    // The cast gives null for a silent backend, and a closed SDL one fails isOpen(); both go on to
    // open the device.
    auto* running = dynamic_cast<SdlAudioBackend*>(state().backend.get());
    if (running && running->isOpen()) return true;
    std::string reason;
    std::unique_ptr<SdlAudioBackend> sdl = SdlAudioBackend::open(&reason);
    if (!sdl) {
        VQ_LOG("No audio device (%s); sounds play silently.", reason.c_str());
        useSilentBackend();
        return false;
    }
    VQ_LOG("Audio: %s", sdl->describe().c_str());
    setBackend(std::move(sdl));
    return true;
}

void AudioEngine::useSilentBackend() {
    setBackend(std::make_unique<NullAudioBackend>(NullAudioBackend::sessionOptions()));
}

void AudioEngine::reset() {
    AudioState& s = state();
    // Cleared before the old backend ends, so nothing reported while it closes reaches the old
    // callback. The ids restart only after that backend is gone.
    s.finished = nullptr;
    setBackend(nullptr);
    s.nextId = kFirstId;
    s.musicVolume = 1.f;
    s.missingReported.clear();
}

std::string AudioEngine::_resolve(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(file);
    if (!full.empty() && files->isFileExist(full)) return full;
    // insert().second is true only for the first miss of a name: three plays of one missing file
    // give one warning.
    if (state().missingReported.insert(file).second) {
        VQ_WARN("Missing sound file '%s' (looked for '%s'); it stays silent.", file.c_str(), full.c_str());
    }
    return {};
}

bool AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string full = _resolve(file);
    if (full.empty()) return false;
    AudioState& s = state();
    if (!s.backend->playMusic(file, full, loop)) return false;
    return true;
}

void AudioEngine::pauseBackgroundMusic() {
    state().backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    state().backend->resumeMusic();
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    state().backend->stopMusic(releaseData);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    AudioState& s = state();
    // Stored after clamping, so the getter returns what the backend was given: 1.5 reads back as
    // 1.
    s.musicVolume = clampUnit(volume);
    s.backend->setMusicVolume(s.musicVolume);
}

float AudioEngine::getBackgroundMusicVolume() {
    return state().musicVolume;
}

bool AudioEngine::isBackgroundMusicPlaying() {
    return state().backend->isMusicPlaying();
}

void AudioEngine::preloadEffect(const std::string& file) {
    const std::string full = _resolve(file);
    if (full.empty()) return;
    state().backend->preloadEffect(file, full);
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const std::string full = _resolve(file);
    if (full.empty()) return INVALID_ID;
    AudioState& s = state();
    // The id is used up only when the backend accepts the play: with nextId at 7, a failure leaves
    // 7 for the next try, a success returns 7 and moves on to 8.
    const int id = s.nextId;
    EffectParams params;
    params.loop = loop;
    // A pitch of 0, below 0, NaN or infinity falls back to the recorded speed.
    params.pitch = std::isfinite(pitch) && pitch > 0.f ? pitch : 1.f;
    params.pan = clampPan(pan);
    params.gain = clampUnit(gain);
    if (!s.backend->playEffect(id, file, full, params)) return INVALID_ID;
    // Ids stay positive: after the last int the count starts over at 1.
    s.nextId = id == std::numeric_limits<int>::max() ? kFirstId : id + 1;
    return id;
}

void AudioEngine::pauseEffect(int id) {
    state().backend->pauseEffect(id);
}

void AudioEngine::resumeEffect(int id) {
    state().backend->resumeEffect(id);
}

void AudioEngine::stopEffect(int id) {
    state().backend->stopEffect(id);
}

void AudioEngine::pauseAllEffects() {
    state().backend->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    state().backend->resumeAllEffects();
}

void AudioEngine::stopAllEffects() {
    state().backend->stopAllEffects();
}

void AudioEngine::setEffectVolume(int id, float volume) {
    state().backend->setEffectVolume(id, clampUnit(volume));
}

void AudioEngine::setEffectFinishedCallback(std::function<void(int)> callback) {
    state().finished = std::move(callback);
}

// Unlike reset(), this keeps the id count, the music volume and the finished callback.
void AudioEngine::end() {
    AudioBackend& backend = *state().backend;
    backend.stopAllEffects();
    backend.stopMusic(true);
    backend.end();
}

void AudioEngine::registerHostAudioHelper(const std::string& hostClassName) {
    // Host calls go through setEffectVolume(), so their volumes are clamped like the game's own.
    HostCall::registerHandler(hostClassName, HOST_SET_EFFECT_VOLUME,
                              HostCall::IdValueHandler([](int id, float volume) { setEffectVolume(id, volume); }));
}

}  // namespace engine
