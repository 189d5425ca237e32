// The jokers and one-time hints of the single-player rounds: the time joker,
// the joker tutorial at the first half time, the joker pulse, the combo hint
// and the item-time-bonus hint. Each hint is shown once per player.

#include <string>

#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "quiz/AnswerBox.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* kBoosterTimeKey = "boosterTime";
constexpr const char* kBooster5050Key = "booster5050";
constexpr const char* kTutorialTimeKey = "tutorial_booster_time";
constexpr const char* kTutorial5050Key = "tutorial_booster_5050";
constexpr const char* kTutorialComboKey = "tutorial_combo";
constexpr const char* kTutorialItemTimeKey = "tutorial_item_time_bonus";
constexpr const char* kJokerFadeName = "boosterFade1";
constexpr const char* kJokerBubbleKey = "jokerBubbleReset";
constexpr const char* kTimeBubbleName = "timeTutBubble";
constexpr const char* kComboIconName = "starBatch";
constexpr const char* kTimeBonusIconName = "timeBonusChicken";
constexpr const char* kBoosterSound = "booster_touch";
constexpr const char* kSpeechSound = "speechbubble";
// 120 of 255 is about 47 percent black, so the round stays visible behind the joker tutorial.
constexpr engine::Color4B kFadeColor{0, 0, 0, 120};
// The joker tutorial needs a level above this value: with 2 it can first appear at level 3.
constexpr int kJokerMinLevel = 2;
constexpr int kScreenLock = LockIds::kScreen;
constexpr int kBoosterZ = 10;
// One above kBoosterZ, so the badge stays on top of its joker once _endJokerTutorial has put both
// back.
constexpr int kBadgeZ = 11;
// The joker tutorial's pulse runs under tag 0, which ending the tutorial stops.
constexpr int kPulseTag = 0;
constexpr float kBubbleRaise = 1.1f;
constexpr float kBubbleLift = 0.25f;
constexpr float kJokerBubbleReset = 1.5f;
constexpr Utils::Pulse kJokerPulse{.swell = 0.5f, .peak = 0.75f, .settle = 0.5f};
constexpr Utils::Pulse kHalfTimePulse{.swell = 0.5f, .peak = 1.1f, .settle = 0.5f};
constexpr float kQuizWobbleStop = 0.35f;
constexpr float kComboShowDelay = 0.75f;
constexpr float kComboBubbleGrow = 1.2f;
constexpr float kComboAvatarScale = 1.35f;
constexpr float kComboAvatarRise = 0.33f;
constexpr float kComboAvatarMove = 0.6f;
constexpr float kComboAvatarRate = 0.6f;
constexpr float kComboLabelScale = 0.8f;
constexpr float kComboLabelDrop = 0.2f;
constexpr float kComboIconHeight = 0.35f;
constexpr float kComboIconY = 0.675f;
constexpr float kComboBackMove = 1.f;
constexpr float kQuizComboExtraDelay = 0.2f;
constexpr float kTimeHintDelay = 3.5f;
constexpr float kTimeBubbleWidth = 0.8f;
constexpr float kTimeBubbleHeight = 0.4f;
constexpr float kTimeBubbleFontUnits = 1.45f;
constexpr float kTimeBubbleRaise = 0.55f;
// kTimeBonusText promises the player the same 5 s, so the two must change together. The bonus is
// added to the default maximum, not to the current one, so granting it twice still gives 5 s.
constexpr float kTimeBonusSeconds = 5.f;
constexpr float kHandOverDelay = 0.25f;
constexpr const char* kHandOverKey = "timeBonusHandOver";
// The time-bonus bubble's pictures (fractions of the bubble) and title.
constexpr float kItemPictureWidthDivisor = 3.5f;
constexpr float kArrowHeightShare = 0.25f;
constexpr float kBonusIconWidthShare = 0.25f;
constexpr float kItemPictureX = 0.25f;
constexpr float kArrowX = 0.5f;
constexpr float kBonusIconX = 0.75f;
constexpr float kPictureRowY = 0.5f;
constexpr float kHintLabelY = 0.15f;
constexpr float kTitleY = 0.85f;
constexpr float kTitleFontUnits = 2.f;
// The hand-over: the flying bonus icon drops away, the clock and its label pop.
constexpr float kIconDropShare = 0.35f;
constexpr float kIconDrop = 0.2f;
constexpr float kIconShrink = 0.4f;
constexpr float kClockPopScale = 1.4f;
constexpr float kClockPopUp = 0.35f;
constexpr float kClockPopDown = 0.2f;
constexpr const char* kComboText = "Antworte 5x richtig\nund erhalte Extra-Nüsse!";
constexpr const char* kTimeJokerText = "Entspannt rätselt es sich viel leichter! Wähle den Zeit-Joker!";
constexpr const char* k5050JokerText = "Hm, ganz schön knifflig! Wähle den 50/50 Joker!";
constexpr const char* kTimeBonusText = "Pro richtige Antwort\n+ 5s für die nächste Frage.";
}  // namespace

