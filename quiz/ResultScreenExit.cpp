// The result screen's way out after the payout: the level-up scene, the
// rating overlay ("Bewerte uns!"), the house-ad screen or the lobby, in this
// order, each starting when the avatar finishes its current animation cycle.
// The payout itself and the plain level-up / lobby change live in
// ResultScreen.cpp.

#include <algorithm>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Settings.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/AdsPopup.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"
#include "quiz/ResultScreen.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// The house-ad screen comes from this level on.
constexpr int kAdsFromLevel = 4;
/// A rating above this opens the store page, else the feedback form.
constexpr int kStoreRatingAbove = 3;
constexpr int kStarCount = 5;
// Both waves of locks in this code use this one id, and nothing here takes it off again: once the
// player is on the way out, the screen's buttons stay closed until the scene is replaced.
constexpr int kLock = LockIds::kScreen;

// Layout (shares of the overlay W × H or of the rate button).
constexpr float kAvatarRatingY = 0.45f;
constexpr float kLabelFontUnits = 3.2f;
constexpr float kLabelY = 0.925f;
// Share of the overlay's height by which the title starts above its place and by which it leaves
// again. At a height of 1000 it starts at 925 + 400 = 1325, beyond the upper edge, and drops to
// 925.
constexpr float kLabelDrop = 0.4f;
constexpr float kRateButtonWidth = 0.7f;
constexpr float kRateButtonY = 1.75f;
constexpr float kRateExitY = 0.65f;
constexpr float kRateFont = 0.5f;
constexpr float kExitFont = 0.35f;
constexpr float kButtonLabelY = 0.55f;
constexpr float kTeaserHeight = 1.4f;
constexpr float kTeaserDrop = 0.675f;
// The slot is a share of the width; star size and spacing are shares of the slot. At a width of
// 1000 the slot is 185, a star 157.25 and the step 166.5, so the five stars fit with about 9
// between neighbours.
constexpr float kStarSlot = 0.185f;
constexpr float kStarSize = 0.85f;
constexpr float kStarSpacing = 0.9f;
constexpr float kStarsAboveButton = 1.75f;
constexpr float kGlowShare = 1.1f;
// The middle star lies on top and the outer ones lowest, which decides how glows wider than their
// star overlap. One entry per star is needed, as both star loops read it by index.
constexpr int kStarZ[kStarCount] = {1, 2, 3, 2, 1};
/// Full stars sit above the inactive star buttons, so a chosen star shows.
constexpr int kChosenStarAbove = 5;
constexpr int kRateButtonZ = 11;
constexpr int kRateExitZ = 12;
constexpr int kTeaserZ = 13;
constexpr int kRateLabelZ = 15;
constexpr int kButtonLabelZ = 2;
constexpr int kRateButtonPriority = -2;
constexpr int kStarPriority = -9;

// Timing (seconds).
constexpr float kButtonsPause = 0.2f;
constexpr float kButtonsOut = 0.4f;
constexpr float kAvatarPause = 0.6f;
constexpr float kAvatarMove = 0.4f;
constexpr float kAvatarEase = 0.5f;
constexpr float kLeaveTimeScale = 1.5f;
constexpr float kPositiveSoundDelay = 0.5f;
constexpr float kLabelDropTime = 1.f;
constexpr Utils::Pulse kLabelPulse{.swell = 0.5f, .peak = 1.05f, .settle = 0.5f, .lead = 0.1f};
constexpr float kPressDuration = 0.1f;
constexpr float kRatePressedScale = 0.85f;
constexpr float kStarPressedScale = 0.9f;
constexpr float kStarPopPause = 0.15f;
constexpr float kStarPopUp = 0.2f;
constexpr float kStarPopDown = 0.1f;
constexpr float kStarPopScale = 1.1f;
constexpr float kStarPulseFirst = 1.1f;
constexpr float kStarPulseStep = 0.2f;
constexpr Utils::Pulse kStarPulse{.swell = 0.2f, .peak = 1.2f, .settle = 0.2f, .hold = 0.8f};
// The full stars have finished popping after 0.15 + 0.2 + 0.1 = 0.45 s, so all of them show for
// another 0.35 s before the first _setRatingStars(-1) hides them. A longer pop needs a later value
// here.
constexpr float kInitStars = 0.8f;
constexpr Utils::Pulse kFiveStarPulse{.swell = 0.5f, .peak = 1.05f, .settle = 0.5f, .rest = 0.95f};
constexpr float kExitLabelUp = 0.3f;
constexpr float kExitButtonsPause = 0.1f;
constexpr float kExitButtonsOut = 0.3f;
constexpr float kExitStarFirst = 0.5f;
constexpr float kExitStarStep = 0.15f;
constexpr float kExitStarOut = 0.3f;
// Star 4, the last to go, starts shrinking at 0.5 + 4 × 0.15 = 1.1 s, and the avatar moves off in
// the same moment. Change the star steps and this value together.
constexpr float kExitAvatarPause = 1.1f;
constexpr float kExitAvatarMove = 0.5f;
/// Without a reported animation pass the next step still comes this long after the pass should have ended.
constexpr float kPassFallbackMargin = 1.f;

