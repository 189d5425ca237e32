/*
 * Plays other actions as one: in order, side by side, a set number of times or without end. For
 * the timed composites, update() turns the progress t into seconds or passes, finds the child or
 * children due, and hands each its own local progress; the endless repeat instead passes dt to its
 * child's step(). Child durations are read again at every start, and the parent's length is
 * derived from them. Since a child's update may stop the parent, the target is tested again before
 * going on.
 */
#include "engine/actions/ComposeActions.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

/// Children that are null (a failed create upstream) are dropped with a log line.
std::vector<RefPtr<FiniteTimeAction>> keepValid(const std::vector<FiniteTimeAction*>& actions, const char* kind) {
    // An empty list, or one holding only nulls, gives an empty result; the composite built on it
    // is still created and lasts 0 seconds.
    std::vector<RefPtr<FiniteTimeAction>> kept;
    kept.reserve(actions.size());
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]) {
            kept.emplace_back(actions[i]);
        } else {
            // The index is the position in the caller's list, not among the children kept.
            VQ_ERROR("%s::create: child %zu is null; skipped.", kind, i);
        }
    }
    return kept;
}

// Stretches all children by the same factor, so their proportions stay: 1 s and 3 s going from 4 s
// to 2 s become 0.5 s and 1.5 s. A total of 0 gives no ratio to scale by, so the children stay as
// they are. Callers measure again afterwards, because a child may not take the length asked for (a
// Repeat of 0 times stays at 0).
void scaleDurations(std::vector<RefPtr<FiniteTimeAction>>& actions, float from, float to, const char* kind) {
    if (from <= 0.f) {
        if (to > 0.f) VQ_WARN("%s::setDuration: it lasts no time, so its children cannot be stretched.", kind);
        return;
    }
    const float factor = to / from;
    for (auto& action : actions) action->setDuration(action->getDuration() * factor);
}

}  // namespace

// --- DelayTime --------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }
// Waiting needs no work here: the elapsed time counted by the base class is the whole effect.
void DelayTime::update(float) {}
DelayTime* DelayTime::clone() const { return withTag(create(_duration)); }
// Unlike clone(), the reverse() methods here do not pass the tag on.
DelayTime* DelayTime::reverse() const { return create(_duration); }

// --- Sequence ---------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    _actions = keepValid(actions, "Sequence");
    _measure();
    return true;
}

// Stores each child's end time, counted from the start of the sequence: lengths 1, 0, 2 give ends
// 1, 1, 3. An instant child shares its end with the child before it.
void Sequence::_measure() {
    _ends.clear();
    float end = 0.f;
    for (const auto& action : _actions) {
        end += action->getDuration();
        _ends.push_back(end);
    }
    _duration = end;
}

void Sequence::startWithTarget(Node* target) {
    // A child's duration may have been changed directly since init(), which would leave the stored
    // ends stale.
    _measure();
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the child in progress needs stopping: earlier ones were stopped as they ended, later
    // ones have not started.
    if (_currentStarted && _current < _actions.size()) _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!_target) return;
    const float now = t * _duration;
    while (_current < _actions.size()) {
        FiniteTimeAction* child = _actions[_current].get();
        if (!_currentStarted) {
            // Started only when its turn comes, so that it reads the state the previous child
            // left, such as the opacity a fade begins from.
            child->startWithTarget(_target);
            _currentStarted = true;
        }
        const float begin = _current == 0 ? 0.f : _ends[_current - 1];
        const float end = _ends[_current];
        const float length = end - begin;
        const bool isLast = _current + 1 == _actions.size();
        // Only t == 1 ends the last child: an overshooting easing passes t > 1
        // on the way, which the last child plays past its end like any eased action.
        const bool reached = t == 1.f || (now >= end && (!isLast || length <= 0.f));
        if (!reached) {
            if (length <= 0.f) return;  // an instant before its time (t < 0 under an easing)
            float local = (now - begin) / length;
            // Undershoot is passed on only to the first child and overshoot only to the last;
            // children in between are held within [0, 1].
            if (_current > 0) local = std::max(local, 0.f);
            if (!isLast) local = std::min(local, 1.f);
            child->update(local);
            return;
        }
        child->update(1.f);
        // The child may have stopped this sequence (a CallFunc that stops the node's actions).
        if (!_target) return;
        child->stop();
        ++_current;
        _currentStarted = false;
    }
}

void Sequence::setDuration(float duration) {
    scaleDurations(_actions, _duration, std::max(0.f, duration), "Sequence");
    _measure();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : _actions) copies.push_back(action->clone());
    return withTag(create(copies));
}

// Both the order and each child are reversed: A, B becomes reversed B, then reversed A.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) reversed.push_back((*it)->reverse());
    return create(reversed);
}

// --- Spawn ------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    _actions = keepValid(actions, "Spawn");
    _duration = 0.f;
    for (const auto& action : _actions) _duration = std::max(_duration, action->getDuration());
    return true;
}