// Spends one time joker. A normal tap needs a visible joker and neither _busy nor _inputBlocked;
// while the joker tutorial is up these conditions are waived, because the tap is what ends it. In
// the quiz app the tutorial is about the 50/50 joker, so the time joker does nothing during it.
void GameBase::_useBoosterTime() {
    const bool open = _boosterTime && _boosterTime->isVisible() && !_busy && !_inputBlocked;
    // In the top-answer app _pairIndex makes two steps per task, so its limit is twice kPairCount.
    const bool roundOpen = _app == APP_TOPANSWER ? _pairIndex < 2 * kPairCount : _pairIndex < kPairCount;
    if (!(open || _jokerTutorialShown) || !roundOpen || (_app == APP_QUIZ && _jokerTutorialShown)) return;
    vn::SoundEngine::play(kBoosterSound, false, 1.f);
    // The sound has already played, so a tap without a joker left is heard but changes nothing.
    // The default of -1 makes a missing entry count as none.
    const int owned = Storage::read(kBoosterTimeKey, -1);
    if (owned <= 0) return;
    Storage::write(kTutorialTimeKey, true);
    const int left = owned - 1;
    Storage::write(kBoosterTimeKey, left);
    if (_timer) {
        // The unused time is added to a fresh full span. With a default and a maximum of 20 s and
        // 15 s gone, 5 s are left, so the new maximum is 25 s and the clock restarts at 0. The
        // maximum has to be set first, because the sum still reads the current time.
        _timer->setMaxTime(_timer->getDefaultMaxTime() + (_timer->getMaxTime() - _timer->getCurrentTime()));
        _timer->setCurrentTime(0.f);
        _timer->timeAddAnimation();
        _timer->stopTimerSound();
        _timer->clearTimerFlag();
    }
    _updateBadge(kBadgeTimeName, left);
    // A normal use ends here; only the tutorial leaves a fade, pulses and a paused timer to undo.
    if (!_jokerTutorialShown) return;
    _busy = false;
    _endJokerTutorial(_boosterTime, kBadgeTimeName);
}

// Undoes what checkBoosterAction set up. The joker and badge passed in must be the pair that was
// highlighted there, or that pair would keep its pulse and its raised z-order.
void GameBase::_endJokerTutorial(Button* joker, const std::string& badgeName) {
    _jokerTutorialShown = false;
    if (engine::Node* fade = getChildByName(kJokerFadeName)) fade->removeFromParent();
    engine::Node* badge = getChildByName(badgeName);
    if (joker) {
        Utils::stopPulse(joker, kPulseTag);
        joker->setLocalZOrder(kBoosterZ);
    }
    if (badge) {
        Utils::stopPulse(badge, kPulseTag);
        badge->setLocalZOrder(kBadgeZ);
    }
    if (_timer) _timer->unpauseTimer();
    if (!_tutorialBubble) return;
    _tutorialBubble->setVisible(false);
    // The bubble is hidden at once but lowered 1.5 s later, by the same 0.25 of its height that
    // checkBoosterAction added last. Both moves read the content size, so they cancel out only
    // while the bubble keeps its height.
    scheduleOnce(
        [this](float) {
            _tutorialBubble->setVisible(false);
            _tutorialBubble->setPositionY(_tutorialBubble->getPosition().y -
                                          kBubbleLift * _tutorialBubble->getContentSize().height);
        },
        kJokerBubbleReset, kJokerBubbleKey);
}

