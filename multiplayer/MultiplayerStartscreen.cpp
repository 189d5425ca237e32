/*
 * Builds the screen shown before a duel and hands over to the match when its animation has run.
 * init sets up the bars, the labels, the icons waiting outside the frame and the speech bubble,
 * and takes one energy. The avatars, the mode and the category then arrive through setters, in
 * whatever order. Meanwhile a repeating poll calls startAnimation, which returns without effect
 * until the opponent's avatar and the mode are there. From then on keyed one-shots, timed from
 * that moment, run the rest, the last of them calling startGame on the parent.
 */
#include "multiplayer/MultiplayerStartscreen.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MultiplayerGame.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
constexpr int kNaviZ = 10;
constexpr int kBackgroundZ = 0;
constexpr int kTitleZ = 5;
constexpr int kVsZ = 10;
constexpr int kIconZ = 20;
constexpr int kAvatarZ = 5;
constexpr int kBubbleZ = 10;
constexpr int kInBubbleZ = 20;
constexpr int kHeadlineZ = 10;
constexpr int kBerryZ = 20;
constexpr float kBerryGlobalZ = 4.f;

constexpr float kTitleFontDivisor = 10.f;
constexpr float kTitleYShare = 0.9f;
constexpr float kVsFontDivisor = 12.f;
constexpr float kIconWidthDivisor = 7.f;
// In icon widths beyond the edge. startAnimation moves each icon inwards by 2 widths, so its
// centre stops 2 - 1.2 = 0.8 widths inside the frame and its inner edge at 1.3. A change here also
// shifts where the icons stop, and has to stay below kTitleClearance together with that move.
constexpr float kIconOffscreen = 1.2f;
/// Where the icons stop, in their widths from the edge, plus room to the title.
constexpr float kTitleClearance = 1.5f;
constexpr float kBubbleWidthShare = 0.9f;
constexpr float kBubbleHeightShare = 0.425f;
constexpr float kBubbleYShare = 0.3f;
constexpr float kBubbleTextYShare = 0.575f;
constexpr float kBubbleGrow = 0.5f;
constexpr float kHeadlineFontDivisor = 9.f;
constexpr float kHeadlineTopShare = 0.75f;
constexpr float kModePictureDivisor = 7.f;
constexpr float kModePictureXShare = 0.75f;
constexpr float kModePictureYShare = 0.6f;
/// The headline keeps clear of this many picture widths at each side; the
/// mode text fits this share of the bubble's height.
constexpr float kHeadlineClearance = 1.5f;
constexpr float kModeTextRoom = 0.42f;
constexpr float kFontStep = 0.9f;
constexpr float kSmallestFont = 8.f;
constexpr float kCategoryHeightShare = 0.2f;
constexpr float kCategoryYShare = 1.3f;
constexpr float kCategoryNameFontDivisor = 15.f;
constexpr float kCategoryNameDrop = 0.85f;
constexpr float kBubbleRimShare = 0.09f;

constexpr float kOwnAvatarScale = 0.55f;
constexpr float kEnemyAvatarScale = 0.45f;
constexpr float kAvatarXShift = 0.2f;
constexpr float kAvatarYShare = 0.55f;
constexpr float kAvatarGrow = 0.6f;

constexpr float kPollInterval = 1.f;
constexpr float kVsRaise = 0.3f;
constexpr float kVsGrow = 0.4f;
// Seconds after startAnimation. With the values below the bars leave at 1.9, the left icon moves
// at 2.4, the right one at 2.75, and the title grows from 3.1 to 3.4.
constexpr float kBarsOutAt = 1.9f;
/// The bars' slide: its delay and its move (Navi::slideInTop).
constexpr float kBarsSlide = 0.1f + 0.3f;
constexpr float kIconsAfterBars = 0.5f;
constexpr float kRightIconDelay = 0.35f;
constexpr float kTitleDelay = 0.7f;
constexpr float kIconSlide = 0.3f;
constexpr float kTitleGrow = 0.3f;

constexpr const char* kIconPicture = "mp/multiplayer_button.png";
constexpr const char* kBerryPicture = "ui/Icon_Energy.png";
constexpr const char* kEnergyIconName = "energyIcon";

