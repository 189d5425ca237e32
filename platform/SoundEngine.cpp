/*
 * Keeps a list of started sounds beside the audio layer and drives pausing, muting and fading from
 * it. init fills the name registry from two files, lets the layer below preload from it, then
 * hooks the application and after-update events. play looks a name up, starts it and appends an
 * entry; each frame the after-update handler ages the entries, advances fades and drops finished
 * ones. An entry's volume is the requested one, kept apart from what is audible, so muting can be
 * undone. init must come before play, since an empty registry refuses every name.
 */
#include "platform/SoundEngine.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "foundation/EventData.h"
#include "foundation/Utils.h"
#include "platform/SoundEngineImpl.h"

namespace vn {

std::unordered_map<std::string, SoundEngine::SoundInfo> SoundEngine::_registeredSounds;
std::vector<SoundEngine::Sound> SoundEngine::_runningSounds;
std::unordered_set<std::string> SoundEngine::_unregisteredReported;
bool SoundEngine::_allPaused = false;
bool SoundEngine::_soundsMute = false;
bool SoundEngine::_musicMute = false;
engine::RefPtr<engine::EventListenerCustom> SoundEngine::_applicationEventListener;
engine::RefPtr<engine::EventListenerCustom> SoundEngine::_afterUpdateEventListener;

namespace {

constexpr char kFieldSeparator = ';';
constexpr char kRowSeparator = '\n';
constexpr char kQuote = '"';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr float kMillisecondsPerSecond = 1000.f;

/// Leading integer of a duration field like atoi, but without its undefined
/// overflow: false when the field holds no number.
bool readMilliseconds(const std::string& field, long& value) {
    const char* begin = field.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for this call's.
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    // end stays at begin when no number was found. Text after the digits is ignored, so "2500ms"
    // reads as 2500.
    if (end == begin) return false;
    value = errno == ERANGE ? (parsed < 0 ? LONG_MIN : LONG_MAX) : parsed;
    return true;
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

// Walks the text byte by byte with a quoting flag; each unquoted newline closes a row through
// endRow. The row "a;b";1500, quotes included, gives the two fields a;b and 1500.
std::vector<std::vector<std::string>> SoundEngine::parseRegistry(const std::string& input,
                                                                 const std::string& source) {
    std::string text = input;
    Utils::trimString(text);
    // The added newline ends the last row like the others, so nothing has to be flushed after the
    // loop.
    if (!text.empty()) text += kRowSeparator;

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoting = false;
    bool lastToggled = false;  // the previous byte was a quote that toggled
    size_t rowNumber = 1;

    auto endRow = [&] {
        row.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it is cleared before the next field is
        // built in it.
        field.clear();
        // A blank row is one empty field. The row ;1500 has two fields, the first empty, so it
        // gets the warning instead.
        const bool blank = row.size() == 1 && row[0].empty();
        if (!blank) {
            if (row[0].empty()) {
                VQ_WARN("%s row %zu: no sound name; row skipped.", source.c_str(), rowNumber);
            } else {
                rows.push_back(std::move(row));
            }
        }
        row.clear();
        // Blank and skipped rows count too, but a newline inside quotes does not, so the number
        // can differ from a line number in an editor.
        ++rowNumber;
    };

    for (const char c : text) {
        // Compared as unsigned, so UTF-8 bytes above 0x7F pass the printable test; as signed char
        // they would be negative and dropped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == kQuote) {
            if (lastToggled) {
                // Two quotes: one literal quote, and the first one's toggle is undone.
                field += kQuote;
                // In "a""b" the third quote lands here: it adds a literal quote and turns quoting
                // back on, so b is still quoted and the field becomes a"b.
                quoting = !quoting;
                lastToggled = false;
            } else {
                quoting = !quoting;
                lastToggled = true;
            }
            continue;
        }
        lastToggled = false;
        if (quoting) {
            field += c;
        } else if (c == kFieldSeparator) {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == kRowSeparator) {
            endRow();
        } else if (byte >= kFirstPrintable) {
            field += c;
        }
    }
    // The final newline was taken as quoted text, so the open row never reached endRow. Rows
    // finished earlier are still returned.
    if (quoting) {
        VQ_WARN("%s row %zu: quote not closed; the rest of the file is skipped.", source.c_str(), rowNumber);
    }
    return rows;
}

// A later row with the same name overwrites the earlier one, within a file and across both.
void SoundEngine::_readRegistry(const std::string& folder, bool isMusic) {
    const std::string file = folder + METADATA_FILE;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A missing registry registers nothing (getStringFromFile logs the path).
    const std::string text = files->getStringFromFile(file);
    size_t index = 0;
    for (const auto& row : parseRegistry(text, file)) {
        ++index;
        const std::string& name = row[0];
        long milliseconds = 0;
        if (row.size() < 2 || !readMilliseconds(row[1], milliseconds)) {
            VQ_WARN("%s: sound '%s' has no duration; it counts as 0 ms.", file.c_str(), name.c_str());
            milliseconds = 0;
        } else if (milliseconds < 0) {
            VQ_WARN("%s: sound '%s' has a negative duration; it counts as 0 ms.", file.c_str(), name.c_str());
            milliseconds = 0;
        }
        milliseconds = std::min(milliseconds, static_cast<long>(INT_MAX));
        // Milliseconds become seconds here: 2500 is stored as 2.5.
        _registeredSounds[name] = SoundInfo{isMusic, static_cast<float>(milliseconds) / kMillisecondsPerSecond};
    }
    VQ_LOGD("%s: %zu sounds.", file.c_str(), index);
}

void SoundEngine::init() {
    // A second init starts over instead of doubling the listeners.
    _removeListeners();
    _registeredSounds.clear();
    _unregisteredReported.clear();
    _runningSounds.clear();
    _allPaused = false;
    _soundsMute = false;
    _musicMute = false;

    _readRegistry(MUSIC_FOLDER, true);
    // Read second, so a name in both files ends up as an effect.
    _readRegistry(SOUNDS_FOLDER, false);
    // Needs both registries read, because it preloads the effects listed in them.
    SoundEngineImpl::init();

    _applicationEventListener = dispatcher()->addCustomEventListener(EVENT_APPLICATION, _onApplicationEvent);
    _afterUpdateEventListener =
        dispatcher()->addCustomEventListener(engine::Director::EVENT_AFTER_UPDATE, _onAfterUpdateEvent);
}

void SoundEngine::_removeListeners() {
    if (_applicationEventListener) dispatcher()->removeEventListener(_applicationEventListener);
    if (_afterUpdateEventListener) dispatcher()->removeEventListener(_afterUpdateEventListener);
    // Cleared so that a repeated call does nothing, which lets init call this before any listener
    // exists.
    _applicationEventListener = nullptr;
    _afterUpdateEventListener = nullptr;
}

// The registry and the mute flags are left as they are; init resets them.
void SoundEngine::deinit() {
    SoundEngineImpl::deinit();
    _removeListeners();
    _runningSounds.clear();
    _allPaused = false;
}

int SoundEngine::play(const std::string& name, bool loop, float volume) {
    auto it = _registeredSounds.find(name);
    if (it == _registeredSounds.end()) {
        // Once per name: a screen that plays it on every tap should not flood the log.
        if (_unregisteredReported.insert(name).second) {
            VQ_WARN("Sound '%s' is not registered; nothing plays.", name.c_str());
        }
        return INVALID_ID;
    }
    const SoundInfo& info = it->second;
    // Keeps at most one MUSIC_ID entry in the list, which _find and stop rely on. The old track
    // ends even if the new file then fails to play.
    if (info.isMusic) stop(MUSIC_ID);
    const bool muted = info.isMusic ? _musicMute : _soundsMute;
    // A muted sound still starts, at volume 0, while its entry keeps the requested volume for a
    // later unmute.
    const int id = SoundEngineImpl::play(name, loop, muted ? 0.f : volume, info.isMusic);
    if (id != INVALID_ID) {
        Sound sound;
        sound.id = id;
        sound.music = info.isMusic;
        sound.volume = volume;
        sound.duration = info.duration;
        sound.loop = loop;
        _runningSounds.push_back(sound);
        // Started while everything is paused, the sound is held at once, and resumeAll lets it go
        // with the rest.
        if (_allPaused) SoundEngineImpl::pause(id);
    }
    return id;
}

// The pointer leads into the vector, so adding or erasing an entry can invalidate it.
SoundEngine::Sound* SoundEngine::_find(int id) {
    for (Sound& sound : _runningSounds) {
        if (sound.id == id) return &sound;
    }
    return nullptr;
}

const SoundEngine::Sound* SoundEngine::findRunningSound(int id) {
    return _find(id);
}

// Only records the fade; _onAfterUpdateEvent carries it out. A fade begun during another one
// starts from the volume reached so far, so there is no jump.
void SoundEngine::fadeVolumeTo(int id, float targetVolume, float duration, bool stopAfterFade) {
    Sound* sound = _find(id);
    if (!sound) return;
    sound->fadeStartVolume = sound->volume;
    sound->fadeTargetVolume = targetVolume;
    // A duration that is no number would turn every step's volume into NaN.
    sound->fadeDuration = std::isfinite(duration) ? duration : 0.f;
    sound->fadeElapsed = 0.f;
    sound->stopAfterFade = stopAfterFade;
    sound->fading = true;
}

float SoundEngine::getDuration(const std::string& name) {
    auto it = _registeredSounds.find(name);
    return it == _registeredSounds.end() ? 0.f : it->second.duration;
}

void SoundEngine::muteSounds() {
    if (_soundsMute) return;
    _soundsMute = true;
    for (const Sound& sound : _runningSounds) {
        if (!sound.music) SoundEngineImpl::setVolume(sound.id, 0.f);
    }
}

void SoundEngine::unmuteSounds() {
    if (!_soundsMute) return;
    _soundsMute = false;
    for (const Sound& sound : _runningSounds) {
        if (!sound.music) SoundEngineImpl::setVolume(sound.id, sound.volume);
    }
}

void SoundEngine::muteMusic() {
    if (_musicMute) return;
    _musicMute = true;
    if (Sound* music = _find(MUSIC_ID)) SoundEngineImpl::setVolume(music->id, 0.f);
}

void SoundEngine::unmuteMusic() {
    if (!_musicMute) return;
    _musicMute = false;
    if (Sound* music = _find(MUSIC_ID)) SoundEngineImpl::setVolume(music->id, music->volume);
}

void SoundEngine::stop(int id) {
    for (auto it = _runningSounds.begin(); it != _runningSounds.end(); ++it) {
        if (it->id != id) continue;
        SoundEngineImpl::stop(id);
        // Erasing invalidates the iterator, so the loop must end here.
        _runningSounds.erase(it);
        return;
    }
}

// The flag also makes the frame handler return early, so played time and fades stand still until
// resumeAll.
void SoundEngine::pauseAll() {
    if (_allPaused) return;
    _allPaused = true;
    for (const Sound& sound : _runningSounds) {
        if (!sound.paused) SoundEngineImpl::pause(sound.id);
    }
}

void SoundEngine::resumeAll() {
    if (!_allPaused) return;
    _allPaused = false;
    for (const Sound& sound : _runningSounds) {
        if (!sound.paused) SoundEngineImpl::resume(sound.id);
    }
}

// The value is stored even while muted, so a fade goes on silently and unmuting picks up the
// volume it has reached.
void SoundEngine::_setVolume(Sound& sound, float volume) {
    sound.volume = volume;
    if (!_isMuted(sound)) SoundEngineImpl::setVolume(sound.id, volume);
}

void SoundEngine::_onApplicationEvent(engine::EventCustom* event) {
    // The cast is unchecked: whoever dispatches this event must pass an EventData as user data.
    const auto* data = event ? static_cast<const EventData*>(event->getUserData()) : nullptr;
    if (!data) {
        VQ_WARN("Event '%s' without event data; sounds left as they are.", EVENT_APPLICATION);
        return;
    }
    if (data->getEvent() == EVENT_ENTER_BACKGROUND) {
        pauseAll();
    } else if (data->getEvent() == EVENT_ENTER_FOREGROUND) {
        resumeAll();
    }
}

void SoundEngine::_onAfterUpdateEvent(engine::EventCustom*) {
    if (_allPaused) return;
    const float dt = engine::Director::getInstance()->getDeltaTime();
    size_t i = 0;
    // The index advances only when an entry stays, because erasing moves the next entry into the
    // same slot.
    while (i < _runningSounds.size()) {
        Sound& sound = _runningSounds[i];
        if (sound.paused) {
            ++i;
            continue;
        }
        sound.elapsed += dt;
        // With a registered duration of 2 s, the entry goes once elapsed exceeds 3 s. Looping
        // sounds stay until they are stopped.
        if (!sound.loop && sound.elapsed > sound.duration + PLAYED_OUT_MARGIN) {
            // Played out by now: forgotten without a stop.
            _runningSounds.erase(_runningSounds.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (sound.fading) {
            sound.fadeElapsed += dt;
            // A duration of 0 or less ends here on the first step, so the division below always
            // has a positive divisor.
            if (sound.fadeElapsed >= sound.fadeDuration) {
                _setVolume(sound, sound.fadeTargetVolume);
                sound.fading = false;
                if (sound.stopAfterFade) {
                    SoundEngineImpl::stop(sound.id);
                    _runningSounds.erase(_runningSounds.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            } else {
                // Fading from 1 to 0 over 2 s, after 0.5 s t is 0.25 and the volume 0.75.
                const float t = sound.fadeElapsed / sound.fadeDuration;
                _setVolume(sound, sound.fadeStartVolume + t * (sound.fadeTargetVolume - sound.fadeStartVolume));
            }
        }
        ++i;
    }
}

}  // namespace vn
