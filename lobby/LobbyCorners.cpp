// The lobby's four corner buttons (achievements top right, quests top left,
// share bottom left, duel bottom right with its mail badge), the two panels
// the top ones open, the share card's hooks and the joker tip beside the duel
// hub. While a panel is open the squirrel waits below the screen, the corner
// buttons are out and the play button is the panel's back button.

#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Metrics.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/AchievementView.h"
#include "lobby/Lobby.h"
#include "lobby/QuestView.h"
#include "lobby/QuizShare.h"
#include "platform/MultiplayerModule.h"
#include "platform/SoundEngine.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr const char* kPositiveSound = "button_positive";

// Corner buttons: squares of this share of the screen height.
constexpr float kCornerShare = Metrics::kCornerButtonShare;
constexpr const char* kCornerPicture = "ui/Btn_PlayBlank.png";
// The four insets are fixed numbers, while the square they frame is sized from the display height,
// so they do not grow or shrink with the button.
const engine::Rect kCornerInsets{80.f, 80.f, 60.f, 60.f};
constexpr float kCornerIconShare = 0.6f;
constexpr int kCornerIconZ = 15;
constexpr float kCornerPressTime = 0.1f;
// Corner buttons grow under the finger, to 1.15 of their size; the share and duel buttons shrink
// instead, to 0.85.
constexpr float kCornerPressScale = 1.15f;
constexpr int kButtonPriority = -2;
// A corner button sticks out of its edge: its centre 0.3 of its width inside.
constexpr float kCornerInset = 0.3f;
constexpr float kCornerDrop = Metrics::kCornerButtonDrop;
constexpr float kCornerSlideTime = 0.3f;
constexpr const char* kAchievementIcon = "icons/achievements.png";
constexpr const char* kQuestIcon = "mp/icon_success.png";
constexpr const char* kDoneSignPicture = "icons/new_yellow.png";
constexpr float kDoneSignShare = 0.66f;
const Vec2 kDoneSignPlace{0.8f, 0.15f};
constexpr int kDoneSignZ = 20;

// Share and duel buttons.
constexpr const char* kSharePicture = "mp/btn_share.png";
constexpr const char* kDuelPicture = "mp/multiplayer_button.png";
constexpr float kSocialPressScale = 0.85f;
// Height of the button's centre above the bottom bar, in button heights. At 0.6 the lower edge
// clears the bar by a tenth of the button's height.
constexpr float kSocialRise = 0.6f;
constexpr float kFlyInTime = 0.6f;
constexpr float kSocialSlideTime = 0.25f;
// How far the share and duel buttons move out, along each axis, in widths of the duel button.
constexpr float kSocialSlideFactor = 1.5f;

// Mail badge on the duel button.
constexpr const char* kMailPicture = "mp/icon_mail.png";
constexpr const char* kCounterPicture = "ui/BG_BoosterAmmount.png";
constexpr float kMailShare = 0.33f;
constexpr float kMailX = 0.5f;
// Measured from the lower edge of the button's content. With the badge 0.33 of the height tall and
// centred at 0.05, it hangs about 0.115 below that edge.
constexpr float kMailY = 0.05f;
constexpr float kCounterShare = 0.7f;
constexpr float kCounterFontShare = 0.8f;
const Vec2 kCounterLabelPlace{0.5f, 0.475f};
constexpr int kMailZ = 15;
constexpr int kCounterZ = 20;
constexpr int kCounterLabelZ = 20;

// Joker tip.
const Size kHintShare{0.7f, 0.15f};
// Text the bubble is built with. showBoosterHint() replaces it on each showing with kHintPrefix
// and one of kHintTexts, so the three should keep the same form.
constexpr const char* kHintText = "Tipp:\nMit Nuss-Hilfen überholst du deine Gegner.";
constexpr const char* kHintPrefix = "Tipp:\n";
const char* const kHintTexts[] = {
    "Nuss-Hilfen unterstützen dich im Pfoten-Duell.",
    "Mit Nuss-Hilfen knackst du jede Rätselnuss.",
    "Denk an die Nuss-Hilfen.",
    "Mit Nuss-Hilfen überholst du deine Gegner.",
};
constexpr float kHintRiseTime = 0.2f;
constexpr float kHintRise = 0.9f;
constexpr float kHintScale = 0.6f;
constexpr float kHintFadeTime = 0.1f;
// So short that the squirrel practically vanishes at once when the tip ends.
constexpr float kHintDropTime = 0.01f;
constexpr float kHintAvatarX = 0.3f;

