#pragma once
// Answer queue on the engine's frame time: a per-frame update on the
// director's scheduler counts the frames' dt and delivers due events (and
// ticks) on the main thread. Nothing moves while the director does not run
// frames, so on the virtual clock a test sees an answer after exactly its
// latency. The destructor removes the update.

#include <mutex>
#include <set>

#include "host/AnswerQueue.h"

namespace vqhost {

class ClockAnswerQueue : public AnswerQueue {
public:
    ClockAnswerQueue(Deliver deliver, Tick tick);
    ~ClockAnswerQueue() override;
    ClockAnswerQueue(const ClockAnswerQueue&) = delete;
    ClockAnswerQueue& operator=(const ClockAnswerQueue&) = delete;

    void post(const HostEvent& event, double delaySeconds) override;
    size_t pending() const override;

private:
    void _update(float dt);

    Deliver _deliver;
    Tick _tick;
    mutable std::mutex _mutex;
    std::multiset<TimedEvent> _events;
    double _elapsed = 0.0;
    uint64_t _sequence = 0;
};

}  // namespace vqhost
