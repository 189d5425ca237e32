#pragma once
// Actions made of actions: DelayTime, Sequence, Spawn, Repeat, RepeatForever.
//
// Sequence and Spawn take their children as plain arguments (type-checked, no
// terminator needed) or as a vector:
//
//   node->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([] { ... })));
//   node->runAction(Spawn::create(std::vector<FiniteTimeAction*>{moveAction, fadeAction}));
//
// A trailing nullptr (the null-terminated habit) is accepted and ignored; a
// child that is null at run time (a failed create) is skipped with an error
// log. The children are retained; each child object may appear in one
// composite only (clone() it to use it twice).
//
// Timing: a step that passes several children's ends completes them all, in
// order, in that one step, each with exactly one update(1). Under an
// overshooting easing (back, elastic) a Sequence plays its first child before
// its start and its last child past its end, as a single eased action would;
// the children in between are clamped and a finished child never rewinds.
// A Spawn passes the overshoot to its longest children; a Repeat clamps its
// last pass.

#include <type_traits>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

/// Waits. Its own reverse.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override;
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    VQ_CREATABLE;
    DelayTime() = default;
    bool init(float duration) { return initWithDuration(duration); }
};

namespace detail {
inline void appendAction(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}
inline void appendAction(std::vector<FiniteTimeAction*>& list, FiniteTimeAction* action) { list.push_back(action); }
}  // namespace detail

/// Runs its children one after another; lasts the sum of their durations.
/// No children: an instant that does nothing. Reverse: the reversed children in
/// reverse order.
class Sequence : public ActionInterval {
public:
    template <class... Actions>
        requires(std::is_convertible_v<Actions, FiniteTimeAction*> && ...)
    static Sequence* create(Actions... actions) {
        std::vector<FiniteTimeAction*> list;
        (detail::appendAction(list, actions), ...);
        return create(list);
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// Scales every child's duration by the same factor.
    void setDuration(float duration) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

    size_t getActionCount() const { return _actions.size(); }
    FiniteTimeAction* getActionAt(size_t index) const { return _actions.at(index).get(); }

protected:
    VQ_CREATABLE;
    Sequence() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

private:
    void _measure();

    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<float> _ends;  // seconds from the start at which each child ends
    size_t _current = 0;
    bool _currentStarted = false;
};

/// Runs its children together; lasts as long as the longest. A shorter child
/// finishes (update(1), stop) at its own end and then holds its end state.
/// Reverse: the reversed children, each shorter one delayed so that it ends
/// with the longest.
class Spawn : public ActionInterval {
public:
    template <class... Actions>
        requires(std::is_convertible_v<Actions, FiniteTimeAction*> && ...)
    static Spawn* create(Actions... actions) {
        std::vector<FiniteTimeAction*> list;
        (detail::appendAction(list, actions), ...);
        return create(list);
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// Scales every child's duration by the same factor.
    void setDuration(float duration) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

    size_t getActionCount() const { return _actions.size(); }

protected:
    VQ_CREATABLE;
    Spawn() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

private:
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<bool> _finished;
};

/// Runs its child times times in a row (0 times: an instant that does nothing);
/// lasts times × the child's duration. Every pass restarts the child
/// (startWithTarget) and ends it with exactly one update(1). Reverse: the
/// reversed child, as often.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    /// Scales the child's duration to fit.
    void setDuration(float duration) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }
    unsigned int getTimes() const { return _times; }
    /// Passes completed since start.
    unsigned int getCompletedPasses() const { return _pass; }

protected:
    VQ_CREATABLE;
    Repeat() = default;
    bool init(FiniteTimeAction* action, unsigned int times);

private:
    RefPtr<FiniteTimeAction> _inner;
    unsigned int _times = 0;
    unsigned int _pass = 0;
};

/// Runs its child again and again, never done (stop it, or remove the node).
/// Time left over when a pass ends in the middle of a frame goes to the next
/// pass, unless that pass paused its node or took it off the scene (then the
/// leftover is dropped); a child of duration 0 runs once per frame. Reverse:
/// repeats the reversed child.
class RepeatForever : public Action {
public:
    /// At most this many passes run in one step (a huge dt over a tiny child).
    static constexpr unsigned int MAX_PASSES_PER_STEP = 1000;

    static RepeatForever* create(ActionInterval* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    ActionInterval* getInnerAction() const { return _inner.get(); }
    /// Passes completed since start.
    unsigned int getCompletedPasses() const { return _passes; }

protected:
    VQ_CREATABLE;
    RepeatForever() = default;
    bool init(ActionInterval* action);

private:
    RefPtr<ActionInterval> _inner;
    unsigned int _passes = 0;
};

}  // namespace engine