constexpr const char* kOverlayName = "_ratingOverlay";
// The star setter and the closing code find label, buttons and teaser through these names alone,
// so the names given at addChild and those looked up later must stay the same.
constexpr const char* kRateLabelName = "rateLabel";
constexpr const char* kRateButtonName = "rateButton";
constexpr const char* kRateExitName = "rateExit";
constexpr const char* kTeaserName = "rateTeaser";
constexpr const char* kLabelChildName = "label";
constexpr const char* kRatingInitKey = "ratingInitSchedule";
// Shared by both waits for the avatar, the one in _startExit and the one in _exitRatingScreen.
// They can share it because the first is unscheduled before the overlay is built.
constexpr const char* kExitFallbackKey = "ratingExitFallback";
constexpr const char* kFeedbackPath = "/de/app_feedback/";
constexpr int kFeedbackFormNumber = 46;

void play(const char* name) { vn::SoundEngine::play(name, false, 1.f); }

/// After delay the star pulses forever (a forever action cannot sit inside a sequence).
void startStarPulse(Node* star, float delay) {
    using namespace engine;
    // The waiting start is an action of the star itself, so stopAllActions on the star also drops
    // a pulse that has not begun yet. _setRatingStars counts on this.
    star->runAction(Sequence::create(DelayTime::create(delay),
                                     CallFunc::create([star] { Utils::startPulse(star, kStarPulse); })));
}

// Gives null when no label could be made; the callers test for it and go on without the text.
engine::Label* whiteLabel(const std::string& text, float fontSize) {
    engine::Label* label = Utils::createLabel(text, fontSize);
    if (label) label->setColor(engine::Color3B::WHITE);
    return label;
}

// Needs an avatar. The result is the length of a whole pass, not what is left of the running one,
// so it is an upper limit for the wait.
float passSeconds(const Avatar* avatar) {
    // The amount of the scale counts, so a negative one gives a positive time, and the floor of
    // 0.01 keeps a scale of 0 from dividing by zero. A pass of 3 s at scale 1.5 gives 2 s.
    const float scale = std::max(0.01f, std::abs(avatar->getTimeScale()));
    return avatar->getCurrentAnimationDuration(0) / scale;
}
}  // namespace

// The path brings its own leading slash: a base B from the settings becomes B/de/app_feedback/46.
std::string ResultScreen::feedbackFormUrl() {
    return Settings::getFeedbackFormUrl() + kFeedbackPath + std::to_string(kFeedbackFormNumber);
}

void ResultScreen::_startExit() {
    using namespace engine;
    // _beginLeaving sets the flag, so a second call while the avatar is still on its way cannot
    // set up a second listener and timer.
    if (_leaving) return;
    const bool levelUp = Storage::read("levelUp", false);
    // A level rise, or nothing else due: the plain change to the level-up scene or the lobby.
    if (levelUp) {
        _leaveScene();
        return;
    }
    const bool rating = _checkRatingScreen();
    // _checkAds moves its counter on with each call. The short circuit keeps an exit with a due
    // rating out of that count, so do not evaluate it earlier.
    const bool ads = !rating && _checkAds();
    if (!rating && !ads) {
        _leaveScene();
        return;
    }
    _beginLeaving();
    // Without an avatar there is no pass to wait for, so the next step follows at once.
    if (!_avatar) {
        if (rating) {
            _initRatingScreen();
        } else {
            _switchToAds();
        }
        return;
    }
    Vec2 p = _avatar->getDefaultPosition();
    if (rating) {
        // For the overlay the avatar stands at 45 % of the screen height instead of its default y,
        // with x unchanged. For the ads it goes to its plain default place.
        p.y = kAvatarRatingY * DISPLAY_HEIGHT;
        if (Navi* navi = _navi()) navi->slideInTop(true);
    }
    // The step comes once, at the end of the avatar's current pass: the
    // listener goes with its first call.
    auto step = [this, rating] {
        if (_avatar) _avatar->setCompleteListener(nullptr);
        // Listener and timer are two ways to the same step. Whichever comes first removes both,
        // otherwise the overlay or the ad screen would be asked for twice.
        unschedule(kExitFallbackKey);
        if (rating) {
            _initRatingScreen();
        } else {
            _switchToAds();
        }
    };
    _avatar->setCompleteListener([step](int, const std::string&, int) { step(); });
    _sendAvatarBack(p);
    // Has to come after _sendAvatarBack, because the state and the time scale set there enter
    // passSeconds. A pass of 3 s at scale 1.5 puts the fallback at 3 / 1.5 + 1 = 3 s.
    scheduleOnce([step](float) { step(); }, passSeconds(_avatar) + kPassFallbackMargin, kExitFallbackKey);
}

