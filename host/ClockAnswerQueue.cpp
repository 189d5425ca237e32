/*
 * Keeps events sorted by due time on a clock that is the sum of the frames' dt. post() stamps an
 * event with that clock plus its delay; _update() advances the clock, takes out what is due,
 * delivers it and then ticks.
 */
#include "host/ClockAnswerQueue.h"

#include <algorithm>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace vqhost {

namespace {
// A small allowance, so an answer due after whole frames is not a frame late from rounding.
constexpr double kFrameRounding = 1e-6;
}  // namespace

ClockAnswerQueue::ClockAnswerQueue(Deliver deliver, Tick tick)
    : _deliver(std::move(deliver)), _tick(std::move(tick)) {
    engine::Director::getInstance()->getScheduler()->scheduleUpdate([this](float dt) { _update(dt); }, this,
                                                                    nullptr, false);
}

ClockAnswerQueue::~ClockAnswerQueue() {
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void ClockAnswerQueue::post(const HostEvent& event, double delaySeconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    _events.insert({_elapsed + std::max(0.0, delaySeconds), _sequence++, event});
}

size_t ClockAnswerQueue::pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _events.size();
}

void ClockAnswerQueue::_update(float dt) {
    std::vector<HostEvent> due;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _elapsed += dt;
        while (!_events.empty() && _events.begin()->due <= _elapsed + kFrameRounding) {
            due.push_back(_events.begin()->event);
            _events.erase(_events.begin());
        }
    }
    // Delivered after the lock is released, because a receiver may post a new event and would
    // otherwise block on the same mutex. Such an event waits for the next frame at the earliest,
    // even with no delay.
    for (const HostEvent& event : due) _deliver(event);
    if (_tick) _tick();
}

}  // namespace vqhost
