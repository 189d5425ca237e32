#pragma once
// Base classes of the action system. An action changes its target over time;
// the ActionManager steps every running action once per frame.
//
// An action object runs on one node at a time: running an action that is
// already running elsewhere logs an error and is ignored — clone() it first.
//
// Actions never retain their target (the node owns its actions through the
// manager, not the other way round); the manager keeps the target alive while
// its actions step. stop() clears the target, so a composite action that sees
// its target vanish in the middle of an update (a CallFunc stopped it) returns
// at once instead of driving the rest of its children.

#include <cstddef>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    /// A fresh copy, not running, with the same parameters and tag.
    virtual Action* clone() const = 0;
    /// The opposite action where it makes sense; otherwise a clone (logged).
    virtual Action* reverse() const = 0;

    /// Remembers the target and resets the action's progress.
    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is stopped; clears the target.
    virtual void stop();
    /// The base action is done at once.
    virtual bool isDone() const;
    /// Advances by dt seconds (called once a frame by the manager).
    virtual void step(float dt);
    /// Applies progress t in [0, 1] (interval actions) or runs (instant actions).
    /// Eased progress may leave [0, 1] (back and elastic curves overshoot).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    /// Logs that kind has no meaningful reverse; reverse() then returns a clone.
    static void logNoReverse(const char* kind);
    /// Gives a fresh copy this action's tag (clone() helper); null passes through.
    template <class T>
    T* withTag(T* copy) const {
        if (copy) copy->setTag(_tag);
        return copy;
    }

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;

private:
    friend class ActionManager;
    /// Set while the action sits in a manager's list (one node at a time).
    bool _scheduled = false;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    /// Seconds, clamped to >= 0. Composite actions scale their children to fit.
    virtual void setDuration(float duration);
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float _duration = 0.f;
};

}  // namespace engine
