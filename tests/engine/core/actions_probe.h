/*
 * Counts starts, stops and final updates and keeps each update value, so a test can hold on to the
 * probe and check how often a composite drove its child.
 */
#pragma once
// An interval action that records what its owner does to it.

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine::testing {

class ProbeAction : public ActionInterval {
public:
    static ProbeAction* create(float duration) { return createAutoreleased<ProbeAction>(duration); }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
    }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    void update(float t) override {
        updates.push_back(t);
        // The comparison is exact: an owner that stops just short of 1 has not ended the pass.
        if (t == 1.f) ++ends;
    }
    // Copies get the duration but fresh counters, so they never add to the original's counts.
    ProbeAction* clone() const override { return withTag(create(_duration)); }
    ProbeAction* reverse() const override { return create(_duration); }

    int starts = 0;
    int stops = 0;
    /// update(1) calls.
    int ends = 0;
    std::vector<float> updates;

protected:
    VQ_CREATABLE;
    ProbeAction() = default;
    bool init(float duration) { return initWithDuration(duration); }
};

}  // namespace engine::testing
