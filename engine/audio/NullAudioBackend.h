#pragma once
// Silent backend that records every call, in order, for tests (and the stand-in
// when no audio device exists). It keeps the state a real mixer would have:
// which effects run, paused or not, at what volume, and the music.
//
// Two ways to run it:
// - for tests (the default): every call stays in the record, and effects never
//   play out by themselves; finishEffect() makes one end as if it had, which
//   fires the finished callback;
// - for sessions (sessionOptions(): the headless program, a desktop without a
//   sound card): the record keeps a bounded tail, and a one-shot effect ends
//   by itself once its length has passed on the director's clock (paused time
//   does not count; a file whose length cannot be read ends in the next
//   frame). A long session stays the same size.

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct AudioRecordEntry {
    enum class Kind {
        PlayMusic,
        PauseMusic,
        ResumeMusic,
        StopMusic,
        MusicVolume,
        PreloadEffect,
        PlayEffect,
        PauseEffect,
        ResumeEffect,
        StopEffect,
        EffectVolume,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        End,
    };

    Kind kind = Kind::End;
    /// Asset name of played or preloaded sounds; empty otherwise.
    std::string name;
    /// Effect id; -1 for music and the "all" calls.
    int id = -1;
    bool loop = false;
    /// Gain of PlayEffect, the volume of the volume calls.
    float volume = 0.f;
    float pitch = 1.f;
    float pan = 0.f;
    /// StopMusic only.
    bool releaseData = false;
};

class NullAudioBackend : public AudioBackend {
public:
    struct EffectState {
        std::string name;
        bool loop = false;
        bool paused = false;
        float volume = 1.f;
        /// Seconds until a one-shot of a session plays out; below 0: never by itself.
        double remaining = -1.0;
    };

    struct Options {
        /// The record keeps at least this many of the newest entries (and at most
        /// twice as many); 0 keeps every entry.
        size_t recordLimit = 0;
        /// One-shot effects end by themselves after their length.
        bool finishOneShots = false;
    };
    /// What a session without sound runs with.
    static Options sessionOptions();

    NullAudioBackend() = default;
    explicit NullAudioBackend(const Options& options) : _options(options) {}
    ~NullAudioBackend() override;

    const char* getName() const override { return "null"; }

    bool playMusic(const std::string& name, const std::string& fullPath, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic(bool releaseData) override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override { return _musicPlaying; }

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

    // --- queries for tests ---
    const std::vector<AudioRecordEntry>& getRecord() const { return _record; }
    /// The entries of one kind, in order.
    std::vector<AudioRecordEntry> entriesOf(AudioRecordEntry::Kind kind) const;
    /// The last entry of a kind, or null.
    const AudioRecordEntry* lastOf(AudioRecordEntry::Kind kind) const;
    void clearRecord() { _record.clear(); }

    /// A running (possibly paused) effect, or null once stopped or finished.
    const EffectState* findEffect(int id) const;
    size_t getRunningEffectCount() const { return _effects.size(); }
    /// Ids of the running effects, ascending (= start order).
    std::vector<int> getRunningEffectIds() const;
    bool isPreloaded(const std::string& name) const;

    /// Name of the music that runs or is paused; empty when none.
    const std::string& getMusicName() const { return _musicName; }
    bool isMusicPaused() const { return _musicPaused; }
    bool isMusicLooping() const { return _musicLoop; }
    float getMusicVolume() const { return _musicVolume; }
    bool hasEnded() const { return _ended; }

    /// The effect ends as if it had played out; the finished callback runs.
    void finishEffect(int id);

private:
    void _add(AudioRecordEntry entry);
    /// Seconds of a sound file, read once per file; 0 when unknown.
    double _lengthOf(const std::string& fullPath);
    void _countDown(float dt);
    void _stopCountingDown();

    Options _options;
    std::vector<AudioRecordEntry> _record;
    std::unordered_map<std::string, double> _lengths;
    std::map<int, EffectState> _effects;
    std::vector<std::string> _preloaded;
    std::string _musicName;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    bool _musicLoop = false;
    float _musicVolume = 1.f;
    bool _ended = false;
    FinishedCallback _finished;
};

}  // namespace engine
