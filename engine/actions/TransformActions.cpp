#include "engine/actions/TransformActions.h"

#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {

constexpr float kFullTurn = 360.f;
constexpr float kHalfTurn = 180.f;

float lerp(float from, float to, float t) { return t == 1.f ? to : from + (to - from) * t; }

}  // namespace

// --- MoveBy / MoveTo ----------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    _delta = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = target->getPosition();
    _previous = _start;
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever moved the node since our last step (another MoveBy) is kept.
    _start += _target->getPosition() - _previous;
    const Vec2 position = _start + _delta * t;
    _target->setPosition(position);
    _previous = position;
}

MoveBy* MoveBy::clone() const { return withTag(create(_duration, _delta)); }
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    _end = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getPosition();
}

void MoveTo::update(float t) {
    if (!_target) return;
    _target->setPosition(Vec2(lerp(_start.x, _end.x, t), lerp(_start.y, _end.y, t)));
}

MoveTo* MoveTo::clone() const { return withTag(create(_duration, _end)); }
MoveTo* MoveTo::reverse() const {
    logNoReverse("MoveTo");
    return clone();
}

// --- ScaleTo / ScaleBy --------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(lerp(_startX, _endX, t), lerp(_startY, _endY, t));
}

ScaleTo* ScaleTo::clone() const { return withTag(create(_duration, _endX, _endY)); }
ScaleTo* ScaleTo::reverse() const {
    logNoReverse("ScaleTo");
    return clone();
}

ScaleBy* ScaleBy::create(float duration, float factor) { return createAutoreleased<ScaleBy>(duration, factor, factor); }
ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    _factorX = factorX;
    _factorY = factorY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleBy::update(float t) {
    if (_target) _target->setScale(lerp(_startX, _startX * _factorX, t), lerp(_startY, _startY * _factorY, t));
}

ScaleBy* ScaleBy::clone() const { return withTag(create(_duration, _factorX, _factorY)); }
ScaleBy* ScaleBy::reverse() const {
    if (_factorX == 0.f || _factorY == 0.f) {
        logNoReverse("ScaleBy to 0");
        return clone();
    }
    return create(_duration, 1.f / _factorX, 1.f / _factorY);
}

// --- RotateTo / RotateBy --------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    _end = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = target->getRotation();
    _diff = std::fmod(_end - _start, kFullTurn);
    if (_diff > kHalfTurn) _diff -= kFullTurn;
    if (_diff < -kHalfTurn) _diff += kFullTurn;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(t == 1.f ? _end : _start + _diff * t);
}

RotateTo* RotateTo::clone() const { return withTag(create(_duration, _end)); }
RotateTo* RotateTo::reverse() const {
    logNoReverse("RotateTo");
    return clone();
}

RotateBy* RotateBy::create(float duration, float degrees) { return createAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    _angle = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(lerp(_start, _start + _angle, t));
}

RotateBy* RotateBy::clone() const { return withTag(create(_duration, _angle)); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_angle); }

// --- Bézier -------------------------------------------------------------------

Vec2 bezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    const float u = 1.f - t;
    return p0 * (u * u * u) + p1 * (3.f * t * u * u) + p2 * (3.f * t * t * u) + p3 * (t * t * t);
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    _config = config;
    return initWithDuration(duration);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = target->getPosition();
    _previous = _start;
}

void BezierBy::update(float t) {
    if (!_target) return;
    _start += _target->getPosition() - _previous;
    const Vec2 offset = t == 1.f ? _config.endPosition
                                 : bezierPoint(Vec2::ZERO, _config.controlPoint1, _config.controlPoint2,
                                               _config.endPosition, t);
    const Vec2 position = _start + offset;
    _target->setPosition(position);
    _previous = position;
}

BezierBy* BezierBy::clone() const { return withTag(create(_duration, _config)); }

BezierBy* BezierBy::reverse() const {
    // The same curve walked from its end: points relative to the end position.
    const Vec2 end = _config.endPosition;
    return create(_duration, BezierConfig{_config.controlPoint2 - end, _config.controlPoint1 - end, -end});
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    _config = config;
    return initWithDuration(duration);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getPosition();
}

void BezierTo::update(float t) {
    if (!_target) return;
    _target->setPosition(t == 1.f ? _config.endPosition
                                  : bezierPoint(_start, _config.controlPoint1, _config.controlPoint2,
                                                _config.endPosition, t));
}

BezierTo* BezierTo::clone() const { return withTag(create(_duration, _config)); }
BezierTo* BezierTo::reverse() const {
    logNoReverse("BezierTo");
    return clone();
}

}  // namespace engine