// Panels.
constexpr float kPanelDelay = 0.4f;
// Equal to kPanelDelay, so the squirrel reaches its place below the screen as the panel starts to
// slide in. Change the two together to keep that.
constexpr float kAvatarDownTime = 0.4f;
constexpr float kAvatarDownShare = -0.75f;
constexpr float kAvatarEaseRate = 0.4f;
constexpr const char* kBackIcon = "icons/Squirrel.png";
constexpr const char* kPlayIcon = "icons/play_flat.png";
constexpr const char* kQuestTutorialText = "Öffne die Aufgabe und hole deinen Gewinn ab!";
constexpr float kQuestBubbleRise = 0.1f;

// Share card.
constexpr float kShareOpenDelay = 0.5f;
constexpr float kShareCloseDelay = 0.1f;
constexpr float kAvatarFadeTime = 0.4f;
constexpr float kDuelHubReenterDelay = 0.5f;

// Builds a square button: a stretched frame with the icon centred on it at 0.6 of its side. The
// icon is a child of the frame, so its position counts from the frame's corner and half a side
// puts it in the middle.
Button* makeCornerButton(const char* icon, const Button::ClickCallback& click) {
    const float side = kCornerShare * DISPLAY_HEIGHT;
    engine::Node* frame = Utils::createNodeWithScale9(kCornerPicture, Size(side, side), kCornerInsets, Vec2::ANCHOR_MIDDLE);
    engine::Node* picture =
        Utils::createNodeWithSprite(icon, Size(kCornerIconShare * side, kCornerIconShare * side), Vec2::ANCHOR_MIDDLE);
    picture->setPosition(Vec2(0.5f * side, 0.5f * side));
    frame->addChild(picture, kCornerIconZ, "icon");
    Button::PressBehaviour press;
    press.duration = kCornerPressTime;
    press.pressedScale = kCornerPressScale;
    return Button::create(click, frame, press, kButtonPriority);
}

// Prescribes only the height, the same as that of the corner buttons, and passes 0 for the width.
// Callers therefore read the real width from getContentSize() before placing the button.
Button* makeSocialButton(const char* picture, const Button::ClickCallback& click) {
    engine::Node* look =
        Utils::createNodeWithSprite(picture, Size(0.f, kCornerShare * DISPLAY_HEIGHT), Vec2::ANCHOR_MIDDLE);
    Button::PressBehaviour press;
    press.duration = kCornerPressTime;
    press.pressedScale = kSocialPressScale;
    return Button::create(click, look, press, kButtonPriority);
}

/// Runs a move of a share or duel button in place of the one it may still run.
void runSlide(engine::Node* button, engine::Action* move) {
    // Stops only actions carrying the slide tag, so other actions on the button keep running.
    // Without the stop, two moves to different targets would both set the position every frame.
    button->stopAllActionsByTag(Lobby::kSocialSlideTag);
    move->setTag(Lobby::kSocialSlideTag);
    button->runAction(move);
}

// Accepts null, for parts that may not exist, such as the shop's new icon or a bubble's child.
void setVisibleIfAny(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void setTreeGlobalZ(engine::Node* root, float z) {
    Utils::traverseNodeDescendants(root, [z](engine::Node* node) { node->setGlobalZOrder(z); }, true, true);
}
}  // namespace

// --- building ----------------------------------------------------------------------------

