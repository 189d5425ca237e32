/*
 * Pays out a level-up at once and then plays it back as a show. init stores the new balances
 * first, so _coinsShown and _energyShown trail behind them and hold what the counters display.
 * After that, callbacks drive the scene: _toggleContainer brings up the front reward, _arrival has
 * _actionContainer pop it and waits, and this repeats until the queue is empty and _explainStep
 * leads to _finish. The two growth levels take a detour through doSpecialLevelup, which calls
 * _finish a second time to reach the lobby. Taps skip a reward or close the explain bubble.
 */
#include "quiz/LevelupScene.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/ExpBar.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShaderEffect.h"
#include "foundation/ShopConfig.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Z orders.
constexpr int kBackgroundZ = 0;
constexpr int kAvatarZ = 5;
constexpr int kContainerZ = 7;
constexpr int kNaviZ = 10;
constexpr int kExplainBubbleZ = 15;
constexpr int kHeadlineZ = 100;
// These two order children inside their own parent, the container and the reward picture, and do
// not compete with the scene's values above.
constexpr int kRewardIconZ = 1;
constexpr int kBadgeZ = 2;

// Layout, as shares of the screen (W, H) or of the named node.
constexpr float kAvatarRaise = 1.1f;
constexpr float kHeadlineFontUnits = 3.4f;
constexpr float kHeadlineBelowNavi = 1.1f;
constexpr float kContainerWidthShare = 0.65f;
constexpr float kContainerStartBelow = 1.25f;
constexpr float kContainerBelowAvatar = 0.35f;
// Distance, in points, up to which the container counts as being at its start. _toggleContainer
// decides between hiding and showing by it, so it must stay far smaller than the way between the
// start and rest positions.
constexpr float kContainerNear = 0.5f;
// Comes to 0.875 of the container, before the item's own preview scale is multiplied in.
constexpr float kItemBoxShare = 0.5f * 1.75f;
constexpr float kBadgeShare = 1.1f;
constexpr float kBonusGameBoxShare = 0.5f * 1.2f;
constexpr float kBubbleWidth = 0.9f;
constexpr float kBubbleHeight = 0.35f;
constexpr float kBubbleY = 0.53f;
constexpr float kBubbleLabelScale = 0.8f;
constexpr float kGrowthStartScale = 0.2f;
constexpr float kStarBurstWidth = 0.8f;
constexpr float kStarMinY = 0.2f;
constexpr float kStarMaxY = 0.9f;

// The explain bubble's contents (shares of the bubble's height h).
constexpr float kExplainBoxShare = 0.22f;
constexpr float kExplainTitleFont = 0.13f;
constexpr float kExplainTitleY = 0.85f;
constexpr float kExplainBerryBox = 1.1f;
constexpr float kExplainBerryOutside = 0.45f;
constexpr float kExplainNutBox = 0.8f;
constexpr float kExplainNutY = 0.175f;
constexpr float kExplainNutSpacing = 1.01f;
constexpr float kExplainRowY = 0.5f;
constexpr int kExplainTitleZ = 10;
constexpr int kExplainBerryZ = 9;
constexpr int kExplainNutZ = 6;
constexpr int kExplainRowZ = 5;
constexpr int kExplainNuts = 4;

// Timing (seconds).
constexpr float kHeadlineDelay = 0.25f;
constexpr float kHeadlineIn = 1.f;
// The headline shrinks a little and swells a little, over and over.
constexpr Utils::Pulse kHeadlinePulse{.swell = 0.5f, .peak = 0.85f, .settle = 0.5f, .rest = 1.15f};
// The headline needs 0.25 s of delay and 1 s of growth, so it stands still at 1.25 s, shortly
// before the first container comes up.
constexpr float kFirstRewardDelay = 1.5f;
constexpr float kContainerMove = 0.5f;
constexpr float kContainerScale = 0.8f;
constexpr float kSkipEnableDelay = 0.15f;
constexpr float kPieceStep = 0.1f;
constexpr float kPieceFlight = 1.f;
constexpr float kPieceFlightJitter = 0.2f;
constexpr float kPiecesTail = 0.5f;
constexpr float kItemShowTime = 3.5f;
constexpr float kBonusGameShowTime = 1.5f;
constexpr float kFinishAfterLast = 0.1f;
constexpr float kIconPulseUp = 0.05f;
constexpr float kIconPulseDown = 0.03f;
constexpr float kIconPulseScale = 1.15f;
constexpr float kBubbleDelay = 0.4f;
constexpr float kBubbleIn = 0.5f;
// Counted from the start of _explainStep. The bubble is fully open after 0.4 + 0.5 = 0.9 s, so it
// stays up for at least another half second before a tap can close it.
constexpr float kBubbleClosableAfter = 1.4f;
constexpr float kBubbleOut = 0.5f;
constexpr float kBubbleOutPause = 0.5f;
constexpr float kFinishContainerDelay = 0.2f;
constexpr float kFinishContainerOut = 0.5f;
constexpr float kFinishAvatarMove = 0.35f;
// Longer than the container's exit (0.2 + 0.5 s) and the avatar's move (0.35 s), so both are over
// before the scene begins to wait for the avatar's animation.
constexpr float kFinishListenerDelay = 0.9f;
constexpr float kLobbyFallbackMargin = 0.5f;
// The growth times hang together. Whitening and shrinking start at the same moment: the old avatar
// is fully white after 0.7475 s, the flash begins at 0.8625 s, the avatar has shrunk to nothing at
// 1.15 s, and the screen is fully white at 0.8625 + 0.45 = 1.3125 s, when the new avatar is
// switched on. Changing one of them can uncover the swap.
constexpr float kWhiteningTime = 0.7475f;
constexpr float kShrinkTime = 1.15f;
constexpr float kFlashAt = 0.8625f;
constexpr float kFlashIn = 0.45f;
constexpr float kFlashHold = 0.1f;
constexpr float kFlashOut = 0.1f;
constexpr float kSecondBurstDelay = 0.6f;
constexpr float kNewAvatarGrow = 0.35f;
constexpr float kNewAvatarHold = 2.f;
constexpr float kGrowthHeadlineUp = 0.2f;
constexpr float kGrowthHeadlineSwap = 0.3f;
constexpr float kGrowthHeadlineGap = 0.25f;
constexpr float kGrowthHeadlineHold = 1.4f;
constexpr float kGrowthHeadlineLast = 0.5f;
constexpr float kEaseRate = 0.5f;
// Heights of the two Bezier control points as shares of the rise. With the jitter, the first lies
// at 18 to 48 % and the second at 51 to 81 %, so the first stays below the second on the way up.
constexpr float kControlFirst = 0.33f;
constexpr float kControlSecond = 0.66f;
constexpr float kControlJitter = 0.15f;
constexpr float kControlReach = 2.5f;

