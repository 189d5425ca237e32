/*
 * Plays through SDL_mixer, with one music track and a fixed set of channels for effects. Each
 * effect is tracked twice: _channels maps its id to a channel on the main thread, and g_channelIds
 * holds the id on each channel for the audio thread. The atomic slot decides who owns the end of
 * an effect: whoever takes the id out, the finished hook or a stop, settles whether it is
 * reported. Reports are queued to the main thread and dropped if the backend has ended since.
 * open() must succeed before anything plays, and end() undoes it.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {
namespace {

// Zero can mean free because the effect ids handed out by AudioEngine start at 1.
constexpr int kFreeChannel = 0;
constexpr float kMaxPan = 255.f;

// SDL_mixer's finished hook is a plain function pointer called on the audio
// thread, so what it needs lives here: the effect id on each channel (0 when
// free or taken back by a stop), and a generation that outdates reports
// queued for a backend that has ended since.
std::array<std::atomic<int>, SdlAudioBackend::EFFECT_CHANNELS> g_channelIds{};
std::atomic<unsigned> g_generation{0};
SdlAudioBackend* g_instance = nullptr;  // main thread only

// The generation is noted when the report is queued and compared when it runs. A report queued in
// generation 0 is dropped once end() has moved the count to 1, even if a new backend is open by
// then.
void postFinished(int id) {
    const unsigned generation = g_generation.load();
    Director::getInstance()->getScheduler()->performFunctionInMainThread([id, generation] {
        if (g_instance && g_generation.load() == generation) g_instance->handleFinished(id);
    });
}

// SDL_mixer must not be called back from this hook, so it only swaps the slot and queues the
// report. The exchange reads and frees the slot in one step; a 0 means a stop took the id first
// and nothing is reported.
void onChannelFinished(int channel) {
    if (channel < 0 || channel >= SdlAudioBackend::EFFECT_CHANNELS) return;
    const int id = g_channelIds[static_cast<size_t>(channel)].exchange(kFreeChannel);
    if (id != kFreeChannel) postFinished(id);
}

// Maps 0..1 onto SDL_mixer's whole steps from 0 to MIX_MAX_VOLUME (128), rounding to the nearest:
// 0.5 gives 64 and 0.3 gives 38.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

// Brings up the SDL audio subsystem, the Ogg decoder and the device in that order. A failing step
// undoes the earlier ones in reverse and returns null with the cause in reason, which may be null.
std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* reason) {
    auto fail = [reason](const char* what) {
        if (reason) *reason = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    // The mixer and the channel table are global to the process, so only one backend can be open
    // at a time.
    if (g_instance) {
        if (reason) *reason = "the mixer is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL audio");
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        // The error text is taken before the cleanup calls, which could replace what
        // SDL_GetError() returns.
        std::unique_ptr<SdlAudioBackend> none = fail("Ogg Vorbis decoder");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return none;
    }
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, CHUNK_SIZE) != 0) {
        std::unique_ptr<SdlAudioBackend> none = fail("audio device");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return none;
    }
    Mix_AllocateChannels(EFFECT_CHANNELS);
    // The slots are emptied and g_instance is set before the hook is installed, so its first call
    // finds them ready.
    for (auto& channel : g_channelIds) channel.store(kFreeChannel);
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    backend->_open = true;
    g_instance = backend.get();
    Mix_ChannelFinished(onChannelFinished);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    // Harmless after an explicit end(), which returns at once when the backend is already closed.
    end();
}

std::string SdlAudioBackend::describe() const {
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // Asks for the format the device really opened with, which can differ from the one requested.
    Mix_QuerySpec(&frequency, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL_mixer on '") + (driver ? driver : "?") + "', " + std::to_string(frequency) + " Hz, " +
           std::to_string(channels) + " channels, " + std::to_string(EFFECT_CHANNELS) + " effect voices";
}

bool SdlAudioBackend::playMusic(const std::string& name, const std::string& fullPath, bool loop) {
    if (!_open) return false;
    Mix_HaltMusic();
    // The loaded music is kept while the path stays the same, so replaying a track skips loading.
    // Another path frees it, which is why playback is halted first.
    if (_music && _musicPath != fullPath) {
        Mix_FreeMusic(_music);
        _music = nullptr;
    }
    if (!_music) {
        _music = Mix_LoadMUS(fullPath.c_str());
        if (!_music) {
            VQ_WARN("Music '%s' cannot be decoded: %s", name.c_str(), Mix_GetError());
            _musicPath.clear();
            return false;
        }
        _musicPath = fullPath;
    }
    // Mix_PlayMusic counts plays, so 1 is once and -1 is endless; Mix_PlayChannel in playEffect
    // counts repeats, so there 0 is once.
    if (Mix_PlayMusic(_music, loop ? -1 : 1) != 0) {
        VQ_WARN("Music '%s' does not start: %s", name.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void SdlAudioBackend::pauseMusic() {
    if (_open) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    if (_open) Mix_ResumeMusic();
}

void SdlAudioBackend::stopMusic(bool releaseData) {
    if (!_open) return;
    Mix_HaltMusic();
    if (releaseData && _music) {
        Mix_FreeMusic(_music);
        _music = nullptr;
        _musicPath.clear();
    }
}

void SdlAudioBackend::setMusicVolume(float volume) {
    if (_open) Mix_VolumeMusic(mixerVolume(volume));
}

bool SdlAudioBackend::isMusicPlaying() const {
    // SDL_mixer also counts paused music as playing, which gives the answer the interface asks
    // for.
    return _open && Mix_PlayingMusic() != 0;
}

// Returns the decoded sound for a path, loading it on first use. The cache owns the chunk until
// end(), so callers must not free it.
Mix_Chunk* SdlAudioBackend::_chunk(const std::string& name, const std::string& fullPath) {
    auto it = _chunks.find(fullPath);
    if (it != _chunks.end()) return it->second;
    // The file is closed here rather than by the mixer, which leaks it when
    // the data does not decode.
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* file = SDL_RWFromFile(fullPath.c_str(), "rb")) {
        chunk = Mix_LoadWAV_RW(file, 0);
        SDL_RWclose(file);
    }
    // A file that does not decode is reported once and stays silent.
    if (!chunk) VQ_WARN("Sound '%s' cannot be decoded: %s", name.c_str(), Mix_GetError());
    // A failed load is stored as null, so later plays of that file find the entry and give up
    // without reading it or warning again.
    _chunks.emplace(fullPath, chunk);
    return chunk;
}

void SdlAudioBackend::preloadEffect(const std::string& name, const std::string& fullPath) {
    if (_open) _chunk(name, fullPath);
}

bool SdlAudioBackend::playEffect(int id, const std::string& name, const std::string& fullPath,
                                 const EffectParams& params) {
    if (!_open) return false;
    Mix_Chunk* chunk = _chunk(name, fullPath);
    if (!chunk) return false;
    // Finds a channel that is not in use, or -1 when all are busy. A running effect is not cut off
    // to make room; the new one is skipped.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= EFFECT_CHANNELS) {
        VQ_LOGD("All %d effect voices busy; '%s' is skipped.", EFFECT_CHANNELS, name.c_str());
        return false;
    }
    // Volume and pan go on the free channel before it starts, so the first
    // samples already have them.
    // Centre (255, 255) takes an earlier instance's panning off the channel.
    Mix_Volume(channel, mixerVolume(params.gain));
    // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1, sent as 128 and 255,
    // while pan -1 gives 255 and 0.
    const float left = std::min(1.f, 1.f - params.pan);
    const float right = std::min(1.f, 1.f + params.pan);
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(left * kMaxPan)),
                   static_cast<Uint8>(std::lround(right * kMaxPan)));
    if (Mix_PlayChannel(channel, chunk, params.loop ? -1 : 0) < 0) {
        VQ_WARN("Sound '%s' does not start: %s", name.c_str(), Mix_GetError());
        return false;
    }
    std::atomic<int>& slot = g_channelIds[static_cast<size_t>(channel)];
    slot.store(id);
    _channels[id] = channel;
    // A very short sound may have ended before its id was on the channel; then
    // the audio thread saw no id and the report is made here, exactly once.
    if (Mix_Playing(channel) == 0) {
        // The exchange succeeds only if the slot still holds this id. If the hook took it in the
        // meantime, the hook has already reported and this branch does nothing.
        int expected = id;
        if (slot.compare_exchange_strong(expected, kFreeChannel)) postFinished(id);
    }
    return true;
}

// Returns the channel an effect still occupies, or -1. The slot is checked because channels are
// reused: if id 5 ended on channel 2 and id 9 plays there now, the slot holds 9, so the outdated
// entry for 5 is dropped and 9 is left alone.
int SdlAudioBackend::_channelOf(int id) {
    auto it = _channels.find(id);
    if (it == _channels.end()) return -1;
    if (g_channelIds[static_cast<size_t>(it->second)].load() != id) {
        _channels.erase(it);
        return -1;
    }
    return it->second;
}

// Takes the id off its channel ahead of a stop and returns the channel only if the id was still
// there. If the effect has ended, the exchange fails and -1 keeps the caller from halting whatever
// plays on that channel now.
int SdlAudioBackend::_release(int id) {
    auto it = _channels.find(id);
    if (it == _channels.end()) return -1;
    const int channel = it->second;
    _channels.erase(it);
    int expected = id;
    return g_channelIds[static_cast<size_t>(channel)].compare_exchange_strong(expected, kFreeChannel) ? channel : -1;
}

void SdlAudioBackend::pauseEffect(int id) {
    if (!_open) return;
    if (const int channel = _channelOf(id); channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resumeEffect(int id) {
    if (!_open) return;
    if (const int channel = _channelOf(id); channel >= 0) Mix_Resume(channel);
}

void SdlAudioBackend::stopEffect(int id) {
    if (!_open) return;
    // The id is released before the halt because halting runs the finished hook, which would
    // otherwise report a stopped effect as played out.
    if (const int channel = _release(id); channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioBackend::setEffectVolume(int id, float volume) {
    if (!_open) return;
    if (const int channel = _channelOf(id); channel >= 0) Mix_Volume(channel, mixerVolume(volume));
}

void SdlAudioBackend::pauseAllEffects() {
    // Channel -1 addresses every effect channel; music is separate and keeps running.
    if (_open) Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    if (_open) Mix_Resume(-1);
}

void SdlAudioBackend::stopAllEffects() {
    if (!_open) return;
    // All slots are emptied before the halt, so the hook finds no ids and reports none of these
    // effects.
    for (auto& slot : g_channelIds) slot.store(kFreeChannel);
    _channels.clear();
    Mix_HaltChannel(-1);
}

void SdlAudioBackend::handleFinished(int id) {
    // The entry may already be gone if _channelOf noticed the end first; erasing it again does
    // nothing. The callback runs from a copy since it may install another one.
    _channels.erase(id);
    FinishedCallback callback = _finished;
    if (callback) callback(id);
}

// Closes in an order that matters: first cut off finish reports, then silence playback, then free
// the sounds, and last shut down the mixer and SDL audio. Clearing _open first turns later calls,
// including a second end(), into no-ops.
void SdlAudioBackend::end() {
    if (!_open) return;
    _open = false;
    Mix_ChannelFinished(nullptr);
    // Outdates finish reports that are already queued, which removing the hook cannot recall.
    ++g_generation;
    g_instance = nullptr;
    for (auto& slot : g_channelIds) slot.store(kFreeChannel);
    _channels.clear();
    // Playback stops before the music and chunks are freed, so the audio thread is no longer
    // reading them.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (_music) Mix_FreeMusic(_music);
    _music = nullptr;
    _musicPath.clear();
    for (auto& [path, chunk] : _chunks) {
        // Null entries stand for files that failed to load.
        if (chunk) Mix_FreeChunk(chunk);
    }
    _chunks.clear();
    // Chunks and music are freed above, while the mixer is still open; these three calls then
    // reverse the steps of open().
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine
