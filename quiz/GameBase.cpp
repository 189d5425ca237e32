/*
 * Builds and runs a round in which two tiles compete for each question, and supplies the steps
 * that derived games replace. init fetches the content, then lays out screen, tiles and result
 * screen. A tap passes through checkAnswer, updateContent, _touchAction, _feedbackAction and
 * _reloadAction, each later stage started by a keyed one-shot callback, until updateBoxes finds no
 * pair left and endGame leads to the result screen; resumeGame starts over on the same scene.
 * _busy and _inputBlocked gate taps, _chosenTile marks the answer (null after a time-out), and
 * _pairIndex points at the first answer of the current pair.
 */
#include "quiz/GameBase.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "platform/SoundEngine.h"
#include "quiz/AnswerBox.h"
#include "quiz/ExplainGameBase.h"
#include "quiz/Nutbar.h"
#include "quiz/ResultScreen.h"
#include "quiz/SlotGame.h"
#include "quiz/TempGameContent.h"
#include "quiz/TimerNode.h"

using engine::Size;
using engine::Vec2;

namespace {
// Layout, as shares of the screen (W, H) or of the board (bw, bh).
constexpr float kBoardWidthShare = 0.95f;
constexpr float kBoardHeightShare = 0.25f;
constexpr float kBoardYShare = 0.56f;
constexpr float kBoardFontDivisor = 15.f;
constexpr float kBoardTextWidthShare = 0.975f;
constexpr float kBoardTextHeightShare = 0.95f;
constexpr float kBoardTextYShare = 0.15f;
constexpr float kTimelineWidthShare = 0.95f;
// Measured from the board's centre, so the track's lower edge lies 0.05 board heights above the
// board's own lower edge.
constexpr float kTimelineYShare = -0.45f;
constexpr float kTimerInsetX = 6.f;
constexpr float kTimerInsetY = 20.f;
constexpr float kTimeLabelShare = 0.55f;
constexpr float kAvatarScaleShare = 0.65f;
constexpr float kAvatarSinkShare = 0.25f;
constexpr float kCarriedAvatarWidthShare = 0.4f;
constexpr float kTileGapShare = 0.02f;
constexpr float kTileDropShare = 0.1f;
constexpr float kBubbleWidthShare = 0.8f;
constexpr float kBubbleHeightShare = 0.2f;
constexpr float kBubbleFontUnits = 1.8f;
constexpr float kBubbleRaise = 1.1f;
constexpr engine::Color4B kFadeColor{0, 0, 0, 120};
constexpr float kBoosterWidthShare = 0.2f;
constexpr float k5050XShare = 0.0916667f;
constexpr float kTimeXShare = 1.1f;
constexpr float kBadgeWidthShare = 0.35f;
constexpr float kBadgeFontShare = 0.75f;
constexpr float k5050BadgeX = -0.2f;
constexpr float kTimeBadgeX = -0.8f;
constexpr float kBadgeY = -0.15f;
constexpr int kBoosterPriority = -2;
constexpr float kBoosterPressDuration = 0.05f;
constexpr float kBoosterPressScale = 0.85f;
constexpr int kSceneTouchPriority = -1;
// The lock put on when the boosters slide out must be lifted under the same id when they come
// back.
constexpr int kScreenLock = LockIds::kScreen;

// Z orders of the scene's children.
constexpr int kBackgroundZ = 0;
constexpr int kBoardZ = 2;
constexpr int kTileZ = 2;
constexpr int kBoosterZ = 10;
constexpr int kBadgeZ = 11;
constexpr int kAvatarZ = 13;
constexpr int kNutbarZ = 15;
constexpr int kNaviZ = 20;
constexpr int kResultScreenZ = 25;
constexpr int kOverlayZ = 100;
// Has to stay above tag + kFlyInZBase, which gives 6 and 7 for the tags 1 and 2, so that the
// chosen tile covers its rival when both meet in the centre.
constexpr int kChosenTileZ = 10;
constexpr int kCloudZ = kChosenTileZ + 1;
constexpr int kFlyInZBase = 5;
constexpr int kCarriedAvatarZ = 3;

// Tile animations.
constexpr Utils::Pulse kTilePulse{.swell = 0.75f, .peak = 1.05f, .settle = 0.75f};
constexpr float kSecondTilePulseDelay = 0.5f;
constexpr float kPressScale = 0.85f;
constexpr float kPressDown = 0.25f;
constexpr float kPressUp = 0.15f;
constexpr float kTimeoutFlight = 0.9f;
constexpr float kTimeoutScale = 0.15f;
constexpr float kTileEaseRate = 0.75f;
constexpr float kToCentre = 0.36f;
constexpr float kGrowDelay = 0.15f;
constexpr float kGrowDuration = 0.35f;
constexpr float kGrowScale = 1.4f;
constexpr float kLoserDelay = 0.02f;
constexpr float kLoserShrink = 0.3f;
constexpr float kRightShrink = 0.5f;
constexpr float kWrongRise = 0.625f;
constexpr float kWrongRiseShare = 0.35f;
constexpr float kCloudWidthShare = 1.7f;
constexpr float kCloudYShare = 0.33f;
constexpr float kFlyInOffset = 1.2f;
constexpr float kFlyInStep = 0.2f;
// A lower row waits two steps more than an upper one. In a 2 x 2 grid the delays are 0 and 0.2 s
// above, 0.4 and 0.6 s below; a single pair uses just 0 and 0.2 s.
constexpr float kFlyInBelowSteps = 2.f;
constexpr float kFlyInMove = 0.5f;
constexpr float kFlyInScaleDelay = 0.15f;
// Together with the 0.15 s delay this equals kFlyInMove, so a tile reaches full size at the moment
// it arrives.
constexpr float kFlyInScale = 0.35f;
constexpr float kFlyInStartScaleX = 0.85f;
constexpr float kFlyInStartScaleY = 0.95f;

// Avatar reaction.
constexpr float kReactionDelay = 0.15f;
// Longest time in seconds that a reaction of the avatar may take; _setFeedback speeds up longer
// ones to fit.
constexpr float kReactionLength = 1.85f;

// End of round and replay.
constexpr float kButtonsOutDelay = 0.05f;
constexpr float kButtonsMove = 0.35f;
/// How far the boosters slide off the screen, in their own sizes.
constexpr float kBoosterSlide = 2.f;
constexpr float kBoardFold = 0.35f;
constexpr float kNutbarOutDelay = 0.1f;
constexpr float kNutbarOut = 0.7f;
constexpr int kFeedbackSprites = 5;
constexpr float kNutbarIn = 0.3f;
constexpr float kBoardUnfoldDelay = 0.7f;
constexpr float kBoardUnfold = 0.27f;
constexpr float kButtonsInDelay = 0.35f;
// Compared with "greater than", so the feature begins at level 3.
constexpr int kHintFeatureMinLevel = 2;

// Keys of the round's one-shot callbacks.
constexpr const char* kFeedbackKey = "feedbackAction";
// The keys differ so that several callbacks can be pending side by side and one can be cancelled
// by name, as _touchAction does with the second tile's pulse. A new delayed step needs a key of
// its own.
constexpr const char* kResultKey = "resultAction";
constexpr const char* kReloadKey = "reloadAction";
constexpr const char* kReactionKey = "avatarReaction";
constexpr const char* kRevertKey = "avatarRevert";
constexpr const char* kCloudKey = "cloudBurst";
constexpr const char* kEndGameKey = "endGame";
constexpr const char* kShowDoneKey = "showGameDone";
constexpr const char* kButtonsOutKey = "boostersOut";
constexpr const char* kNutbarOutKey = "nutbarOut";
constexpr const char* kResultScreenKey = "resultScreen";
constexpr const char* kButtonsInKey = "boostersIn";
constexpr const char* kSecondPulseKey = "secondTilePulse";

constexpr const char* kSpeechSound = "speechbubble";

// Glides to the centre in 0.36 s, rests 0.15 s and grows for 0.35 s, 0.86 s in all. After a wrong
// answer both tiles run it and end up stacked.
engine::ActionInterval* growAtCentre(const Vec2& centre) {
    return engine::Sequence::create(engine::EaseIn::create(engine::MoveTo::create(kToCentre, centre), kTileEaseRate),
                                    engine::DelayTime::create(kGrowDelay),
                                    engine::ScaleTo::create(kGrowDuration, kGrowScale));
}
}  // namespace