// Keys of the animation's one-shots.
constexpr const char* kBarsOutKey = "startscreenBarsOut";
constexpr const char* kLeftIconKey = "startscreenIconLeft";
constexpr const char* kRightIconKey = "startscreenIconRight";
constexpr const char* kTitleKey = "startscreenTitle";
constexpr const char* kStartKey = "startscreenStartGame";

}  // namespace

// Returns false without the bars, the two labels or the bubble, which is why startAnimation uses
// _navi, _titleLabel and _vsLabel unchecked. Background, icons and headline are optional; code
// that needs them later looks them up by name and copes with null.
bool MultiplayerStartscreen::init() {
    if (!Node::init()) return false;
    using namespace engine;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    setContentSize(Size(w, h));

    _navi = duel::createLockedGameBars();
    if (!_navi) return false;
    addChild(_navi, kNaviZ, Navi::kNaviName);

    if (Sprite* background = duel::createStretchedSprite(duel::roomBackgroundPicture(), Size(w, h))) {
        background->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(background, kBackgroundZ);
    }

    const float titleY = kTitleYShare * h;
    _titleLabel = Label::createWithTTF(kTitleText, GAME_FONT, w / kTitleFontDivisor);
    _vsLabel = Label::createWithTTF(kVsText, GAME_FONT, w / kVsFontDivisor);
    if (!_titleLabel || !_vsLabel) return false;
    for (Label* label : {_titleLabel, _vsLabel}) {
        label->enableOutline(Color4B::BLACK, 1.f);
        // Both texts stay invisible at scale 0 until startAnimation: the title grows by its own
        // one-shot, the other through the berry flight's closing action.
        label->setScale(0.f);
    }
    // White over the sky and its clouds: a ring wide enough to read it on white.
    Utils::outlineLabel(_titleLabel);
    _titleLabel->setPosition(Vec2(w / 2.f, titleY));
    addChild(_titleLabel, kTitleZ, kTitleName);
    _vsLabel->setColor(Color3B::WHITE);
    _vsLabel->setPosition(Vec2(w / 2.f, h / 2.f));
    addChild(_vsLabel, kVsZ, kVsName);

    for (const bool left : {true, false}) {
        Node* icon = Utils::createNodeWithSprite(kIconPicture, Size(w / kIconWidthDivisor, 0.f), Vec2::ANCHOR_MIDDLE);
        if (!icon) continue;
        const float iw = icon->getContentSize().width;
        icon->setPosition(Vec2(left ? -kIconOffscreen * iw : w + kIconOffscreen * iw, titleY));
        addChild(icon, kIconZ, left ? kLeftIconName : kRightIconName);
    }

    _bubble = Speechbubble::create();
    if (!_bubble) return false;
    const Size bubble(kBubbleWidthShare * w, kBubbleHeightShare * h);
    _bubble->setup(kConnectingText, bubble, 2.f * UI_UNIT);
    if (Label* text = _bubble->getLabel()) {
        text->setColor(GAME_TEXT_COLOR);
        text->setPositionY(kBubbleTextYShare * bubble.height);
    }
    _bubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _bubble->setPosition(Vec2(w / 2.f, kBubbleYShare * h));
    _bubble->setScale(0.f);
    _bubble->runAction(ScaleTo::create(kBubbleGrow, 1.f));
    addChild(_bubble, kBubbleZ, kBubbleName);
    if (Label* headline = Utils::createLabel("", bubble.width / kHeadlineFontDivisor)) {
        headline->setColor(GAME_TEXT_COLOR);
        headline->setPosition(Vec2(bubble.width / 2.f, bubble.height - kHeadlineTopShare * headline->getContentSize().height));
        _bubble->addChild(headline, kHeadlineZ, kHeadlineName);
    }

    // Polling spares the setters from having to know which of them comes last. The key lets
    // startAnimation end the repetition itself.
    schedule([this](float) { startAnimation(); }, kPollInterval, engine::Scheduler::REPEAT_FOREVER, kPollInterval,
             kPollKey);
    // Comes after the last failing return, so an init that fails costs no energy, and after _navi
    // exists, which the charge updates.
    _chargeEnergy();
    return true;
}

