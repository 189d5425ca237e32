#pragma once
// The thin layer under SoundEngine that talks to the engine's audio and, for
// the one thing the engine's audio does not offer the game (the volume of a
// single running effect), to the host application's audio helper method.
// Static members only; main thread only.

#include <string>

namespace vn {

class SoundEngineImpl {
public:
    /// Host class whose static audio helper is called (the desktop program
    /// registers the same name).
    static constexpr const char* HOST_CLASS_NAME = "org/varnok/quiz/AppActivity";
    /// Host method taking (effect id, volume 0..1), signature "(IF)V".
    static constexpr const char* HOST_SET_EFFECT_VOLUME = "setEffectVolume";

    /// Preloads "sounds/" + name + ".ogg" for every registered effect.
    static void init();
    /// Music: plays "music/" + name + ".ogg" as background music and sets its
    /// volume; returns SoundEngine::MUSIC_ID. Effect: plays "sounds/" + name +
    /// ".ogg" with pitch 1, pan 0 and gain volume; returns the effect id.
    /// INVALID_ID when the file is missing.
    static int play(const std::string& name, bool loop, float volume, bool isMusic);
    /// MUSIC_ID addresses the background music (stop keeps its data), any other id an effect.
    static void pause(int id);
    static void resume(int id);
    static void stop(int id);
    /// Music: the background-music volume. Effect: the host's "setEffectVolume";
    /// when the host has no such method nothing happens.
    static void setVolume(int id, float volume);
    /// Stops every effect, stops the music releasing its data, ends the audio.
    static void deinit();

    static std::string musicFile(const std::string& name);
    static std::string effectFile(const std::string& name);
};

}  // namespace vn
