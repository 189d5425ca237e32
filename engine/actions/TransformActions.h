#pragma once
// Actions on position, scale and rotation.
//
// "To" actions go from the value at start to a fixed end and land exactly on
// it with update(1). "By" actions are relative to the value at start and
// reverse into the opposite "By". MoveBy and BezierBy stack: two of them
// running together on one node (or a MoveBy and any other change of the
// position) add up, because each applies only its own change per step.
//
// Every kind is one TransformAction over a small kind struct that says what
// create() takes, what is remembered at start and how a step is applied; the
// action's life (creation, clone with tag, reverse) is written once.

#include <optional>
#include <type_traits>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

/// Scale factors of both axes (ScaleTo, ScaleBy).
struct AxisScale {
    float x = 1.f;
    float y = 1.f;
};

/// A cubic Bézier path: start, two control points, end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

/// The point of the cubic Bézier curve (p0, p1, p2, p3) at t.
Vec2 bezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t);

/// An interval action whose parameter and behaviour come from Kind:
///   using Value = ...;                 what create() takes and clone() copies
///   struct State { ... };              what startWithTarget() remembers
///   static void start(const Node&, const Value&, State&);
///   static void apply(Node&, const Value&, State&, float t);
///   static constexpr const char* kNoReverse;   logged when there is no reverse
///   static std::optional<Value> reverse(const Value&);
/// reverse() is optional: a kind without one (or returning nothing) reverses
/// into a logged clone.
template <class Kind>
class TransformAction final : public ActionInterval {
public:
    using Value = typename Kind::Value;

    static TransformAction* create(float duration, const Value& value) {
        return createAutoreleased<TransformAction>(duration, value);
    }
    // The scale overloads are member templates so that the explicit
    // instantiations of the other kinds never instantiate them (clang would,
    // and fail on their constraint).
    /// Scale kinds: the same factor on both axes.
    template <class V = Value>
        requires std::is_same_v<V, AxisScale>
    static TransformAction* create(float duration, float scale) {
        return create(duration, AxisScale{scale, scale});
    }
    /// Scale kinds: one factor per axis.
    template <class V = Value>
        requires std::is_same_v<V, AxisScale>
    static TransformAction* create(float duration, float scaleX, float scaleY) {
        return create(duration, AxisScale{scaleX, scaleY});
    }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        if (target) Kind::start(*target, _value, _state);
    }

    void update(float t) override {
        if (_target) Kind::apply(*_target, _value, _state, t);
    }

    TransformAction* clone() const override { return withTag(create(_duration, _value)); }

    TransformAction* reverse() const override {
        if constexpr (requires { Kind::reverse(_value); }) {
            if (const std::optional<Value> opposite = Kind::reverse(_value)) return create(_duration, *opposite);
        }
        logNoReverse(Kind::kNoReverse);
        return clone();
    }

protected:
    VQ_CREATABLE;
    TransformAction() = default;
    bool init(float duration, const Value& value) {
        _value = value;
        return initWithDuration(duration);
    }

private:
    Value _value{};
    typename Kind::State _state{};
};

/// What most kinds remember: the target's value at start.
template <class T>
struct StartValue {
    T start{};
};

/// Start and last applied position of a stacking move (MoveBy, BezierBy).
struct StackedMoveState {
    Vec2 start;
    Vec2 previous;
};

struct MoveByKind {
    using Value = Vec2;
    using State = StackedMoveState;
    static constexpr const char* kNoReverse = "MoveBy";
    static void start(const Node& target, const Value& delta, State& state);
    static void apply(Node& target, const Value& delta, State& state, float t);
    static std::optional<Value> reverse(const Value& delta) { return -delta; }
};

struct MoveToKind {
    using Value = Vec2;
    using State = StartValue<Vec2>;
    static constexpr const char* kNoReverse = "MoveTo";
    static void start(const Node& target, const Value& end, State& state);
    static void apply(Node& target, const Value& end, State& state, float t);
};

struct ScaleToKind {
    using Value = AxisScale;
    using State = StartValue<AxisScale>;
    static constexpr const char* kNoReverse = "ScaleTo";
    static void start(const Node& target, const Value& end, State& state);
    static void apply(Node& target, const Value& end, State& state, float t);
};

struct ScaleByKind {
    using Value = AxisScale;
    using State = StartValue<AxisScale>;
    static constexpr const char* kNoReverse = "ScaleBy to 0";
    static void start(const Node& target, const Value& factor, State& state);
    static void apply(Node& target, const Value& factor, State& state, float t);
    static std::optional<Value> reverse(const Value& factor);
};

struct RotateToKind {
    using Value = float;
    struct State {
        float start = 0.f;
        float diff = 0.f;
    };
    static constexpr const char* kNoReverse = "RotateTo";
    static void start(const Node& target, const Value& end, State& state);
    static void apply(Node& target, const Value& end, State& state, float t);
};

struct RotateByKind {
    using Value = float;
    using State = StartValue<float>;
    static constexpr const char* kNoReverse = "RotateBy";
    static void start(const Node& target, const Value& angle, State& state);
    static void apply(Node& target, const Value& angle, State& state, float t);
    static std::optional<Value> reverse(const Value& angle) { return -angle; }
};

struct BezierByKind {
    using Value = BezierConfig;
    using State = StackedMoveState;
    static constexpr const char* kNoReverse = "BezierBy";
    static void start(const Node& target, const Value& config, State& state);
    static void apply(Node& target, const Value& config, State& state, float t);
    static std::optional<Value> reverse(const Value& config);
};

struct BezierToKind {
    using Value = BezierConfig;
    using State = StartValue<Vec2>;
    static constexpr const char* kNoReverse = "BezierTo";
    static void start(const Node& target, const Value& config, State& state);
    static void apply(Node& target, const Value& config, State& state, float t);
};

/// Moves by delta (points) over duration seconds. Reverse: MoveBy(-delta).
using MoveBy = TransformAction<MoveByKind>;
/// Moves to a position. No reverse.
using MoveTo = TransformAction<MoveToKind>;
/// Scales to a scale (both axes, or each axis). No reverse.
using ScaleTo = TransformAction<ScaleToKind>;
/// Multiplies the scale at start by a factor (both axes, or each axis).
/// Reverse: ScaleBy(1 / factor); a factor of 0 has no reverse.
using ScaleBy = TransformAction<ScaleByKind>;
/// Turns to an angle in degrees (clockwise positive) the short way round
/// (at most 180° either way), landing exactly on the given angle. No reverse.
using RotateTo = TransformAction<RotateToKind>;
/// Turns by an angle in degrees (clockwise positive; any size, no wrapping).
/// Reverse: RotateBy(-degrees).
using RotateBy = TransformAction<RotateByKind>;
/// Follows a cubic Bézier path whose points are relative to the position at
/// start. Stacks like MoveBy. Reverse: the same path backwards, relative to
/// its end.
using BezierBy = TransformAction<BezierByKind>;
/// Follows a cubic Bézier path in parent space from the position at start;
/// lands exactly on the end position. No reverse.
using BezierTo = TransformAction<BezierToKind>;

extern template class TransformAction<MoveByKind>;
extern template class TransformAction<MoveToKind>;
extern template class TransformAction<ScaleToKind>;
extern template class TransformAction<ScaleByKind>;
extern template class TransformAction<RotateToKind>;
extern template class TransformAction<RotateByKind>;
extern template class TransformAction<BezierByKind>;
extern template class TransformAction<BezierToKind>;

}  // namespace engine