GameBase* GameBase::create(Avatar* carried) {
    GameBase* game = engine::createAutoreleased<GameBase>();
    _handOverCarried(game, carried);
    return game;
}

// Uses up one reference to the carried avatar in every case, even when no game could be created.
// The caller must therefore hold a reference for this call and must not release it again
// afterwards.
void GameBase::_handOverCarried(GameBase* game, Avatar* carried) {
    if (!carried) return;
    if (game) game->_takeCarriedAvatar(carried);
    carried->release();
}

GameBase::~GameBase() = default;

// Fails without a base scene or content. _app is set before the scene is built because _initGUI
// reads it for the countdown length and the jokers, and the content must exist before _initGame
// asks it for the question and the first answers.
bool GameBase::init() {
    if (!engine::Scene::init()) return false;
    setName(kSceneName);
    _gameOver = false;
    _tutorial = false;
    _tutorialBubble = nullptr;
    _app = APP_TOPANSWER;

    _content = TempGameContent::create();
    if (!_content) return false;
    _content->initWithRandomQuestion();
    // A key not yet stored reads as false, so the tutorial comes up until the key holds true. The
    // fixed question is set before the category is read below; otherwise counters and item bonuses
    // would belong to the random question drawn first.
    if (!Storage::read(kTutorialAppPrefix + Utils::intToString(APP_TOPANSWER), false)) {
        _tutorial = true;
        _content->setQuestion(kTutorialQuestion);
    }
    _category = _content->getCategory();
    _chosenTile = nullptr;
    _buildScene();
    return true;
}

// The order matters: _initGame places tiles relative to the board and the bubble relative to the
// avatar, both of which _initGUI creates.
void GameBase::_buildScene() {
    _initGUI();
    _initGame();
    _createGameDoneScreen();
}

float GameBase::_avatarScale() const {
    return _feedbackAvatar ? _feedbackAvatar->getDefaultScale() * kAvatarScaleShare : 1.f;
}

// Sinks a quarter of the scaled figure under the lower screen edge, plus whatever _keepAvatarBelow
// has added. For a skeleton 800 high and a default scale of 1, the scale is 0.65, the figure 520
// high and y is -130.
Vec2 GameBase::_avatarStart() const {
    const float height = _feedbackAvatar ? _feedbackAvatar->getSkeletonHeight() : 0.f;
    return Vec2(0.5f * DISPLAY_WIDTH, -(height * _avatarScale() * kAvatarSinkShare) - _avatarDrop);
}

// Lowers the avatar until its top is no higher than y. With a start at -130 and a height of 520
// the top is 390; for y = 350 the drop grows by 40 and the start becomes -170. The drop is kept in
// _avatarDrop, so resumeGame returns the avatar to the lowered place. The avatar is not raised
// again here, and a repeated call with the same y changes nothing.
void GameBase::_keepAvatarBelow(float y) {
    if (!_feedbackAvatar) return;
    const float top = _avatarStart().y + _feedbackAvatar->getSkeletonHeight() * _avatarScale();
    if (top <= y) return;
    _avatarDrop += top - y;
    _feedbackAvatar->setPosition(_avatarStart());
}