void Lobby::_initSocialButtons() {
    // Without a navigation bar the bottom height counts as 0 and the buttons are placed from the
    // screen's edge.
    const float bottom = _navi ? _navi->getBotHeight() : 0.f;
    const float margin = getEndMargin();

    _shareButton = makeSocialButton(kSharePicture, [this] { _shareDisplayShow(); });
    _mpButton = makeSocialButton(kDuelPicture, [this] { _mpButtonPress(); });
    // Both buttons or neither are placed, since their positions and slides are handled as a pair.
    // The duel hub is still set up on this path.
    if (!_shareButton || !_mpButton) {
        VQ_ERROR("Lobby: the share and duel buttons could not be made.");
        _initDuelHub();
        return;
    }
    const Size share = _shareButton->getContentSize();
    const Size duel = _mpButton->getContentSize();
    // With a bar of 100, a margin of 10 and a button of 200 by 200, the share button's target is x
    // = 100 + 10 = 110 and y = 100 + 120 = 220. On a display 1000 wide the duel button's is x =
    // 1000 - 100 - 10 = 890, at the same height.
    const Vec2 shareTarget(0.5f * share.width + margin, bottom + kSocialRise * share.height);
    const Vec2 duelTarget(DISPLAY_WIDTH - 0.5f * duel.width - margin, shareTarget.y);
    addChild(_shareButton, kAvatarZ + 2, kShareButtonName);
    addChild(_mpButton, kAvatarZ + 2, kDuelButtonName);
    _initDuelHub();

    // Both fly in from below the bottom bar, from outside their corners.
    const float startY = -0.5f * bottom;
    // With those numbers the share button starts at 110 - 500 = -390 and the duel button at 1780 -
    // 500 = 1280, both off screen and at y = -50. The distances differ (500 and 390) but the
    // flight time is the same, so the duel button moves a little slower.
    _shareButton->setPosition(Vec2(shareTarget.x - 0.5f * DISPLAY_WIDTH, startY));
    _mpButton->setPosition(Vec2(2.f * duelTarget.x - 0.5f * DISPLAY_WIDTH, startY));
    // Stored before the flight starts, because toggleSocial() slides to and from these places and
    // may be called while the buttons are still in the air.
    _shareHome = shareTarget;
    _duelHome = duelTarget;
    runSlide(_shareButton, engine::MoveTo::create(kFlyInTime, shareTarget));
    runSlide(_mpButton, engine::MoveTo::create(kFlyInTime, duelTarget));

    _addMailBadge(_mpButton);
    if (_mpPopup) _mpPopup->updateInvitationInfo();

    // Below the level the buttons are only invisible; they are still built, placed and moved by
    // toggleSocial() like visible ones.
    if (User::getLevel() < kSocialLevel) {
        _shareButton->setVisible(false);
        _mpButton->setVisible(false);
    }
}

// Puts the mail picture and its counter into the button's content, under names by which they can
// be found again. The counter is a sibling of the picture, not its child.
void Lobby::_addMailBadge(Button* duelButton) {
    engine::Node* content = duelButton->getContent();
    if (!content) return;
    const Size size = content->getContentSize();
    auto* mail = engine::Sprite::create(kMailPicture);
    const float pictureHeight = mail->getContentSize().height;
    // Scales the picture to a third of the content's height: for a height of 300 and a picture 50
    // tall the factor is 0.33 * 300 / 50 = 1.98. The test avoids dividing by zero when the picture
    // has no height.
    if (pictureHeight > 0.f) mail->setScale(kMailShare * size.height / pictureHeight);
    mail->setPosition(Vec2(kMailX * size.width, kMailY * size.height));
    content->addChild(mail, kMailZ, kMailIconName);

    // The scaled size is needed because the counter, as a sibling, does not inherit the picture's
    // scale. Its own size is 0.7 of what the mail picture really covers.
    const Size mailSize = Utils::getScaledSizeOfNode(mail);
    engine::Node* counter = Utils::createNodeWithSprite(kCounterPicture, mailSize * kCounterShare, Vec2::ANCHOR_MIDDLE);
    const Size counterSize = counter->getContentSize();
    engine::Label* label = Utils::createLabel(std::to_string(vn::MultiplayerModule::getInvitations()),
                                              kCounterFontShare * counterSize.width);
    label->setColor(engine::Color3B::WHITE);
    label->setPosition(Vec2(kCounterLabelPlace.x * counterSize.width, kCounterLabelPlace.y * counterSize.height));
    counter->addChild(label, kCounterLabelZ, "label");
    counter->setPosition(mail->getPosition());
    content->addChild(counter, kCounterZ, kMailCounterName);

    // Strictly above the level, whereas the buttons themselves appear from the level on. A player
    // exactly at kSocialLevel sees the duel button without a badge, even when connected.
    const bool shown = vn::MultiplayerModule::isConnected() && User::getLevel() > kSocialLevel;
    mail->setVisible(shown);
    counter->setVisible(shown);
}

// If the card cannot be made, _share stays null and the lobby works without it:
// _shareDisplayShow() and handleShareBackKey() both test for that.
void Lobby::_initShare() {
    _share = QuizShare::create();
    if (!_share) {
        VQ_ERROR("Lobby: the share card could not be made.");
        return;
    }
    _share->setStartCallback([this] { _onShareOpen(); }, kShareOpenDelay);
    _share->setRemoveCallback([this] { _onShareClose(); }, kShareCloseDelay);
    addChild(_share, kShareZ, kShareName);
}