// Takes one energy for this duel, once per screen, since only init calls it. Going from 5 to 4 is
// a normal charge; at 0 nothing is taken and the duel goes on.
void MultiplayerStartscreen::_chargeEnergy() {
    const int energy = User::getEnergy();
    // A full store has no refill running, so the refill time is set and the timer started here, as
    // this charge is what makes room for a refill. Below the maximum the running refill keeps its
    // time.
    if (energy >= User::getMaxEnergy()) {
        User::setLastEnergyTime();
        _navi->startEnergyTimer();
    }
    if (energy < 1) {
        // Every way into a duel checks for a berry first; a room that connects
        // anyway (a new room, the game services' own start) costs nothing more.
        VQ_LOG("Duel: no berry left to charge; this duel is free.");
        return;
    }
    User::setEnergy(energy - 1);
    _navi->updateGUI();
}

// Decodes the avatar string and lets the avatar grow from 0 to its default scale times scaleShare.
// xShift is a share of the screen width from the middle: -0.2 puts the centre at 0.3 of the width,
// 0.2 at 0.7. Returns null, with no child added, if no avatar could be made.
Avatar* MultiplayerStartscreen::_placeAvatar(const std::string& base64, float scaleShare, float xShift) {
    using namespace engine;
    Avatar* avatar = Avatar::createAvatarFromString(Utils::b64Decode(base64));
    if (!avatar) return nullptr;
    const float scale = avatar->getDefaultScale() * scaleShare;
    avatar->setPosition(Vec2(0.5f * DISPLAY_WIDTH + xShift * DISPLAY_WIDTH, kAvatarYShare * DISPLAY_HEIGHT));
    avatar->setScale(0.f);
    avatar->runAction(ScaleTo::create(kAvatarGrow, scale));
    addChild(avatar, kAvatarZ);
    return avatar;
}

// A later call replaces the earlier avatar. The old node is removed first and the pointer
// overwritten even by null, so it never refers to the removed one.
void MultiplayerStartscreen::setPlayerAvatar(const std::string& base64) {
    if (_playerAvatar) _playerAvatar->removeFromParent();
    _playerAvatar = _placeAvatar(base64, kOwnAvatarScale, -kAvatarXShift);
}

void MultiplayerStartscreen::setEnemyAvatar(const std::string& base64) {
    if (_enemySet) {
        VQ_WARN("Duel: the start screen shows the opponent's first look only.");
        return;
    }
    _enemyAvatar = _placeAvatar(base64, kEnemyAvatarScale, kAvatarXShift);
    // Set only on success: after a string that gave no avatar, the poll keeps waiting and a later
    // call may try again.
    _enemySet = _enemyAvatar != nullptr;
}

// The first call wins; later ones change nothing. Every value other than GAMEMODE_QUIZ gets the
// top answer texts and picture. A negative mode also counts as set for startAnimation, while
// isEverythingSet rejects it.
void MultiplayerStartscreen::setGameMode(int mode) {
    using namespace engine;
    if (_modeSet || !_bubble) return;
    _mode = mode;
    _modeSet = true;
    const bool quiz = mode == GAMEMODE_QUIZ;
    const Size bubble = _bubble->getContentSize();
    const std::string picture = quiz ? "icons/apptype1.png" : "icons/apptype0.png";
    float pictureY = bubble.height;
    for (const bool left : {true, false}) {
        Node* node = Utils::createNodeWithSprite(picture, Size(0.f, DISPLAY_WIDTH / kModePictureDivisor),
                                                 Vec2::ANCHOR_MIDDLE);
        if (!node) continue;
        const Size size = node->getContentSize();
        pictureY = bubble.height - kModePictureYShare * size.height;
        node->setPosition(Vec2(left ? kModePictureXShare * size.width : bubble.width - kModePictureXShare * size.width,
                               pictureY));
        _bubble->addChild(node, kInBubbleZ, kModePictureName);
    }
    if (Label* text = _bubble->getLabel()) text->setString(quiz ? kQuizText : kTopAnswerText);
    if (auto* headline = _bubble->getChildByName<Label>(kHeadlineName)) {
        headline->setString(quiz ? kQuizHeadline : kTopAnswerHeadline);
        headline->setPositionY(pictureY);
        // Between the two pictures in the corners.
        const float room = bubble.width - 2.f * kHeadlineClearance * (DISPLAY_WIDTH / kModePictureDivisor);
        const float width = headline->getContentSize().width;
        // Scales down only, never up. On a screen 700 wide the bubble is 630 and a picture 100
        // high, so room is 630 - 300 = 330; a headline 440 wide gets scale 0.75.
        if (width > room && width > 0.f) headline->setScale(room / width);
    }
    _fitModeText();
}

