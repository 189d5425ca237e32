// Easing curves and the eased actions built on them.

#include <cmath>
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "actions_probe.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

// Runs one table of easing curves through two layers: the bare easeValue function and the action
// classes that apply it to an inner action. Each row pairs a class, reached through a function
// pointer, with the curve and parameter it should use and the value expected at half time, so a
// class wired to the wrong curve shows up. The parameterised tests take every row in turn, while
// the plain tests cover mirroring, nesting, overshoot over composite actions and bad parameters.
// The action tests step frames on the fixture's node and then read its state or what a probe
// received.
struct EaseCase {
    const char* name;
    EaseCurve curve;
    float param;
    float atHalf;  // the standard curve's value at t = 0.5
    ActionEase* (*make)(ActionInterval*, float);
};

// Each instantiation has the same signature, so its address fits EaseCase::make whatever pointer
// type E::create returns, as long as that converts to ActionEase*.
template <class E>
ActionEase* makeEase(ActionInterval* inner, float param) {
    return E::create(inner, param);
}

const std::vector<EaseCase>& allEasings() {
    // The In and Out values of a family add up to 1, as in 0.125 + 0.875 for cubic, except in the
    // rate family: 0.5^2 = 0.25 but 0.5^(1/2) = 0.7071. Every InOut curve passes through 0.5. A
    // new easing needs a row here to be covered by the parameterised tests.
    static const std::vector<EaseCase> cases{
        {"EaseIn", EaseCurve::RateIn, 2.f, 0.25f, &makeEase<EaseIn>},
        {"EaseOut", EaseCurve::RateOut, 2.f, 0.70710678f, &makeEase<EaseOut>},
        {"EaseInOut", EaseCurve::RateInOut, 3.f, 0.5f, &makeEase<EaseInOut>},
        {"EaseSineIn", EaseCurve::SineIn, 0.f, 0.29289322f, &makeEase<EaseSineIn>},
        {"EaseSineOut", EaseCurve::SineOut, 0.f, 0.70710678f, &makeEase<EaseSineOut>},
        {"EaseSineInOut", EaseCurve::SineInOut, 0.f, 0.5f, &makeEase<EaseSineInOut>},
        {"EaseCubicActionIn", EaseCurve::CubicIn, 0.f, 0.125f, &makeEase<EaseCubicActionIn>},
        {"EaseCubicActionOut", EaseCurve::CubicOut, 0.f, 0.875f, &makeEase<EaseCubicActionOut>},
        {"EaseCubicActionInOut", EaseCurve::CubicInOut, 0.f, 0.5f, &makeEase<EaseCubicActionInOut>},
        {"EaseExponentialIn", EaseCurve::ExponentialIn, 0.f, 0.03125f, &makeEase<EaseExponentialIn>},
        {"EaseExponentialOut", EaseCurve::ExponentialOut, 0.f, 0.96875f, &makeEase<EaseExponentialOut>},
        {"EaseExponentialInOut", EaseCurve::ExponentialInOut, 0.f, 0.5f, &makeEase<EaseExponentialInOut>},
        {"EaseBackIn", EaseCurve::BackIn, 0.f, -0.0876975f, &makeEase<EaseBackIn>},
        {"EaseBackOut", EaseCurve::BackOut, 0.f, 1.0876975f, &makeEase<EaseBackOut>},
        {"EaseBackInOut", EaseCurve::BackInOut, 0.f, 0.5f, &makeEase<EaseBackInOut>},
        {"EaseElasticIn", EaseCurve::ElasticIn, 0.3f, -0.015625f, &makeEase<EaseElasticIn>},
        {"EaseElasticOut", EaseCurve::ElasticOut, 0.3f, 1.015625f, &makeEase<EaseElasticOut>},
        {"EaseElasticInOut", EaseCurve::ElasticInOut, 0.3f, 0.5f, &makeEase<EaseElasticInOut>},
        {"EaseBounceIn", EaseCurve::BounceIn, 0.f, 0.234375f, &makeEase<EaseBounceIn>},
        {"EaseBounceOut", EaseCurve::BounceOut, 0.f, 0.765625f, &makeEase<EaseBounceOut>},
        {"EaseBounceInOut", EaseCurve::BounceInOut, 0.f, 0.5f, &makeEase<EaseBounceInOut>},
    };
    return cases;
}

