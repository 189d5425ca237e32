#pragma once
// What AudioEngine needs from a sound output. AudioEngine resolves asset names,
// checks that the file exists and hands out the effect ids; a backend only
// plays. All calls come from the main thread; a backend that learns about a
// finished effect on another thread reports it on the main thread.
//
// Volumes and gains are 0..1 (AudioEngine clamps them), pan is -1 (left) ..
// 1 (right), pitch 1 is the recorded speed.

#include <functional>
#include <string>

namespace engine {

/// How one effect instance starts.
struct EffectParams {
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
};

class AudioBackend {
public:
    /// Called on the main thread with the id of an effect that played out.
    using FinishedCallback = std::function<void(int effectId)>;

    virtual ~AudioBackend() = default;

    /// Short name for log lines ("sdl", "null").
    virtual const char* getName() const = 0;

    /// name is the asset name as the game gave it, fullPath the file to read.
    /// Starting music replaces the music that runs. False when it could not start.
    virtual bool playMusic(const std::string& name, const std::string& fullPath, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// releaseData drops the decoded music too (the next play loads it again).
    virtual void stopMusic(bool releaseData) = 0;
    virtual void setMusicVolume(float volume) = 0;
    /// True while music runs or is paused.
    virtual bool isMusicPlaying() const = 0;

    /// Loads the effect so its first play has no load delay.
    virtual void preloadEffect(const std::string& name, const std::string& fullPath) = 0;
    /// Starts one instance under id (ids are never reused). False when it could not start.
    virtual bool playEffect(int id, const std::string& name, const std::string& fullPath,
                            const EffectParams& params) = 0;
    /// Unknown or finished ids are ignored by all of these.
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void setEffectVolume(int id, float volume) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;

    /// Replaces the callback for effects that played out (not for stopped ones).
    virtual void setFinishedCallback(FinishedCallback callback) = 0;

    /// Stops everything and closes the output; later calls do nothing harmful.
    virtual void end() = 0;
};

}  // namespace engine