void Lobby::_initPanelButtons() {
    const float top = _navi ? _navi->getTopHeight() : 0.f;
    // One layer below the share and duel buttons. The fallback gives the same kAvatarZ + 1 when
    // there is no share button.
    const int z = (_shareButton ? _shareButton->getLocalZOrder() : kAvatarZ + 2) - 1;

    _achievementButton = makeCornerButton(kAchievementIcon, [this] { _achievementButtonPress(); });
    if (_achievementButton) {
        // On a display 1000 wide, a button 200 wide starts with its centre at 1000 - 60 + 200 =
        // 1140, fully outside. The slide of one width brings it to 940, which is 0.3 of its width
        // inside the edge.
        const Size size = _achievementButton->getContentSize();
        // Built one width outside the right edge; it slides in.
        _achievementButton->setPosition(Vec2(DISPLAY_WIDTH - kCornerInset * size.width + size.width,
                                             DISPLAY_HEIGHT - top - kCornerDrop * size.height));
        addChild(_achievementButton, z, kAchievementButtonName);
        showAchievementButton(true);
    }

    _questButton = makeCornerButton(kQuestIcon, [this] { _questButtonPress(); });
    if (_questButton) {
        const Size size = _questButton->getContentSize();
        const float side = kDoneSignShare * size.height;
        engine::Node* sign = Utils::createNodeWithSprite(kDoneSignPicture, Size(side, side), Vec2::ANCHOR_MIDDLE);
        sign->setPosition(Vec2(kDoneSignPlace.x * size.width, kDoneSignPlace.y * size.height));
        // The sign starts hidden; its name lets other code find it inside the button's content and
        // show it.
        sign->setVisible(false);
        _questButton->getContent()->addChild(sign, kDoneSignZ, kDoneSignName);
        // Mirror image of the achievement button: a width of 200 starts the centre at 60 - 200 =
        // -140 and the slide ends at 60.
        _questButton->setPosition(
            Vec2(kCornerInset * size.width - size.width, DISPLAY_HEIGHT - top - kCornerDrop * size.height));
        addChild(_questButton, z, kQuestButtonName);
        showQuestButton(true);
    }

    const Size hint(kHintShare.width * DISPLAY_WIDTH, kHintShare.height * DISPLAY_HEIGHT);
    _boosterHintBubble = Utils::createSpeechBubble(kHintText, hint, 0.f);
    if (_boosterHintBubble) {
        _boosterHintBubble->setPosition(Vec2(DISPLAY_WIDTH - hint.width, 0.f));
        _boosterHintBubble->setVisible(false);
        addChild(_boosterHintBubble, kAvatarZ + 1, kBoosterHintName);
    }
}

// --- sliding ----------------------------------------------------------------------------------

void Lobby::showAchievementButton(bool show) {
    // The move is relative, one width per call, wherever the button is. Showing twice in a row
    // would push it too far in, so calls must alternate between show and hide; building it off
    // screen and showing it once is the first step of that.
    if (!_achievementButton) return;
    const float width = _achievementButton->getContentSize().width;
    _achievementButton->runAction(engine::MoveBy::create(kCornerSlideTime, Vec2(show ? -width : width, 0.f)));
}

// Same relative move as the achievement button with the signs swapped, as this one sits on the
// left edge. The same rule of alternating calls holds.
void Lobby::showQuestButton(bool show) {
    if (!_questButton) return;
    const float width = _questButton->getContentSize().width;
    _questButton->runAction(engine::MoveBy::create(kCornerSlideTime, Vec2(show ? width : -width, 0.f)));
}

void Lobby::toggleSocial(bool hide) {
    // Decided by the last call, not by where the buttons are: a second call
    // while they are still sliding must not send them a second time.
    if (hide == _socialHidden) return;
    // Recorded even when the share or duel button is missing, because the relative slides of the
    // two top buttons depend on this flag to alternate.
    _socialHidden = hide;
    if (_mpButton && _shareButton) {
        // Slides go to fixed places off and on their corners, so a slide that
        // starts while the buttons still fly in (or slide) ends in the corner too.
        const float d = kSocialSlideFactor * _mpButton->getContentSize().width;
        // A duel button 200 wide gives d = 300: from (890, 220) it goes to (1190, -80), down and
        // to the right, while the share button goes down and to the left. Coming back, the offset
        // is zero and the target is the home place itself.
        const Vec2 duelOut = hide ? Vec2(d, -d) : Vec2::ZERO;
        const Vec2 shareOut = hide ? Vec2(-d, -d) : Vec2::ZERO;
        runSlide(_mpButton, engine::MoveTo::create(kSocialSlideTime, _duelHome + duelOut));
        runSlide(_shareButton, engine::MoveTo::create(kSocialSlideTime, _shareHome + shareOut));
    }
    showAchievementButton(!hide);
    showQuestButton(!hide);
}