constexpr int kMaxPiecesPerReward = LevelupScene::kMaxPieces;

// Names of timers on this scene. Timers are looked up by name, as _goToLobby and the end of the
// shrinking do with unschedule, so two timers that can run together need different names.
constexpr const char* kStartKey = "levelupStart";
constexpr const char* kSkipEnableKey = "levelupSkipEnable";
constexpr const char* kClosableKey = "levelupBubbleClosable";
constexpr const char* kWhiteFrameKey = "levelupWhiteFrame";
constexpr const char* kLobbyFallbackKey = "levelupLobbyFallback";
constexpr const char* kSecondBurstKey = "levelupSecondBurst";

constexpr const char* kContainerPicture = "levelup/container.png";
constexpr const char* kBadgePicture = "levelup/newshop.png";
constexpr const char* kCoinPicture = "icons/Coin.png";
constexpr const char* kBerryPicture = "icons/Berry.png";
constexpr const char* kBerryGamePicture = "icons/Berrygame.png";
constexpr const char* kExplainTitle = "Hagebutten-Magie";
// The empty lines leave room for the row of prize pictures at half the bubble's height, and the
// unfinished last sentence is completed by the row of nuts that _fillExplainBubble draws near the
// bottom.
constexpr const char* kExplainText = "Bonusspiel mit tollen Gewinnen:\n\n\nErspiele dafür mindestens";
constexpr const char* kExplainNutPicture = "icons/Nut.png";
constexpr const char* kExplainRowName = "tutContainer";
constexpr const char* kExplainRowPictures[] = {"icons/Coin.png", "icons/berry_bonus.png", "icons/time_booster.png",
                                               "icons/fiftyfifty.png"};

void play(const char* name, float volume = 1.f) { vn::SoundEngine::play(name, false, volume); }

float randomRange(float low, float high) { return low + (high - low) * engine::Random::random01(); }

// Walks down one child per name. A missing link gives null instead of a crash, so a changed node
// tree in the bar costs the flying pieces their target but does not stop the scene.
Node* childAtPath(Node* node, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!node) return nullptr;
        node = node->getChildByName(name);
    }
    return node;
}

// First the stage the player leaves, then the one reached. Any level other than kGrowthLevelTeen
// gets the second pair, so callers should come here on the two growth levels alone, as
// doSpecialLevelup does when _finish calls it.
std::string growthTitle(int level, bool second) {
    if (level == LevelupScene::kGrowthLevelTeen) return second ? "Rätsel-Teen" : "Baby-Rätsler";
    return second ? "Großer Rätsler" : "Rätsel-Teen";
}
}  // namespace

LevelupScene* LevelupScene::create() {
    return engine::createAutoreleased<LevelupScene>();
}

LevelupScene::~LevelupScene() = default;

// --- rewards --------------------------------------------------------------------------------------

int LevelupScene::itemForLevel(int level) {
    if (!SHOP) return -1;
    for (int id = 0; id < ShopConfig::kItemCount; ++id) {
        if (!SHOP->selectItem(id)) continue;
        // These bonus types are passed over even if their threshold matches, so such an item is
        // not presented as the level's reward.
        if (SHOP->bonusType == ShopConfig::BONUS_DUEL || SHOP->bonusType == ShopConfig::BONUS_QUEST ||
            SHOP->bonusType == ShopConfig::BONUS_PREMIUM) {
            continue;
        }
        if (SHOP->unlockThreshold == level) return id;
    }
    return -1;
}

// The order of the queue is the order of the show. On level 3, with an item found and berries
// missing, it is item, item, coins, energy. Coins are always in it, so the queue is never empty at
// the start. The bonus game comes last because the explain bubble follows straight after it.
// shownItem is -1 when no item was found, and then no REWARD_ITEM is queued.
std::deque<LevelupScene::LevelupReward> LevelupScene::rewardsForLevel(int level, bool energyBelowCap, int& shownItem) {
    std::deque<LevelupReward> rewards;
    shownItem = itemForLevel(level);
    if (shownItem >= 0) {
        rewards.push_back(REWARD_ITEM);
        if (level == 3) rewards.push_back(REWARD_ITEM);
    }
    rewards.push_back(REWARD_COINS);
    if (energyBelowCap) rewards.push_back(REWARD_ENERGY);
    if (level == kBonusGameLevel) rewards.push_back(REWARD_BONUS_GAME);
    return rewards;
}

// --- building -------------------------------------------------------------------------------------

bool LevelupScene::init() {
    if (!engine::Scene::init()) return false;
    // The coins, the berries, the new items and the cleared "levelUp" are one
    // save: a kill before it shows the level-up again, one after it never
    // pays it twice.
    Storage::Batch payout;
    // The old balances must be read before the two setters below. They are what the counters start
    // from, and _startup compares _energyShown with the maximum to decide whether berries are part
    // of the show.
    _coinsShown = User::getCoins();
    _energyShown = User::getEnergy();
    User::setCoins(_coinsShown + kRewardCoins);
    User::setEnergy(User::getMaxEnergy());
    _currentReward = REWARD_NONE;
    _skipEnabled = false;
    _growthPending = false;
    _startup();
    _startAnimation();
    return true;
}

