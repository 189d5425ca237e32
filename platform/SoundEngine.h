#pragma once
// The game's only way to play sounds, by name. A registry read at launch from
// "music/metadata.csv" and "sounds/metadata.csv" tells for each name whether
// it is music or an effect and how long it lasts; the engine keeps the sounds
// it started so that it can mute music and effects separately, pause
// everything in the background, fade a sound and forget one-shot sounds once
// they have played out. Static members only; main thread only.
//
// Registry file: one sound per row, "name;milliseconds" (more fields are
// ignored, no header). ";" separates fields, a newline ends a row; a double
// quote toggles quoting (inside quotes ";" and newlines are text), two quotes
// in a row are one literal quote; outside quotes bytes below 0x20 other than
// newline are dropped (so CR LF files read fine). The text is trimmed; the
// last row counts without a final newline. Blank rows are skipped; a row
// without a name or with an unterminated quote is skipped with a warning; a
// row without a readable duration registers the name with duration 0 and a
// warning.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
}  // namespace engine

namespace vn {

class SoundEngine {
public:
    /// Id of the one music track in the running list.
    static constexpr int MUSIC_ID = -2;
    /// Returned by play for a name that is not registered or a file that is missing.
    static constexpr int INVALID_ID = -1;
    static constexpr const char* MUSIC_FOLDER = "music";
    static constexpr const char* SOUNDS_FOLDER = "sounds";
    static constexpr const char* METADATA_FILE = "/metadata.csv";
    /// Custom event of the launch layer carrying an EventData* as user data.
    static constexpr const char* EVENT_APPLICATION = "application";
    static constexpr const char* EVENT_ENTER_BACKGROUND = "onEnterBackground";
    static constexpr const char* EVENT_ENTER_FOREGROUND = "onEnterForeground";
    /// A one-shot sound leaves the running list this long after its registered duration.
    static constexpr float PLAYED_OUT_MARGIN = 1.0f;

    /// Registry value.
    struct SoundInfo {
        bool isMusic = false;
        /// Seconds.
        float duration = 0.f;
    };

    /// One running sound.
    struct Sound {
        int id = INVALID_ID;
        bool music = false;
        /// The volume last requested; kept while the sound's kind is muted.
        float volume = 1.f;
        bool paused = false;
        /// Seconds, from the registry.
        float duration = 0.f;
        bool loop = false;
        /// Seconds played so far (not counted in the background).
        float elapsed = 0.f;
        bool fading = false;
        float fadeDuration = 0.f;
        float fadeElapsed = 0.f;
        float fadeStartVolume = 0.f;
        float fadeTargetVolume = 0.f;
        bool stopAfterFade = false;
    };

    /// Reads the registry (replacing an earlier one), preloads the effects and
    /// registers the "application" and after-update listeners; starts unmuted,
    /// in the foreground, with no running sounds. Called first at launch.
    static void init();
    /// Shuts the audio down, removes both listeners and forgets the running sounds.
    static void deinit();

    /// Starts a sound; a new music stops the running one. Returns the effect
    /// id, MUSIC_ID for music, or INVALID_ID when the name is not registered
    /// (one warning per name) or its file is missing. volume is 0..1.
    static int play(const std::string& name, bool loop, float volume);
    /// Fades the first running sound with this id from its volume to
    /// targetVolume over duration seconds (0 or less: at the next frame),
    /// linearly; stopAfterFade then stops and forgets it. Unknown id: nothing.
    static void fadeVolumeTo(int id, float targetVolume, float duration, bool stopAfterFade);
    /// Registered duration in seconds; 0 for an unregistered name.
    static float getDuration(const std::string& name);

    static void muteSounds();
    static void unmuteSounds();
    static void muteMusic();
    static void unmuteMusic();

    /// Stops the first running sound with this id and forgets it. Unknown id: nothing.
    static void stop(int id);
    /// Background: pauses every running sound (once; a second call does nothing).
    static void pauseAll();
    /// Foreground: resumes what pauseAll paused.
    static void resumeAll();

    // --- state, for the settings screens and tests ---
    static bool isSoundsMuted() { return _soundsMute; }
    static bool isMusicMuted() { return _musicMute; }
    static bool isAllPaused() { return _allPaused; }
    static const std::vector<Sound>& getRunningSounds() { return _runningSounds; }
    /// First running sound with this id, or null (the pointer lasts until the list changes).
    static const Sound* findRunningSound(int id);
    static const std::unordered_map<std::string, SoundInfo>& getRegisteredSounds() { return _registeredSounds; }

    /// Splits registry text into rows of fields (rules above); blank rows and
    /// rows that cannot be read are left out, the latter with a warning naming source.
    static std::vector<std::vector<std::string>> parseRegistry(const std::string& text,
                                                               const std::string& source);

private:
    static void _readRegistry(const std::string& folder, bool isMusic);
    static Sound* _find(int id);
    static void _setVolume(Sound& sound, float volume);
    static bool _isMuted(const Sound& sound) { return sound.music ? _musicMute : _soundsMute; }
    static void _onApplicationEvent(engine::EventCustom* event);
    static void _onAfterUpdateEvent(engine::EventCustom* event);
    static void _removeListeners();

    static std::unordered_map<std::string, SoundInfo> _registeredSounds;
    static std::vector<Sound> _runningSounds;
    static std::unordered_set<std::string> _unregisteredReported;
    static bool _allPaused;
    static bool _soundsMute;
    static bool _musicMute;
    // Retained here too, so a dispatcher that dropped them (a reset) leaves no dangling pointer.
    static engine::RefPtr<engine::EventListenerCustom> _applicationEventListener;
    static engine::RefPtr<engine::EventListenerCustom> _afterUpdateEventListener;
};

}  // namespace vn