// --- panels -------------------------------------------------------------------------------------

void Lobby::_achievementButtonPress() {
    vn::SoundEngine::play(kPositiveSound, false, 1.f);
    showAchievements();
}

void Lobby::_questButtonPress() {
    vn::SoundEngine::play(kPositiveSound, false, 1.f);
    showQuests();
}

// Shared opening of both panels: the squirrel and the corner buttons leave at once, the panel
// follows after kPanelDelay. The play button gets the given close callback, which has to end in
// _closePanel() so that everything changed here is restored.
void Lobby::_openPanel(const char* key, const std::function<void()>& slideIn, const std::function<void()>& close) {
    removeBubbles();
    // slideIn is captured by copy, since the parameter refers to a temporary of the caller that is
    // gone when the timer fires. The key lets the close callback cancel a panel that has not come
    // in yet.
    scheduleOnce([slideIn](float) { slideIn(); }, kPanelDelay, key);
    if (_avatar) {
        // Running moves are stopped first, or they would compete with the move down for the
        // squirrel's position.
        _avatar->stopAllActions();
        const Vec2 down(_avatar->getDefaultPosition().x, kAvatarDownShare * DISPLAY_HEIGHT);
        _avatar->runAction(engine::EaseOut::create(engine::MoveTo::create(kAvatarDownTime, down), kAvatarEaseRate));
    }
    _lockPanelButtons(true);
    toggleSocial(true);
    if (_navi) {
        _navi->changePlayIcon(engine::Sprite::create(kBackIcon));
        if (Button* play = _navi->getGameButton()) play->setOnClick(close);
    }
}

// Counterpart of _openPanel(). The play button is locked at once, but the rest is restored only
// after kPanelDelay, giving the panel time to slide away. With withSound the sound plays after
// that delay too.
void Lobby::_closePanel(bool withSound) {
    Button* play = _playButton();
    if (play) play->lock(kLockId);
    scheduleOnce(
        [this, withSound](float) {
            if (withSound) vn::SoundEngine::play(kPositiveSound, false, 1.f);
            // Looked up again instead of captured, because the button held when the timer was set
            // may not be the one present now.
            Button* button = _playButton();
            if (button) button->unlock(kLockId);
            if (_avatar) {
                _avatar->stopAllActions();
                _avatar->runAction(engine::EaseIn::create(
                    engine::MoveTo::create(kAvatarDownTime, _avatar->getDefaultPosition()), kAvatarEaseRate));
            }
            _lockPanelButtons(false);
            toggleSocial(false);
            if (_navi) _navi->changePlayIcon(engine::Sprite::create(kPlayIcon));
            // Only from here on does the play button start the game again; until then it keeps the
            // panel's close callback.
            if (button) button->setOnClick([this] { startSwitchingToGame(); });
        },
        kPanelDelay, kHidePanelKey);
}

void Lobby::showAchievements() {
    if (!_achievementView || _achievementView->isActive()) return;
    _openPanel(
        kShowAchievementsKey, [this] { _achievementView->slideIn(); },
        [this] {
            // A second press while the panel is already closing does nothing.
            if (isScheduled(kHidePanelKey)) return;
            // A press within 0.4 s of opening finds the slide-in still waiting. Without cancelling
            // it, the panel would come in after it had been closed.
            unschedule(kShowAchievementsKey);
            _achievementView->slideOut();
            _closePanel(true);
        });
}

