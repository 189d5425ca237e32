/*
 * Reshapes the progress of an inner interval action. The wrapper keeps the time; its update sends
 * the progress through easeValue and passes the result to the inner action's update, so the inner
 * action is never stepped itself. Start, stop and duration changes are forwarded to keep the two
 * in line. The curve formulas are plain functions without state, and createEase picks the wrapper
 * class for a curve chosen at run time.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// With this constant BackIn dips to about -0.1, near t = 0.42, before it rises to 1.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;
constexpr float kExponentialSteepness = 10.f;

/// pow that keeps the sign for negative t (an overshooting inner easing).
float powSigned(float t, float exponent) {
    // std::pow gives NaN for a negative base with a fractional exponent. Here -0.1 with exponent 2
    // gives -0.01, so the curve continues smoothly below 0.
    return t < 0.f ? -std::pow(-t, exponent) : std::pow(t, exponent);
}

// Four parabolas of the same steepness. Since k = d * d, each piece meets the next at height 1,
// where the ball touches the floor. The added constants are the low points of the rebounds: at t =
// 1.5 / 2.75 the value is 0.75.
float bounceOut(float t) {
    constexpr float k = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return k * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

// The quarter-period shift makes the wave exactly -1 at u = 0. That cancels the + 1 of ElasticOut
// at its start and brings ElasticIn to 1 at its end. The period is a divisor and must not be 0.
float elasticWave(float u, float period) {
    const float shift = period / 4.f;
    return std::sin((u - shift) * 2.f * kPi / period);
}

float curveValue(EaseCurve curve, float t, float p) {
    switch (curve) {
        case EaseCurve::RateIn:
            return powSigned(t, p);
        case EaseCurve::RateOut:
            // The reciprocal exponent makes this the inverse of RateIn: with p = 2, RateIn turns
            // 0.5 into 0.25 and this turns 0.25 back into 0.5.
            return powSigned(t, 1.f / p);
        case EaseCurve::RateInOut: {
            const float u = t * 2.f;
            // The second half is the first one turned about the midpoint. With p = 2, t = 0.25
            // gives 0.125 and t = 0.75 gives 0.875.
            return u < 1.f ? 0.5f * powSigned(u, p) : 1.f - 0.5f * powSigned(2.f - u, p);
        }
        case EaseCurve::SineIn:
            return 1.f - std::cos(t * kPi / 2.f);
        case EaseCurve::SineOut:
            return std::sin(t * kPi / 2.f);
        case EaseCurve::SineInOut:
            return -0.5f * (std::cos(kPi * t) - 1.f);
        case EaseCurve::CubicIn:
            return t * t * t;
        case EaseCurve::CubicOut: {
            const float u = t - 1.f;
            return u * u * u + 1.f;
        }
        case EaseCurve::CubicInOut: {
            if (t < 0.5f) return 4.f * t * t * t;
            const float u = 2.f * t - 2.f;
            return 0.5f * u * u * u + 1.f;
        }
        case EaseCurve::ExponentialIn:
            // At t = 0 this is 2^-10, about 0.001, rather than 0, which is why easeValue handles
            // the end points itself.
            return std::exp2(kExponentialSteepness * (t - 1.f));
        case EaseCurve::ExponentialOut:
            return 1.f - std::exp2(-kExponentialSteepness * t);
        case EaseCurve::ExponentialInOut: {
            const float u = 2.f * t - 1.f;
            return t < 0.5f ? 0.5f * std::exp2(kExponentialSteepness * u)
                            : 0.5f * (2.f - std::exp2(-kExponentialSteepness * u));
        }
        case EaseCurve::BackIn: {
            constexpr float s = kBackOvershoot;
            return t * t * ((s + 1.f) * t - s);
        }
        case EaseCurve::BackOut: {
            constexpr float s = kBackOvershoot;
            const float u = t - 1.f;
            return u * u * ((s + 1.f) * u + s) + 1.f;
        }
        case EaseCurve::BackInOut: {
            // The larger overshoot makes up for the halving of each half's height.
            constexpr float s = kBackInOutOvershoot;
            const float u = t * 2.f;
            if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
            const float v = u - 2.f;
            return 0.5f * (v * v * ((s + 1.f) * v + s) + 2.f);
        }
        case EaseCurve::ElasticIn: {
            const float u = t - 1.f;
            return -std::exp2(kExponentialSteepness * u) * elasticWave(u, p);
        }
        case EaseCurve::ElasticOut:
            return std::exp2(-kExponentialSteepness * t) * elasticWave(t, p) + 1.f;
        case EaseCurve::ElasticInOut: {
            const float u = 2.f * t - 1.f;
            // Both branches reach 0.5 at u = 0, where the wave is -1, so the halves join without a
            // step.
            return u < 0.f ? -0.5f * std::exp2(kExponentialSteepness * u) * elasticWave(u, p)
                           : 0.5f * std::exp2(-kExponentialSteepness * u) * elasticWave(u, p) + 1.f;
        }
        case EaseCurve::BounceIn:
            // Plays the bounce backwards and upside down, so the small bounces come first.
            return 1.f - bounceOut(1.f - t);
        case EaseCurve::BounceOut:
            return bounceOut(t);
        case EaseCurve::BounceInOut:
            return t < 0.5f ? 0.5f * (1.f - bounceOut(1.f - 2.f * t)) : 0.5f * bounceOut(2.f * t - 1.f) + 0.5f;
    }
    // Reached only by a value outside the enumerators, which then behaves as linear progress.
    return t;
}

}  // namespace

// Swaps the In and Out forms. The InOut curves are symmetric about their midpoint, so they are
// their own mirror and fall to the default.
EaseCurve easeMirrored(EaseCurve c) {
    switch (c) {
        case EaseCurve::RateIn: return EaseCurve::RateOut;
        case EaseCurve::RateOut: return EaseCurve::RateIn;
        case EaseCurve::SineIn: return EaseCurve::SineOut;
        case EaseCurve::SineOut: return EaseCurve::SineIn;
        case EaseCurve::CubicIn: return EaseCurve::CubicOut;
        case EaseCurve::CubicOut: return EaseCurve::CubicIn;
        case EaseCurve::ExponentialIn: return EaseCurve::ExponentialOut;
        case EaseCurve::ExponentialOut: return EaseCurve::ExponentialIn;
        case EaseCurve::BackIn: return EaseCurve::BackOut;
        case EaseCurve::BackOut: return EaseCurve::BackIn;
        case EaseCurve::ElasticIn: return EaseCurve::ElasticOut;
        case EaseCurve::ElasticOut: return EaseCurve::ElasticIn;
        case EaseCurve::BounceIn: return EaseCurve::BounceOut;
        case EaseCurve::BounceOut: return EaseCurve::BounceIn;
        default: return c;
    }
}

// Only exactly 0 and 1 skip the formula. Progress outside that range, as an outer Back or Elastic
// curve produces, still goes through it.
float easeValue(EaseCurve curve, float t, float param) {
    // The formulas reach the end points only up to rounding (the exponential
    // ones not at all); eased actions must land exactly.
    if (t == 0.f || t == 1.f) return t;
    return curveValue(curve, t, param);
}

bool ActionEase::init(ActionInterval* action, EaseCurve curve, float param) {
    VQ_FAIL_COND_V_MSG(!action, false, "Ease: the inner action is null.");
    _inner = action;
    _curve = curve;
    _param = param;
    // Written as !(param > 0) so that NaN is caught too. A bad value is replaced by the curve's
    // default and the action stays usable; curves with neither rate nor period keep whatever was
    // passed.
    if ((easeHasRate(curve) || easeHasPeriod(curve)) && !(param > 0.f)) {
        VQ_ERROR("Ease: the %s must be > 0 (got %g); using %g.", easeHasRate(curve) ? "rate" : "period",
                 static_cast<double>(param), static_cast<double>(easeDefaultParam(curve)));
        _param = easeDefaultParam(curve);
    }
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    // Read again at each start, because the inner action's duration may have been changed directly
    // since init.
    _duration = _inner->getDuration();
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Once stop() has cleared the target, a late update must not drive the inner action.
    if (!_target) return;
    _inner->update(easeValue(_curve, t, _param));
}

void ActionEase::setDuration(float duration) {
    _inner->setDuration(duration);
    // Reads the value back instead of storing the argument, since the inner action may adjust it:
    // the base setDuration turns -1 into 0.
    _duration = _inner->getDuration();
}

// A new curve needs a case here and in curveValue, and a pair in easeMirrored if it has In and Out
// forms. An unknown value gives null.
ActionEase* createEase(EaseCurve curve, ActionInterval* action, float param) {
    switch (curve) {
        case EaseCurve::RateIn: return EaseIn::create(action, param);
        case EaseCurve::RateOut: return EaseOut::create(action, param);
        case EaseCurve::RateInOut: return EaseInOut::create(action, param);
        case EaseCurve::SineIn: return EaseSineIn::create(action, param);
        case EaseCurve::SineOut: return EaseSineOut::create(action, param);
        case EaseCurve::SineInOut: return EaseSineInOut::create(action, param);
        case EaseCurve::CubicIn: return EaseCubicActionIn::create(action, param);
        case EaseCurve::CubicOut: return EaseCubicActionOut::create(action, param);
        case EaseCurve::CubicInOut: return EaseCubicActionInOut::create(action, param);
        case EaseCurve::ExponentialIn: return EaseExponentialIn::create(action, param);
        case EaseCurve::ExponentialOut: return EaseExponentialOut::create(action, param);
        case EaseCurve::ExponentialInOut: return EaseExponentialInOut::create(action, param);
        case EaseCurve::BackIn: return EaseBackIn::create(action, param);
        case EaseCurve::BackOut: return EaseBackOut::create(action, param);
        case EaseCurve::BackInOut: return EaseBackInOut::create(action, param);
        case EaseCurve::ElasticIn: return EaseElasticIn::create(action, param);
        case EaseCurve::ElasticOut: return EaseElasticOut::create(action, param);
        case EaseCurve::ElasticInOut: return EaseElasticInOut::create(action, param);
        case EaseCurve::BounceIn: return EaseBounceIn::create(action, param);
        case EaseCurve::BounceOut: return EaseBounceOut::create(action, param);
        case EaseCurve::BounceInOut: return EaseBounceInOut::create(action, param);
    }
    return nullptr;
}

}  // namespace engine
