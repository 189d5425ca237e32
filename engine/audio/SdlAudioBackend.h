#pragma once
// The program's sound output: SDL2_mixer, Ogg Vorbis (WAV works too). Music
// is one Mix_Music; each effect instance plays on a mixer channel, and the id
// AudioEngine gave it maps to that channel while it runs.
//
// SDL_mixer reports finished channels on its audio thread; the report is
// handed to the main thread through the scheduler's main-thread queue and
// reaches the finished callback during the next frame. Pitch is not supported
// by the mixer and is ignored.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int OUTPUT_CHANNELS = 2;
    static constexpr int CHUNK_SIZE = 1024;
    /// Effects that can sound at once; a play beyond that fails (INVALID_ID).
    static constexpr int EFFECT_CHANNELS = 32;

    /// Opens the default audio device. Null when there is none; why goes to reason.
    static std::unique_ptr<SdlAudioBackend> open(std::string* reason);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    /// False once ended.
    bool isOpen() const { return _open; }
    /// Driver and format, for the start-up log line.
    std::string describe() const;

    const char* getName() const override { return "sdl"; }
    bool playMusic(const std::string& name, const std::string& fullPath, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;

    void preloadEffect(const std::string& name, const std::string& fullPath) override;
    bool playEffect(int id, const std::string& name, const std::string& fullPath,
                    const EffectParams& params) override;
    void pauseEffect(int id) override;
    void resumeEffect(int id) override;
    void stopEffect(int id) override;
    void setEffectVolume(int id, float volume) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void setFinishedCallback(FinishedCallback callback) override { _finished = std::move(callback); }
    void end() override;

    /// Runs on the main thread for an effect that played out (called from the queue).
    void handleFinished(int id);

private:
    SdlAudioBackend() = default;
    Mix_Chunk* _chunk(const std::string& name, const std::string& fullPath);
    /// The channel of a running instance, or -1 (stale entries are dropped).
    int _channelOf(int id);
    /// Takes the instance off its channel so its halt is not reported as finished.
    int _release(int id);

    bool _open = false;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;  // owned; null = could not load
    Mix_Music* _music = nullptr;                          // owned
    std::string _musicPath;
    std::unordered_map<int, int> _channels;  // effect id -> mixer channel
    FinishedCallback _finished;
};

}  // namespace engine