void LevelupScene::_startup() {
    using namespace engine;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    // User already stands on the level just reached, which is why the avatar and the experience
    // bar below are built for level - 1: the scene opens on the state the player is leaving.
    const int level = User::getLevel();
    _growthPending = level == kGrowthLevelTeen || level == kGrowthLevelAdult;

    const std::string backgroundFile = "lobby/BG_" + std::to_string(Storage::read("background", 0)) + ".png";
    if (Sprite* background = Sprite::create(backgroundFile)) {
        background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        const Size size = background->getContentSize();
        // Width and height are stretched separately, so the picture fills the screen exactly
        // without keeping its proportions. The test keeps an empty picture from causing a division
        // by zero.
        if (size.width > 0.f && size.height > 0.f) {
            background->setScaleX(w / size.width);
            background->setScaleY(h / size.height);
        }
        background->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(background, kBackgroundZ, kBackgroundName);
    }

    // Kept at 1 or above, so that a level of 1 or lower still asks for an existing stage.
    _avatar = Avatar::createForLevel(std::max(1, level - 1));
    if (_avatar) {
        _avatar->setPositiveState();
        _avatar->setPositionY(_avatar->getPosition().y * kAvatarRaise);
        addChild(_avatar, kAvatarZ, kAvatarName);
    }

    User::checkNewItems();
    Storage::write("levelUp", false);

    _navi = Navi::create();
    if (_navi) {
        _navi->setType(Navi::kTypeLevelUp);
        _navi->createTopNavi();
        if (ExpBar* bar = _navi->getExpBar()) {
            // The same number goes in as the value and as the limit, so the bar appears completely
            // full for the level just finished.
            const float full = static_cast<float>(User::getXPForLevel(level - 1));
            bar->setSpecialBar();
            bar->setXp(full, full, level - 1);
        }
        addChild(_navi, kNaviZ, kNaviName);
        _coinsIcon = childAtPath(_navi, {"_coinsContainer", "_container", "_content", "coinsIcon"});
        _energyIcon = childAtPath(_navi, {"_energyContainer", "_container", "_content", "energyIcon"});
        // The resting scales are noted before any piece lands. The pulse in _actionContainer
        // returns to these values; reading the scale during a pulse would make the icons grow with
        // every hit.
        if (_coinsIcon) _coinsIconScale = _coinsIcon->getScaleX();
        if (_energyIcon) _energyIconScale = _energyIcon->getScaleX();
    }
    const float topHeight = _navi ? _navi->getTopHeight() : 0.f;

    // The growth flash: the old stage is drawn into this canvas and shown
    // through the whitening shader while it shrinks.
    const int canvasHeight = std::max(1, static_cast<int>(h - topHeight));
    _renderTexture = RenderTexture::create(static_cast<int>(w), canvasHeight);
    _shaderEffect = ShaderEffect::create(kShaderFile);
    if (_renderTexture) {
        _renderTexture->setPosition(Vec2(w / 2.f, canvasHeight / 2.f));
        _renderTexture->setVisible(false);
        if (Sprite* sprite = _renderTexture->getSprite()) {
            sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
            if (_shaderEffect) sprite->setProgramState(_shaderEffect->getGLProgramState());
            sprite->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        }
        addChild(_renderTexture.get(), kAvatarZ);
    }
    _whiteness = 0.f;
    // The shader starts without any white; _drawWhiteFrame raises the value from here.
    if (_shaderEffect) _shaderEffect->setWhiteness(_whiteness);

    _headline = Utils::createLabel(kHeadlineText, UI_UNIT * kHeadlineFontUnits);
    if (_headline) {
        _headline->setColor(Color3B::WHITE);
        // White over the bright sky of the forest: a ring keeps it readable.
        Utils::outlineLabel(_headline);
        _headline->setPosition(
            Vec2(w / 2.f, h - topHeight * kHeadlineBelowNavi - _headline->getContentSize().height / 2.f));
        // Invisible through its scale, and placed half its own height above its final spot.
        // _startAnimation grows it and moves it down by that half.
        _headline->setScale(0.f);
        addChild(_headline, kHeadlineZ, kHeadlineName);
    }

    // Without an avatar the container is sized from half the screen width, so the rewards can
    // still be shown.
    const float avatarWidth = _avatar ? _avatar->getSkeletonSize().width * _avatar->getScaleX() : w / 2.f;
    _container = Utils::createNodeWithSprite(kContainerPicture, Size(avatarWidth * kContainerWidthShare, 0.f),
                                             Vec2::ANCHOR_MIDDLE);
    if (_container) {
        const float containerHeight = _container->getContentSize().height;
        // The container is anchored in its middle, so this puts all of it below the screen: at a
        // height of 200 the centre is at -250 and the upper edge at -150. _toggleContainer
        // recognises the hidden state by this position.
        _containerStartPosition = Vec2(w / 2.f, -containerHeight * kContainerStartBelow);
        const float avatarY = _avatar ? _avatar->getPosition().y : h / 2.f;
        const float avatarHeight =
            _avatar ? _avatar->getSkeletonSize().height * _avatar->getDefaultScale() : containerHeight;
        _containerRestPosition = Vec2(w / 2.f, avatarY - avatarHeight * kContainerBelowAvatar);
        _container->setPosition(_containerStartPosition);
        _container->setScale(0.f);
        addChild(_container, kContainerZ, kContainerName);
    }

    // _energyShown still holds the berries from before the payout. Asking User for the energy here
    // would find it full already, and the berry reward would never be queued. The call also sets
    // _shownItemId for _makeRewardPicture.
    _rewards = rewardsForLevel(level, _energyShown < User::getMaxEnergy(), _shownItemId);

    _explainBubble = Speechbubble::create();
    if (_explainBubble) {
        _explainBubble->setup("Text", Size(w * kBubbleWidth, h * kBubbleHeight), 0.f);
        _explainBubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        if (Label* label = _explainBubble->getLabel()) {
            label->setColor(GAME_TEXT_COLOR);
            label->setScale(kBubbleLabelScale);
        }
        _explainBubble->setPosition(Vec2(w / 2.f, _explainBubble->getContentSize().height * kBubbleY));
        _explainBubble->setVisible(false);
        _explainBubble->setScale(0.f);
        addChild(_explainBubble, kExplainBubbleZ, kExplainBubbleName);
        // The bubble is built on every level but filled on this one only. _explainStep goes by
        // _hasExplainBubble, so on other levels the bubble stays hidden and the scene moves on to
        // _finish.
        if (level == kBonusGameLevel) {
            _fillExplainBubble();
            _hasExplainBubble = true;
        }
    }
}

