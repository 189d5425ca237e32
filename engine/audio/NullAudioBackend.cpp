/*
 * Answers playback calls without sound: a call appends an entry to the record, then updates the
 * music fields or the map of running effects that the queries read. With finishOneShots set,
 * playEffect also reads the sound's length from its Ogg or WAVE header and has the scheduler step
 * _countDown each frame. An effect whose time is up goes through finishEffect, which drops it and
 * fires the finished callback. Stopping an effect drops it without that callback.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {

using Kind = AudioRecordEntry::Kind;

namespace {

// The record is cut back to 256 entries when it reaches 512.
constexpr size_t kSessionRecordLimit = 256;
/// The end of an Ogg file searched for its last page.
constexpr size_t kOggTailBytes = 64 * 1024;

// The defaults are the "not applicable" values, id -1 and volume 0; callers fill in the name, loop
// and other fields afterwards.
AudioRecordEntry entry(Kind kind, int id = -1, float volume = 0.f) {
    AudioRecordEntry e;
    e.kind = kind;
    e.id = id;
    e.volume = volume;
    return e;
}

// Starts from the highest byte, so the result does not depend on the host's byte order: 44 AC 00
// 00 (hex) gives 0xAC44 = 44100. p must point at that many readable bytes, at most 8.
uint64_t littleEndian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

/// Ogg Vorbis: the sample rate from the identification header on the first
/// page, the sample count from the granule position of the last page.
double oggVorbisSeconds(std::ifstream& in, const std::vector<unsigned char>& head) {
    if (head.size() < 28 || std::memcmp(head.data(), "OggS", 4) != 0) return 0.0;
    // Byte 26 counts the entries of the segment table that follows the 27-byte page header. With
    // one entry the packet starts at 28 and its sample rate at 40.
    const size_t packet = 27 + head[26];
    if (packet + 16 > head.size() || head[packet] != 1 || std::memcmp(&head[packet + 1], "vorbis", 6) != 0) return 0.0;
    const uint64_t rate = littleEndian(&head[packet + 12], 4);
    if (rate == 0) return 0.0;
    // Reading the head of a file shorter than 512 bytes leaves the stream in a failed state, in
    // which the seek below would not work.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0) return 0.0;
    // An Ogg page is at most 65307 bytes, so a 65536-byte tail reaches back to the start of a
    // final page that ends the file. A smaller file is read whole.
    const auto tail = static_cast<std::streamoff>(std::min<uint64_t>(static_cast<uint64_t>(size), kOggTailBytes));
    std::vector<unsigned char> bytes(static_cast<size_t>(tail));
    in.seekg(size - tail);
    in.read(reinterpret_cast<char*>(bytes.data()), tail);
    if (in.gcount() != tail) return 0.0;
    if (bytes.size() < 27) return 0.0;
    // Walks backwards, so the first match is the last page. Starting at size - 27 keeps a full
    // page header inside the buffer.
    for (size_t i = bytes.size() - 26; i-- > 0;) {
        if (std::memcmp(&bytes[i], "OggS", 4) != 0 || bytes[i + 4] != 0) continue;
        const uint64_t granule = littleEndian(&bytes[i + 6], 8);
        if (granule == UINT64_MAX) continue;  // a page on which no packet ends
        // For Vorbis the granule position counts samples per channel, so 88200 at a rate of 44100
        // gives 2 seconds whatever the channel count.
        return static_cast<double>(granule) / static_cast<double>(rate);
    }
    return 0.0;
}

/// RIFF WAVE: the data chunk's size over the format's bytes per second.
double waveSeconds(const std::vector<unsigned char>& head) {
    if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(&head[8], "WAVE", 4) != 0)
        return 0.0;
    uint64_t bytesPerSecond = 0;
    for (size_t at = 12; at + 8 <= head.size();) {
        const uint64_t length = littleEndian(&head[at + 4], 4);
        if (std::memcmp(&head[at], "fmt ", 4) == 0 && at + 16 <= head.size()) {
            bytesPerSecond = littleEndian(&head[at + 16], 4);
        } else if (std::memcmp(&head[at], "data", 4) == 0) {
            // The format chunk has to come before the data chunk, otherwise the rate is still 0
            // and the length counts as unknown. 176400 bytes at 88200 per second give 2 seconds.
            return bytesPerSecond > 0 ? static_cast<double>(length) / static_cast<double>(bytesPerSecond) : 0.0;
        }
        // RIFF pads chunks to an even size without counting the pad byte in the length: a length
        // of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + length + (length & 1);
    }
    return 0.0;
}

}  // namespace

NullAudioBackend::Options NullAudioBackend::sessionOptions() {
    Options options;
    options.recordLimit = kSessionRecordLimit;
    options.finishOneShots = true;
    return options;
}

// The scheduled function captures this, so it must be gone from the scheduler before the object
// is.
NullAudioBackend::~NullAudioBackend() { _stopCountingDown(); }

void NullAudioBackend::_add(AudioRecordEntry e) {
    _record.push_back(std::move(e));
    const size_t limit = _options.recordLimit;
    // Trimmed in blocks, so a long session does not shift the record on every call.
    if (limit > 0 && _record.size() >= 2 * limit) {
        _record.erase(_record.begin(), _record.end() - static_cast<std::ptrdiff_t>(limit));
    }
}

// Failures are cached as 0 too, so a missing or unreadable file is not opened again at the next
// play.
double NullAudioBackend::_lengthOf(const std::string& fullPath) {
    if (auto it = _lengths.find(fullPath); it != _lengths.end()) return it->second;
    double seconds = 0.0;
    std::ifstream in(fullPath, std::ios::binary);
    if (in) {
        std::vector<unsigned char> head(512);
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(in.gcount()));
        // The two parsers demand different signatures, so at most one returns more than 0 and the
        // maximum picks it.
        seconds = std::max(oggVorbisSeconds(in, head), waveSeconds(head));
    }
    _lengths[fullPath] = seconds;
    return seconds;
}

void NullAudioBackend::_countDown(float dt) {
    std::vector<int> done;
    for (auto& [id, effect] : _effects) {
        // Looping effects keep the default of -1 and are skipped here. A length of 0 passes, and
        // so ends at the first step.
        if (effect.remaining < 0.0 || effect.paused) continue;
        effect.remaining -= dt;
        if (effect.remaining <= 0.0) done.push_back(id);
    }
    // Runs after the loop because finishEffect erases from the map, and its callback may start or
    // stop effects. An id that an earlier callback has already stopped is ignored there.
    for (int id : done) finishEffect(id);
    // Checked after the callbacks, since one of them may have started a new one-shot. Paused
    // one-shots still count, which keeps the update scheduled until they resume.
    const bool counting = std::any_of(_effects.begin(), _effects.end(),
                                      [](const auto& e) { return e.second.remaining >= 0.0; });
    if (!counting) _stopCountingDown();
}

void NullAudioBackend::_stopCountingDown() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler->isUpdateScheduled(this)) scheduler->unscheduleUpdate(this);
}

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

// The call is recorded even when no music runs, but the flag is set only while some does. Paused
// music still reports isMusicPlaying().
void NullAudioBackend::pauseMusic() {
    _add(entry(Kind::PauseMusic));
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
    // A repeated preload is recorded again but listed once.
    if (!isPreloaded(name)) _preloaded.push_back(name);
}

bool NullAudioBackend::playEffect(int id, const std::string& name, const std::string& fullPath,
                                  const EffectParams& params) {
    AudioRecordEntry e = entry(Kind::PlayEffect, id, params.gain);
    e.name = name;
    e.loop = params.loop;
    e.pitch = params.pitch;
    e.pan = params.pan;
    _add(std::move(e));
    // Reusing an id replaces the old state without firing the finished callback. remaining stays
    // at -1 unless it is set below.
    EffectState& effect = _effects[id] = EffectState{name, params.loop, false, params.gain};
    if (_options.finishOneShots && !params.loop) {
        // Pitch shortens the playing time: 3 seconds at pitch 1.5 last 2. A pitch of 0 or less
        // counts as 1, which keeps the division valid.
        effect.remaining = _lengthOf(fullPath) / static_cast<double>(params.pitch > 0.f ? params.pitch : 1.f);
        // Frames step the count-down; a director reset drops it, so it is asked for again here.
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        // One scheduled update, keyed by this, serves all effects.
        if (!scheduler->isUpdateScheduled(this)) {
            scheduler->scheduleUpdate([this](float dt) { _countDown(dt); }, this, nullptr, false);
        }
    }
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
    _effects.erase(id);
}

void NullAudioBackend::setEffectVolume(int id, float volume) {
    _add(entry(Kind::EffectVolume, id, volume));
    if (auto it = _effects.find(id); it != _effects.end()) it->second.volume = volume;
}

void NullAudioBackend::pauseAllEffects() {
    _add(entry(Kind::PauseAllEffects));
    // Affects the effects running now; one played later starts unpaused.
    for (auto& [id, effect] : _effects) effect.paused = true;
}

void NullAudioBackend::resumeAllEffects() {
    _add(entry(Kind::ResumeAllEffects));
    for (auto& [id, effect] : _effects) effect.paused = false;
}

// A scheduled count-down is left in place here; its next step finds nothing to count and removes
// itself.
void NullAudioBackend::stopAllEffects() {
    _add(entry(Kind::StopAllEffects));
    _effects.clear();
}

// The record, the preload list and the music volume survive, so they can still be queried
// afterwards.
void NullAudioBackend::end() {
    _add(entry(Kind::End));
    _stopCountingDown();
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

// The pointer leads into the record itself, so the next recorded call or clearRecord() may
// invalidate it; copy the entry to keep it.
const AudioRecordEntry* NullAudioBackend::lastOf(Kind kind) const {
    for (auto it = _record.rbegin(); it != _record.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

// The pointer stays valid while the effect is in the map, even as others come and go.
const NullAudioBackend::EffectState* NullAudioBackend::findEffect(int id) const {
    auto it = _effects.find(id);
    return it == _effects.end() ? nullptr : &it->second;
}

std::vector<int> NullAudioBackend::getRunningEffectIds() const {
    std::vector<int> ids;
    for (const auto& [id, effect] : _effects) ids.push_back(id);
    return ids;
}

bool NullAudioBackend::isPreloaded(const std::string& name) const {
    return std::find(_preloaded.begin(), _preloaded.end(), name) != _preloaded.end();
}

void NullAudioBackend::finishEffect(int id) {
    // Erasing first means the callback already sees the effect as gone. An unknown id, or one
    // finished before, fires nothing.
    if (_effects.erase(id) == 0) return;
    // A copy: the callback may replace itself.
    FinishedCallback callback = _finished;
    if (callback) callback(id);
}

}  // namespace engine
