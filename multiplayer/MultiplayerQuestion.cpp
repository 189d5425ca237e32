#include "multiplayer/MultiplayerQuestion.h"

#include <algorithm>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MultiplayerTimer.h"
#include "quiz/TimerNode.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr float kFontDivisor = 15.f;
// The text keeps inside the panel picture's inner line.
constexpr float kTextBoxShare = 0.9f;
constexpr float kTextYShare = 0.1f;
constexpr float kTrackWidthShare = 0.95f;
constexpr float kTrackYShare = -0.45f;
constexpr float kTimerSizeShare = 0.95f;
constexpr float kClockFontShare = 0.55f;
constexpr int kBackgroundZ = 0;
constexpr int kTrackZ = 1;
constexpr int kLabelZ = 2;
constexpr int kTimerZ = 2;
constexpr int kClockZ = 3;
}  // namespace

MultiplayerQuestion* MultiplayerQuestion::create(const Size& size, DuelGameMode mode) {
    return engine::createAutoreleased<MultiplayerQuestion>(size, mode);
}

bool MultiplayerQuestion::init(const Size& size, DuelGameMode mode) {
    if (!engine::Node::init()) return false;
    setContentSize(size);
    const float w = size.width;
    const float h = size.height;

    if (engine::Sprite* background = duel::createStretchedSprite(kBackgroundPicture, size)) {
        addChild(background, kBackgroundZ);
    }

    _label = engine::Label::createWithTTF("", GAME_FONT, w / kFontDivisor, Size(kTextBoxShare * w, kTextBoxShare * h),
                                          engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (!_label) return false;
    _label->setColor(engine::Color3B::BLACK);
    _label->setPosition(Vec2(0.f, kTextYShare * h));
    addChild(_label, kLabelZ, kLabelName);

    float t = 1.f;
    Size track;
    const float trackY = kTrackYShare * h;
    if (engine::Sprite* timeline = engine::Sprite::create(TimerNode::kTimelinePicture)) {
        const float raw = timeline->getContentSize().width;
        if (raw > 0.f) t = kTrackWidthShare * w / raw;
        timeline->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        timeline->setScale(t);
        track = Utils::getScaledSizeOfNode(timeline);
        timeline->setPosition(Vec2(-track.width / 2.f, trackY));
        addChild(timeline, kTrackZ);
    }

    _timer = MultiplayerTimer::create(size * kTimerSizeShare);
    if (!_timer) return false;
    if (mode == GAMEMODE_TOPANSWER) _timer->setDefaultMaxTime(kTopAnswerSeconds);
    // The bar sits centred in its track: our bar picture has the track's own
    // proportions, so the fixed insets meant for a much smaller bar would put
    // it above the track.
    const Size bar = _timer->getContentSize();
    _timer->setPosition(Vec2(-track.width / 2.f + (track.width - bar.width) / 2.f,
                             trackY + (track.height - bar.height) / 2.f));
    addChild(_timer, kTimerZ, kTimerName);

    Size clockSize;
    if (engine::Sprite* probe = engine::Sprite::create(kClockPicture)) clockSize = probe->getContentSize() * t;
    _clock = Utils::createNodeWithSprite(kClockPicture, clockSize, Vec2::ANCHOR_MIDDLE);
    if (!_clock) return false;
    _clock->setPosition(Vec2(0.f, trackY + track.height / 2.f));
    addChild(_clock, kClockZ, kClockName);
    const Size clock = _clock->getContentSize();
    _clockLabel = Utils::createLabel("", kClockFontShare * clock.height);
    if (!_clockLabel) return false;
    _clockLabel->setColor(engine::Color3B::BLACK);
    _clockLabel->setPosition(Vec2(clock.width / 2.f, clock.height / 2.f));
    _clock->addChild(_clockLabel, 1, kClockLabelName);

    // The text stays centred where it is, in a box that ends above the clock: on frames
    // wider than a phone's a long question would otherwise run into it, so it shrinks.
    const float centre = _label->getPositionY();
    const float clockTop = _clock->getPositionY() + clock.height / 2.f;
    const float room = std::min(kTextBoxShare * h, 2.f * (centre - clockTop));
    if (room > 0.f) {
        _label->setDimensions(kTextBoxShare * w, room);
        _label->setShrinkToFit(true);
    }
    return true;
}