// Expects _explainBubble to exist. Positions are measured from the bubble's lower left corner and
// scale with its size, so the layout holds on any screen.
void LevelupScene::_fillExplainBubble() {
    using namespace engine;
    const Size size = _explainBubble->getContentSize();
    const float h = size.height;
    const float w = size.width;
    const Size box(0.f, h * kExplainBoxShare);

    if (Label* title = Utils::createLabel(kExplainTitle, h * kExplainTitleFont)) {
        title->setColor(GAME_TEXT_COLOR);
        title->setPosition(Vec2(w / 2.f, h * kExplainTitleY));
        _explainBubble->addChild(title, kExplainTitleZ);
        const float halfTitle = title->getContentSize().width / 2.f;
        for (int side : {-1, 1}) {
            Node* berry = Utils::createNodeWithSprite(kBerryGamePicture, box * kExplainBerryBox, Vec2::ANCHOR_MIDDLE);
            if (!berry) continue;
            const float pictureWidth = berry->getContentSize().width;
            // One berry on each side of the title, tucked slightly under its ends by the lower z
            // order. In a bubble 600 wide with a title of 200 and berries of 40, the centres lie
            // at 300 - 118 = 182 and 300 + 118 = 418, so the right one begins at 398 while the
            // title ends at 400.
            berry->setPosition(Vec2(w / 2.f + side * (halfTitle + kExplainBerryOutside * pictureWidth), h * kExplainTitleY));
            _explainBubble->addChild(berry, kExplainBerryZ);
        }
    }
    if (Label* label = _explainBubble->getLabel()) label->setString(kExplainText);

    for (int i = 0; i < kExplainNuts; ++i) {
        Node* nut = Utils::createNodeWithSprite(kExplainNutPicture, box * kExplainNutBox, Vec2::ANCHOR_MIDDLE);
        if (!nut) continue;
        const float step = nut->getContentSize().width * kExplainNutSpacing;
        // Centres the nuts around the middle: with four, i gives offsets of -1.5, -0.5, 0.5 and
        // 1.5 steps.
        nut->setPosition(Vec2(w / 2.f + (i - (kExplainNuts - 1) / 2.f) * step, h * kExplainNutY));
        _explainBubble->addChild(nut, kExplainNutZ + i, "nutIcon_" + std::to_string(i));
    }

    Node* row = Node::create();
    if (!row) return;
    float step = 0.f;
    const int count = static_cast<int>(std::size(kExplainRowPictures));
    std::vector<Node*> pictures;
    for (const char* file : kExplainRowPictures) {
        Node* picture = Utils::createNodeWithSprite(file, box, Vec2::ANCHOR_MIDDLE);
        if (!picture) continue;
        // The first picture that loads sets the spacing for the whole row. At a width of 60, four
        // pictures sit at -90, -30, 30 and 90 around the row's own origin.
        if (step == 0.f) step = picture->getContentSize().width;
        pictures.push_back(picture);
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i]->setPosition(Vec2((static_cast<float>(i) - (count - 1) / 2.f) * step, 0.f));
        row->addChild(pictures[i]);
    }
    row->setPosition(Vec2(w / 2.f, h * kExplainRowY));
    _explainBubble->addChild(row, kExplainRowZ, kExplainRowName);
}

// --- entering and leaving ------------------------------------------------------------------------------

void LevelupScene::onEnter() {
    engine::Scene::onEnter();
    // onEnter can run more than once for the same scene, and a second listener would handle each
    // tap twice.
    if (!_touchListener) {
        _touchListener = engine::EventListenerTouchOneByOne::create();
        // Touches are watched but not kept, so they still reach listeners behind this one.
        _touchListener->setSwallowTouches(false);
        _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
            return _onTouchBegan(touch, event);
        };
        addEventListener(_touchListener.get(), kTouchPriority);
    }
    // Shows the balances from before the payout, although the store already holds the new ones.
    // The flying pieces then count them up.
    if (_navi) _navi->updateGUI(_energyShown, _coinsShown);
}

// --- the rewards, one at a time ---------------------------------------------------------------------

void LevelupScene::_startAnimation() {
    using namespace engine;
    if (_headline) {
        const float drop = _headline->getContentSize().height / 2.f;
        // The pulse may start only after the growing has ended, because both change the scale.
        // That is why it hangs at the end of this sequence and is not started beside it.
        _headline->runAction(Sequence::create(
            DelayTime::create(kHeadlineDelay),
            Spawn::create(EaseExponentialOut::create(ScaleTo::create(kHeadlineIn, 1.f)),
                          EaseExponentialOut::create(MoveBy::create(kHeadlineIn, Vec2(0.f, -drop)))),
            CallFunc::create([this] { _startHeadlinePulse(); })));
    }
    scheduleOnce(
        [this](float) {
            play("resultscreen_positive");
            _toggleContainer();
        },
        kFirstRewardDelay, kStartKey);
}

void LevelupScene::_startHeadlinePulse() {
    if (!_headline) return;
    Utils::startPulse(_headline, kHeadlinePulse);
}

// Everything except energy leads to the coin icon. The result is null when the bar or the icon is
// missing, so callers have to check it.
Node* LevelupScene::_targetIcon(LevelupReward reward) const {
    return reward == REWARD_ENERGY ? _energyIcon : _coinsIcon;
}

