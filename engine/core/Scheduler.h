#pragma once
// Timers and per-frame updates, stepped once a frame by the director.
//
// Callbacks are registered for a target (usually a Node, which passes itself)
// under a string key; scheduling a key that is still pending for the same
// target replaces the old callback. A target's callbacks can be paused and
// resumed as a whole. Callbacks may schedule and unschedule anything,
// themselves included, while they run; a callback scheduled during a frame
// gets its first tick in the next frame. A target that is a Ref is retained
// while its callback runs.
//
// Catching up: after a long frame a one-shot callback fires once; a repeating
// callback fires once for each whole interval that elapsed, at most
// MAX_CATCH_UP_FIRES times in one frame (the rest of the backlog is dropped).
// A callback that pauses its own target stops the catch-up at once: the rest
// of the frame's backlog is dropped, and after resume the next fire comes a
// whole interval later. An interval of 0 fires once every frame with that
// frame's dt.
//
// performFunctionInMainThread is the one thread-safe entry: functions queued
// from any thread run at the start of the next frame, in queue order.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = 0xffffffffu;
    static constexpr int MAX_CATCH_UP_FIRES = 16;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Fires repeat + 1 times (REPEAT_FOREVER: forever): first after delay when
    /// delay > 0, otherwise after interval; then every interval seconds.
    /// keepAlive (may be null) is retained while the callback runs.
    void schedule(const Callback& callback, const void* target, Ref* keepAlive, float interval,
                  unsigned int repeat, float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    /// Calls callback(dt) every frame, before the timers, in order of registration.
    void scheduleUpdate(const Callback& callback, const void* target, Ref* keepAlive, bool paused);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    /// Pauses/resumes the target's timers and update. No-op for unknown targets.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Thread-safe. fn runs on the main thread during the next frame.
    void performFunctionInMainThread(std::function<void()> fn);
    /// Runs the queued main-thread functions (the director calls this first in a frame).
    void runFunctionsInMainThread();

    /// Steps updates, then timers (the director calls this once a frame).
    void update(float dt);

    /// Drops every timer, update and queued function.
    void unscheduleAll();
    size_t getTimerCount() const { return _timers.size(); }

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetState {
        bool paused = false;
        int entries = 0;
    };
    void _retainTarget(const void* target, bool paused);
    void _releaseTarget(const void* target);
    bool _tickTimer(Timer& timer, float dt);

    std::vector<std::shared_ptr<Timer>> _timers;         // in order of scheduling
    std::vector<std::shared_ptr<UpdateEntry>> _updates;  // in order of registration
    std::unordered_map<const void*, TargetState> _targets;
    uint64_t _frame = 0;

    std::mutex _mainThreadMutex;
    std::vector<std::function<void()>> _mainThreadQueue;
};

}  // namespace engine