// Builds from measured sizes: the track's scale sets that of bar and clock, and the board can be
// placed only after the progress bar's height is known. A picture that fails to load is skipped
// and the layout goes on with fallback sizes.
void GameBase::_initGUI() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _jokerTutorialShown = false;
    _replay = false;
    _timeBonusTutorialPending = false;

    _navi = Navi::create();
    if (_navi) {
        _navi->setType(Navi::kTypeGame);
        _navi->createBotNavi();
        _navi->createTopNavi();
        _navi->setBottomVisible(false);
        _navi->setVisible(false);
        addChild(_navi, kNaviZ, kNaviName);
    }

    _feedbackAvatar = Avatar::createUserAvatar();
    if (_feedbackAvatar) {
        _feedbackAvatar->setScale(_avatarScale());
        _feedbackAvatar->setPosition(_avatarStart());
        addChild(_feedbackAvatar, kAvatarZ, kAvatarName);
    }

    if (engine::Sprite* background =
            engine::Sprite::create("lobby/BG_" + Utils::intToString(Storage::read("background", 0)) + ".png")) {
        // Each axis is scaled on its own so that the picture fills the screen exactly, whatever
        // its proportions. The size check prevents a division by zero.
        const Size picture = background->getContentSize();
        if (picture.width > 0.f && picture.height > 0.f) background->setScale(w / picture.width, h / picture.height);
        background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        background->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(background, kBackgroundZ);
    }

    // The board: an empty node at its centre, children placed around it.
    _board = engine::Node::create();
    engine::Sprite* picture = engine::Sprite::create("game/BG_Questions.png");
    // The planned size stands if the picture is missing; otherwise the size is read back from the
    // scaled picture. It becomes the board's content size, from which _initGame works out the tile
    // row.
    Size boardSize(kBoardWidthShare * w, kBoardHeightShare * h);
    if (picture) {
        const Size raw = picture->getContentSize();
        if (raw.width > 0.f && raw.height > 0.f) {
            picture->setScale(boardSize.width / raw.width, boardSize.height / raw.height);
        }
        picture->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        boardSize = Utils::getScaledSizeOfNode(picture);
        _board->addChild(picture, 0);
    }
    _board->setContentSize(boardSize);
    const float bw = boardSize.width;
    const float bh = boardSize.height;
    _boardLabel = engine::Label::createWithTTF("", GAME_FONT, bw / kBoardFontDivisor,
                                               Size(kBoardTextWidthShare * bw, kBoardTextHeightShare * bh),
                                               engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (_boardLabel) {
        _boardLabel->setColor(engine::Color3B::BLACK);
        _boardLabel->setPosition(Vec2(0.f, kBoardTextYShare * bh));
        _board->addChild(_boardLabel, 3, kBoardLabelName);
    }

    engine::Sprite* timeline = engine::Sprite::create(TimerNode::kTimelinePicture);
    // One factor for track, bar and clock keeps the three pictures in proportion. Without a track
    // it stays 1, and timelineSize stays empty.
    float s = 1.f;
    Size timelineSize;
    float timelineY = kTimelineYShare * bh;
    if (timeline) {
        const float raw = timeline->getContentSize().width;
        s = raw > 0.f ? kTimelineWidthShare * bw / raw : 1.f;
        timeline->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        timeline->setScale(s);
        timelineSize = Utils::getScaledSizeOfNode(timeline);
        timeline->setPosition(Vec2(-timelineSize.width / 2.f, timelineY));
        _board->addChild(timeline, 9, kTimelineName);
    }
    _timer = TimerNode::create();
    if (_timer) {
        // Other games keep the default time that the timer brings along.
        if (_app == APP_TOPANSWER) _timer->setDefaultMaxTime(kTopAnswerTime);
        if (_timer->getBar()) _timer->getBar()->setScale(s);
        _timer->setContainerSize(0.f, 0.f);
        // The bar sits centred in its track. Fixed insets (6, 20) px suit only
        // a bar much smaller than its track; our fill picture has the track's
        // own size and would stick out above and to the right.
        const Size bar = _timer->getContentSize();
        const float insetX = timeline ? (timelineSize.width - bar.width) / 2.f : kTimerInsetX * s;
        const float insetY = timeline ? (timelineSize.height - bar.height) / 2.f : kTimerInsetY * s;
        _timer->setPosition(Vec2(-timelineSize.width / 2.f + insetX, timelineY + insetY));
        _board->addChild(_timer, 10, kTimerName);
    }
    engine::Sprite* clock = engine::Sprite::create("game/BG_Timer.png");
    float clockY = timelineY + timelineSize.height / 2.f;
    if (clock) {
        clock->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        clock->setScale(s);
        clock->setPosition(Vec2(0.f, clockY));
        _board->addChild(clock, 12, kClockName);
    }
    // Without the clock picture a quarter of the board's height stands in, so that the seconds
    // still get a usable font size.
    const float clockHeight = clock ? Utils::getScaledSizeOfNode(clock).height : bh / 4.f;
    if (engine::Label* timeLabel = Utils::createLabel("00", kTimeLabelShare * clockHeight)) {
        timeLabel->setColor(engine::Color3B::BLACK);
        timeLabel->setPosition(Vec2(0.f, clockY));
        _board->addChild(timeLabel, 13, kTimeLabelName);
    }

    _nutbar = Nutbar::create();
    float nutbarHeight = 0.f;
    if (_nutbar) {
        nutbarHeight = Utils::getScaledSizeOfNode(_nutbar).height;
        _nutbar->setPosition(Vec2(w / 2.f, h - nutbarHeight / 2.f));
        if (_app == APP_QUIZ && User::getLevel() > kHintFeatureMinLevel) _nutbar->setFeatureEnabled(true);
        addChild(_nutbar, kNutbarZ);
    }
    // Example: on a screen 1600 high with a progress bar of 100 and a board of 400, the centre is
    // at 1600 - 224 - 100 = 1276. The board's top is then 1476, 24 below the bar's lower edge at
    // 1500.
    _board->setPosition(Vec2(w / 2.f, h - kBoardYShare * bh - nutbarHeight));
    addChild(_board, kBoardZ, kBoardName);

    _booster5050 = _createBooster("game/Joker_5050.png", kBooster5050Name, kBadge5050Name, "booster5050", false);
    // The call is virtual, so a derived game supplies its own joker here without touching the
    // button.
    if (_booster5050) _booster5050->setOnClick([this] { _useBooster5050(); });
    _boosterTime = _createBooster("game/Joker_Time.png", kBoosterTimeName, kBadgeTimeName, "boosterTime", true);
    if (_boosterTime) _boosterTime->setOnClick([this] { _useBoosterTime(); });
    // A pair has just one wrong tile, so the 50:50 joker is not offered. The badge is a sibling of
    // the button, not its child, and has to be hidden separately.
    if (_app == APP_TOPANSWER) {
        if (_booster5050) _booster5050->setVisible(false);
        if (engine::Node* badge = getChildByName(kBadge5050Name)) badge->setVisible(false);
    }
}

// Creates a joker button and its count badge as two children of the scene. Whoever moves, hides or
// shows the button must do the same with the badge. Positions are in button sizes: for a left
// button 200 wide the centre is at x = 220 and the badge 160 further left, at x = 60. Returns
// null, and adds no badge, when the button cannot be created.
Button* GameBase::_createBooster(const std::string& picture, const std::string& name, const std::string& badgeName,
                                 const std::string& countKey, bool left) {
    const float w = DISPLAY_WIDTH;
    engine::Node* content = Utils::createNodeWithSprite(picture, Size(kBoosterWidthShare * w, 0.f), Vec2::ANCHOR_MIDDLE);
    Button* button = Button::create(nullptr, content, Button::PressBehaviour{Button::PRESS_SCALE, kBoosterPressDuration, kBoosterPressScale, nullptr},
                                    kBoosterPriority);
    if (!button) return nullptr;
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    const Size size = button->getContentSize();
    button->setPosition(left ? Vec2(kTimeXShare * size.width, size.height)
                             : Vec2(w - size.width * k5050XShare, size.height));
    addChild(button, kBoosterZ, name);

    engine::Node* badge = engine::Node::create();
    const float badgeWidth = kBadgeWidthShare * size.width;
    engine::Node* badgePicture =
        Utils::createNodeWithSprite("ui/BG_BoosterAmmount.png", Size(badgeWidth, 0.f), Vec2::ANCHOR_MIDDLE);
    if (badgePicture) badge->addChild(badgePicture, 0, "sprite");
    if (engine::Label* label = Utils::createLabel("", kBadgeFontShare * badgeWidth)) {
        label->setColor(engine::Color3B::WHITE);
        badge->addChild(label, 1, "label");
    }
    const Vec2 at = button->getPosition();
    badge->setPosition(at + Vec2((left ? kTimeBadgeX : k5050BadgeX) * size.width, kBadgeY * size.height));
    addChild(badge, kBadgeZ, badgeName);
    _updateBadge(badgeName, Storage::read(countKey, 0));
    return button;
}