// Called by both setGameMode and setCategory, because either may come last and each narrows the
// space. Before the mode is set the connecting text is left as it is. The font only shrinks, so a
// second call continues from the size the first one left.
void MultiplayerStartscreen::_fitModeText() {
    using namespace engine;
    Label* text = _bubble ? _bubble->getLabel() : nullptr;
    if (!text || !_modeSet) return;
    // The text keeps its centre, between the headline and the category below it (once
    // each is there); a long text, or a frame wider than a phone's, gets a smaller font.
    const float bubbleHeight = _bubble->getContentSize().height;
    const float centre = text->getPositionY();
    float top = centre + kModeTextRoom * bubbleHeight / 2.f;
    float bottom = centre - kModeTextRoom * bubbleHeight / 2.f;
    if (auto* headline = _bubble->getChildByName<Label>(kHeadlineName)) {
        top = std::min(top, headline->getPositionY() - Utils::getScaledSizeOfNode(headline).height / 2.f);
    }
    if (_categoryNode) bottom = std::max(bottom, _categoryNode->getPositionY() + _categoryNode->getContentSize().height / 2.f);
    // The text grows evenly around its centre, so the tighter side counts twice. In a bubble 400
    // high the centre is 230 and the limits 314 and 146, giving 168; a category whose upper edge
    // is at 159 reduces that to 2 * 71 = 142.
    const float room = 2.f * std::min(top - centre, centre - bottom);
    float size = text->getFontSize();
    // A smaller font can also mean fewer lines, so both are measured again on each pass. The floor
    // is tested before the step, so the last size may end slightly below kSmallestFont.
    while (static_cast<float>(text->getLineCount()) * text->getLineHeight() > room && size > kSmallestFont) {
        size *= kFontStep;
        text->setFontSize(size);
    }
}

// The first category whose picture loads stays. If the picture fails, the name is left out too and
// a later call can try again.
void MultiplayerStartscreen::setCategory(Categorys category) {
    using namespace engine;
    if (_categoryNode || !_bubble) return;
    const Size bubble = _bubble->getContentSize();
    _categoryNode = Utils::createNodeWithSprite("categorys/" + Utils::intToString(category) + ".png",
                                                Size(0.f, kCategoryHeightShare * bubble.height), Vec2::ANCHOR_MIDDLE);
    if (!_categoryNode) return;
    const float height = _categoryNode->getContentSize().height;
    _categoryNode->setPosition(Vec2(bubble.width / 2.f, kCategoryYShare * height));
    _bubble->addChild(_categoryNode, kInBubbleZ, kCategoryName);
    if (Label* name = Utils::createLabel(Utils::getCatString(category), bubble.width / kCategoryNameFontDivisor)) {
        name->setColor(GAME_TEXT_COLOR);
        name->setPosition(Vec2(bubble.width / 2.f, _categoryNode->getPositionY() - kCategoryNameDrop * height));
        _bubble->addChild(name, kInBubbleZ, kCategoryLabelName);
        // The name keeps above the bubble's rim, whose width does not follow the screen's.
        const float lift = kBubbleRimShare * bubble.height - (name->getPositionY() - name->getContentSize().height / 2.f);
        // Picture and name rise together to keep their distance. In a bubble 400 high with a
        // picture of 80, the picture's centre is 104 and the name's 36; a name 30 high has its
        // lower edge at 21, the rim is 36, so both rise by 15.
        if (lift > 0.f) {
            name->setPositionY(name->getPositionY() + lift);
            _categoryNode->setPositionY(_categoryNode->getPositionY() + lift);
        }
    }
    _fitModeText();
}

