#pragma once
// The engine's audio: one music track and any number of effect instances,
// addressed by asset name ("sounds/popup_open.ogg") and, for effects, by the id
// a play returns. All static, main thread only.
//
// The output is a backend: a silent NullAudioBackend until the program calls
// useSdlBackend(), so tests record what was played without a sound card. A
// missing sound file is one warning per name; its plays return INVALID_ID and
// nothing else changes. Ids start at 1, grow with every successful play and
// are never reused, so a stale id only ever reaches a finished effect (a
// no-op).
//
// Volumes and gains are clamped to 0..1 (NaN counts as 0), pan to -1..1.

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend;

class AudioEngine {
public:
    static constexpr int INVALID_ID = -1;
    /// Name of the host's audio helper method that sets one effect's volume.
    static constexpr const char* HOST_SET_EFFECT_VOLUME = "setEffectVolume";

    /// Installs a backend (null: a fresh NullAudioBackend). The old one is ended.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* getBackend();
    /// The running backend when it is the null one (tests read its record), else null.
    static NullAudioBackend* getNullBackend();
    /// Opens the sound card through SDL2_mixer. Without a device (CI, a
    /// headless box) logs one line and goes on silently (useSilentBackend);
    /// returns whether real output runs. Already open: true, nothing changes.
    static bool useSdlBackend();
    /// A silent backend for a whole session: a NullAudioBackend whose record
    /// stays bounded and whose one-shot effects play out by themselves.
    static void useSilentBackend();
    /// Ends the backend and starts over: fresh null backend, ids from 1, no
    /// callback, the missing-file warnings may repeat.
    static void reset();

    // --- music ---
    /// Replaces the running music. False (and one warning) when the file is missing.
    static bool playBackgroundMusic(const std::string& file, bool loop);
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    /// releaseData false keeps the decoded music for the next play.
    static void stopBackgroundMusic(bool releaseData = false);
    /// Default 1.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static bool isBackgroundMusicPlaying();

    // --- effects ---
    static void preloadEffect(const std::string& file);
    /// Starts one instance; INVALID_ID when the file is missing or cannot play.
    static int playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                          float gain = 1.f);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    static void stopEffect(int id);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void stopAllEffects();
    /// The volume of one running effect (what the phone's host does for the game).
    static void setEffectVolume(int id, float volume);
    /// Optional: called on the main thread with the id of each effect that
    /// played out to its end (not for stopped ones). Empty function removes it.
    static void setEffectFinishedCallback(std::function<void(int)> callback);

    /// Stops all effects, stops the music releasing its data and closes the
    /// output. The backend stays installed (ended) so its record can be read.
    static void end();

    /// Registers setEffectVolume with the host call path under hostClassName
    /// and HOST_SET_EFFECT_VOLUME, as the phone's host offers it to the game.
    static void registerHostAudioHelper(const std::string& hostClassName);

private:
    /// Full path of an existing asset, or "" after one warning per name.
    static std::string _resolve(const std::string& file);
};

}  // namespace engine
