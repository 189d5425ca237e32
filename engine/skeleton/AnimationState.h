#pragma once
// Which animations play on a skeleton, and how far they have got.
//
// Tracks are numbered from 0; a higher track is applied after (over) a lower one.
// Each track plays one entry at a time and may hold a queue of entries to play
// next. Time scale multiplies every update's dt; a negative scale plays backward.
//
// Completion: the listener fires at the end of every pass of an entry — the end
// of a looping animation each time it wraps, the end of a one-shot animation
// once. Played backward, a pass ends when the play head passes the start. It
// never fires because an animation was set, replaced, queued or cleared, and a
// replaced entry does not report. A one-shot entry that has completed holds its
// last pose and stays current until it is replaced or its track is cleared.
//
// A zero-length looping animation completes once every update that moves time.
// At most kMaxPassesPerUpdate passes are reported per update; a larger step drops
// the rest of its time (nothing real gets there; it keeps a bad dt from hanging).

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SkeletonData;
class SkeletonPose;
struct AnimationData;

class AnimationState {
public:
    static constexpr int kMaxPassesPerUpdate = 1000;
    /// Highest track index accepted (tracks are kept in a vector).
    static constexpr int kMaxTracks = 16;

    using CompleteListener = std::function<void(int trackIndex, const std::string& animationName, int loopCount)>;

    /// The data must outlive the state.
    explicit AnimationState(const SkeletonData& data);

    /// Plays the animation on the track from its start, dropping the track's queue.
    /// Returns its duration in seconds; an unknown name or track is logged and changes
    /// nothing (returns 0).
    float setAnimation(int track, const std::string& name, bool loop);
    /// Queues the animation to start delay seconds (negative counts as 0) after the
    /// track's last entry completes: a one-shot entry at its end, a looping one at the
    /// end of the pass in progress when it becomes due. On an empty track it starts
    /// after delay. Returns its duration; unknown name: logged no-op, 0.
    float addAnimation(int track, const std::string& name, bool loop, float delay);
    /// Stops the track (and its queue); the pose keeps what was applied last.
    void clearTrack(int track);
    void clearTracks();

    /// The playing animation of the track, or null.
    const AnimationData* getCurrent(int track) const;
    bool isLooping(int track) const;
    /// Seconds played by the current entry (scaled; negative after playing backward
    /// from the start), 0 for an empty track.
    float getTrackTime(int track) const;
    /// Jumps the current entry to this many seconds (wrapped for loops, clamped for one-shots).
    /// Reports no completion; a one-shot moved to its end counts as completed.
    void setTrackTime(int track, float seconds);
    /// Position of the play head inside the animation, 0..duration.
    float getAnimationTime(int track) const;

    /// Default 1; 0 freezes; negative plays backward.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    /// Called for every completed pass (see above). Replacing or clearing the listener
    /// from inside the listener is safe.
    void setCompleteListener(CompleteListener listener) { _listener = std::move(listener); }

    /// Advances every track by dt × time scale and reports completions (after the
    /// state has advanced, so a listener may set animations).
    void update(float dt);
    /// Poses the skeleton: bones of active tracks from the setup pose plus the
    /// animations; attachment keys entered since the last apply.
    void apply(SkeletonPose& pose);

private:
    struct Entry {
        const AnimationData* animation = nullptr;
        bool loop = false;
        float delay = 0.f;
        float trackTime = 0.f;
        float animationTime = 0.f;
        int passes = 0;
        bool completed = false;
        /// Attachment key index last applied per attachment timeline (−2 = none yet).
        std::vector<int> appliedKeys;
    };
    struct Track {
        bool hasCurrent = false;
        Entry current;
        std::deque<Entry> queue;
        /// The queue's front is due: seconds until it starts.
        bool nextDue = false;
        float untilNext = 0.f;
        /// Bumped when code sets or clears the track: completions of the old entry
        /// collected in the same update are then not reported.
        unsigned generation = 0;
    };
    struct Completion {
        int track;
        unsigned generation;
        std::string animation;
        int loopCount;
    };

    Entry _makeEntry(const AnimationData& animation, bool loop, float delay) const;
    bool _checkTrack(int track, const char* what) const;
    Track* _track(int track);
    const Track* _track(int track) const;
    void _advance(int trackIndex, Track& track, float delta, std::vector<Completion>& completions);
    void _startNext(Track& track);

    const SkeletonData* _data;
    std::vector<Track> _tracks;
    float _timeScale = 1.f;
    CompleteListener _listener;
};

}  // namespace engine
