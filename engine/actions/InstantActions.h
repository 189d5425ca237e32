#pragma once
// Instant actions: they happen in the step (or Sequence slot) that reaches
// them, exactly once. The node kinds do nothing when they have no target.
//
//   node->runAction(Sequence::create(DelayTime::create(1.f), Hide::create()));

#include <functional>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

/// Makes the target visible. Reverse: Hide.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;

protected:
    VQ_CREATABLE;
    Show() = default;
    bool init() { return true; }
};

/// Makes the target invisible. Reverse: Show.
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;

protected:
    VQ_CREATABLE;
    Hide() = default;
    bool init() { return true; }
};

/// Flips the target's visibility. Its own reverse.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;

protected:
    VQ_CREATABLE;
    ToggleVisibility() = default;
    bool init() { return true; }
};

/// Removes the target from its parent, by default with cleanup (its actions and
/// callbacks end; the target is destroyed once the step that ran this returns,
/// unless something else holds it). No reverse.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

protected:
    VQ_CREATABLE;
    RemoveSelf() = default;
    bool init(bool cleanup);

private:
    bool _cleanup = true;
};

/// Sets the target's position. No reverse.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override;

protected:
    VQ_CREATABLE;
    Place() = default;
    bool init(const Vec2& position);

private:
    Vec2 _position;
};

/// Calls a function, with or without the target. The function may stop this
/// action, run others, remove the target or replace the scene. No reverse.
/// Captures in the function live as long as the action (mind retain cycles
/// when capturing a RefPtr to the node that runs it).
///
/// A call that runs on another node than the one it belongs to (a flight of
/// coins on the scene announcing its end to a dialog) names its owner with
/// setOwner: once the owner is destroyed the call is skipped, so capturing
/// the owner's raw `this` is safe.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    static CallFunc* create(std::function<void(Node*)> func);
    /// Ties the call to owner (null: no tie); clones keep the tie. Returns this.
    CallFunc* setOwner(Ref* owner);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

protected:
    VQ_CREATABLE;
    CallFunc() = default;
    bool init(std::function<void()> func);
    bool init(std::function<void(Node*)> func);

private:
    std::function<void()> _func;
    std::function<void(Node*)> _funcWithNode;
    WeakPtr<Ref> _owner;
};

/// The variant that passes the target; same class.
using CallFuncN = CallFunc;

}  // namespace engine
