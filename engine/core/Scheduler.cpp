/*
 * Steps timers and per-frame callbacks and runs functions queued from other threads. Ordered lists
 * hold the entries, while a map keeps one pause flag and one entry count per target, so code that
 * adds or removes entries must keep that count in step. update() walks a copy of each list, which
 * lets callbacks change the real lists, and the cancelled flag makes the walk skip entries removed
 * meanwhile. Removal keeps the entry in a local until the bookkeeping is done, because destroying
 * a callback can run code that calls back into the scheduler.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace engine {

// Shared ownership lets a timer outlive its place in the list while update() or a removal still
// holds it. The target is only an identity to compare and is never dereferenced here.
struct Scheduler::Timer {
    const void* target = nullptr;
    Ref* keepAlive = nullptr;
    std::string key;
    Callback callback;
    float interval = 0.f;
    float delay = 0.f;
    unsigned int repeat = 0;
    bool useDelay = false;
    // Time carried over towards the next fire. It is a double, so that adding many small float
    // steps loses little precision.
    double elapsed = 0.0;
    unsigned int timesExecuted = 0;
    bool cancelled = false;
    uint64_t scheduledInFrame = 0;

    bool forever() const { return repeat == REPEAT_FOREVER; }
    // The first fire is not a repeat: with repeat = 2 the timer is finished once timesExecuted
    // reaches 3.
    bool finished() const { return !forever() && timesExecuted > repeat; }
};

struct Scheduler::UpdateEntry {
    const void* target = nullptr;
    Ref* keepAlive = nullptr;
    Callback callback;
    bool cancelled = false;
    uint64_t scheduledInFrame = 0;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
}

// The paused argument counts only for a target's first entry. If a paused target gets a second
// timer with paused = false, it stays paused.
void Scheduler::_retainTarget(const void* target, bool paused) {
    auto [it, inserted] = _targets.try_emplace(target);
    if (inserted) it->second.paused = paused;
    ++it->second.entries;
}

// When the last entry goes, the pause flag goes with it, so a later registration starts from its
// own paused argument.
void Scheduler::_releaseTarget(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    if (--it->second.entries <= 0) _targets.erase(it);
}

void Scheduler::schedule(const Callback& callback, const void* target, Ref* keepAlive, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    VQ_FAIL_COND_MSG(!callback, "Scheduler::schedule: empty callback for key '%s'.", key.c_str());
    VQ_FAIL_COND_MSG(!target, "Scheduler::schedule: no target for key '%s'.", key.c_str());
    // A pending callback under the same key is replaced; its closure dies
    // after this function so it may safely own things that unschedule.
    std::shared_ptr<Timer> replaced;
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if ((*it)->target == target && (*it)->key == key && !(*it)->cancelled) {
            replaced = *it;
            replaced->cancelled = true;
            _timers.erase(it);
            break;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->keepAlive = keepAlive;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.f, interval);
    timer->delay = std::max(0.f, delay);
    timer->repeat = repeat;
    // Tells a first fire after the delay from one after the interval; _tickTimer clears it once
    // the delay has passed.
    timer->useDelay = delay > 0.f;
    // update() increments the counter before it walks the lists. A timer made during frame 5 is
    // stamped 5 and skipped there, and one made between frames 5 and 6 runs in frame 6.
    timer->scheduledInFrame = _frame;
    _timers.push_back(std::move(timer));
    if (replaced) {
        // The target keeps its entry count: one timer out, one in. Keep the pause state.
        return;
    }
    _retainTarget(target, paused);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    // Keeps the callback alive past the erase and the count change. A running callback can also
    // remove its own timer this way, since update() holds another reference.
    std::shared_ptr<Timer> removed;
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if ((*it)->target == target && (*it)->key == key && !(*it)->cancelled) {
            removed = *it;
            removed->cancelled = true;
            _timers.erase(it);
            _releaseTarget(target);
            break;
        }
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    if (_targets.find(target) == _targets.end()) return;
    // Both lists collect the removed entries so that no callback is destroyed while the loops are
    // still using iterators.
    std::vector<std::shared_ptr<Timer>> removedTimers;
    std::vector<std::shared_ptr<UpdateEntry>> removedUpdates;
    for (auto it = _timers.begin(); it != _timers.end();) {
        if ((*it)->target == target) {
            (*it)->cancelled = true;
            removedTimers.push_back(std::move(*it));
            it = _timers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _updates.begin(); it != _updates.end();) {
        if ((*it)->target == target) {
            (*it)->cancelled = true;
            removedUpdates.push_back(std::move(*it));
            it = _updates.erase(it);
        } else {
            ++it;
        }
    }
    // All entries of the target are gone, so its state is dropped in one step instead of counting
    // down.
    _targets.erase(target);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(_timers.begin(), _timers.end(), [&](const std::shared_ptr<Timer>& t) {
        return t->target == target && t->key == key && !t->cancelled;
    });
}

void Scheduler::scheduleUpdate(const Callback& callback, const void* target, Ref* keepAlive, bool paused) {
    VQ_FAIL_COND_MSG(!callback || !target, "Scheduler::scheduleUpdate: no callback or target.");
    // Unlike a timer key, a second registration does not replace the first: the existing callback
    // stays and the new one is ignored.
    if (isUpdateScheduled(target)) return;
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->keepAlive = keepAlive;
    entry->callback = callback;
    entry->scheduledInFrame = _frame;
    _updates.push_back(std::move(entry));
    _retainTarget(target, paused);
}

void Scheduler::unscheduleUpdate(const void* target) {
    std::shared_ptr<UpdateEntry> removed;
    for (auto it = _updates.begin(); it != _updates.end(); ++it) {
        if ((*it)->target == target) {
            removed = *it;
            removed->cancelled = true;
            _updates.erase(it);
            _releaseTarget(target);
            break;
        }
    }
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return std::any_of(_updates.begin(), _updates.end(),
                       [&](const std::shared_ptr<UpdateEntry>& e) { return e->target == target; });
}

void Scheduler::pauseTarget(const void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = false;
}

// A target without entries counts as not paused. _tickTimer relies on this when a callback has
// just removed its target's last entry.
bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_mainThreadMutex);
    _mainThreadQueue.push_back(std::move(fn));
}

void Scheduler::runFunctionsInMainThread() {
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard<std::mutex> lock(_mainThreadMutex);
        // Swapping under the lock lets the functions run without it, so one of them can queue
        // another without deadlocking on the mutex.
        queue.swap(_mainThreadQueue);
    }
    // Functions queued while these run wait for the next frame.
    for (auto& fn : queue) fn();
}

namespace {
// Frame times are floats: six frames of 1/60 s may sum to a hair under 0.1 s.
// A timer due within this margin fires in this frame rather than the next.
constexpr double kDueTolerance = 1e-5;
}  // namespace

bool Scheduler::_tickTimer(Timer& timer, float dt) {
    // Returns true when the timer is used up. Every fire re-checks cancellation,
    // because the callback may unschedule or replace its own key.
    timer.elapsed += dt;
    auto fire = [&](float value) {
        ++timer.timesExecuted;
        timer.callback(value);
        // The flag is read after the call, and a true result makes _tickTimer return at once, so a
        // cancelled timer gets no further catch-up fires.
        return timer.cancelled || timer.finished();
    };
    // A callback that paused its target ends the frame's catch-up: a paused
    // node's time does not run, so the backlog behind the pause is gone.
    auto pausedByCallback = [&] {
        if (!isTargetPaused(timer.target)) return false;
        timer.elapsed = 0.0;
        return true;
    };
    int fires = 0;
    if (timer.useDelay) {
        if (timer.elapsed + kDueTolerance < timer.delay) return false;
        // Time beyond the delay counts towards the first interval: with a delay of 0.5 and 0.7
        // elapsed, 0.2 is carried on. The clamp covers a fire that the tolerance let through
        // slightly early.
        timer.elapsed = std::max(0.0, timer.elapsed - timer.delay);
        timer.useDelay = false;
        if (fire(timer.delay)) return true;
        ++fires;
        if (pausedByCallback()) return false;
        // With no interval, the delayed fire is the only one in this frame. Falling through would
        // fire a second time below.
        if (timer.interval <= 0.f) {
            timer.elapsed = 0.0;
            return false;
        }
    }
    if (timer.interval <= 0.f) {
        const float value = static_cast<float>(timer.elapsed);
        timer.elapsed = 0.0;
        return fire(value);
    }
    // With an interval of 0.1 and 0.35 elapsed, this fires three times and leaves about 0.05 for
    // the next frame.
    while (timer.elapsed + kDueTolerance >= timer.interval) {
        if (fires >= MAX_CATCH_UP_FIRES) {
            // Drops the whole intervals still owed but keeps the fraction, so later fires stay on
            // the timer's rhythm. The delayed first fire counts towards the cap too.
            timer.elapsed = std::fmod(timer.elapsed, static_cast<double>(timer.interval));
            break;
        }
        timer.elapsed = std::max(0.0, timer.elapsed - timer.interval);
        if (fire(timer.interval)) return true;
        ++fires;
        if (pausedByCallback()) break;
    }
    return false;
}

void Scheduler::update(float dt) {
    ++_frame;
    if (!_updates.empty()) {
        // Copying the shared pointers keeps the iteration valid and each entry alive, even if its
        // callback unschedules it.
        const std::vector<std::shared_ptr<UpdateEntry>> updates = _updates;
        for (const auto& entry : updates) {
            if (entry->cancelled || entry->scheduledInFrame >= _frame) continue;
            if (isTargetPaused(entry->target)) continue;
            RefPtr<Ref> keep(entry->keepAlive);
            entry->callback(dt);
        }
    }
    if (!_timers.empty()) {
        const std::vector<std::shared_ptr<Timer>> timers = _timers;
        for (const auto& timer : timers) {
            if (timer->cancelled || timer->scheduledInFrame >= _frame) continue;
            if (isTargetPaused(timer->target)) continue;
            RefPtr<Ref> keep(timer->keepAlive);
            const bool done = _tickTimer(*timer, dt);
            // A callback that rescheduled its own key has cancelled this timer. Unscheduling by
            // key would then remove the replacement, so only a timer that is still listed is taken
            // out.
            if (done && !timer->cancelled) {
                unschedule(timer->key, timer->target);
            }
        }
    }
}

void Scheduler::unscheduleAll() {
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<std::shared_ptr<UpdateEntry>> updates;
    std::vector<std::function<void()>> queue;
    timers.swap(_timers);
    updates.swap(_updates);
    // Marks entries that an update() further up the call stack may still have in its copy, so they
    // do not fire after this.
    for (auto& t : timers) t->cancelled = true;
    for (auto& u : updates) u->cancelled = true;
    _targets.clear();
    {
        std::lock_guard<std::mutex> lock(_mainThreadMutex);
        queue.swap(_mainThreadQueue);
    }
}

}  // namespace engine
