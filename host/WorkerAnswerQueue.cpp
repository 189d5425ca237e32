/*
 * Runs one thread that sleeps until the next event or tick is due, then hands events to the
 * deliver callback and calls tick. post may be called from other threads; it adds to the ordered
 * set under the mutex and wakes the worker, which works out its sleep anew.
 */
#include "host/WorkerAnswerQueue.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vqhost {

WorkerAnswerQueue::WorkerAnswerQueue(Deliver deliver, Tick tick, double tickInterval)
    : _deliver(std::move(deliver)), _tick(std::move(tick)), _tickInterval(tickInterval),
      _thread(&WorkerAnswerQueue::_run, this) {}

WorkerAnswerQueue::~WorkerAnswerQueue() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the mutex, so the worker cannot miss it between testing the flag and starting
        // to wait.
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

double WorkerAnswerQueue::_now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void WorkerAnswerQueue::post(const HostEvent& event, double delaySeconds) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A negative delay counts as none. The sequence number records the order of posting.
        _events.insert({_now() + std::max(0.0, delaySeconds), _sequence++, event});
    }
    _wake.notify_all();
}

size_t WorkerAnswerQueue::pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _events.size();
}

void WorkerAnswerQueue::_run() {
    double nextTick = _now();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        const double now = _now();
        std::vector<HostEvent> due;
        while (!_events.empty() && _events.begin()->due <= now) {
            due.push_back(_events.begin()->event);
            _events.erase(_events.begin());
        }
        const bool tickDue = now >= nextTick;
        if (!due.empty() || tickDue) {
            // The callbacks run without the lock, so they can call post or pending without a
            // deadlock.
            lock.unlock();
            for (const HostEvent& event : due) _deliver(event);
            if (tickDue && _tick) _tick();
            lock.lock();
            // Counted from this round's time, so missed ticks are not made up in a burst.
            if (tickDue) nextTick = now + _tickInterval;
            continue;
        }
        double wakeAt = nextTick;
        if (!_events.empty()) wakeAt = std::min(wakeAt, _events.begin()->due);
        // An early wake does no harm: the loop simply checks the times again.
        _wake.wait_for(lock, std::chrono::duration<double>(std::max(0.0, wakeAt - now)));
    }
}

}  // namespace vqhost