class EaseTest : public ActionsTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTest, CurveHitsItsEndPointsExactly) {
    const EaseCase& c = GetParam();
    // The ends are compared exactly, because an inner action given 0.9999 instead of 1 would stop
    // just short of its end value.
    EXPECT_EQ(easeValue(c.curve, 0.f, c.param), 0.f);
    EXPECT_EQ(easeValue(c.curve, 1.f, c.param), 1.f);
    EXPECT_NEAR(easeValue(c.curve, 0.5f, c.param), c.atHalf, 1e-5f);
    // Inner overshooting easings feed t outside [0, 1]: no NaN, no jumps to infinity.
    for (float t = -0.5f; t <= 1.5f; t += 1.f / 32.f) {
        // A plain power fails here: EaseOut with rate 2 is t^(1/2), which is NaN for a negative t,
        // so easeValue must handle that range itself.
        const float v = easeValue(c.curve, t, c.param);
        EXPECT_TRUE(std::isfinite(v)) << "t " << t;
    }
}

TEST_P(EaseTest, EasedActionGivesItsInnerActionExactlyZeroAndOne) {
    const EaseCase& c = GetParam();
    // The reference keeps the probe alive after the finished action is dropped, since its recorded
    // updates are read afterwards.
    RefPtr<ProbeAction> probe = ProbeAction::create(1.f);
    ActionEase* eased = c.make(probe.get(), c.param);
    ASSERT_NE(eased, nullptr);
    EXPECT_EQ(eased->getCurve(), c.curve);
    EXPECT_FLOAT_EQ(eased->getDuration(), 1.f);
    node->runAction(eased);
    // A zero step starts the action and delivers t = 0. The next two bring the elapsed time to 0.5
    // s and 1.25 s, and the last must arrive as exactly 1, not 1.25.
    frame(0.f);
    frame(0.5f);
    frame(0.75f);
    ASSERT_EQ(probe->updates.size(), 3u);
    EXPECT_EQ(probe->updates[0], 0.f);
    EXPECT_NEAR(probe->updates[1], c.atHalf, 1e-5f);
    EXPECT_EQ(probe->updates[2], 1.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_P(EaseTest, EasedMoveToLandsOnItsEnd) {
    const EaseCase& c = GetParam();
    node->setPosition(0.1f, 0.2f);
    node->runAction(c.make(MoveTo::create(0.25f, Vec2(7.3f, -1.1f)), c.param));
    // Three steps of 0.1 s pass the 0.25 s duration in the third. Adding a delta to 0.1 and 0.2
    // could miss 7.3 and -1.1 by rounding, so the end has to be met without such an error.
    frames(3, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(7.3f, -1.1f));
}

TEST_P(EaseTest, ReverseAndCloneKeepTheCurveFamily) {
    const EaseCase& c = GetParam();
    RefPtr<ActionEase> eased = c.make(MoveBy::create(0.5f, Vec2(10.f, 0.f)), c.param);
    eased->setTag(4);
    ActionEase* copy = eased->clone();
    EXPECT_EQ(copy->getCurve(), c.curve);
    EXPECT_EQ(copy->getParam(), eased->getParam());
    EXPECT_EQ(copy->getTag(), 4);
    // The clone must own a separate inner action; sharing one would mix the progress of two
    // running copies.
    EXPECT_NE(copy->getInnerAction(), eased->getInnerAction());

    ActionEase* back = eased->reverse();
    EXPECT_EQ(back->getCurve(), easeMirrored(c.curve));
    EXPECT_EQ(back->getParam(), eased->getParam());  // EaseIn(r) -> EaseOut(r) = t^(1/r)
    EXPECT_EQ(easeMirrored(easeMirrored(c.curve)), c.curve);
    node->runAction(Sequence::create(eased.get(), back));
    // 64 frames are 1 s, exactly the 0.5 s forth and the 0.5 s back. The move returns to 0 for
    // every curve, because each half lands on its full 10 points.
    frames(64);
    EXPECT_NEAR(node->getPositionX(), 0.f, 1e-4f);
}

// The row's name becomes the test name's suffix, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryEasing, EaseTest, ::testing::ValuesIn(allEasings()),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

// The rate family is left out because its reverse is a different path: at t = 0.5, 1 - 0.5^2 is
// 0.75 while the Out curve gives 0.7071.
TEST(EaseCurves, OutCurvesMirrorTheirInCurves) {
    // Reversing an eased action replays the same path backwards for these families.
    const std::vector<std::pair<EaseCurve, float>> ins{
        {EaseCurve::SineIn, 0.f},        {EaseCurve::CubicIn, 0.f}, {EaseCurve::ExponentialIn, 0.f},
        {EaseCurve::BackIn, 0.f},        {EaseCurve::BounceIn, 0.f}, {EaseCurve::ElasticIn, 0.3f},
    };
    for (const auto& [in, param] : ins) {
        for (float t = 1.f / 16.f; t < 1.f; t += 1.f / 16.f) {
            // For cubic at t = 0.25 the In curve gives 0.75^3 = 0.421875, so the Out curve must
            // give 0.578125.
            EXPECT_NEAR(easeValue(easeMirrored(in), t, param), 1.f - easeValue(in, 1.f - t, param), 1e-5f)
                << static_cast<int>(in) << " t " << t;
        }
    }
}

TEST_F(ActionsTest, NestedEasingsLand) {
    node->runAction(EaseIn::create(EaseBackOut::create(MoveBy::create(0.625f, Vec2(0.f, 35.f))), 1.f));
    // 40 frames of 1/64 s are exactly 0.625 s, so the action must land in the last of them with no
    // spare frame.
    frames(40);
    EXPECT_FLOAT_EQ(node->getPositionY(), 35.f);
}

TEST_F(ActionsTest, OvershootingEaseOverCompositesPlaysTheOvershootAndLands) {
    int calls = 0;
    // The sequence lasts 1 s, so an eased t of 1.1 means 1.2 within its second move, or y = 12.
    // The callback must not fire again while t swings past the end and back.
    node->runAction(EaseBackOut::create(Sequence::create(CallFunc::create([&calls] { ++calls; }),
                                                         MoveBy::create(0.5f, Vec2(10.f, 0.f)),
                                                         MoveBy::create(0.5f, Vec2(0.f, 10.f)))));
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(EaseElasticOut::create(
        Spawn::create(MoveBy::create(1.f, Vec2(10.f, 0.f)), ScaleTo::create(0.5f, 2.f),
                      Repeat::create(RotateBy::create(0.25f, 10.f), 2))));
    float peakY = 0.f;
    float peakX = 0.f;
    for (int f = 0; f < 64; ++f) {
        frame();
        peakY = std::max(peakY, node->getPositionY());
        peakX = std::max(peakX, other->getPositionX());
    }
    EXPECT_EQ(calls, 1);
    // A composite that cut t off at 1 would peak at 10, so passing 10.5 proves the overshoot
    // reaches the inner moves.
    EXPECT_GT(peakY, 10.5f);
    EXPECT_GT(peakX, 10.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10.f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 10.f);
    EXPECT_FLOAT_EQ(other->getScale(), 2.f);
    EXPECT_FLOAT_EQ(other->getRotation(), 20.f);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, OvershootingEaseIsClampedOnColours) {
    // Halfway the back curve gives about -0.088, which asks for an opacity near 277. Stored in a
    // byte unclamped, that would become 21 and the node would flash almost transparent.
    node->runAction(EaseBackIn::create(FadeOut::create(0.5f)));
    int previous = 255;
    for (int f = 0; f < 32; ++f) {
        frame();
        EXPECT_LE(node->getOpacity(), previous) << "frame " << f;  // no wrap-around above 255
        previous = node->getOpacity();
    }
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionsTest, EaseWithABadRateFallsBackToTheDefault) {
    LogCapture log(LogLevel::Error);
    // Rate 0 must not be kept: reversing hands the same rate to EaseOut, whose exponent is 1/rate.
    // The bad value is logged and replaced, and the caller still gets a usable action.
    ActionEase* eased = EaseIn::create(DelayTime::create(1.f), 0.f);
    ASSERT_NE(eased, nullptr);
    EXPECT_EQ(eased->getParam(), EASE_DEFAULT_RATE);
    EXPECT_EQ(EaseElasticOut::create(DelayTime::create(1.f), -1.f)->getParam(), EASE_DEFAULT_PERIOD);
    EXPECT_EQ(log.errors(), 2u);
}

}  // namespace
}  // namespace engine::testing