// Shows a plus sign instead of a number once the stock is used up: 3 gives "3", while 0 or less
// gives "+". An unknown badge name is ignored.
void GameBase::_updateBadge(const std::string& badgeName, int count) {
    engine::Node* badge = getChildByName(badgeName);
    auto* label = badge ? badge->getChildByName<engine::Label>("label") : nullptr;
    if (label) label->setString(count < 1 ? "+" : Utils::intToString(count));
}

// Created once per scene and used again after each replay; showGameDoneScreen and resumeGame just
// toggle it. The position is that of its lower left corner, hence the subtraction of half its
// size.
void GameBase::_createGameDoneScreen() {
    _resultScreen = ResultScreen::create();
    if (!_resultScreen) return;
    const Size size = _resultScreen->getContentSize();
    _resultScreen->setPosition(Vec2(0.5f * DISPLAY_WIDTH - size.width / 2.f, 0.5f * DISPLAY_HEIGHT - size.height / 2.f));
    addChild(_resultScreen, kResultScreenZ, kResultScreenName);
}

// Moves the avatar into the start overlay, so it works only after _initGame has created that
// overlay; without one the avatar stays where it is. It is resized to 0.4 of the screen width: a
// skeleton 500 wide on a screen of 1000 gets scale 0.8. With no skeleton width the scale is left
// alone.
void GameBase::_takeCarriedAvatar(Avatar* carried) {
    if (!_overlay) return;
    // The additional reference keeps the avatar alive between leaving its old parent and joining
    // the overlay.
    carried->retain();
    carried->removeFromParent();
    _overlay->addChild(carried, kCarriedAvatarZ, "_avatar");
    carried->release();
    const float width = carried->getSkeletonData() ? carried->getSkeletonData()->getSize().width : 0.f;
    if (width > 0.f) carried->setScale(kCarriedAvatarWidthShare * DISPLAY_WIDTH / width);
    carried->setPosition(Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));
    carried->setTimeScale(1.f);
    carried->setDefaultState();
}

// Sets up the first pair and needs both board and content. _tiles is the list that tap test and
// animations walk through, so a derived game with other tiles has to fill it, along with _centre,
// the point where they meet.
void GameBase::_initGame() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _correct = 0;
    _points = 0;
    _pairIndex = 0;
    _used5050 = false;

    const float boardY = _board->getPosition().y;
    const float boardHeight = _board->getContentSize().height;
    _firstTile = AnswerBox::create();
    _secondTile = AnswerBox::create();
    if (!_firstTile || !_secondTile) return;
    const float half = _firstTile->getContentSize().width / 2.f;
    const float tileY = boardY - boardHeight - kTileDropShare * h;
    // updateContent takes tag 1 as the first tile and any other tag as the second; the tag also
    // decides the stacking order during the fly-in.
    _firstTile->setTag(1);
    _firstTile->setAnswer(_content->getAnswer(0).second);
    _firstTile->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The initial position is the home to which _flyInTiles returns the tile for each new pair. On
    // a screen 1000 wide with tiles of 400, the centres are at 280 and 720, which leaves a gap of
    // 40 around the middle.
    _firstTile->setInitialPosition(Vec2(0.5f * w - kTileGapShare * w - half, tileY));
    addChild(_firstTile, kTileZ, kFirstTileName);
    _secondTile->setTag(2);
    _secondTile->setAnswer(_content->getAnswer(1).second);
    _secondTile->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _secondTile->setInitialPosition(Vec2(0.5f * w + kTileGapShare * w + half, tileY));
    addChild(_secondTile, kTileZ, kSecondTileName);
    _centre = Vec2((_firstTile->getInitialPosition().x + _secondTile->getInitialPosition().x) / 2.f,
                   _secondTile->getInitialPosition().y);
    _tiles = {_firstTile, _secondTile};

    // A local copy, because addLinebreaks changes the string it is given.
    std::string question = _content->getQuestion();
    Utils::addLinebreaks(question);
    if (_boardLabel) _boardLabel->setString(question);

    _addStartOverlay(APP_TOPANSWER);
    _addTutorialBubble(BubbleLayout{kBubbleWidthShare, kBubbleHeightShare, kBubbleRaise});
    if (_tutorial) _showFirstGameHint(kTutorialText);
    _readItemBonuses();
}

void GameBase::_addStartOverlay(int app) {
    _overlay = ExplainGameBase::create();
    if (_overlay) {
        _overlay->setAppType(app);
        _overlay->setup();
        addChild(_overlay, kOverlayZ, kOverlayName);
    }
    // While this is set, onTouchBegan and checkAnswer drop taps. The countdown is held at the same
    // time, so no time is lost while the game is being explained.
    _inputBlocked = true;
    if (_timer) _timer->pauseTimer();
}

int GameBase::_avatarZ() const { return _feedbackAvatar ? _feedbackAvatar->getLocalZOrder() : kAvatarZ; }

// Adds the bubble hidden and empty, one layer above the avatar. Its middle is aligned with the
// avatar's x, and its lower edge sits raise bubble heights above the avatar's origin. It is shared
// by later hints, so its visibility tells the tap code whether a hint is showing.
void GameBase::_addTutorialBubble(const BubbleLayout& layout) {
    _tutorialBubble =
        Utils::createSpeechBubble("", Size(layout.widthShare * DISPLAY_WIDTH, layout.heightShare * DISPLAY_HEIGHT),
                                  static_cast<float>(UI_UNIT) * kBubbleFontUnits);
    if (!_tutorialBubble) return;
    const Vec2 avatar = _feedbackAvatar ? _feedbackAvatar->getPosition() : Vec2::ZERO;
    const Size bubble = _tutorialBubble->getContentSize();
    _tutorialBubble->setPosition(Vec2(avatar.x - bubble.width / 2.f, avatar.y + layout.raise * bubble.height));
    _tutorialBubble->setVisible(false);
    addChild(_tutorialBubble, _avatarZ() + 1, kBubbleName);
}

