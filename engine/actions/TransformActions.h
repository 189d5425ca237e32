#pragma once
// Actions on position, scale and rotation.
//
// "To" actions go from the value at start to a fixed end and land exactly on
// it with update(1). "By" actions are relative to the value at start and
// reverse into the opposite "By". MoveBy and BezierBy stack: two of them
// running together on one node (or a MoveBy and any other change of the
// position) add up, because each applies only its own change per step.

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

/// Moves by delta (points) over duration seconds. Reverse: MoveBy(-delta).
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    VQ_CREATABLE;
    MoveBy() = default;
    bool init(float duration, const Vec2& delta);

private:
    Vec2 _delta;
    Vec2 _start;
    Vec2 _previous;
};

/// Moves to a position. No reverse.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;

protected:
    VQ_CREATABLE;
    MoveTo() = default;
    bool init(float duration, const Vec2& position);

private:
    Vec2 _end;
    Vec2 _start;
};

/// Scales to a scale (both axes, or each axis). No reverse.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;

protected:
    VQ_CREATABLE;
    ScaleTo() = default;
    bool init(float duration, float scaleX, float scaleY);

private:
    float _endX = 1.f, _endY = 1.f;
    float _startX = 1.f, _startY = 1.f;
};

/// Multiplies the scale at start by a factor (both axes, or each axis).
/// Reverse: ScaleBy(1 / factor); a factor of 0 has no reverse.
class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

protected:
    VQ_CREATABLE;
    ScaleBy() = default;
    bool init(float duration, float factorX, float factorY);

private:
    float _factorX = 1.f, _factorY = 1.f;
    float _startX = 1.f, _startY = 1.f;
};

/// Turns to an angle in degrees (clockwise positive) the short way round
/// (at most 180° either way), landing exactly on the given angle. No reverse.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override;

protected:
    VQ_CREATABLE;
    RotateTo() = default;
    bool init(float duration, float degrees);

private:
    float _end = 0.f;
    float _start = 0.f;
    float _diff = 0.f;
};

/// Turns by an angle in degrees (clockwise positive; any size, no wrapping).
/// Reverse: RotateBy(-degrees).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    VQ_CREATABLE;
    RotateBy() = default;
    bool init(float duration, float degrees);

private:
    float _angle = 0.f;
    float _start = 0.f;
};

/// A cubic Bézier path: start, two control points, end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

/// The point of the cubic Bézier curve (p0, p1, p2, p3) at t.
Vec2 bezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t);

/// Follows a cubic Bézier path whose points are relative to the position at
/// start. Stacks like MoveBy. Reverse: the same path backwards, relative to
/// its end.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

protected:
    VQ_CREATABLE;
    BezierBy() = default;
    bool init(float duration, const BezierConfig& config);

private:
    BezierConfig _config;
    Vec2 _start;
    Vec2 _previous;
};

/// Follows a cubic Bézier path in parent space from the position at start;
/// lands exactly on the end position. No reverse.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override;

protected:
    VQ_CREATABLE;
    BezierTo() = default;
    bool init(float duration, const BezierConfig& config);

private:
    BezierConfig _config;
    Vec2 _start;
};

}  // namespace engine