void ResultScreen::_beginLeaving() {
    using namespace engine;
    _leaving = true;
    Storage::write(Navi::kNaviBackKey, true);
    for (Button* button : {_replayButton, _continueButton}) {
        if (!button) continue;
        // A scale action still running on the button would work against the shrinking below.
        button->stopAllActions();
        // The button stays in sight for up to 0.2 + 0.4 = 0.6 s, and without the lock a press in
        // that time would still count.
        button->lock(kLock);
        button->runAction(Sequence::create(DelayTime::create(kButtonsPause), ScaleTo::create(kButtonsOut, 0.f)));
    }
}

// Needs an avatar; _startExit has tested it. The move is over after 0.6 + 0.4 = 1 s, while the
// scene goes on at the end of the animation pass, not at the end of this move.
void ResultScreen::_sendAvatarBack(const engine::Vec2& to) {
    using namespace engine;
    _avatar->runAction(Sequence::create(
        DelayTime::create(kAvatarPause),
        Spawn::create(EaseOut::create(ScaleTo::create(kAvatarMove, _avatar->getDefaultScale()), kAvatarEase),
                      EaseOut::create(MoveTo::create(kAvatarMove, to), kAvatarEase))));
    _avatar->setDefaultState();
    // Plays the pass at one and a half times the speed and so shortens the wait for its end.
    // _initRatingScreen sets the scale back to 1.
    _avatar->setTimeScale(kLeaveTimeScale);
}

// Not a pure query, as each call raises the stored count. With nothing stored the first call reads
// 1 and says no, the second reads 2 and may say yes, so at most every second call is due. Calls
// below the level or before a shown rating count as well.
bool ResultScreen::_checkAds() {
    const int count = Storage::read("ads_count", 1);
    const bool due = User::getLevel() >= kAdsFromLevel && count % 2 == 0 && Storage::read("rating_shown", false);
    Storage::write("ads_count", count + 1);
    return due;
}

void ResultScreen::_switchToAds() {
    if (_sceneReplaced) return;
    // Set before the screen is built, so a second call during the change returns at once.
    _sceneReplaced = true;
    AdsPopup* ads = AdsPopup::create();
    if (!ads) {
        VQ_ERROR("The house-ad screen could not be built; the lobby comes instead.");
        // Nothing has been replaced yet, so the flag is taken back before _replaceScene(false)
        // makes the change to the lobby.
        _sceneReplaced = false;
        _replaceScene(false);
        return;
    }
    engine::Director::getInstance()->replaceScene(ads);
}