// The dimming layer goes directly below the avatar, at z 12: board, tiles and jokers turn dark,
// while avatar, bubble and progress bar stay bright. _endFirstGameHint takes both away again.
void GameBase::_showFirstGameHint(const char* text) {
    if (engine::LayerColor* fade = engine::LayerColor::create(kFadeColor, DISPLAY_WIDTH, DISPLAY_HEIGHT)) {
        addChild(fade, _avatarZ() - 1, kFadeLayerName);
    }
    if (_tutorialBubble) {
        _tutorialBubble->setVisible(true);
        if (_tutorialBubble->getLabel()) _tutorialBubble->getLabel()->setString(text);
    }
}

// Sets a bonus flag for each kind of bonus that a bought item of this round's category grants;
// several items can set both. selectItem must come first, because quizCategory and bonusType
// describe the item selected at that moment. SHOP is shared, so code that needs a certain item has
// to select it itself, as showGameDoneScreen does.
void GameBase::_readItemBonuses() {
    _itemTimeBonus = false;
    _itemPointsBonus = false;
    if (SHOP) {
        for (int i = 0; i < SHOP->count; ++i) {
            if (!SHOP->selectItem(i)) continue;
            if (SHOP->quizCategory != _category || !Storage::read(User::shopItemKey(i), false)) continue;
            if (SHOP->bonusType == ShopConfig::BONUS_TIME) _itemTimeBonus = true;
            if (SHOP->bonusType == ShopConfig::BONUS_CLOTH) _itemPointsBonus = true;
        }
    }
}

void GameBase::onEnter() {
    engine::Scene::onEnter();
    // A scene can be entered more than once; the listener is kept and must not be registered a
    // second time. The lambdas call the virtual handlers, so overrides receive the touches as
    // well.
    if (_touchListener) return;
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    addEventListener(_touchListener.get(), kSceneTouchPriority);
}

// --- taps ----------------------------------------------------------------------------

bool GameBase::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (_takeTimeBonusTap()) return false;
    // _busy normally blocks taps, but a visible bubble must remain dismissible, so it overrides
    // _busy here. It does not override _inputBlocked.
    const bool bubbleVisible = _tutorialBubble && _tutorialBubble->isVisible();
    if (_busy && !bubbleVisible) return false;
    if (_inputBlocked) return false;
    checkAnswer(touch);
    // Asked anew because checkAnswer may have closed the first-game hint in the meantime.
    const bool stillVisible = _tutorialBubble && _tutorialBubble->isVisible();
    // The index reached at the fourth question: pairs advance it by two (0, 2, 4, 6), quiz
    // questions by one (0 to 3). Four right answers at that point mean that none was missed.
    const int comboIndex = _app == APP_TOPANSWER ? 6 : 3;
    if (stillVisible && _pairIndex == comboIndex && _correct == 4 && !_jokerTutorialShown) {
        _dismissComboHint();
        return true;
    }
    if (_tutorial && stillVisible && !_jokerTutorialShown) {
        _endFirstGameHint();
        if (_app == APP_TOPANSWER) {
            // The pair's two tiles: the first at once, the second a little later, under the
            // scene's key so that an answer before it starts cancels it too.
            if (!_tiles.empty()) Utils::startPulse(_tiles[0], kTilePulse, kTilePulseTag);
            if (_tiles.size() > 1) {
                // A weak pointer, since the tile may be gone by the time the delayed pulse starts.
                engine::WeakPtr<AnswerBox> second(_tiles[1]);
                scheduleOnce([second](float) { Utils::startPulse(second.get(), kTilePulse, kTilePulseTag); },
                             kSecondTilePulseDelay, kSecondPulseKey);
            }
        }
        activateTimer();
        return true;
    }
    return true;
}

void GameBase::onTouchEnded(engine::Touch*, engine::Event*) {}

void GameBase::onTouchMoved(engine::Touch*, engine::Event*) {}

void GameBase::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // An interrupted touch ends like a lifted finger, so a derived game that overrides
    // onTouchEnded gets to finish its work in both cases.
    onTouchEnded(touch, event);
}

void GameBase::_endFirstGameHint() {
    if (_tutorialBubble) _tutorialBubble->setVisible(false);
    if (engine::Node* fade = getChildByName(kFadeLayerName)) fade->removeFromParent();
}

// Finds the tapped tile and has it judged. A tap while the first-game hint is up merely closes the
// hint and starts the countdown, even if it lands on a tile. _chosenTile stays set until
// updateBoxes clears it, which limits a pair to one answer.
void GameBase::checkAnswer(engine::Touch* touch) {
    if (_busy || _inputBlocked) return;
    if (_tutorial && _tutorialBubble && _tutorialBubble->isVisible() && !_jokerTutorialShown) {
        _endFirstGameHint();
        activateTimer();
        return;
    }
    if (_chosenTile) return;
    for (AnswerBox* tile : _tiles) {
        if (Utils::pointInNode(touch->getLocation(), tile) && Utils::isNodeVisibleInSceneGraph(tile)) {
            _chosenTile = tile;
            break;
        }
    }
    if (!_chosenTile) return;
    // Judging must precede _touchAction, which picks its animation from the verdict stored in the
    // tile.
    updateContent(_chosenTile->getTag());
    _touchAction();
    vn::SoundEngine::play(kSpeechSound, false, 1.f);
}

// Compares the answer of the chosen tile with that of its rival, in this order. The answers of a
// pair are neighbours: index 4 means answers 4 and 5. The verdict goes into the tile, where the
// later stages read it. When called without a preceding tap, it sets _chosenTile itself.
void GameBase::updateContent(int tag) {
    _busy = true;
    AnswerBox* tile = tag == 1 ? _firstTile : _secondTile;
    if (!_chosenTile) _chosenTile = tile;
    const std::string a = _content->getAnswer(_pairIndex).second;
    const std::string b = _content->getAnswer(_pairIndex + 1).second;
    bool right = tag == 1 ? _content->compareAnswers(a, b) : _content->compareAnswers(b, a);
    // The first pair of the tutorial counts as right whichever tile is taken.
    if (_tutorial && _pairIndex == 0) right = true;

    const std::string category = Utils::intToString(_category);
    // The category's count, the achievement counters and the quest counters
    // they advance are one save per answer.
    Storage::Batch counters;
    if (right) {
        _points += kPointsPerAnswer;
        _correct += 1;
        Storage::write(kRightPrefix + category, Storage::read(kRightPrefix + category, 0) + 1);
        Achievements::inc(Achievements::STREAK_APP_0);
        Achievements::inc(Achievements::STREAK);
        Achievements::inc(Achievements::ANSWERS_APP_0);
        Achievements::inc(Achievements::ANSWERS);
    } else {
        Storage::write(kFalsePrefix + category, Storage::read(kFalsePrefix + category, 0) + 1);
        Achievements::set(Achievements::STREAK, 0);
        Achievements::set(Achievements::STREAK_APP_0, 0);
    }
    if (tile) tile->setAnswer(tile->getAnswer().first, right);
    // Stops the countdown so that it cannot run out on a pair that is already answered.
    if (_timer) _timer->pauseTimer();
}