// Decides whether the joker tutorial appears and then freezes the round around it. The top-answer
// app teaches the time joker, the other case the 50/50 joker. The checks come before the first
// change, so an early return leaves the round running as it was.
void GameBase::checkBoosterAction() {
    if (User::getLevel() <= kJokerMinLevel) return;
    if (Storage::read(_app == APP_TOPANSWER ? kTutorialTimeKey : kTutorial5050Key, false)) return;
    // Only the joker's own button ends the tutorial, and it does so only when
    // a joker is spent: without one (a spent profile from a cloud save) the
    // paused round would wait for ever.
    if (Storage::read(_app == APP_TOPANSWER ? kBoosterTimeKey : kBooster5050Key, 0) < 1) return;
    if (!_tutorialBubble) return;
    if (_app == APP_QUIZ) {
        scheduleOnce(
            [this](float) { Utils::stopPulse(_boosterTime); },
            kQuizWobbleStop, "stopTimeWobble");
    }
    const int bubbleZ = _tutorialBubble->getLocalZOrder();
    if (engine::LayerColor* fade = engine::LayerColor::create(kFadeColor, DISPLAY_WIDTH, DISPLAY_HEIGHT)) {
        fade->setPosition(Vec2::ZERO);
        // With the bubble at z-order 20 the fade gets 18, while joker and badge are raised to 20
        // further down. They stay bright above the fade, and what lies lower is darkened.
        addChild(fade, bubbleZ - 2, kJokerFadeName);
    }
    const Vec2 avatar = _feedbackAvatar ? _feedbackAvatar->getPosition() : Vec2::ZERO;
    const float bubbleHeight = _tutorialBubble->getContentSize().height;
    _tutorialBubble->setVisible(true);
    // The position starts from the avatar and not from where the bubble was, so earlier moves do
    // not add up. With the lift further down the bubble ends 1.1 + 0.25 = 1.35 of its heights
    // above the avatar.
    _tutorialBubble->setPositionY(avatar.y + kBubbleRaise * bubbleHeight);
    if (_tutorialBubble->getLabel()) {
        _tutorialBubble->getLabel()->setString(_app == APP_TOPANSWER ? kTimeJokerText : k5050JokerText);
    }
    Button* joker = _app == APP_TOPANSWER ? _boosterTime : _booster5050;
    engine::Node* badge = getChildByName(_app == APP_TOPANSWER ? kBadgeTimeName : kBadge5050Name);
    for (engine::Node* node : {static_cast<engine::Node*>(joker), badge}) {
        if (!node) continue;
        Utils::startPulse(node, kJokerPulse, kPulseTag);
        node->setLocalZOrder(bubbleZ);
    }
    _tutorialBubble->setPositionY(_tutorialBubble->getPosition().y + kBubbleLift * bubbleHeight);
    // The timer stays paused until _endJokerTutorial resumes it. The flag set next is what lets
    // _useBoosterTime accept the tap even if the round is busy or its input is blocked.
    pauseTimer();
    _jokerTutorialShown = true;
}

void GameBase::startBoosterAnim() {
    if (!_boosterTime) return;
    Utils::startPulse(_boosterTime, kHalfTimePulse);
}

void GameBase::_showComboHint() {
    if (!_tutorialBubble) return;
    scheduleOnce([this](float) { _tutorialBubble->setVisible(true); }, kComboShowDelay, "comboShow");
    const Size size = _tutorialBubble->getContentSize();
    _tutorialBubble->setBubbleSize(Size(size.width, kComboBubbleGrow * size.height));
    // Read again after the resize, because the position, the label's drop and the icon below are
    // shares of the grown bubble.
    const Size grown = _tutorialBubble->getContentSize();
    const float skeletonHeight = _feedbackAvatar ? _feedbackAvatar->getSkeletonHeight() : 0.f;
    // The bubble rises further than the avatar because the avatar also grows. For a skeleton
    // height of 200 the avatar climbs 0.33 * 200 = 66, the bubble 0.33 * 1.35 * 200, about 89.
    // Without an avatar the height is 0 and the bubble keeps its y position.
    _tutorialBubble->setPosition(Vec2(0.5f * DISPLAY_WIDTH - grown.width / 2.f,
                                      _tutorialBubble->getPosition().y +
                                          kComboAvatarRise * kComboAvatarScale * skeletonHeight));
    if (engine::Label* label = _tutorialBubble->getLabel()) {
        label->setScale(kComboLabelScale);
        label->setString(kComboText);
        label->setPositionY(label->getPosition().y - kComboLabelDrop * grown.height);
    }
    if (engine::Node* icon = Utils::createNodeWithSprite("icons/combo_bonus.png",
                                                         Size(0.f, kComboIconHeight * grown.height),
                                                         Vec2::ANCHOR_MIDDLE)) {
        icon->setPosition(Vec2(0.5f * grown.width, kComboIconY * grown.height));
        // _dismissComboHint finds the icon by this name; the bubble is shared with the joker
        // tutorial, so the icon must not stay in it.
        _tutorialBubble->addChild(icon, 5, kComboIconName);
    }
    if (_feedbackAvatar) {
        _feedbackAvatar->runAction(engine::Spawn::create(
            engine::ScaleTo::create(kComboAvatarMove, kComboAvatarScale * _feedbackAvatar->getScaleX()),
            engine::EaseIn::create(engine::MoveBy::create(kComboAvatarMove, Vec2(0.f, kComboAvatarRise * skeletonHeight)),
                                   kComboAvatarRate)));
    }
    // Has to be paired with the unlock under the same id in _dismissComboHint, or the joker would
    // stay locked for the rest of the round.
    if (_boosterTime) _boosterTime->lock(kScreenLock);
}