float LevelupScene::_targetIconScale(LevelupReward reward) const {
    return reward == REWARD_ENERGY ? _energyIconScale : _coinsIconScale;
}

// Builds a new, unattached picture each time. It serves both for the icon in the container and for
// each flying piece. _container must exist, and the result can be null when a picture is missing
// or the reward is REWARD_NONE.
Node* LevelupScene::_makeRewardPicture(LevelupReward reward) const {
    using namespace engine;
    const Size containerSize = _container->getContentSize();
    switch (reward) {
        case REWARD_COINS:
        case REWARD_ENERGY: {
            Node* icon = _targetIcon(reward);
            const Size box = icon ? icon->getContentSize() : containerSize * 0.5f;
            Node* picture =
                Utils::createNodeWithSprite(reward == REWARD_COINS ? kCoinPicture : kBerryPicture, box, Vec2::ANCHOR_MIDDLE);
            // Takes over the icon's box and its resting scale, so that a piece has about the size
            // of the icon it lands on.
            if (picture && icon) picture->setScale(_targetIconScale(reward));
            return picture;
        }
        case REWARD_ITEM: {
            const int id = _shownItemId;
            float previewScale = ShopConfig::kDefaultPreviewScale;
            // The selection in SHOP is shared and may point to another item by now, so the item is
            // selected again before its preview scale is read. If that fails, the default scale
            // stays.
            if (SHOP && SHOP->selectItem(id)) previewScale = SHOP->previewScale;
            const Size box = containerSize * (kItemBoxShare * previewScale);
            Node* picture = Utils::createNodeWithSprite("items/item_" + std::to_string(id) + ".png", box, Vec2::ANCHOR_MIDDLE);
            if (!picture) return nullptr;
            const Size pictureSize = picture->getContentSize();
            if (Node* badge = Utils::createNodeWithSprite(kBadgePicture, pictureSize * kBadgeShare, Vec2::ANCHOR_MIDDLE)) {
                const Size badgeSize = badge->getContentSize();
                // The badge is drawn at half size, so a quarter of its full size is half of what
                // is visible, and its outer edges meet the picture's upper right corner. With a
                // picture 100 wide and a badge 110 wide, the centre is at 100 - 27.5 = 72.5 and
                // the right edge at 100.
                badge->setPosition(Vec2(pictureSize.width, pictureSize.height) - Vec2(badgeSize.width, badgeSize.height) * 0.25f);
                badge->setScale(0.5f);
                picture->addChild(badge, kBadgeZ);
            }
            return picture;
        }
        case REWARD_BONUS_GAME:
            return Utils::createNodeWithSprite(kBerryGamePicture, containerSize * kBonusGameBoxShare, Vec2::ANCHOR_MIDDLE);
        case REWARD_NONE:
            break;
    }
    return nullptr;
}

// Works as a two-way switch that goes by the container's position. Away from the start, it hides
// the container and calls itself when the move is over; at the start, it swaps the picture and
// brings the container up. One call from _arrival or _skip therefore does the whole change from
// one reward to the next.
void LevelupScene::_toggleContainer() {
    using namespace engine;
    if (!_container) return;
    if (_container->getPosition().distance(_containerStartPosition) > kContainerNear) {
        Action* hide = Sequence::create(
            Spawn::create(MoveTo::create(kContainerMove, _containerStartPosition),
                          EaseBounceOut::create(ScaleTo::create(kContainerScale, 0.f))),
            CallFunc::create([this] { _toggleContainer(); }));
        hide->setTag(kContainerMoveTag);
        _container->runAction(hide);
        play("popup_open");
        return;
    }
    _container->removeChildByName(kRewardIconName);
    if (_rewards.empty()) {
        _explainStep();
        return;
    }
    // The reward is only looked at here and popped in _actionContainer after the arrival. If a
    // skip interrupts the move up, the same reward is still in front and is shown on the next
    // pass.
    const LevelupReward front = _rewards.front();
    if (front == REWARD_ITEM) {
        // Level 3 opens two items: the one the catalogue names, then the
        // second one (item 7) on the next pass.
        if (_secondItemShown++ > 0 && User::getLevel() == 3) _shownItemId = kSecondItemLevel3;
    }
    if (Node* picture = _makeRewardPicture(front)) {
        const Size size = _container->getContentSize();
        picture->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        _container->addChild(picture, kRewardIconZ, kRewardIconName);
    }
    Action* show = Sequence::create(
        Spawn::create(MoveTo::create(kContainerMove, _containerRestPosition),
                      EaseBounceOut::create(ScaleTo::create(kContainerScale, 1.f))),
        CallFunc::create([this] { _arrival(); }));
    show->setTag(kContainerMoveTag);
    _container->runAction(show);
    play("popup_open");
}

void LevelupScene::_arrival() {
    using namespace engine;
    const float t = _actionContainer();
    // Zero comes back for an empty queue alone, since every reward has a waiting time of at least
    // half a second. Then nothing is left to show, and the scene ends.
    if (t <= 0.f) {
        runAction(Sequence::create(DelayTime::create(kFinishAfterLast), CallFunc::create([this] { _finish(); })));
        return;
    }
    // A container action, so that a skip (which stops the container) also
    // drops this wait and nothing toggles twice.
    _container->runAction(Sequence::create(DelayTime::create(t), CallFunc::create([this] {
                                                // The queue is checked when the wait is over. After
                                                // the last reward the container stays up, and
                                                // _finish shrinks it later.
                                                if (!_rewards.empty()) {
                                                    _toggleContainer();
                                                } else {
                                                    _explainStep();
                                                }
                                            })));
}