void ResultScreen::_initRatingScreen() {
    using namespace engine;
    // The overlay is built once per result screen; a further call must not lay a second one over
    // it.
    if (_ratingOverlay) return;
    _rating = 0;
    Storage::write("rating_count", 0);
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;

    if (_avatar) {
        // Takes back the faster pace of _sendAvatarBack, which would otherwise also speed up the
        // cheering and falsify the fallback time on leaving.
        _avatar->setTimeScale(1.f);
        _avatar->setPositiveState();
    }
    runAction(Sequence::create(DelayTime::create(kPositiveSoundDelay), CallFunc::create([] { play("resultscreen_positive"); })));

    Node* overlay = Node::create();
    if (!overlay) return;
    // From here on _setRatingStars, _doRating and _exitRatingScreen take the overlay as open;
    // until then they return at their first test.
    _ratingOverlay = overlay;
    overlay->setContentSize(Size(w, h));
    overlay->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    overlay->setCascadeOpacityEnabled(true);
    overlay->setPosition(Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
    // One below the avatar, so it stands in front of the overlay. Without an avatar the order is
    // -1.
    addChild(overlay, (_avatar ? _avatar->getLocalZOrder() : 0) - 1, kOverlayName);

    if (Label* label = whiteLabel("Bewerte uns!", kLabelFontUnits * UI_UNIT)) {
        // Over the sky, which is as bright as the text.
        Utils::outlineLabel(label);
        label->setPosition(Vec2(0.5f * w, kLabelY * h + kLabelDrop * h));
        label->runAction(MoveBy::create(kLabelDropTime, Vec2(0.f, -kLabelDrop * h)));
        Utils::startPulse(label, kLabelPulse);
        overlay->addChild(label, kRateLabelZ, kRateLabelName);
    }

    Button::PressBehaviour ratePress;
    ratePress.type = Button::PRESS_SCALE;
    ratePress.duration = kPressDuration;
    ratePress.pressedScale = kRatePressedScale;

    Node* rateContent = Utils::createNodeWithSprite("game/Btn_Green.png", Size(kRateButtonWidth * w, 0.f), Vec2::ANCHOR_MIDDLE);
    if (!rateContent) return;
    // Label, exit button, teaser and star row are all placed in heights of this picture as it
    // really came out, so another picture moves them along.
    const Size rateSize = rateContent->getContentSize();
    if (Label* label = whiteLabel("Bewerten!", kRateFont * rateSize.height)) {
        label->setPosition(Vec2(0.5f * rateSize.width, kButtonLabelY * rateSize.height));
        rateContent->addChild(label, kButtonLabelZ, kLabelChildName);
    }
    Button* rateButton = Button::create([this] { _doRating(); }, rateContent, ratePress, kRateButtonPriority);
    if (!rateButton) return;
    rateButton->setPosition(Vec2(w / 2.f, kRateButtonY * rateSize.height));
    // Stays hidden until _setRatingStars gets a star, so a press on it comes with a rating of at
    // least 1.
    rateButton->setVisible(false);
    overlay->addChild(rateButton, kRateButtonZ, kRateButtonName);
    const Vec2 ratePos = rateButton->getPosition();

    Node* exitContent = Node::create();
    if (exitContent) {
        // A node without a picture has no size of its own. With the green button's size the text
        // gets a press area just as large and can be placed by the same shares.
        exitContent->setContentSize(rateSize);
        exitContent->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        if (Label* label = whiteLabel("Später bewerten!", kExitFont * rateSize.height)) {
            // A bare text over the forest, not on a button's picture.
            Utils::outlineLabel(label);
            label->setPosition(Vec2(0.5f * rateSize.width, kButtonLabelY * rateSize.height));
            exitContent->addChild(label, kButtonLabelZ, kLabelChildName);
        }
        if (Button* exitButton = Button::create([this] { _exitRatingScreen(); }, exitContent, ratePress, kRateButtonPriority)) {
            exitButton->setPosition(Vec2(w / 2.f, kRateExitY * rateSize.height));
            overlay->addChild(exitButton, kRateExitZ, kRateExitName);
        }
    }

    const Size teaserSize(rateSize.width, kTeaserHeight * rateSize.height);
    if (Speechbubble* teaser =
            Utils::createSpeechBubble("Wähle, wie viele Sterne du VarnokQuiz gibst!", teaserSize, 0.f)) {
        teaser->setScale(1.f);
        const Size bubble = teaser->getContentSize();
        // Example for y: a button 200 high at 350 and a bubble 280 high give 350 + 40 - 189 = 201.
        // The bubble lies above the rate button in z and is hidden when the first star is chosen.
        teaser->setPosition(Vec2(ratePos.x - bubble.width / 2.f,
                                 ratePos.y + (bubble.height - rateSize.height) / 2.f - kTeaserDrop * bubble.height));
        overlay->addChild(teaser, kTeaserZ, kTeaserName);
    }

    const float a = kStarSlot * w;
    const float u = kStarSpacing * a;
    const Size starBox(kStarSize * a, 0.f);
    const float starY = ratePos.y + kStarsAboveButton * rateSize.height - a / 2.f;
    // Star 2 sits in the middle and the others at whole steps from it. At a width of 1000 the
    // centres are 167, 333.5, 500, 666.5 and 833. The full and the inactive stars share these
    // places.
    auto starPosition = [&](int i) { return Vec2(w / 2.f - 2.f * u + i * u, starY); };

    _chosenStars.clear();
    _starButtons.clear();
    for (int i = 0; i < kStarCount; ++i) {
        Node* star = Utils::createNodeWithSprite("rating/Star_Big.png", starBox, Vec2::ANCHOR_MIDDLE);
        if (!star) continue;
        star->setCascadeOpacityEnabled(true);
        if (Node* picture = star->getChildByName(Utils::kPictureName)) {
            if (Sprite* glow = Sprite::create("ui/rating_star_bg.png")) {
                const float glowWidth = glow->getContentSize().width;
                // Brings the glow to 1.1 star widths: a star of 160 and a glow picture of 320 give
                // a scale of 0.55, thus 176. A picture without width keeps its scale instead of
                // dividing by zero.
                if (glowWidth > 0.f) glow->setScale(kGlowShare * star->getContentSize().width / glowWidth);
                glow->setPosition(picture->getPosition());
                star->addChild(glow, -1, "bgsprite");
            }
        }
        star->setPosition(starPosition(i));
        star->runAction(Sequence::create(DelayTime::create(kStarPopPause), ScaleTo::create(kStarPopUp, kStarPopScale),
                                         ScaleTo::create(kStarPopDown, 1.f)));
        overlay->addChild(star, kStarZ[i] + kChosenStarAbove, "rateStar" + std::to_string(i) + "_0");
        // The list holds a reference, so _setRatingStars and the closing code can go on using the
        // star without asking the overlay for it.
        _chosenStars.emplace_back(star);
    }

    Button::PressBehaviour starPress;
    starPress.type = Button::PRESS_SCALE;
    starPress.duration = kPressDuration;
    starPress.pressedScale = kStarPressedScale;
    for (int i = 0; i < kStarCount; ++i) {
        Node* content = Utils::createNodeWithSprite("rating/Star_Big_Inactive.png", starBox, Vec2::ANCHOR_MIDDLE);
        if (!content) continue;
        content->setCascadeOpacityEnabled(true);
        Button* button = Button::create([this, i] { _setRatingStars(i); }, content, starPress, kStarPriority);
        if (!button) continue;
        button->setPosition(starPosition(i));
        startStarPulse(button, kStarPulseStep * i + kStarPulseFirst);
        overlay->addChild(button, kStarZ[i], "rateStar" + std::to_string(i) + "_1");
        _starButtons.emplace_back(button);
    }

    scheduleOnce([this](float) { _setRatingStars(-1); }, kInitStars, kRatingInitKey);
}

// Takes the index of the pressed star, or -1 for no star. The full stars lie over the inactive
// buttons, so showing or hiding them is enough to draw the rating.
void ResultScreen::_setRatingStars(int index) {
    using namespace engine;
    if (!_ratingOverlay || _ratingClosing) return;
    // Index -1 gives 0 and index 2 gives 3. The clamp keeps other values within 0 to 5.
    _rating = std::clamp(index + 1, 0, kStarCount);
    for (size_t i = 0; i < _chosenStars.size(); ++i) _chosenStars[i]->setVisible(static_cast<int>(i) < _rating);
    for (size_t i = 0; i < _starButtons.size(); ++i) {
        Node* button = _starButtons[i].get();
        // Drops a running pulse as well as one still waiting, so repeated presses do not pile up
        // pulses. The scale is then set to 1, as the pulse may have stopped halfway.
        button->stopAllActions();
        button->setScale(1.f);
        // Chosen stars rest and the others go on inviting a press, one after the other: after a
        // rating of 3, star 3 starts at 0.6 s and star 4 at 0.8 s.
        if (static_cast<int>(i) >= _rating) startStarPulse(button, kStarPulseStep * static_cast<float>(i));
    }
    Node* rateButton = _ratingOverlay->getChildByName(kRateButtonName);
    if (_rating > 0) {
        if (rateButton) rateButton->setVisible(true);
        if (Node* teaser = _ratingOverlay->getChildByName(kTeaserName)) teaser->setVisible(false);
    }
    if (!rateButton) return;
    if (_rating == kStarCount) {
        // Pressing the fifth star again leaves the running pulse alone rather than starting it
        // from the beginning.
        if (!Utils::isPulsing(rateButton)) Utils::startPulse(rateButton, kFiveStarPulse);
    } else {
        Utils::stopPulse(rateButton);
    }
}

// Ends in _exitRatingScreen, which sets _ratingClosing, so a second press cannot open a page
// again.
void ResultScreen::_doRating() {
    if (!_ratingOverlay || _ratingClosing) return;
    for (const engine::RefPtr<Node>& star : _starButtons) {
        if (auto* button = dynamic_cast<Button*>(star.get())) button->lock(kLock);
    }
    play("button_positive");
    // Whether the page opens is the host's business; the player rated either way.
    vn::PlatformModule::openUrl(_rating > kStoreRatingAbove ? Settings::getStorePageUrl() : feedbackFormUrl());
    // Written before the closing starts and only on this way; "Später bewerten!" leaves it as it
    // was.
    Storage::write("rating_done", true);
    _exitRatingScreen();
}

// Both buttons end here. The overlay is taken apart while the avatar goes back to its default
// place, and the scene change waits for the end of the avatar's pass.
void ResultScreen::_exitRatingScreen() {
    using namespace engine;
    if (!_ratingOverlay || _ratingClosing) return;
    // Set before anything moves, so further presses on stars or buttons find the overlay closing
    // and do nothing.
    _ratingClosing = true;
    // "Später bewerten!" can be pressed within the first 0.8 s, when the hiding of the full stars
    // is still due.
    unschedule(kRatingInitKey);
    play("button_negative");
    Node* overlay = _ratingOverlay;
    if (Node* teaser = overlay->getChildByName(kTeaserName)) teaser->setVisible(false);
    if (Navi* navi = _navi()) navi->slideInTop(false);
    if (Node* label = overlay->getChildByName(kRateLabelName)) {
        label->runAction(MoveBy::create(kExitLabelUp, Vec2(0.f, kLabelDrop * overlay->getContentSize().height)));
    }
    for (const char* name : {kRateButtonName, kRateExitName}) {
        auto* button = overlay->getChildByName<Button>(name);
        if (!button) continue;
        button->lock(kLock);
        button->runAction(Sequence::create(DelayTime::create(kExitButtonsPause), ScaleTo::create(kExitButtonsOut, 0.f),
                                           Hide::create()));
    }
    // "Später" as well as "Bewerten!": no star takes a press once the overlay closes.
    for (const RefPtr<Node>& star : _starButtons) {
        if (auto* button = dynamic_cast<Button*>(star.get())) button->lock(kLock);
    }
    for (int i = kStarCount - 1; i >= 0; --i) {
        // The delay depends on the index and not on the loop's direction: star 0 starts at 0.5 s,
        // star 4 at 1.1 s and is gone at 1.4 s.
        const float delay = kExitStarStep * i + kExitStarFirst;
        for (const std::vector<RefPtr<Node>>* list : {&_chosenStars, &_starButtons}) {
            // The lists can be shorter than the star count, since a star that could not be built
            // is left out of them.
            if (static_cast<size_t>(i) >= list->size()) continue;
            Node* star = (*list)[static_cast<size_t>(i)].get();
            // A pulse still running would fight the shrinking. A full star and its inactive button
            // get the same delay and vanish as one.
            star->stopAllActions();
            star->runAction(
                Sequence::create(DelayTime::create(delay), ScaleTo::create(kExitStarOut, 0.f), RemoveSelf::create()));
        }
    }
    // The stars now belong to their removal alone.
    _chosenStars.clear();
    _starButtons.clear();

    // Read again here, so the value at closing time decides between the level-up scene and the
    // lobby, not the one _startExit saw.
    const bool levelUp = Storage::read("levelUp", false);
    if (!_avatar) {
        _replaceScene(levelUp);
        return;
    }
    _avatar->setDefaultState();
    _avatar->runAction(Sequence::create(
        DelayTime::create(kExitAvatarPause),
        Spawn::create(EaseOut::create(ScaleTo::create(kExitAvatarMove, _avatar->getDefaultScale()), kAvatarEase),
                      EaseOut::create(MoveTo::create(kExitAvatarMove, _avatar->getDefaultPosition()), kAvatarEase))));
    // Same pairing as in _startExit: the first of listener and timer removes both, so the scene is
    // replaced once.
    auto next = [this, levelUp] {
        if (_avatar) _avatar->setCompleteListener(nullptr);
        unschedule(kExitFallbackKey);
        _replaceScene(levelUp);
    };
    _avatar->setCompleteListener([next](int, const std::string&, int) { next(); });
    // The time scale is back at 1 by now, so a pass of 3 s gives a fallback after 4 s. The
    // avatar's move ends at 1.1 + 0.5 = 1.6 s.
    scheduleOnce([next](float) { next(); }, passSeconds(_avatar) + kPassFallbackMargin, kExitFallbackKey);
}
