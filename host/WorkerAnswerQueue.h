#pragma once
// Answer queue on its own thread and the system's steady clock: events are
// delivered from that thread, as a phone's host answers from its own threads.
// The tick runs at least every tickInterval seconds. The destructor stops and
// joins the thread; events still pending are dropped.

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "host/AnswerQueue.h"

namespace vqhost {

class WorkerAnswerQueue : public AnswerQueue {
public:
    static constexpr double DEFAULT_TICK_INTERVAL = 0.5;

    WorkerAnswerQueue(Deliver deliver, Tick tick, double tickInterval = DEFAULT_TICK_INTERVAL);
    ~WorkerAnswerQueue() override;

    void post(const HostEvent& event, double delaySeconds) override;
    size_t pending() const override;

private:
    void _run();
    double _now() const;

    Deliver _deliver;
    Tick _tick;
    double _tickInterval;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::multiset<TimedEvent> _events;
    uint64_t _sequence = 0;
    bool _stopping = false;
    std::thread _thread;  // last: starts after everything it uses exists
};

}  // namespace vqhost