// Pops the front reward, starts its effect and returns how many seconds _arrival should wait
// before going on. Items and the bonus game just stand there for a fixed time; coins and berries
// send pieces to their counter.
float LevelupScene::_actionContainer() {
    using namespace engine;
    scheduleOnce([this](float) { _skipEnabled = true; }, kSkipEnableDelay, kSkipEnableKey);
    if (_rewards.empty()) return 0.f;
    _currentReward = _rewards.front();
    _rewards.pop_front();

    if (_currentReward == REWARD_ITEM) return kItemShowTime;
    if (_currentReward == REWARD_BONUS_GAME) return kBonusGameShowTime;

    const LevelupReward reward = _currentReward;
    // The stored energy is already at the maximum, so the number of berries is taken from the
    // shown value: with a maximum of 20 and 14 shown, 6 are wanted.
    const int wanted = reward == REWARD_COINS ? kRewardCoins : User::getMaxEnergy() - _energyShown;
    const int pieces = std::clamp(wanted, 0, kMaxPiecesPerReward);
    Node* icon = _targetIcon(reward);
    const Vec2 start = _container->getPosition();
    // The icon sits deep inside the bar, while the pieces are children of the scene, so its
    // position is converted through its parent. Without an icon the target is the start itself.
    const Vec2 target = icon ? icon->getParent()->convertToWorldSpace(icon->getPosition()) : start;
    const float dx = target.x - start.x;
    const float dy = target.y - start.y;
    // How far a control point may swing out sideways, towards the target and past it. From x = 300
    // to a target at x = 100, dx is -200, reach is 500 and sign is -1, so the control points lie
    // between 300 and -200 and the pieces spread into wide arcs.
    const float reach = std::fabs(kControlReach * dx);
    const float sign = dx < 0.f ? -1.f : 1.f;
    const int pieceZ = (_headline ? _headline->getLocalZOrder() : kHeadlineZ) + 1;

    for (int i = 0; i < pieces; ++i) {
        Node* piece = _makeRewardPicture(reward);
        if (!piece) continue;
        piece->setVisible(false);
        piece->setPosition(start);
        addChild(piece, pieceZ, kPiecePrefix + std::to_string(i));
        // Keeps hold of the piece so that _removePieces can take it down in the middle of its
        // flight.
        _pieces.emplace_back(piece);
        const bool last = i == pieces - 1;
        const bool first = i == 0;

        BezierConfig path;
        path.controlPoint1 = Vec2(start.x + randomRange(0.f, reach) * sign,
                                  start.y + dy * (kControlFirst + randomRange(-kControlJitter, kControlJitter)));
        path.controlPoint2 = Vec2(start.x + randomRange(0.f, reach) * sign,
                                  start.y + dy * (kControlSecond + randomRange(-kControlJitter, kControlJitter)));
        path.endPosition = target;
        const float flight = kPieceFlight + randomRange(-kPieceFlightJitter, kPieceFlightJitter);

        piece->runAction(Sequence::create(
            DelayTime::create(i * kPieceStep), CallFunc::create([this, piece, last] {
                piece->setVisible(true);
                // When the last piece leaves, the container is empty and the skip is switched off:
                // from here on the remaining pieces finish their flight.
                if (last) {
                    if (_container) _container->removeChildByName(kRewardIconName);
                    _skipEnabled = false;
                }
            }),
            EaseSineInOut::create(BezierTo::create(flight, path)), CallFunc::create([this, piece, reward, first] {
                if (Node* target = _targetIcon(reward)) {
                    const float scale = _targetIconScale(reward);
                    // Landings can follow each other faster than the 0.08 s of a pulse. The tag
                    // lets a new pulse replace the one still running, and both steps aim at
                    // multiples of the noted scale, so the icon always comes back to its proper
                    // size.
                    Utils::replaceAction(target, kIconPulseTag,
                                         Sequence::create(ScaleTo::create(kIconPulseUp, scale * kIconPulseScale),
                                                          ScaleTo::create(kIconPulseDown, scale)));
                }
                if (reward == REWARD_ENERGY) {
                    play("levelup_energy");
                    ++_energyShown;
                    // Coins are queued before energy, so by now their count is final and the
                    // stored value is shown. The coin branch shows its own running count instead.
                    if (_navi) _navi->updateGUI(_energyShown, User::getCoins());
                } else {
                    if (first) play("coins_multi");
                    ++_coinsShown;
                    if (_navi) _navi->updateGUI(_energyShown, _coinsShown);
                }
                auto it = std::find_if(_pieces.begin(), _pieces.end(),
                                       [piece](const RefPtr<Node>& kept) { return kept.get() == piece; });
                // The entry in _pieces goes first. The scene's child list still holds the node
                // then, so the pointer is valid for the removal that follows.
                if (it != _pieces.end()) _pieces.erase(it);
                piece->removeFromParent();
            })));
    }
    // Ten pieces give 1.5 s. The last one leaves at 0.9 s and flies 0.8 to 1.2 s, so it may land
    // after the container has started to move. That does no harm, since the pieces belong to the
    // scene and not to the container.
    return pieces * kPieceStep + kPiecesTail;
}

void LevelupScene::_explainStep() {
    using namespace engine;
    if (!_hasExplainBubble || !_explainBubble) {
        _finish();
        return;
    }
    _explainBubble->setVisible(true);
    _explainBubble->runAction(Sequence::create(DelayTime::create(kBubbleDelay),
                                               EaseBounceOut::create(ScaleTo::create(kBubbleIn, 1.f))));
    scheduleOnce([this](float) { _explainBubbleClosable = true; }, kBubbleClosableAfter, kClosableKey);
}

bool LevelupScene::_onTouchBegan(engine::Touch*, engine::Event*) {
    using namespace engine;
    // The bubble comes before the skip. The flag is cleared at once, so that further taps during
    // the closing do not start a second sequence ending in _finish.
    if (_explainBubble && _explainBubble->isVisible() && _explainBubbleClosable) {
        _explainBubbleClosable = false;
        _explainBubble->runAction(Sequence::create(EaseExponentialOut::create(ScaleTo::create(kBubbleOut, 0.f)),
                                                   DelayTime::create(kBubbleOutPause),
                                                   CallFunc::create([this] { _finish(); })));
    } else if (_skipEnabled) {
        _skip();
    }
    return true;
}

