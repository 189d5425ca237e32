/*
 * Plays a one-shot burst of sprites and then takes the whole node off its parent. setType stores
 * the kind, and _start sizes the node, hands over to _startSpray or _startPuff and queues one
 * timer of burstDuration seconds that ends in _remove. The sprites are children that each run
 * their own sequence, so the timer and those sequences must agree on length. Type NONE leaves
 * before a sprite or timer is made.
 */
#include "foundation/FeedbackEffect.h"

#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Random.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

constexpr int kSpraySprites = 10;
constexpr int kPuffSprites = 8;
constexpr float kSprayTime = 0.45f;
constexpr float kRatingSprayTime = 0.75f;
constexpr float kPuffTime = 1.f;
// Odd sprites of a spray start this share of the sprite time later; the whole
// spray lasts 1 + that share.
constexpr float kOddDelayShare = 0.43f;
constexpr float kSprayEndScale = 0.2f;
constexpr float kSprayReachShare = 0.5f;  // of the content width
// Ten sprites at 36 degrees fill the circle exactly, so a change of kSpraySprites needs a new
// step.
constexpr float kSprayStepDegrees = 36.f;
constexpr int kSprayMaxSpin = 180;
constexpr float kPuffTurn = 45.f;
constexpr float kPuffEndScale = 0.2f;
constexpr float kPuffCentreEndScale = 0.75f;
constexpr float kPuffReachShare = 0.15f;  // of the content width
// Seven outer clouds end at 6 × 51 = 306 degrees, which leaves a gap of 54 and so a nearly even
// ring.
constexpr float kPuffStepDegrees = 51.f;
constexpr int kPuffTopZ = 5;
constexpr int kFullTurn = 360;
constexpr int kFirstCategoryIcon = 1;
constexpr int kLastCategoryIcon = 4;

constexpr float kDegreesToRadians = 3.14159265358979f / 180.f;

/// (length, 0) turned by degrees (clockwise, as node rotations turn).
Vec2 turned(float length, float degrees) {
    // The y axis points up, so the sine is negated to turn clockwise: length 10 at 90 degrees
    // gives (0, -10).
    const float r = degrees * kDegreesToRadians;
    return Vec2(length * std::cos(r), -length * std::sin(r));
}

float randomDegrees(int max) { return static_cast<float>(engine::Random::randomInt(0, max)); }

}  // namespace

FeedbackEffect* FeedbackEffect::create() { return engine::createAutoreleased<FeedbackEffect>(FeedbackType::NONE); }

bool FeedbackEffect::init(FeedbackType type) {
    if (!Node::init()) return false;
    _type = type;
    return true;
}

// Has to cover the longest sprite sequence, or the node goes while pictures still fly. In a spray
// that is an odd sprite: with 0.45 s it waits 0.1935 s, flies 0.45 s and ends at 0.6435 s.
float FeedbackEffect::burstDuration(FeedbackType type) {
    switch (type) {
        case FeedbackType::STARS:
        case FeedbackType::CATEGORY_ICONS: return (1.f + kOddDelayShare) * kSprayTime;
        case FeedbackType::RATING_STARS: return (1.f + kOddDelayShare) * kRatingSprayTime;
        case FeedbackType::CLOUDS: return kPuffTime;
        case FeedbackType::NONE: break;
    }
    return 0.f;
}

void FeedbackEffect::setType(FeedbackType type) {
    _type = type;
    _start();
}

void FeedbackEffect::_start() {
    using namespace engine;
    const float side = DISPLAY_WIDTH / 2.f;
    switch (_type) {
        case FeedbackType::STARS:
        case FeedbackType::CATEGORY_ICONS:
            // The size must be set before the spray starts, because the reach is computed from the
            // content width.
            setContentSize(Size(side, side));
            _startSpray(kSprayTime);
            break;
        case FeedbackType::RATING_STARS:
            setContentSize(Size(side, side));
            _startSpray(kRatingSprayTime);
            break;
        case FeedbackType::CLOUDS:
            setContentSize(Size(side, side));
            _startPuff();
            break;
        case FeedbackType::NONE: return;
    }
    runAction(Sequence::create(DelayTime::create(burstDuration(_type)), CallFunc::create([this] { _remove(); })));
}

// Detaching can drop the last reference to the effect, so no code should use its members after
// this call.
void FeedbackEffect::_remove() { removeFromParent(); }

Node* FeedbackEffect::_addSprite(const std::string& file, int z) {
    _pictureFile = file;
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    sprite->setPosition(Vec2::ZERO);
    // Hidden until its own sequence shows it, otherwise a delayed sprite would sit at the origin
    // while it waits.
    sprite->setVisible(false);
    sprite->setRotation(randomDegrees(kFullTurn));
    addChild(sprite, z);
    return sprite;
}

void FeedbackEffect::_startSpray(float t) {
    using namespace engine;
    const float reach = kSprayReachShare * getContentSize().width;
    for (int i = 0; i < kSpraySprites; ++i) {
        std::string file;
        switch (_type) {
            case FeedbackType::CATEGORY_ICONS:
                file = kCategoryPicturePrefix +
                       Utils::intToString(Random::randomInt(kFirstCategoryIcon, kLastCategoryIcon)) + ".png";
                break;
            case FeedbackType::RATING_STARS: file = kRatingStarPicture; break;
            default: file = kStarPicture; break;
        }
        Node* sprite = _addSprite(file, 0);
        const float delay = (i % 2 == 0) ? 0.f : kOddDelayShare * t;
        const float direction = static_cast<float>(i) * kSprayStepDegrees;
        sprite->runAction(Sequence::create(
            DelayTime::create(delay), Show::create(),
            Spawn::create(ScaleTo::create(t, kSprayEndScale), MoveBy::create(t, turned(reach, direction)),
                          RotateBy::create(t, randomDegrees(kSprayMaxSpin))),
            Hide::create()));
    }
    // Turning the node turns all flight paths together, so the start direction varies while the 36
    // degree spacing stays.
    setRotation(randomDegrees(kFullTurn));
}

void FeedbackEffect::_startPuff() {
    using namespace engine;
    setRotation(kPuffTurn);
    const float reach = kPuffReachShare * getContentSize().width;
    for (int i = 0; i < kPuffSprites; ++i) {
        // The last cloud stays at the origin and shrinks less; its z of 5 - 7 = -2 puts it behind
        // the ring.
        const bool centre = i == kPuffSprites - 1;
        Node* sprite = _addSprite(kCloudPicture, kPuffTopZ - i);
        std::vector<FiniteTimeAction*> together = {FadeOut::create(kPuffTime)};
        if (centre) {
            // Replaces the random angle from _addSprite, so this cloud shows only the node's own
            // 45 degree turn.
            sprite->setRotation(0.f);
            together.push_back(ScaleTo::create(kPuffTime, kPuffCentreEndScale));
        } else {
            together.push_back(ScaleTo::create(kPuffTime, kPuffEndScale));
            together.push_back(MoveBy::create(kPuffTime, turned(reach, static_cast<float>(i) * kPuffStepDegrees)));
        }
        sprite->runAction(Sequence::create(Show::create(), Spawn::create(together), Hide::create()));
    }
}