void GameBase::onTimesUp() {
    _busy = true;
    // A null tile is the sign of a time-out: _touchAction then sends the tiles off the screen, and
    // _feedbackAction treats the result as not right.
    _chosenTile = nullptr;
    _touchAction();
    Achievements::set(Achievements::STREAK, 0);
}

// --- the pair's animations ----------------------------------------------------------------

void GameBase::_touchAction() {
    if (_tutorial) {
        // The pending pulse is cancelled before the running ones are stopped; otherwise the second
        // tile could start pulsing during its answer animation, with two actions working on its
        // scale.
        unschedule(kSecondPulseKey);
        for (AnswerBox* tile : _tiles) {
            tile->stopAllActionsByTag(kTilePulseTag);
        }
    }
    if (_timer) _timer->stopTimerSound();
    if (_chosenTile) {
        _chosenTile->runAction(engine::Sequence::create(engine::ScaleTo::create(kPressDown, kPressScale),
                                                        engine::ScaleTo::create(kPressUp, 1.f)));
    }
    const float w = DISPLAY_WIDTH;
    const bool chosenRight = _chosenTile && _chosenTile->getAnswerRight();
    // Four cases: after a time-out the tiles fly out; the chosen tile moves to the centre; its
    // rival shrinks away after a right answer, or follows to the centre after a wrong one. They
    // begin after kPressDelay, which leaves room for the press effect.
    for (AnswerBox* tile : _tiles) {
        engine::FiniteTimeAction* move = nullptr;
        if (!_chosenTile) {
            const Vec2 at = tile->getPosition();
            // Sends a tile out on its own side. With a width of 1000 and the centre at 500, a tile
            // at 280 has d = 220 and dx = -720 and ends at -440; its partner at 720 ends at 1440.
            // A tile below the centre also sinks by twice its distance from it, while a single row
            // has dy = 0.
            const float d = _centre.x - at.x;
            const float dx = d > 0.f ? -0.5f * w - d : 0.5f * w - d;
            const float dy = at.y < _centre.y ? 2.f * (at.y - _centre.y) : 0.f;
            move = engine::Spawn::create(
                engine::EaseIn::create(engine::MoveBy::create(kTimeoutFlight, Vec2(dx, dy)), kTileEaseRate),
                engine::ScaleTo::create(kTimeoutFlight, kTimeoutScale));
        } else if (tile == _chosenTile) {
            move = engine::Sequence::create(engine::CallFunc::create([tile] { tile->setLocalZOrder(kChosenTileZ); }),
                                            growAtCentre(_centre));
        } else if (chosenRight) {
            move = engine::Sequence::create(engine::DelayTime::create(kLoserDelay),
                                            engine::ScaleTo::create(kLoserShrink, 0.f));
        } else {
            move = growAtCentre(_centre);
        }
        tile->runAction(engine::Sequence::create(engine::DelayTime::create(kPressDelay), move));
    }
    scheduleOnce([this](float) { _feedbackAction(); }, kFeedbackDelay, kFeedbackKey);
}

// Starts the avatar's reaction and schedules the two following stages from the same moment: the
// result on tiles and progress bar after kResultTime, and the next pair after that plus a wait
// that depends on the verdict. Both callbacks must keep this order, because _reloadAction clears
// the chosen tile.
void GameBase::_feedbackAction() {
    const bool right = _chosenTile && _chosenTile->getAnswerRight();
    _setFeedback(right);
    const float wait = right ? kRightWait : kWrongWait;
    scheduleOnce(
        [this, right](float) {
            _playAnswerResult(right, kCloudKey);
            if (_nutbar) _nutbar->updateProgress(right);
        },
        kResultTime, kResultKey);
    scheduleOnce([this](float) { _reloadAction(); }, kResultTime + wait + kReloadDelay, kReloadKey);
}

// For a right answer _chosenTile must be set; only the chosen tile is shrunk, since its rival has
// already gone. Otherwise, time-out included, all tiles rise by 0.35 of their height while
// shrinking to nothing. The caller passes the key under which the clouds are scheduled.
void GameBase::_playAnswerResult(bool right, const char* cloudKey) {
    const float tileHeight = _tiles.empty() ? 0.f : _tiles.front()->getContentSize().height;
    if (right) {
        _chosenTile->switchState(AnswerBox::STATE_RIGHT);
        _chosenTile->runAction(engine::EaseOut::create(engine::ScaleTo::create(kRightShrink, 0.f), 1.f));
        return;
    }
    if (_chosenTile) _chosenTile->switchState(AnswerBox::STATE_WRONG);
    for (AnswerBox* tile : _tiles) {
        tile->runAction(engine::Spawn::create(
            engine::EaseIn::create(
                engine::EaseBackOut::create(engine::MoveBy::create(kWrongRise, Vec2(0.f, kWrongRiseShare * tileHeight))),
                1.f),
            engine::ScaleTo::create(kWrongRise, 0.f)));
    }
    // The clouds wait 0.625 s, exactly as long as the shrinking takes, and so appear where the
    // tiles have just vanished.
    scheduleOnce(
        [this, tileHeight](float) {
            FeedbackEffect* clouds = FeedbackEffect::create();
            if (!clouds) return;
            const float width = clouds->getContentSize().width;
            if (width > 0.f) clouds->setScale(kCloudWidthShare * DISPLAY_WIDTH / width);
            clouds->setPosition(Vec2(_centre.x, _centre.y + kCloudYShare * tileHeight));
            addChild(clouds, kCloudZ);
            clouds->setType(FeedbackEffect::FeedbackType::CLOUDS);
        },
        kWrongRise, cloudKey);
}