void LevelupScene::_removePieces() {
    // Removing a node also ends its actions, so the landing callback of a piece in flight no
    // longer runs and does not count the shown balance up after _skip has set it.
    for (const engine::RefPtr<Node>& piece : _pieces) piece->removeFromParent();
    _pieces.clear();
}

void LevelupScene::_skip() {
    _skipEnabled = false;
    // The bonus game cannot be cut short; the tap only uses up the flag.
    if (_currentReward == REWARD_BONUS_GAME) return;
    if (_container) {
        _container->removeChildByName(kRewardIconName);
        // With rewards left, the pending wait is stopped and the next pass starts now. After the
        // last reward the container's actions must keep running, because the wait among them is
        // what leads on to _explainStep.
        if (!_rewards.empty()) {
            _container->stopAllActions();
            _toggleContainer();
        }
    }
    // The counters jump to what the player really has now.
    if (_currentReward == REWARD_ENERGY) {
        _energyShown = User::getEnergy();
        _coinsShown = User::getCoins();
        if (_navi) _navi->updateGUI(_energyShown, _coinsShown);
    } else if (_currentReward == REWARD_COINS) {
        _coinsShown = User::getCoins();
        if (_navi) _navi->updateGUI(_energyShown, _coinsShown);
    }
    _removePieces();
}

// --- the end ----------------------------------------------------------------------------------------

void LevelupScene::_finish() {
    using namespace engine;
    if (_lobbyRequested || _finishing) return;
    Storage::write(Navi::kNaviBackKey, true);
    if (_container) {
        _container->runAction(Sequence::create(DelayTime::create(kFinishContainerDelay),
                                               EaseOut::create(ScaleTo::create(kFinishContainerOut, 0.f), kEaseRate)));
    }
    if (_avatar) _avatar->runAction(MoveTo::create(kFinishAvatarMove, _avatar->getDefaultPosition()));
    if (_growthPending) {
        _finishing = true;
        doSpecialLevelup();
        return;
    }
    _finishing = true;
    // The wait runs on the container, or on the scene when there is none. A container scaled to
    // zero still runs its actions.
    Node* holder = _container ? _container : static_cast<Node*>(this);
    holder->runAction(Sequence::create(DelayTime::create(kFinishListenerDelay), CallFunc::create([this] {
                                           if (!_avatar) {
                                               _goToLobby();
                                               return;
                                           }
                                           // One pass, one lobby: the listener goes with its first call.
                                           _avatar->setCompleteListener([this](int, const std::string&, int) {
                                               _avatar->setCompleteListener(nullptr);
                                               _goToLobby();
                                           });
                                           // An avatar without a running animation never reports a pass.
                                           const float pass = _avatar->getCurrentAnimationDuration(0);
                                           const float scale = std::fabs(_avatar->getTimeScale());
                                           // A fallback timer for the case that the listener is
                                           // never called. An animation of 2 s at time scale 0.5
                                           // takes 4 s, so the lobby comes after 4.5 s at the
                                           // latest. fabs covers an animation that runs backwards,
                                           // and a time scale of zero leaves just the margin
                                           // instead of a division by zero.
                                           const float wait = scale > 0.f ? pass / scale : 0.f;
                                           scheduleOnce([this](float) { _goToLobby(); }, wait + kLobbyFallbackMargin,
                                                        kLobbyFallbackKey);
                                       })));
}

void LevelupScene::_goToLobby() {
    // Both the avatar's listener and the fallback timer lead here. The first one sets the flag,
    // and the other then finds nothing to do.
    if (_lobbyRequested) return;
    _lobbyRequested = true;
    if (_avatar) _avatar->setCompleteListener(nullptr);
    unschedule(kLobbyFallbackKey);
    Lobby* lobby = Lobby::create();
    if (!lobby) {
        VQ_ERROR("The lobby could not be built after the level-up.");
        return;
    }
    lobby->setAnimateXpOnEnter(true);
    engine::Director::getInstance()->replaceScene(lobby);
}

// Runs every frame between the start of the shrinking and its end. It draws the old avatar into
// the canvas, which is shown in its place so that the whitening shader acts on the avatar alone.
void LevelupScene::_drawWhiteFrame(float dt) {
    if (!_renderTexture || !_avatar) return;
    _renderTexture->setVisible(true);
    _avatar->setVisible(false);
    // Cleared to full transparency each frame; otherwise the larger outlines of earlier frames
    // would remain around the shrinking avatar.
    _renderTexture->beginWithClear(0.f, 0.f, 0.f, 0.f);
    _renderTexture->visit(_avatar);
    _renderTexture->end();
    // Grows with the time passed and not per frame, so the speed does not depend on the frame
    // rate. At 60 frames a second each step is about 0.022, and the value stops at 1 after about
    // 45 frames.
    _whiteness = std::clamp(_whiteness + dt / kWhiteningTime, 0.f, 1.f);
    if (_shaderEffect) _shaderEffect->setWhiteness(_whiteness);
}

