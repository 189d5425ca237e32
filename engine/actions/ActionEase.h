#pragma once
// Easings: decorators that run an interval action along a curve instead of
// linearly. Every curve maps 0 to exactly 0 and 1 to exactly 1; back and
// elastic curves overshoot in between (the eased action then extrapolates:
// a MoveTo passes its end and comes back).
//
//   node->runAction(EaseSineInOut::create(ScaleTo::create(0.2f, 1.15f)));
//   node->runAction(EaseIn::create(MoveBy::create(0.9f, Vec2(0, 40)), 0.75f));
//   node->runAction(EaseElasticOut::create(ScaleTo::create(0.5f, 1.f), 0.3f));
//
// Easings nest (an EaseBackOut inside an EaseIn). The eased action lasts as
// long as its inner action; setDuration() changes both.
// Reverse: the reversed inner action under the mirrored curve (In <-> Out,
// InOut stays, same rate or period). EaseIn(rate) reverses into
// EaseOut(rate), i.e. t^(1/rate): the usual reverse of a rate easing.

#include "engine/actions/ActionInterval.h"

namespace engine {

enum class EaseCurve {
    RateIn,  // t^rate
    RateOut,  // t^(1/rate)
    RateInOut,
    SineIn,
    SineOut,
    SineInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    BackIn,
    BackOut,
    BackInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

/// Default rate of the rate easings.
inline constexpr float EASE_DEFAULT_RATE = 2.f;
/// Default period of the elastic easings (seconds of curve per wobble, in units of t).
inline constexpr float EASE_DEFAULT_PERIOD = 0.3f;

constexpr bool easeHasRate(EaseCurve c) {
    return c == EaseCurve::RateIn || c == EaseCurve::RateOut || c == EaseCurve::RateInOut;
}
constexpr bool easeHasPeriod(EaseCurve c) {
    return c == EaseCurve::ElasticIn || c == EaseCurve::ElasticOut || c == EaseCurve::ElasticInOut;
}
/// The rate (rate easings), the period (elastic easings), or 0 (unused).
constexpr float easeDefaultParam(EaseCurve c) {
    return easeHasRate(c) ? EASE_DEFAULT_RATE : easeHasPeriod(c) ? EASE_DEFAULT_PERIOD : 0.f;
}
/// In <-> Out of the same family; InOut maps to itself.
EaseCurve easeMirrored(EaseCurve c);

/// The curve's value at t. param: rate or period (see easeDefaultParam). Exactly
/// 0 at t = 0 and 1 at t = 1; t outside [0, 1] is extrapolated without NaN.
float easeValue(EaseCurve curve, float t, float param);

/// Base of all easings.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void setDuration(float duration) override;
    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;

    ActionInterval* getInnerAction() const { return _inner.get(); }
    EaseCurve getCurve() const { return _curve; }
    /// Rate or period (0 for curves without a parameter).
    float getParam() const { return _param; }

protected:
    ActionEase() = default;
    /// A rate <= 0 or a period <= 0 falls back to the default with an error log.
    bool init(ActionInterval* action, EaseCurve curve, float param);

    RefPtr<ActionInterval> _inner;
    EaseCurve _curve = EaseCurve::RateIn;
    float _param = 0.f;
};

/// One class per curve: EaseIn, EaseSineOut, EaseBounceInOut... (aliases below).
template <EaseCurve Curve>
class EaseAction final : public ActionEase {
public:
    /// param: the rate (EaseIn/Out/InOut) or the period (elastic); ignored by the other curves.
    static EaseAction* create(ActionInterval* action, float param = easeDefaultParam(Curve)) {
        return createAutoreleased<EaseAction>(action, param);
    }
    EaseAction* clone() const override {
        return withTag(create(_inner->clone(), _param));
    }
    ActionEase* reverse() const override;

protected:
    VQ_CREATABLE;
    EaseAction() = default;
    bool init(ActionInterval* action, float param) { return ActionEase::init(action, Curve, param); }
};

/// Builds the easing of curve around action (the run-time form of EaseAction<C>::create).
ActionEase* createEase(EaseCurve curve, ActionInterval* action, float param);

template <EaseCurve Curve>
ActionEase* EaseAction<Curve>::reverse() const {
    return createEase(easeMirrored(Curve), _inner->reverse(), _param);
}

using EaseIn = EaseAction<EaseCurve::RateIn>;
using EaseOut = EaseAction<EaseCurve::RateOut>;
using EaseInOut = EaseAction<EaseCurve::RateInOut>;
using EaseSineIn = EaseAction<EaseCurve::SineIn>;
using EaseSineOut = EaseAction<EaseCurve::SineOut>;
using EaseSineInOut = EaseAction<EaseCurve::SineInOut>;
using EaseCubicActionIn = EaseAction<EaseCurve::CubicIn>;
using EaseCubicActionOut = EaseAction<EaseCurve::CubicOut>;
using EaseCubicActionInOut = EaseAction<EaseCurve::CubicInOut>;
using EaseCubicIn = EaseCubicActionIn;
using EaseCubicOut = EaseCubicActionOut;
using EaseCubicInOut = EaseCubicActionInOut;
using EaseExponentialIn = EaseAction<EaseCurve::ExponentialIn>;
using EaseExponentialOut = EaseAction<EaseCurve::ExponentialOut>;
using EaseExponentialInOut = EaseAction<EaseCurve::ExponentialInOut>;
using EaseBackIn = EaseAction<EaseCurve::BackIn>;
using EaseBackOut = EaseAction<EaseCurve::BackOut>;
using EaseBackInOut = EaseAction<EaseCurve::BackInOut>;
using EaseElasticIn = EaseAction<EaseCurve::ElasticIn>;
using EaseElasticOut = EaseAction<EaseCurve::ElasticOut>;
using EaseElasticInOut = EaseAction<EaseCurve::ElasticInOut>;
using EaseBounceIn = EaseAction<EaseCurve::BounceIn>;
using EaseBounceOut = EaseAction<EaseCurve::BounceOut>;
using EaseBounceInOut = EaseAction<EaseCurve::BounceInOut>;

}  // namespace engine
