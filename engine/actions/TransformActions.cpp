/*
 * Computes how a node's position, scale and rotation change with progress t. For each kind, start
 * records the node's values in a State and apply writes the value for t from that State, so start
 * must come first. The To kinds head for a fixed end value, whatever else changes the node
 * meanwhile. MoveBy and BezierBy add an offset and keep movement from elsewhere, which lets
 * several of them run on one node. The kinds are plugged into the TransformAction template,
 * instantiated at the end.
 */
#include "engine/actions/TransformActions.h"

#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {

constexpr float kFullTurn = 360.f;
constexpr float kHalfTurn = 180.f;

// Returns the end value itself at t == 1, because from + (to - from) can miss it by a rounding
// error. Other values of t are not clamped, so an overshooting easing passes beyond the end.
float lerp(float from, float to, float t) { return t == 1.f ? to : from + (to - from) * t; }

AxisScale scaleOf(const Node& target) { return {target.getScaleX(), target.getScaleY()}; }

void startStacked(const Node& target, StackedMoveState& state) {
    state.start = target.getPosition();
    state.previous = state.start;
}

// Whatever moved the node since our last step (another MoveBy) is kept.
void applyStacked(Node& target, StackedMoveState& state, const Vec2& offset) {
    // Shifts the base by what others added since the last step. If this action last set x to 10
    // and x is now 13, start moves by 3 and the new offset is added to that.
    state.start += target.getPosition() - state.previous;
    const Vec2 position = state.start + offset;
    target.setPosition(position);
    state.previous = position;
}

}  // namespace

// --- MoveBy / MoveTo ----------------------------------------------------------

void MoveByKind::start(const Node& target, const Value&, State& state) { startStacked(target, state); }

void MoveByKind::apply(Node& target, const Value& delta, State& state, float t) {
    applyStacked(target, state, delta * t);
}

void MoveToKind::start(const Node& target, const Value&, State& state) { state.start = target.getPosition(); }

void MoveToKind::apply(Node& target, const Value& end, State& state, float t) {
    target.setPosition(Vec2(lerp(state.start.x, end.x, t), lerp(state.start.y, end.y, t)));
}

// --- ScaleTo / ScaleBy --------------------------------------------------------

void ScaleToKind::start(const Node& target, const Value&, State& state) { state.start = scaleOf(target); }

void ScaleToKind::apply(Node& target, const Value& end, State& state, float t) {
    target.setScale(lerp(state.start.x, end.x, t), lerp(state.start.y, end.y, t));
}

void ScaleByKind::start(const Node& target, const Value&, State& state) { state.start = scaleOf(target); }

// The factor applies to the scale at start: from 2 with factor 3, t = 0.5 gives 4 and t = 1 gives
// 6.
void ScaleByKind::apply(Node& target, const Value& factor, State& state, float t) {
    target.setScale(lerp(state.start.x, state.start.x * factor.x, t),
                    lerp(state.start.y, state.start.y * factor.y, t));
}

std::optional<AxisScale> ScaleByKind::reverse(const Value& factor) {
    // A zero factor has no inverse, so no reverse value is returned; a factor of 4 gives 0.25.
    if (factor.x == 0.f || factor.y == 0.f) return std::nullopt;
    return AxisScale{1.f / factor.x, 1.f / factor.y};
}

// --- RotateTo / RotateBy --------------------------------------------------------

void RotateToKind::start(const Node& target, const Value& end, State& state) {
    state.start = target.getRotation();
    // Folds the difference into -180..180 to turn the shorter way. From 350 to 10, fmod gives
    // -340, which becomes +20.
    state.diff = std::fmod(end - state.start, kFullTurn);
    if (state.diff > kHalfTurn) state.diff -= kFullTurn;
    if (state.diff < -kHalfTurn) state.diff += kFullTurn;
}

void RotateToKind::apply(Node& target, const Value& end, State& state, float t) {
    // The path may end a full turn away from end (370 instead of 10), so the last step sets the
    // requested angle itself.
    target.setRotation(t == 1.f ? end : state.start + state.diff * t);
}

void RotateByKind::start(const Node& target, const Value&, State& state) { state.start = target.getRotation(); }

void RotateByKind::apply(Node& target, const Value& angle, State& state, float t) {
    // The angle is not folded, so 720 makes two full turns.
    target.setRotation(lerp(state.start, state.start + angle, t));
}

// --- Bézier -------------------------------------------------------------------

Vec2 bezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    // Cubic Bézier: the four weights add up to 1, giving p0 at t = 0 and p3 at t = 1.
    const float u = 1.f - t;
    return p0 * (u * u * u) + p1 * (3.f * t * u * u) + p2 * (3.f * t * t * u) + p3 * (t * t * t);
}

void BezierByKind::start(const Node& target, const Value&, State& state) { startStacked(target, state); }

void BezierByKind::apply(Node& target, const Value& config, State& state, float t) {
    // The curve starts at zero because the configured points are offsets from the start position;
    // BezierTo uses them as positions in the parent's space instead.
    const Vec2 offset =
        t == 1.f ? config.endPosition
                 : bezierPoint(Vec2::ZERO, config.controlPoint1, config.controlPoint2, config.endPosition, t);
    applyStacked(target, state, offset);
}

std::optional<BezierConfig> BezierByKind::reverse(const Value& config) {
    // The same curve walked from its end: points relative to the end position.
    const Vec2 end = config.endPosition;
    // Controls (1, 2) and (3, 4) with end (5, 0) give (-2, 4), (-4, 2) and (-5, 0). The controls
    // swap places because the curve is walked backwards.
    return BezierConfig{config.controlPoint2 - end, config.controlPoint1 - end, -end};
}

void BezierToKind::start(const Node& target, const Value&, State& state) { state.start = target.getPosition(); }

void BezierToKind::apply(Node& target, const Value& config, State& state, float t) {
    target.setPosition(t == 1.f ? config.endPosition
                                : bezierPoint(state.start, config.controlPoint1, config.controlPoint2,
                                              config.endPosition, t));
}

template class TransformAction<MoveByKind>;
template class TransformAction<MoveToKind>;
template class TransformAction<ScaleToKind>;
template class TransformAction<ScaleByKind>;
template class TransformAction<RotateToKind>;
template class TransformAction<RotateByKind>;
template class TransformAction<BezierByKind>;
template class TransformAction<BezierToKind>;

}  // namespace engine