// Changes the old growth stage for the new one behind a white flash. The old avatar, the fader,
// the new avatar and the headline each run their own sequence, kept in step only by the common
// delay d and the time constants, so a change to one has to be carried over to the others.
void LevelupScene::doSpecialLevelup() {
    using namespace engine;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    Avatar* next = Avatar::createUserAvatar();
    if (next) {
        const Vec2 p = next->getDefaultPosition();
        next->setPosition(Vec2(p.x, p.y * kAvatarRaise));
        // The new avatar waits small and hidden at the raised position that _startup also uses for
        // the old one, so the stages change in the same place.
        next->setScale(kGrowthStartScale);
        next->setDefaultState();
        next->setVisible(false);
        addChild(next, _avatar ? _avatar->getLocalZOrder() : kAvatarZ, kNextAvatarName);
    }
    // Half of the time that setDefaultState returns for the old avatar; all sequences below wait
    // for it first. It is 0 without an avatar.
    const float d = (_avatar ? _avatar->setDefaultState() : 0.f) / 2.f;

    scheduleOnce([this](float) { schedule([this](float dt) { _drawWhiteFrame(dt); }, kWhiteFrameKey); }, d,
                 "levelupWhiteStart");

    LayerColor* fader = LayerColor::create(Color4B(255, 255, 255, 0), w, h);
    // One step below the bar: the flash covers the background, the container and both avatars,
    // while the bar and the headline stay visible.
    if (fader) addChild(fader, (_navi ? _navi->getLocalZOrder() : kNaviZ) - 1, kWhiteFaderName);

    // Called while the fader is fully opaque, so the exchange of the avatars cannot be seen.
    auto showNext = [this, next] {
        if (next) {
            next->setVisible(true);
            next->setPositiveState();
        }
        if (_avatar) _avatar->setVisible(false);
    };
    auto bursts = [this, next, w] {
        const Avatar* ref = next ? next : _avatar;
        if (!ref) return;
        const Size size = ref->getSkeletonSize();
        // Uses the scale the avatar will have when grown. At this moment the new one is still at
        // its small starting scale, and the stars would crowd in one spot.
        const float s = ref->getDefaultScale();
        const float y = ref->getPosition().y;
        // Two below the avatar and above the background, so the stars burst behind the figure.
        const int z = ref->getLocalZOrder() - 2;
        auto burst = [this, size, s, y, z, w] {
            FeedbackEffect* effect = FeedbackEffect::create();
            if (!effect) return;
            const float width = effect->getContentSize().width;
            // Brings each effect to 80 % of the screen width: at a width of 1000, an effect 400
            // wide is scaled by 2.
            if (width > 0.f) effect->setScale(kStarBurstWidth * w / width);
            effect->setPosition(Vec2(w / 2.f - randomRange(-s * size.width / 2.f, s * size.width / 2.f),
                                     y + randomRange(kStarMinY * s * size.height, kStarMaxY * s * size.height)));
            addChild(effect, z);
            effect->setType(FeedbackEffect::FeedbackType::STARS);
        };
        burst();
        burst();
        // The second pair is timed by the scene, because the fader that triggers these bursts
        // removes itself right afterwards. burst carries its numbers as copies and does not need
        // the avatar again.
        scheduleOnce(
            [burst](float) {
                burst();
                burst();
            },
            kSecondBurstDelay, kSecondBurstKey);
    };

    if (_avatar) {
        const float rise = _avatar->getAvatarSize().height / 2.f;
        _avatar->runAction(Sequence::create(
            DelayTime::create(d), Spawn::create(ScaleTo::create(kShrinkTime, 0.f), MoveBy::create(kShrinkTime, Vec2(0.f, rise))),
            CallFunc::create([this] {
                // Ends the drawing once the old avatar has shrunk to nothing. Without this the
                // canvas would be switched on again with every frame.
                unschedule(kWhiteFrameKey);
                if (_renderTexture) _renderTexture->setVisible(false);
            })));
    }
    if (fader) {
        fader->runAction(Sequence::create(
            DelayTime::create(d + kFlashAt), CallFunc::create([] { play("resultscreen_positive"); }),
            FadeIn::create(kFlashIn), CallFunc::create(showNext), DelayTime::create(kFlashHold), FadeOut::create(kFlashOut),
            CallFunc::create(bursts), RemoveSelf::create()));
    }
    if (next) {
        const float grownScale = next->getDefaultScale();
        // The delay adds up the fader's whole sequence, d + 1.5125 s, so the new avatar begins to
        // grow when the white is gone and the first stars burst.
        next->runAction(Sequence::create(DelayTime::create(d + kFlashAt + kFlashIn + kFlashHold + kFlashOut),
                                         ScaleTo::create(kNewAvatarGrow, grownScale), DelayTime::create(kNewAvatarHold),
                                         CallFunc::create([this] {
                                             // Both flags have to be cleared before the call: with
                                             // _growthPending still set the growth would start
                                             // over, and with _finishing set _finish would return
                                             // at once. The old avatar gets its default state
                                             // because _finish waits for an animation of _avatar,
                                             // not of the new one.
                                             _growthPending = false;
                                             _finishing = false;
                                             if (_avatar) _avatar->setDefaultState();
                                             _finish();
                                         })));
    } else {
        // Without a new avatar there is no sequence to wait for, so the way to the lobby starts
        // right away.
        _growthPending = false;
        _finishing = false;
        _finish();
    }
    _headlineGrowthTexts();
}

void LevelupScene::_headlineGrowthTexts() {
    using namespace engine;
    if (!_headline) return;
    const int level = User::getLevel();
    engine::Label* headline = _headline;
    // The pulse repeats without end and changes the scale, so it must go before the steps below.
    // The first of them brings the headline to full size from wherever the pulse left it.
    _headline->stopAllActions();
    // The text changes only while the scale is zero, so the exchange is not seen. The old stage's
    // title goes in after 0.75 s, the new one after 3 s, and the pulse resumes at 3.8 s.
    _headline->runAction(Sequence::create(
        ScaleTo::create(kGrowthHeadlineUp, 1.f), ScaleTo::create(kGrowthHeadlineSwap, 0.f), DelayTime::create(kGrowthHeadlineGap),
        CallFunc::create([headline, level] { headline->setString(growthTitle(level, false)); }),
        ScaleTo::create(kGrowthHeadlineSwap, 1.f), DelayTime::create(kGrowthHeadlineHold),
        ScaleTo::create(kGrowthHeadlineSwap, 0.f), DelayTime::create(kGrowthHeadlineGap),
        CallFunc::create([headline, level] { headline->setString(growthTitle(level, true)); }),
        ScaleTo::create(kGrowthHeadlineSwap, 1.f), DelayTime::create(kGrowthHeadlineLast),
        CallFunc::create([this] { _startHeadlinePulse(); })));
}