// Works like showAchievements(), with two additions: the tutorial's bubble is moved along with the
// panel, and closing sets the quest button wobbling again.
void Lobby::showQuests() {
    if (!_questView || _questView->isActive()) return;
    _openPanel(
        kShowQuestsKey,
        [this] {
            _questView->slideIn();
            // Tested when the delay has run out, not at the press, so a tutorial that ended or a
            // bubble that went away in between is respected.
            if (!_questTutorialActive || !_questBubble) return;
            // The tutorial's bubble points into the list, above the panel.
            _questBubble->getLabel()->setString(kQuestTutorialText);
            const Size size = _questBubble->getContentSize();
            // The new text changes the label's extent, so it is centred in the bubble again.
            _questBubble->getLabel()->setPosition(Vec2(0.5f * size.width, 0.5f * size.height));
            setVisibleIfAny(_questBubble->getChildByTag(0), false);
            // With a bottom bar of 100 and a bubble 200 high, y becomes 100 + 20 = 120.
            _questBubble->setPositionY((_navi ? _navi->getBotHeight() : 0.f) + kQuestBubbleRise * size.height);
            _questBubble->setVisible(true);
            _questBubble->setGlobalZOrder(Metrics::kOverScreenGlobalZ);
        },
        [this] {
            if (isScheduled(kHidePanelKey)) return;
            unschedule(kShowQuestsKey);
            Utils::stopPulse(_questButton);
            setButtonWobble(true);
            vn::SoundEngine::play(kPositiveSound, false, 1.f);
            _questView->slideOut();
            // Passes false because the sound was already played at the press; the achievement
            // panel leaves it to _closePanel().
            _closePanel(false);
        });
}

// --- share card -------------------------------------------------------------------------------------

void Lobby::_shareDisplayShow() {
    if (_share) _share->start();
}

// Runs through the start callback set in _initShare(). Each change has its reverse in
// _onShareClose(), so anything added here needs one there. The squirrel fades out in place instead
// of moving down as it does for the panels.
void Lobby::_onShareOpen() {
    if (_shareButton) _shareButton->lock(kLockId);
    setButtonWobble(false);
    if (_navi) {
        setVisibleIfAny(_navi->getShopNewIcon(), false);
        _navi->lockNavi();
        _navi->slideInBottom(true);
        _navi->slideInTop(true);
    }
    toggleSocial(true);
    if (_avatar) _avatar->runAction(engine::FadeOut::create(kAvatarFadeTime));
}

// Undoes _onShareOpen() and also reloads the quest list, so that it shows the state after the card
// was used.
void Lobby::_onShareClose() {
    if (_questView) _questView->reloadList();
    if (_avatar) _avatar->runAction(engine::FadeIn::create(kAvatarFadeTime));
    setButtonWobble(true);
    if (_navi) {
        setVisibleIfAny(_navi->getShopNewIcon(), true);
        _navi->unlockNavi();
        _navi->setTopBotDefaultPosition();
        _navi->slideInBottom(false);
        _navi->slideInTop(false);
    }
    if (_shareButton) _shareButton->unlock(kLockId);
    toggleSocial(false);
}

// True means the key is used up, and that holds whenever the card is active, even if nothing
// happens because it is not visible yet, already closing or saving. Closing goes through the
// card's own button, so it takes the same path as a tap.
bool Lobby::handleShareBackKey() {
    if (!_share || !_share->isActive()) return false;
    if (_share->isVisible() && !_share->isClosing() && !_share->isSaving()) {
        if (Button* close = _share->getCloseButton()) close->trigger();
    }
    return true;
}

// --- duel hub ------------------------------------------------------------------------------------------

void Lobby::_mpButtonPress() {
    MPPopup* hub = _mpPopup;
    // A press while the hub is visible is ignored, so the locks and the joker tip are not applied
    // a second time.
    if (!hub || hub->isVisible()) return;
    if (_navi && _navi->getExpBar() && _navi->getExpBar()->isActive()) _navi->getExpBar()->closePreview();
    vn::SoundEngine::play(kPositiveSound, false, 1.f);
    setLocks(true);
    setButtonWobble(false);
    showBoosterHint(true);
    hub->start();
    if (_navi) {
        _navi->slideInBottom(true);
        setVisibleIfAny(_navi->getShopNewIcon(), false);
    }
    // On closing, the tip goes and the bottom bar returns at once, while the locks and the wobble
    // wait another kDuelHubReenterDelay. The lobby therefore does not take presses while the bar
    // is still coming back.
    hub->setCloseCallback([this] {
        if (_navi) setVisibleIfAny(_navi->getShopNewIcon(), true);
        showBoosterHint(false);
        if (_navi) _navi->setBotDefaultPosition();
        scheduleOnce(
            [this](float) {
                setLocks(false);
                setButtonWobble(true);
            },
            kDuelHubReenterDelay, kReenterFromDuelHubKey);
        if (_navi) _navi->slideInBottom(false);
    });
}