void Spawn::startWithTarget(Node* target) {
    _duration = 0.f;
    for (const auto& action : _actions) _duration = std::max(_duration, action->getDuration());
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (auto& action : _actions) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    // The second bound covers a spawn that was never started: _finished is then still empty and no
    // child is touched.
    for (size_t i = 0; i < _actions.size() && i < _finished.size(); ++i) {
        if (!_finished[i]) {
            _finished[i] = true;
            _actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!_target) return;
    const float now = t * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        // A finished child stays at its end even if an easing takes t back below it.
        if (_finished[i]) continue;
        FiniteTimeAction* child = _actions[i].get();
        const float length = child->getDuration();
        const float local = length > 0.f ? now / length : 1.f;
        // The longest children end only with t == 1 (see Sequence::update).
        const bool longest = length >= _duration;
        const bool reached = t == 1.f || (length <= 0.f ? now >= 0.f : !longest && local >= 1.f);
        if (reached) {
            _finished[i] = true;
            child->update(1.f);
            if (!_target) return;
            child->stop();
        } else {
            child->update(local);
            if (!_target) return;
        }
    }
}

void Spawn::setDuration(float duration) {
    scaleDurations(_actions, _duration, std::max(0.f, duration), "Spawn");
    _duration = 0.f;
    for (const auto& action : _actions) _duration = std::max(_duration, action->getDuration());
}

// Children are cloned too, so the copy can run on another node while this one is running.
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : _actions) copies.push_back(action->clone());
    return withTag(create(copies));
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& action : _actions) {
        FiniteTimeAction* back = action->reverse();
        // Shorter children must end, not begin, together when played backwards. In a 4 s spawn a 1
        // s child ran from 0 to 1, so its reverse waits 3 s and runs from 3 to 4.
        const float lead = _duration - action->getDuration();
        if (back && lead > 0.f) back = Sequence::create(DelayTime::create(lead), back);
        reversed.push_back(back);
    }
    return create(reversed);
}

// --- Repeat -----------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    VQ_FAIL_COND_V_MSG(!action, false, "Repeat::create: the action is null.");
    _inner = action;
    _times = times;
    _duration = action->getDuration() * static_cast<float>(times);
    return true;
}

// From here on _pass counts finished passes, and the child is running exactly while _pass <
// _times. With 0 times it is never started.
void Repeat::startWithTarget(Node* target) {
    _duration = _inner->getDuration() * static_cast<float>(_times);
    ActionInterval::startWithTarget(target);
    _pass = 0;
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    if (_pass < _times) _inner->stop();
    // Marks all passes as over, so a second stop() leaves the child alone.
    _pass = _times;
    ActionInterval::stop();
}

// With 3 times and t = 0.5, passes is 1.5: the first pass ends, the child restarts and gets 0.5.
void Repeat::update(float t) {
    if (!_target) return;
    const float passes = t * static_cast<float>(_times);
    // Only t == 1 ends the last pass (an overshooting easing passes t > 1 on the way).
    while (_pass < _times && (t == 1.f || (passes >= static_cast<float>(_pass + 1) && _pass + 1 < _times))) {
        _inner->update(1.f);
        if (!_target) return;
        _inner->stop();
        ++_pass;
        if (_pass < _times) _inner->startWithTarget(_target);
    }
    // Unlike the last child of a Sequence, the last pass is held at its end during an overshoot.
    if (_pass < _times) _inner->update(std::clamp(passes - static_cast<float>(_pass), 0.f, 1.f));
}

void Repeat::setDuration(float duration) {
    duration = std::max(0.f, duration);
    if (_times == 0) return;
    // 6 s over 3 times gives the child 2 s; the total is then read back from the child, which may
    // have kept another length.
    _inner->setDuration(duration / static_cast<float>(_times));
    _duration = _inner->getDuration() * static_cast<float>(_times);
}

Repeat* Repeat::clone() const { return withTag(create(_inner->clone(), _times)); }

Repeat* Repeat::reverse() const { return create(_inner->reverse(), _times); }

// --- RepeatForever ----------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    VQ_FAIL_COND_V_MSG(!action, false, "RepeatForever::create: the action is null.");
    _inner = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _passes = 0;
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    // The target is set only between start and stop, so a repeated stop() does not reach the
    // child.
    if (_target) _inner->stop();
    Action::stop();
}

// Time left over from a finished pass goes into the next one, so the loop does not drift: a 1 s
// child at 0.9 s stepped by 0.3 restarts and is stepped by 0.2. MAX_PASSES_PER_STEP bounds the
// restarts after a very long frame.
void RepeatForever::step(float dt) {
    if (!_target) return;
    _inner->step(dt);
    for (unsigned int n = 0; _target && _inner->isDone() && n < MAX_PASSES_PER_STEP; ++n) {
        // Must be read before the restart below, which sets the child's elapsed time back to 0.
        const float left = _inner->getElapsed() - _inner->getDuration();
        ++_passes;
        _inner->stop();
        _inner->startWithTarget(_target);
        // An instant child would loop without end inside one frame.
        if (_inner->getDuration() <= 0.f || left <= 0.f) break;
        // A pass that paused the node (or took it off the scene) ends the
        // catch-up: the rest of the frame never ran for it.
        if (!_target->isRunning() || _target->isPaused()) break;
        _inner->step(left);
    }
}

RepeatForever* RepeatForever::clone() const { return withTag(create(_inner->clone())); }

RepeatForever* RepeatForever::reverse() const { return create(_inner->reverse()); }

}  // namespace engine