void GameBase::_setFeedback(bool right) {
    scheduleOnce(
        [this, right](float) {
            if (!_feedbackAvatar) return;
            const float length = right ? _feedbackAvatar->setPositiveState() : _feedbackAvatar->setNegativeState(false);
            // Speeds up long reactions and never slows down short ones. A reaction of 3.7 s runs
            // at double speed and is reverted after 1.85 s; one of 1.2 s keeps speed 1 and is
            // reverted after 1.2 s.
            const float timeScale = std::max(1.f, length / kReactionLength);
            _feedbackAvatar->setTimeScale(timeScale);
            scheduleOnce([this](float) { _revertFeedback(); }, length / timeScale, kRevertKey);
        },
        kReactionDelay, kReactionKey);
}

void GameBase::_revertFeedback() {
    if (!_feedbackAvatar) return;
    // Without this the default state would go on at the speed of the last reaction.
    _feedbackAvatar->setTimeScale(1.f);
    _feedbackAvatar->setDefaultState();
    _feedbackAvatar->reloadAvatar();
}

void GameBase::getFeedbackAnimation(bool) {
    if (_timer) _timer->pauseTimer();
}

// --- next pair -------------------------------------------------------------------------------

void GameBase::_reloadAction() {
    const int comboIndex = _app == APP_TOPANSWER ? 6 : 3;
    // The hint for four right answers in a row comes before the next pair. Returning here leaves
    // timer, tiles and index untouched, so the round stands still in the meantime.
    if (!Storage::read("tutorial_combo", false) && _correct == 4 && _pairIndex == comboIndex) {
        _showComboHint();
        return;
    }
    if (_timer) {
        _timer->setCurrentTime(0.f);
        _timer->toDefault();
        // Adds the bonus to the default time, not to the current maximum, so that bonuses of
        // successive pairs do not pile up. The flag is cleared below and the extra time holds for
        // one pair.
        if (_timeBonusBooked) _timer->setMaxTime(_timer->getDefaultMaxTime() + Nutbar::kTimeBonusSeconds);
    }
    _timeBonusBooked = false;
    if (_timeBonusTutorialPending) return;
    _reloadAnimation();
    updateBoxes();
    // updateBoxes starts the countdown through activateTimer, which clears _busy. It has to be set
    // again afterwards, or tiles could be tapped while still flying; the landing callback of
    // _reloadAnimation releases it.
    _busy = true;
    revertFeedbackToDefault();
}

void GameBase::_reloadAnimation() {
    _flyInTiles([this] {
        if (!_gameOver) _busy = false;
    });
}

// Sends the tiles in from the sides, one after another, and calls onLanded once, when the one with
// the longest delay arrives. A pair needs 0.2 + 0.5 = 0.7 s. Without tiles, or if their actions
// are stopped on the way, onLanded is not called.
void GameBase::_flyInTiles(const std::function<void()>& onLanded) {
    const float w = DISPLAY_WIDTH;
    // Below every possible delay, so that a tile with delay 0 is accepted too. The last tile must
    // be known before the second loop, because each tile's closing callback compares itself with
    // it.
    float longest = -1.f;
    AnswerBox* last = nullptr;
    std::vector<float> delays;
    for (AnswerBox* tile : _tiles) {
        const Vec2 home = tile->getInitialPosition();
        const float width = tile->getContentSize().width;
        const bool left = home.x < _centre.x;
        const bool below = home.y < _centre.y;
        tile->stopAllActions();
        // At 1.2 widths beyond the screen edge, even a full-size tile is completely out of sight.
        tile->setPosition(Vec2(left ? -kFlyInOffset * width : w + kFlyInOffset * width, home.y));
        tile->switchState(AnswerBox::STATE_NORMAL);
        tile->setLocalZOrder(tile->getTag() + kFlyInZBase);
        tile->setScale(kFlyInStartScaleX, kFlyInStartScaleY);
        const float delay = kFlyInStep * ((left ? 0.f : 1.f) + (below ? kFlyInBelowSteps : 0.f));
        delays.push_back(delay);
        if (delay > longest) {
            longest = delay;
            last = tile;
        }
    }
    for (size_t i = 0; i < _tiles.size(); ++i) {
        AnswerBox* tile = _tiles[i];
        const Vec2 home = tile->getInitialPosition();
        tile->runAction(engine::Sequence::create(
            engine::DelayTime::create(delays[i]),
            engine::Spawn::create(engine::MoveTo::create(kFlyInMove, home),
                                  engine::Sequence::create(engine::DelayTime::create(kFlyInScaleDelay),
                                                           engine::ScaleTo::create(kFlyInScale, 1.f))),
            engine::Place::create(home), engine::CallFunc::create([tile, last, onLanded] {
                if (tile == last) onLanded();
            })));
    }
}

// Moves on to the next pair or ends the round. With five pairs the index runs 0, 2, 4, 6, 8; the
// next value, 10, exceeds 9 and ends it. Stopping the tile actions there also drops the fly-in
// just started, along with its callback that would free the board.
void GameBase::updateBoxes() {
    _pairIndex += 2;
    if (_pairIndex > 2 * kPairCount - 1) {
        _gameOver = true;
        for (AnswerBox* tile : _tiles) tile->stopAllActions();
        // The end is put off by the length of the progress bar's success animation, or by nothing
        // extra if there is no bar.
        const float extra = _nutbar ? _nutbar->checkSuccessAnimation() : 0.f;
        scheduleOnce([this](float) { endGame(); }, extra + kEndGameDelay, kEndGameKey);
    } else {
        if (_firstTile) _firstTile->setAnswer(_content->getAnswer(_pairIndex).second);
        if (_secondTile) _secondTile->setAnswer(_content->getAnswer(_pairIndex + 1).second);
        activateTimer();
    }
    _chosenTile = nullptr;
}

// Makes the jokers available again for the new question. The 50:50 button and its badge come back
// only in the quiz, as they stay hidden in the pair game.
void GameBase::revertFeedbackToDefault() {
    _used5050 = false;
    Utils::stopPulse(_boosterTime);
    if (_timer) _timer->resetBoosterFlag();
    if (_app == APP_QUIZ) {
        if (_booster5050) _booster5050->setVisible(true);
        if (engine::Node* badge = getChildByName(kBadge5050Name)) badge->setVisible(true);
    }
}

// --- timer ---------------------------------------------------------------------------------------

void GameBase::activateTimer() {
    // Starting the countdown also opens the board for taps. Callers that want it closed, like
    // _reloadAction, must set _busy afterwards.
    _busy = false;
    if (!_timer) return;
    _timer->stopTimerSound();
    _timer->unpauseTimer();
}

void GameBase::pauseTimer() {
    _busy = true;
    if (_timer) _timer->pause();
}

// --- end of round and replay ------------------------------------------------------------------