// The squirrel is lifted only when no overlay covers the lobby and the tip is visible; the other
// three combinations give the ordinary order. The bubble is touched only while visible, as hiding
// the tip resets its order itself.
void Lobby::setCoveredByOverlay(bool covered) {
    // Over the hub while the joker tip shows, in the ordinary order otherwise.
    const bool tip = _boosterHintBubble && _boosterHintBubble->isVisible();
    const float z = !covered && tip ? Metrics::kOverScreenGlobalZ : Metrics::kOrdinaryGlobalZ;
    if (_avatar) _avatar->setGlobalZOrder(z);
    if (tip) setTreeGlobalZ(_boosterHintBubble, z);
}

// Reports true even when showAchievements() returned early because the panel is missing or already
// active.
bool Lobby::openAchievementPanel() {
    showAchievements();
    return true;
}

// Must be called in pairs: showing multiplies the squirrel's current scale by 0.6, so two showings
// in a row would leave it at 0.36. Hiding restores the default scale and position. Without a
// squirrel or a bubble neither does anything.
void Lobby::showBoosterHint(bool show) {
    if (!_avatar || !_boosterHintBubble) return;
    if (show) {
        _avatar->setGlobalZOrder(Metrics::kOverScreenGlobalZ);
        _avatar->setScale(_avatar->getScale() * kHintScale);
        const Size size = _avatar->getAvatarSize();
        // For a squirrel 400 high the start is y = -400, and the rise of 0.9 heights ends at y =
        // -40.
        _avatar->setPosition(Vec2(kHintAvatarX * size.width, -size.height));
        _avatar->runAction(engine::Sequence::create(
            engine::MoveBy::create(kHintRiseTime, Vec2(0.f, kHintRise * size.height)),
            engine::CallFunc::create([this] {
                if (_avatar) _avatar->setDefaultState();
            })));
        // The last index is taken from the array, 3 for the four texts here, so a new text joins
        // the draw without a change to this line.
        const int pick = engine::Random::randomInt(0, static_cast<int>(std::size(kHintTexts)) - 1);
        if (engine::Label* label = _boosterHintBubble->getLabel()) label->setString(kHintPrefix + std::string(kHintTexts[pick]));
        // Drawn with the squirrel, after it, so that its tail does not hide the tip's first words.
        setTreeGlobalZ(_boosterHintBubble, Metrics::kOverScreenGlobalZ);
        // The fade-out of zero length makes the bubble transparent before it is shown, so it does
        // not flash up fully opaque ahead of the fade-in.
        _boosterHintBubble->runAction(engine::Sequence::create(engine::FadeOut::create(0.f), engine::Show::create(),
                                                               engine::FadeIn::create(kHintFadeTime)));
        return;
    }
    _boosterHintBubble->runAction(engine::FadeOut::create(kHintFadeTime));
    const float height = _avatar->getAvatarSize().height;
    // The squirrel first drops by its own height, and scale, place and drawing order are reset
    // only afterwards, so the small squirrel is not seen jumping to full size beside the tip.
    _avatar->runAction(engine::Sequence::create(
        engine::MoveBy::create(kHintDropTime, Vec2(0.f, -height)), engine::CallFunc::create([this] {
            if (!_avatar) return;
            _avatar->setGlobalZOrder(Metrics::kOrdinaryGlobalZ);
            _avatar->setScale(_avatar->getDefaultScale());
            _avatar->setPosition(_avatar->getDefaultPosition());
            if (_boosterHintBubble) {
                // Besides hiding the bubble, this tells setCoveredByOverlay() that the tip is
                // over, since it goes by the bubble's visibility.
                _boosterHintBubble->setVisible(false);
                setTreeGlobalZ(_boosterHintBubble, Metrics::kOrdinaryGlobalZ);
            }
            const int energy = User::getEnergy();
            // With a maximum of 5, energy 5 gives the positive state and 0 the sleepy one, while 1
            // to 4 leave the state as it is. The test for above zero keeps a maximum of 0 from
            // counting as full.
            if (energy > 0 && energy == User::getMaxEnergy()) {
                _avatar->setPositiveState();
            } else if (energy <= 0) {
                _avatar->setSleepyState(Storage::read(kLastSceneWasShopKey, false));
            }
        })));
}
