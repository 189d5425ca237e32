/*
 * Plays skeleton animations on numbered tracks, each with a current entry and a queue of
 * followers, and writes the result into a pose. update() moves every track through _advance(),
 * which splits the time step at animation ends and queue starts and collects completions; the
 * listener is called only after all tracks have moved. apply() then samples the timelines at each
 * entry's animationTime, with later tracks writing over earlier ones. A track's generation changes
 * when it is set or cleared, which makes completions collected before that stale. nextDue is true
 * only while the queue has a front entry whose delay is running.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace engine {

namespace {

// Stands for an event that will not come; being infinite, it never wins the minimum in _advance().
constexpr float kNever = std::numeric_limits<float>::infinity();

/// Index of the last key at or before t, or −1 before the first key.
template <class Key>
int keyAt(const std::vector<Key>& keys, float t) {
    // Keys must be sorted by time. With keys at 0, 0.5 and 1, t = 0.5 gives 1 and t = -0.1 gives
    // -1; of keys with equal times the last one wins.
    const auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& k) { return time < k.time; });
    return int(it - keys.begin()) - 1;
}

/// Fraction of the way from key i to key i + 1 at time t (0 when stepped or last).
template <class Key>
float blendAt(const std::vector<Key>& keys, int i, float t) {
    // Expects i from keyAt() and not negative. Key i + 1 then lies strictly after t, so the
    // division below has a positive divisor.
    if (i + 1 >= int(keys.size()) || keys[size_t(i)].stepped) return 0.f;
    const float t0 = keys[size_t(i)].time;
    const float t1 = keys[size_t(i) + 1].time;
    return std::clamp((t - t0) / (t1 - t0), 0.f, 1.f);
}

// Each property is computed from the setup pose and not from the bone's present value: rotation
// and translation are added, scale is multiplied. Before a timeline's first key its property is
// left as it is, so a lower track's value shows through.
void applyBoneTimeline(const BoneTimeline& timeline, float t, const BoneData& setup, SkeletonPose::Bone& bone) {
    if (int i = keyAt(timeline.rotate, t); i >= 0) {
        const float f = blendAt(timeline.rotate, i, t);
        const float a = timeline.rotate[size_t(i)].angle;
        // Angles are blended as plain numbers, without taking the short way round: halfway from
        // 350 to 10 is 180.
        const float angle = f > 0.f ? a + (timeline.rotate[size_t(i) + 1].angle - a) * f : a;
        bone.rotation = setup.rotation + angle;
    }
    if (int i = keyAt(timeline.translate, t); i >= 0) {
        const float f = blendAt(timeline.translate, i, t);
        const PairKey& k = timeline.translate[size_t(i)];
        float x = k.x;
        float y = k.y;
        if (f > 0.f) {
            x += (timeline.translate[size_t(i) + 1].x - k.x) * f;
            y += (timeline.translate[size_t(i) + 1].y - k.y) * f;
        }
        bone.x = setup.x + x;
        bone.y = setup.y + y;
    }
    if (int i = keyAt(timeline.scale, t); i >= 0) {
        const float f = blendAt(timeline.scale, i, t);
        const PairKey& k = timeline.scale[size_t(i)];
        float x = k.x;
        float y = k.y;
        if (f > 0.f) {
            x += (timeline.scale[size_t(i) + 1].x - k.x) * f;
            y += (timeline.scale[size_t(i) + 1].y - k.y) * f;
        }
        bone.scaleX = setup.scaleX * x;
        bone.scaleY = setup.scaleY * y;
    }
}

}  // namespace

AnimationState::AnimationState(const SkeletonData& data) : _data(&data) {}

bool AnimationState::_checkTrack(int track, const char* what) const {
    if (track >= 0 && track < kMaxTracks) return true;
    VQ_ERROR("Skeleton '%s': %s on track %d, but tracks are 0 to %d; ignored.", _data->getSourceName().c_str(), what,
             track, kMaxTracks - 1);
    return false;
}

// Creates the missing tracks up to the one asked for, so asking for track 3 on an empty state
// makes four. The const overload returns null instead.
AnimationState::Track* AnimationState::_track(int track) {
    if (track < 0 || track >= kMaxTracks) return nullptr;
    if (size_t(track) >= _tracks.size()) _tracks.resize(size_t(track) + 1);
    return &_tracks[size_t(track)];
}

const AnimationState::Track* AnimationState::_track(int track) const {
    if (track < 0 || size_t(track) >= _tracks.size()) return nullptr;
    return &_tracks[size_t(track)];
}

AnimationState::Entry AnimationState::_makeEntry(const AnimationData& animation, bool loop, float delay) const {
    Entry e;
    e.animation = &animation;
    e.loop = loop;
    // A negative, infinite or NaN delay becomes 0, so the countdown in _advance() always starts
    // from a usable number.
    e.delay = std::isfinite(delay) ? std::max(0.f, delay) : 0.f;
    // keyAt() returns -1 or more, so -2 matches no key and the first apply() handles every
    // attachment timeline.
    e.appliedKeys.assign(animation.attachments.size(), -2);
    return e;
}

// Replaces the current entry at once and drops the queue. The return value is the duration, or 0
// when the track or name is refused and nothing changes.
float AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    if (!_checkTrack(track, "setAnimation")) return 0.f;
    const AnimationData* animation = _data->findAnimation(name);
    if (!animation) {
        VQ_WARN("Skeleton '%s' has no animation '%s'; the animation is unchanged.", _data->getSourceName().c_str(),
                name.c_str());
        return 0.f;
    }
    Track& t = *_track(track);
    t.current = _makeEntry(*animation, loop, 0.f);
    t.hasCurrent = true;
    t.queue.clear();
    t.nextDue = false;
    // Completions of the replaced animation that update() has yet to report are dropped.
    ++t.generation;
    return animation->duration;
}

float AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!_checkTrack(track, "addAnimation")) return 0.f;
    const AnimationData* animation = _data->findAnimation(name);
    if (!animation) {
        VQ_WARN("Skeleton '%s' has no animation '%s'; nothing is queued.", _data->getSourceName().c_str(), name.c_str());
        return 0.f;
    }
    Track& t = *_track(track);
    // Must be read before the push, as it tests for an empty queue. If nothing is playing or a
    // one-shot has already finished, no further end will come to start the countdown, so it starts
    // here. Otherwise _advance() starts it at the next end of a pass.
    const bool lastHasEnded = t.queue.empty() && (!t.hasCurrent || (!t.current.loop && t.current.completed));
    t.queue.push_back(_makeEntry(*animation, loop, delay));
    if (lastHasEnded && !t.nextDue) {
        t.nextDue = true;
        t.untilNext = t.queue.front().delay;
    }
    return animation->duration;
}

void AnimationState::clearTrack(int track) {
    // Checked by hand because the non-const _track() would create the track.
    Track* t = track >= 0 && size_t(track) < _tracks.size() ? &_tracks[size_t(track)] : nullptr;
    if (!t) return;
    t->hasCurrent = false;
    t->current = Entry();
    t->queue.clear();
    t->nextDue = false;
    ++t->generation;
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(int(i));
}

const AnimationData* AnimationState::getCurrent(int track) const {
    const Track* t = _track(track);
    return t && t->hasCurrent ? t->current.animation : nullptr;
}

bool AnimationState::isLooping(int track) const {
    const Track* t = _track(track);
    return t && t->hasCurrent && t->current.loop;
}

float AnimationState::getTrackTime(int track) const {
    const Track* t = _track(track);
    return t && t->hasCurrent ? t->current.trackTime : 0.f;
}

float AnimationState::getAnimationTime(int track) const {
    const Track* t = _track(track);
    return t && t->hasCurrent ? t->current.animationTime : 0.f;
}

void AnimationState::setTrackTime(int track, float seconds) {
    Track* t = track >= 0 && size_t(track) < _tracks.size() ? &_tracks[size_t(track)] : nullptr;
    VQ_FAIL_COND_MSG(!t || !t->hasCurrent, "Skeleton: setTrackTime on track %d, which plays nothing; ignored.", track);
    VQ_FAIL_COND_MSG(!std::isfinite(seconds), "Skeleton: setTrackTime with a time that is not a number; ignored.");
    Entry& e = t->current;
    const float d = e.animation->duration;
    e.trackTime = seconds;
    if (e.loop && d > 0.f) {
        // fmod keeps the sign of its argument: with a duration of 2, -0.5 stays -0.5 and is then
        // lifted to 1.5.
        e.animationTime = std::fmod(seconds, d);
        if (e.animationTime < 0.f) e.animationTime += d;
    } else {
        e.animationTime = std::clamp(seconds, 0.f, d);
        // Seeking to the end marks a one-shot as completed without reporting it to the listener;
        // seeking back clears the mark.
        e.completed = !e.loop && seconds >= d;
    }
    if (e.completed && !t->nextDue && !t->queue.empty()) {
        t->nextDue = true;
        t->untilNext = t->queue.front().delay;
    }
}

// The queue must not be empty. The generation stays the same, so the completion of the animation
// that just ended still reaches the listener.
void AnimationState::_startNext(Track& track) {
    track.current = std::move(track.queue.front());
    track.queue.pop_front();
    track.hasCurrent = true;
    track.nextDue = false;
}

// Repeatedly steps to the nearest of three events: the time runs out, the pass ends, or the next
// entry is due. A one-second loop at 0.75 moved by 1.5 ends a pass after 0.25 and another after 1,
// then stops at 0.25. Time left over after kMaxPassesPerUpdate passes is dropped. Delays count
// down in both directions of play.
void AnimationState::_advance(int trackIndex, Track& t, float delta, std::vector<Completion>& completions) {
    const float dir = delta > 0.f ? 1.f : -1.f;
    float left = std::fabs(delta);
    int passes = 0;
    bool zeroLengthDone = false;
    while (left > 0.f && (t.hasCurrent || t.nextDue) && passes < kMaxPassesPerUpdate) {
        if (!t.hasCurrent) {
            // An empty track waiting for its first queued entry.
            if (left < t.untilNext) {
                t.untilNext -= left;
                return;
            }
            left -= t.untilNext;
            _startNext(t);
            zeroLengthDone = false;
            continue;
        }
        Entry& e = t.current;
        const float d = e.animation->duration;
        float toEnd = kNever;
        if (d <= 0.f) {
            // A zero-length animation ends without using up time, so it may do so only once per
            // update; otherwise a loop of it would spend all the passes.
            if (!zeroLengthDone && (e.loop || !e.completed)) toEnd = 0.f;
        } else if (e.loop) {
            // At the seam of a loop the end and the start are the same place: leaving
            // it is not a pass, arriving at it is.
            if (dir > 0.f && e.animationTime >= d) e.animationTime = 0.f;
            // Playing backwards from 0 starts at the end, so a whole duration lies ahead instead
            // of an immediate pass.
            if (dir < 0.f && e.animationTime <= 0.f) e.animationTime = d;
            toEnd = dir > 0.f ? d - e.animationTime : e.animationTime;
        } else if (!e.completed) {
            // Played backwards, a one-shot completes on reaching 0.
            toEnd = dir > 0.f ? d - e.animationTime : e.animationTime;
        }
        const float toNext = t.nextDue ? t.untilNext : kNever;
        const float step = std::min({left, toEnd, toNext});
        // The step is a copy of the smallest value, so the comparison is exact and needs no
        // tolerance. If the next entry comes due first, the pass is cut short and not reported.
        const bool reachesEnd = toEnd <= step;

        e.trackTime += dir * step;
        e.animationTime = std::clamp(e.animationTime + dir * step, 0.f, std::max(0.f, d));
        left -= step;
        if (t.nextDue) t.untilNext -= step;

        if (reachesEnd) {
            ++passes;
            ++e.passes;
            completions.push_back({trackIndex, t.generation, e.animation->name, e.passes});
            if (d <= 0.f) zeroLengthDone = true;
            if (e.loop) {
                // Put exactly on the seam, so rounding errors do not build up from pass to pass.
                if (d > 0.f) e.animationTime = dir > 0.f ? 0.f : d;
            } else {
                e.completed = true;
            }
            if (!t.nextDue && !t.queue.empty()) {
                t.nextDue = true;
                t.untilNext = t.queue.front().delay;
            }
        }
        // Has to come last, because e refers to t.current and would name the new entry afterwards.
        // The new entry gets the remaining time: a one-shot 0.1 from its end, moved by 0.25 with
        // no delay queued, leaves 0.15 for its follower.
        if (t.nextDue && t.untilNext <= 0.f) {
            _startNext(t);
            zeroLengthDone = false;
        }
    }
}

void AnimationState::update(float dt) {
    const float delta = dt * _timeScale;
    // A zero step changes nothing, so even a zero-length animation does not complete while the
    // time scale is 0.
    if (!std::isfinite(delta) || delta == 0.f) return;
    std::vector<Completion> completions;
    for (size_t i = 0; i < _tracks.size(); ++i) _advance(int(i), _tracks[i], delta, completions);
    for (const Completion& c : completions) {
        // A listener may set or clear tracks; the remaining reports of a track it changed are then
        // skipped.
        if (size_t(c.track) >= _tracks.size() || _tracks[size_t(c.track)].generation != c.generation) continue;
        // A copy: the listener may replace itself while it runs.
        CompleteListener listener = _listener;
        if (listener) listener(c.track, c.animation, c.loopCount);
    }
}

void AnimationState::apply(SkeletonPose& pose) {
    const bool anyPlaying = std::any_of(_tracks.begin(), _tracks.end(), [](const Track& t) { return t.hasCurrent; });
    // With no track playing the pose is left alone, so clearing the tracks freezes the last pose
    // and does not reset it.
    if (!anyPlaying) return;
    pose.setBonesToSetupPose();
    const auto& setupBones = _data->getBones();
    auto& bones = pose.getBones();
    auto& slots = pose.getSlots();
    for (Track& t : _tracks) {
        if (!t.hasCurrent) continue;
        Entry& e = t.current;
        const float time = e.animationTime;
        for (const BoneTimeline& timeline : e.animation->bones)
            applyBoneTimeline(timeline, time, setupBones[size_t(timeline.bone)], bones[size_t(timeline.bone)]);
        for (size_t i = 0; i < e.animation->attachments.size(); ++i) {
            const AttachmentTimeline& timeline = e.animation->attachments[i];
            const int key = keyAt(timeline.keys, time);
            // Attachments are written only when the key changes, so one set from elsewhere lasts
            // until the next key. The memory belongs to the entry and not to the pose, so a state
            // should drive a single pose.
            if (key == e.appliedKeys[i]) continue;
            e.appliedKeys[i] = key;
            // Going back before the first key leaves the slot's attachment as it was.
            if (key >= 0) slots[size_t(timeline.slot)].attachment = timeline.keys[size_t(key)].attachment;
        }
    }
}

}  // namespace engine