void GameBase::endGame() {
    for (AnswerBox* tile : _tiles) tile->stopAllActions();
    pauseTimer();
    _busy = true;
    scheduleOnce([this](float) { showGameDoneScreen(); }, kShowDoneDelay, kShowDoneKey);
}

void GameBase::showGameDoneScreen() {
    // While a dialog of the progress bar is open, the call repeats itself after kDialogRetry. The
    // check comes before any change, so each retry begins from the same state.
    if (_nutbar && _nutbar->dialogVisible()) {
        scheduleOnce([this](float) { showGameDoneScreen(); }, kDialogRetry, kShowDoneKey);
        return;
    }
    if (_nutbar) _nutbar->setFeatureEnabled(false);
    if (_tutorialBubble) _tutorialBubble->setVisible(false);
    if (_resultScreen) {
        _resultScreen->setInformation(_points * kResultPointsFactor, _correct);
        // The extra reward depends on the item stored under "av_other", which must belong to the
        // category just played. The fallback -1 stands for no item.
        if (SHOP && SHOP->selectItem(Storage::read("av_other", -1)) && SHOP->quizCategory == _category) {
            _resultScreen->addExtraReward(SlotGame::CLOTH_BONUS);
        }
    }
    for (AnswerBox* tile : _tiles) tile->setVisible(false);

    // Three overlapping steps clear the stage: jokers and board go after 0.05 s, the progress bar
    // after 0.1 s, and the result screen replaces the avatar after kResultScreenDelay.
    scheduleOnce(
        [this](float) {
            _slideBoosters(true);
            if (_board) _board->runAction(engine::ScaleTo::create(kBoardFold, 0.f, 1.f));
        },
        kButtonsOutDelay, kButtonsOutKey);
    scheduleOnce(
        [this](float) {
            auto rise = [](engine::Node* node) {
                // Twice its own height takes the bar clear of the screen; resumeGame moves it back
                // by the same amount, so both distances must be changed together. The tag lets
                // hintFeaturePossible recognise this slide.
                const Vec2 by(0.f, 2.f * Utils::getScaledSizeOfNode(node).height);
                engine::Action* action = engine::MoveBy::create(kNutbarOut, by);
                action->setTag(kNutbarSlideTag);
                node->runAction(action);
            };
            if (_nutbar) rise(_nutbar);
            for (int i = 0; i < kFeedbackSprites; ++i) {
                if (engine::Node* sprite = getChildByName("feedbackSprite" + Utils::intToString(i))) rise(sprite);
            }
        },
        kNutbarOutDelay, kNutbarOutKey);
    scheduleOnce(
        [this](float) {
            if (_feedbackAvatar) _feedbackAvatar->setVisible(false);
            if (_resultScreen) {
                _resultScreen->toggleDisplay();
                _resultScreen->startAnimation();
            }
        },
        kResultScreenDelay, kResultScreenKey);
}

// The moves are relative, so each slide out must be matched by exactly one slide in. A 50:50
// button of 200 x 200 moves by (400, -400) and later by (-400, 400). The badge travels by the
// button's size, not its own, so the two stay together, and the button is locked while away.
void GameBase::_slideBoosters(bool out) {
    // Off the screen: the 50:50 to the lower right, the time joker to the lower left.
    const float direction = out ? 1.f : -1.f;
    auto slide = [this, out](Button* button, const char* badgeName, Vec2 shares) {
        if (!button) return;
        const Size size = button->getContentSize();
        const Vec2 by(shares.x * size.width, shares.y * size.height);
        button->runAction(engine::MoveBy::create(kButtonsMove, by));
        if (engine::Node* badge = getChildByName(badgeName)) badge->runAction(engine::MoveBy::create(kButtonsMove, by));
        if (out) {
            button->lock(kScreenLock);
        } else {
            button->unlock(kScreenLock);
        }
    };
    slide(_booster5050, kBadge5050Name, Vec2(kBoosterSlide, -kBoosterSlide) * direction);
    slide(_boosterTime, kBadgeTimeName, Vec2(-kBoosterSlide, -kBoosterSlide) * direction);
}

// False only while the progress bar is sliding away at the end of a round; before and after that
// slide it is true.
bool GameBase::hintFeaturePossible() const {
    return !(_gameOver && _nutbar && _nutbar->getActionByTag(kNutbarSlideTag));
}

// Undoes what showGameDoneScreen did and starts a new round on the same nodes. _gameOver must be
// false before the tiles land, or their callback would leave the board blocked. The tiles are
// moved off the screen before they become visible again, so they do not flash up at their old
// places. With _tutorial off, the first pair is judged normally.
void GameBase::resumeGame() {
    _tutorial = false;
    _replay = true;
    _gameOver = false;
    if (_resultScreen) _resultScreen->toggleDisplay();
    _reloadAnimation();
    for (AnswerBox* tile : _tiles) tile->setVisible(true);
    if (_feedbackAvatar) {
        _feedbackAvatar->setScale(_avatarScale());
        _feedbackAvatar->setPosition(_avatarStart());
        _feedbackAvatar->setVisible(true);
        _feedbackAvatar->setDefaultState();
    }
    if (_nutbar) {
        _nutbar->runAction(
            engine::MoveBy::create(kNutbarIn, Vec2(0.f, -2.f * Utils::getScaledSizeOfNode(_nutbar).height)));
    }
    if (_board) {
        _board->runAction(engine::Sequence::create(engine::DelayTime::create(kBoardUnfoldDelay),
                                                   engine::ScaleTo::create(kBoardUnfold, 1.f, 1.f)));
    }
    if (User::getLevel() > kHintFeatureMinLevel && _app == APP_QUIZ && _nutbar) _nutbar->setFeatureEnabled(true);
    scheduleOnce([this](float) { _slideBoosters(false); }, kButtonsInDelay, kButtonsInKey);
    _resumeGameContent();
}

void GameBase::_resumeGameContent() {
    if (_timer) {
        _timer->setCurrentTime(0.f);
        _timer->unpauseTimer();
    }
    if (_nutbar) _nutbar->reset();
    // Shuffling comes before the tiles are filled, since answers 0 and 1 are to be those of the
    // new order. Points, index and count of right answers start at zero as in _initGame, but tiles
    // and board are kept.
    _content->shuffle();
    _points = 0;
    _pairIndex = 0;
    _correct = 0;
    _chosenTile = nullptr;
    if (_firstTile) _firstTile->setAnswer(_content->getAnswer(0).second);
    if (_secondTile) _secondTile->setAnswer(_content->getAnswer(1).second);
    if (_boosterTime) _boosterTime->setVisible(true);
}

void GameBase::saveRating(int rating) {
    if (_content) _content->saveFeedback(rating);
}