// Stricter than the test in startAnimation, which needs neither the own avatar nor a mode of at
// least 0.
bool MultiplayerStartscreen::isEverythingSet() const {
    return _enemySet && _modeSet && _mode >= 0 && _playerAvatar && _enemyAvatar;
}

// Runs its body once; the flag and the ended poll keep a second call from scheduling everything
// again. Without an own avatar the animation still runs, and the middle label keeps its place from
// init.
void MultiplayerStartscreen::startAnimation() {
    using namespace engine;
    if (_animationStarted || !_enemySet || !_modeSet) return;
    unschedule(kPollKey);
    _animationStarted = true;
    if (_playerAvatar) {
        // Has to precede the berry flight below, which takes this label's position as its target.
        _vsLabel->setPositionY(_playerAvatar->getPositionY() + kVsRaise * _playerAvatar->getAvatarSize().height);
    }

    Node* energyIcon = nullptr;
    if (Button* counter = _navi->getEnergyButton()) energyIcon = counter->getContent()->getChildByName(kEnergyIconName);
    if (energyIcon && Utils::isNodeVisibleInSceneGraph(this)) {
        const Size size = Utils::getScaledSizeOfNode(energyIcon);
        const Vec2 from = energyIcon->convertToWorldSpace(
            Vec2(energyIcon->getContentSize().width / 2.f, energyIcon->getContentSize().height / 2.f));
        const Vec2 to = convertToWorldSpace(_vsLabel->getPosition());
        Navi* navi = _navi;
        Label* vs = _vsLabel;
        // The label grows only from this action, which is handed to the flight, so the berry seems
        // to turn into it. With the screen hidden or no energy icon there is no flight and the
        // label stays at scale 0.
        CallFunc* done = CallFunc::create([navi, vs] {
            navi->updateGUI();
            vs->runAction(EaseBounceIn::create(ScaleTo::create(kVsGrow, 1.f)));
        });
        Utils::getBezierMoney(this, from, to, 1, nullptr, done, kBerryPicture, size, kBerryZ, kBerryGlobalZ);
    }

    scheduleOnce(
        [this](float) {
            _navi->setPositionY(_navi->getPositionY() + 1.f);
            _navi->slideInTop(true);
            // The refill countdown hangs below the bar and would stay in the frame.
            _navi->runAction(Sequence::create(DelayTime::create(kBarsSlide), Hide::create()));
        },
        kBarsOutAt, kBarsOutKey);
    const float iconsAt = kBarsOutAt + kIconsAfterBars;
    auto slide = [this](const char* name, float by) {
        if (Node* icon = getChildByName(name)) {
            icon->runAction(MoveBy::create(kIconSlide, Vec2(by * icon->getContentSize().width, 0.f)));
        }
    };
    scheduleOnce([slide](float) { slide(kLeftIconName, 2.f); }, iconsAt, kLeftIconKey);
    scheduleOnce([slide](float) { slide(kRightIconName, -2.f); }, iconsAt + kRightIconDelay, kRightIconKey);
    // The title grows between the two icons that slid in beside it.
    float titleScale = 1.f;
    if (Node* icon = getChildByName(kLeftIconName)) {
        // On a screen 700 wide with icons of 100, room is 700 - 300 = 400, so a title 500 wide
        // grows to 0.8 instead of 1. Without the left icon the scale stays 1.
        const float room = DISPLAY_WIDTH - 2.f * kTitleClearance * icon->getContentSize().width;
        const float width = _titleLabel->getContentSize().width;
        if (width > room && width > 0.f) titleScale = room / width;
    }
    scheduleOnce([this, titleScale](float) { _titleLabel->runAction(ScaleTo::create(kTitleGrow, titleScale)); },
                 iconsAt + kTitleDelay, kTitleKey);
    scheduleOnce(
        [this](float) {
            // Visibility is asked when the delay ends, not when it is scheduled, so a screen
            // hidden in the meantime starts no game.
            if (!isVisible()) return;
            if (auto* game = dynamic_cast<MultiplayerGame*>(getParent())) game->startGame();
        },
        kStartDelay, kStartKey);
}
