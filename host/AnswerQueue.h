#pragma once
// Timed delivery of the host's events. The host posts each event with the
// latency after which a phone's host would answer; the queue hands it to the
// deliver function when that time has passed, in due order (equal times in
// posting order). Between events the queue also calls a tick function, with
// which the host fires due local notifications.
//
// Two kinds: WorkerAnswerQueue runs on its own thread on real time (the
// program); ClockAnswerQueue runs inside the engine's scheduler on frame time,
// so tests on the virtual clock see answers after exact latencies.

#include <cstdint>
#include <functional>
#include <string>

namespace vqhost {

struct HostEvent {
    std::string module;
    std::string event;
    std::string data;
};

class AnswerQueue {
public:
    using Deliver = std::function<void(const HostEvent&)>;
    using Tick = std::function<void()>;

    virtual ~AnswerQueue() = default;
    /// Thread-safe. delaySeconds < 0 counts as 0.
    virtual void post(const HostEvent& event, double delaySeconds) = 0;
    /// Events posted and not yet delivered.
    virtual size_t pending() const = 0;
};

/// A pending event with its due time; ordered by due time, then by posting.
struct TimedEvent {
    double due = 0.0;
    uint64_t sequence = 0;
    HostEvent event;
    bool operator<(const TimedEvent& other) const {
        return due != other.due ? due < other.due : sequence < other.sequence;
    }
};

}  // namespace vqhost