// Closes the combo hint and resumes the round through _reloadAction once the avatar is back at its
// start, in the quiz 0.2 s later still. Without an avatar a timer of the same 1 s stands in for
// the move, so the round continues either way.
void GameBase::_dismissComboHint() {
    Storage::write(kTutorialComboKey, true);
    vn::SoundEngine::play(kSpeechSound, false, 1.f);
    _tutorialBubble->setVisible(false);
    if (_feedbackAvatar) {
        engine::FiniteTimeAction* back = engine::Spawn::create(
            engine::ScaleTo::create(kComboBackMove, _avatarScale()),
            engine::EaseIn::create(engine::MoveTo::create(kComboBackMove, _avatarStart()), kComboAvatarRate));
        engine::FiniteTimeAction* then = engine::CallFunc::create([this] { _reloadAction(); });
        if (_app == APP_QUIZ) {
            _feedbackAvatar->runAction(
                engine::Sequence::create(back, engine::DelayTime::create(kQuizComboExtraDelay), then));
        } else {
            _feedbackAvatar->runAction(engine::Sequence::create(back, then));
        }
    } else {
        scheduleOnce([this](float) { _reloadAction(); }, kComboBackMove, "comboReload");
    }
    if (_boosterTime) _boosterTime->unlock(kScreenLock);
    if (engine::Node* icon = _tutorialBubble->getChildByName(kComboIconName)) icon->removeFromParent();
    // The hint had lowered the label to make room for the icon, so it is centred again for the
    // next text in this bubble.
    if (engine::Label* label = _tutorialBubble->getLabel()) {
        const Size size = _tutorialBubble->getContentSize();
        label->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    }
}

// Grants the extra time and notes in _timeBonusBooked whether the answered task is the current
// one. In the top-answer app a _pairIndex of 5 belongs to task 5 / 2 = 2, so the bonus is booked
// when answered is 2.
void GameBase::applyItemTimeBonus(int answered) {
    if (!_timer) return;
    _timer->setMaxTime(_timer->getDefaultMaxTime() + kTimeBonusSeconds);
    const int task = _app == APP_TOPANSWER ? _pairIndex / 2 : _pairIndex;
    _timeBonusBooked = task == answered;
}

