#pragma once
// Base classes of the action system. An action changes its target over time;
// the ActionManager steps every running action once per frame.
//
// An action object runs on one node at a time: running an action that is
// already running elsewhere logs an error and is ignored — clone() it first.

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

    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is stopped; clears the target.
    virtual void stop();
    virtual bool isDone() const;
    /// Advances by dt seconds (called once a frame by the manager).
    virtual void step(float dt);
    /// Applies progress t in [0, 1] (interval actions) or runs (instant actions).
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float _duration = 0.f;
};

}  // namespace engine
