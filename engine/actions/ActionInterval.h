#pragma once
// Actions that run over a duration, and actions that happen at once.
//
// Time: an interval action's progress is t = min(1, elapsed / duration), where
// elapsed sums the dt of every step since startWithTarget. The first step
// counts its dt in full: an action started between two frames has lived for
// the whole next frame when that frame steps it. A duration of 0 finishes in
// the first step with update(1). An interval action is done once elapsed has
// reached its duration; the last update it receives is exactly update(1).

#include "engine/actions/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;

    /// Seconds since start.
    float getElapsed() const { return _elapsed; }

protected:
    /// Duration in seconds (negative counts as 0).
    bool initWithDuration(float duration);

    float _elapsed = 0.f;
    bool _firstTick = true;
    /// The last step applied t = 1.
    bool _reachedEnd = false;
};

/// An action with no duration: the first step runs update(1) and it is done.
/// Subclasses do their work in update() only, so a Sequence runs them exactly once.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

    bool isDone() const override { return true; }
    void step(float dt) override;
};

}  // namespace engine