// Turning the hint on only marks it as pending and schedules it. The bubble is built 3.5 s later
// from the avatar position and category that hold by then.
void GameBase::setItemTimeBonusTutorial(bool on) {
    _timeBonusTutorialPending = on;
    if (!on) return;
    scheduleOnce(
        [this](float) {
            int item = 0;
            if (SHOP) {
                for (int i = 0; i < SHOP->count; ++i) {
                    // The fields of SHOP are read after selectItem(i), so that call has to stay
                    // first in the condition. The first time-bonus item of this category wins;
                    // without a match or a shop the picture of item 0 is shown.
                    if (SHOP->selectItem(i) && SHOP->quizCategory == _category &&
                        SHOP->bonusType == ShopConfig::BONUS_TIME) {
                        item = i;
                        break;
                    }
                }
            }
            const float w = DISPLAY_WIDTH;
            Speechbubble* bubble = Utils::createSpeechBubble(kTimeBonusText, Size(kTimeBubbleWidth * w,
                                                                                  kTimeBubbleHeight * DISPLAY_HEIGHT),
                                                             static_cast<float>(UI_UNIT) * kTimeBubbleFontUnits);
            if (!bubble) return;
            const Size size = bubble->getContentSize();
            const Vec2 avatar = _feedbackAvatar ? _feedbackAvatar->getPosition() : Vec2::ZERO;
            bubble->setPosition(Vec2(_centre.x - size.width / 2.f, avatar.y + kTimeBubbleRaise * size.height));
            engine::Label* label = bubble->getLabel();
            // One level above the label, or 2 when there is no label, so the text cannot cover the
            // pictures and the title.
            const int above = (label ? label->getLocalZOrder() : 1) + 1;
            // Places one picture, with fx as its horizontal centre in shares of the bubble. The
            // calls below form a row at 0.25, 0.5 and 0.75: item, arrow, bonus. A picture that
            // cannot be created is left out and the others still appear.
            auto place = [&](const std::string& file, const Size& box, float fx) {
                if (engine::Node* node = Utils::createNodeWithSprite(file, box, Vec2::ANCHOR_MIDDLE)) {
                    node->setPosition(Vec2(fx * size.width, kPictureRowY * size.height));
                    bubble->addChild(node, above);
                }
            };
            place("items/item_" + Utils::intToString(item) + ".png", Size(size.width / kItemPictureWidthDivisor, 0.f),
                  kItemPictureX);
            place("shop/arrow.png", Size(0.f, kArrowHeightShare * size.width), kArrowX);
            place("icons/Time_bonus.png", Size(kBonusIconWidthShare * size.width, 0.f), kBonusIconX);
            if (label) label->setPositionY(kHintLabelY * size.height);
            if (engine::Label* title =
                    Utils::createLabel("Zeit-Bonus!", kTitleFontUnits * static_cast<float>(UI_UNIT))) {
                if (label) title->setColor(label->getColor());
                title->setPosition(Vec2(0.5f * size.width, kTitleY * size.height));
                bubble->addChild(title, above);
            }
            addChild(bubble, _avatarZ() + 1, kTimeBubbleName);
        },
        kTimeHintDelay, "timeBonusHint");
}

// Returns true when the tap belongs to the hint, which needs the bubble to be on screen already.
// The pending flag is cleared at once, so a second tap during the 0.25 s wait is not taken and
// cannot schedule another hand-over.
bool GameBase::_takeTimeBonusTap() {
    if (!_timeBonusTutorialPending || !getChildByName(kTimeBubbleName)) return false;
    _timeBonusTutorialPending = false;
    scheduleOnce([this](float) { _timeBonusHandOver(); }, kHandOverDelay, kHandOverKey);
    return true;
}

void GameBase::_timeBonusHandOver() {
    if (engine::Node* icon = getChildByName(kTimeBonusIconName)) {
        const float height = Utils::getScaledSizeOfNode(icon).height;
        // The drop takes 0.2 s and the shrinking 0.4 s. A spawn lasts as long as its longest part,
        // so the icon is removed after 0.4 s.
        icon->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveBy::create(kIconDrop, Vec2(0.f, -kIconDropShare * height)),
                                  engine::ScaleTo::create(kIconShrink, 0.f)),
            engine::RemoveSelf::create()));
    }
    // Swells a node to 1.4 times the given scale and brings it back to that scale. A clock shown
    // at 0.5 goes to 0.7 and returns to 0.5; a fixed end value of 1 would leave it enlarged.
    auto pop = [](engine::Node* node, float scale) {
        node->runAction(
            engine::Sequence::create(engine::EaseSineIn::create(engine::ScaleTo::create(kClockPopUp, kClockPopScale * scale)),
                                     engine::EaseSineIn::create(engine::ScaleTo::create(kClockPopDown, scale))));
        node->setGlobalZOrder(0.f);
    };
    if (_board) {
        if (engine::Node* clock = _board->getChildByName(kClockName)) pop(clock, clock->getScaleX());
        if (engine::Node* label = _board->getChildByName(kTimeLabelName)) pop(label, 1.f);
    }
    if (_timer) _timer->setMaxTime(_timer->getDefaultMaxTime() + kTimeBonusSeconds);
    _reloadAnimation();
    updateBoxes();
    _busy = true;
    revertFeedbackToDefault();
    if (engine::Node* bubble = getChildByName(kTimeBubbleName)) bubble->removeFromParent();
    vn::SoundEngine::play(kSpeechSound, false, 1.f);
    // The hint is recorded as seen here, at the hand-over, and not when its bubble appeared.
    Storage::write(kTutorialItemTimeKey, true);
}
