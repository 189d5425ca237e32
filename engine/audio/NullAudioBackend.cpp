/*
 * Stands in for a sound output by writing down each playback call and updating a small model of
 * what would be running. A call is recorded even when it changes nothing, such as pausing an
 * unknown id, so the record shows what was asked and the model what came of it. Effects stay in
 * the model until they are stopped, ended or finished by finishEffect, which is the one path that
 * fires the finished callback.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

namespace engine {

using Kind = AudioRecordEntry::Kind;

namespace {

// Builds an entry with the fields that many calls share; callers fill in name, loop and the rest.
// The default id of -1 marks calls that concern no single effect.
AudioRecordEntry entry(Kind kind, int id = -1, float volume = 0.f) {
    AudioRecordEntry e;
    e.kind = kind;
    e.id = id;
    e.volume = volume;
    return e;
}

}  // namespace

// The path is ignored since nothing is read, and the play succeeds without conditions. Music
// already running is simply overwritten in the model, with no StopMusic entry recorded for it.
bool NullAudioBackend::playMusic(const std::string& name, const std::string&, bool loop) {
    AudioRecordEntry e = entry(Kind::PlayMusic);
    e.name = name;
    e.loop = loop;
    _add(std::move(e));
    _musicName = name;
    _musicPlaying = true;
    _musicPaused = false;
    _musicLoop = loop;
    return true;
}

void NullAudioBackend::pauseMusic() {
    _add(entry(Kind::PauseMusic));
    // Without music there is nothing to pause, so the flag stays false and isMusicPaused() does
    // not claim otherwise.
    if (_musicPlaying) _musicPaused = true;
}

void NullAudioBackend::resumeMusic() {
    _add(entry(Kind::ResumeMusic));
    _musicPaused = false;
}

void NullAudioBackend::stopMusic(bool releaseData) {
    AudioRecordEntry e = entry(Kind::StopMusic);
    e.releaseData = releaseData;
    _add(std::move(e));
    _musicPlaying = false;
    _musicPaused = false;
    _musicName.clear();
}

void NullAudioBackend::setMusicVolume(float volume) {
    _add(entry(Kind::MusicVolume, -1, volume));
    _musicVolume = volume;
}

void NullAudioBackend::preloadEffect(const std::string& name, const std::string&) {
    AudioRecordEntry e = entry(Kind::PreloadEffect);
    e.name = name;
    _add(std::move(e));
    // Repeated preloads each leave a record entry, but the name is listed once.
    if (!isPreloaded(name)) _preloaded.push_back(name);
}

bool NullAudioBackend::playEffect(int id, const std::string& name, const std::string&,
                                  const EffectParams& params) {
    // The gain goes into the entry's volume field, and below it becomes the starting volume that
    // setEffectVolume may change later.
    AudioRecordEntry e = entry(Kind::PlayEffect, id, params.gain);
    e.name = name;
    e.loop = params.loop;
    e.pitch = params.pitch;
    e.pan = params.pan;
    _add(std::move(e));
    _effects[id] = EffectState{name, params.loop, false, params.gain};
    return true;
}

void NullAudioBackend::pauseEffect(int id) {
    _add(entry(Kind::PauseEffect, id));
    if (auto it = _effects.find(id); it != _effects.end()) it->second.paused = true;
}

void NullAudioBackend::resumeEffect(int id) {
    _add(entry(Kind::ResumeEffect, id));
    if (auto it = _effects.find(id); it != _effects.end()) it->second.paused = false;
}

void NullAudioBackend::stopEffect(int id) {
    _add(entry(Kind::StopEffect, id));
    // Erasing an unknown id does nothing, and a stop does not fire the finished callback.
    _effects.erase(id);
}

void NullAudioBackend::setEffectVolume(int id, float volume) {
    _add(entry(Kind::EffectVolume, id, volume));
    if (auto it = _effects.find(id); it != _effects.end()) it->second.volume = volume;
}

void NullAudioBackend::pauseAllEffects() {
    _add(entry(Kind::PauseAllEffects));
    for (auto& [id, effect] : _effects) effect.paused = true;
}

void NullAudioBackend::resumeAllEffects() {
    _add(entry(Kind::ResumeAllEffects));
    for (auto& [id, effect] : _effects) effect.paused = false;
}

void NullAudioBackend::stopAllEffects() {
    _add(entry(Kind::StopAllEffects));
    _effects.clear();
}

// Clears what was running but keeps the record, the preloaded names and the music volume, so they
// can still be read afterwards.
void NullAudioBackend::end() {
    _add(entry(Kind::End));
    _effects.clear();
    _musicPlaying = false;
    _musicPaused = false;
    _musicName.clear();
    _ended = true;
}

std::vector<AudioRecordEntry> NullAudioBackend::entriesOf(Kind kind) const {
    std::vector<AudioRecordEntry> out;
    std::copy_if(_record.begin(), _record.end(), std::back_inserter(out),
                 [kind](const AudioRecordEntry& e) { return e.kind == kind; });
    return out;
}

// Searches from the newest entry backwards. The pointer leads into the record vector, so it is
// good only until the next recorded call or clearRecord(); copy the entry to keep it longer.
const AudioRecordEntry* NullAudioBackend::lastOf(Kind kind) const {
    for (auto it = _record.rbegin(); it != _record.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

// The pointer stays valid while the effect is in the map; starting or stopping other effects does
// not move it.
const NullAudioBackend::EffectState* NullAudioBackend::findEffect(int id) const {
    auto it = _effects.find(id);
    return it == _effects.end() ? nullptr : &it->second;
}

std::vector<int> NullAudioBackend::getRunningEffectIds() const {
    std::vector<int> ids;
    // The map is ordered by id, which gives the ascending order without sorting.
    for (const auto& [id, effect] : _effects) ids.push_back(id);
    return ids;
}

bool NullAudioBackend::isPreloaded(const std::string& name) const {
    return std::find(_preloaded.begin(), _preloaded.end(), name) != _preloaded.end();
}

void NullAudioBackend::finishEffect(int id) {
    // The effect is removed before the callback runs, so a callback that looks sees it gone. An
    // unknown, stopped or already finished id ends here, which makes a second call for the same id
    // silent.
    if (_effects.erase(id) == 0) return;
    // A copy: the callback may replace itself.
    FinishedCallback callback = _finished;
    if (callback) callback(id);
}

}  // namespace engine
