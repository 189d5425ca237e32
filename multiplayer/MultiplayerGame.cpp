/*
 * Builds the duel scene, feeds host messages, touches and timer ticks to a DuelProtocol, and turns
 * the protocol's delegate calls back into what is on screen. init makes the avatar, the hidden
 * result screen, the jokers and the waiting circle up front, while the nut bar, question panel and
 * tiles wait until prepareMatch delivers a question set. startGame then closes the start screen
 * and opens the tiles after a short delay. _matchActive, _ended and the child pointers that may
 * still be null decide which late events count. A computer match takes the same path but sends
 * nothing, and passes its opponent's look to a rematch through Storage.
 */
#include "multiplayer/MultiplayerGame.h"

#include <utility>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MPNotification.h"
#include "multiplayer/MultiplayerAnswerBox.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "multiplayer/MultiplayerNutbar.h"
#include "multiplayer/MultiplayerQuestion.h"
#include "multiplayer/MultiplayerResultscreen.h"
#include "multiplayer/MultiplayerStartscreen.h"
#include "multiplayer/MultiplayerTimer.h"
#include "platform/MultiplayerModule.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Layout, as shares of the screen (W, H).
constexpr float kOwnAvatarScale = 0.55f;
constexpr float kOwnAvatarXShare = 0.37f;
constexpr float kEnemyAvatarScale = 0.45f;
constexpr float kEnemyAvatarXShare = 0.63f;
// Share of the skeleton's height by which placeAvatar pushes an avatar's origin below the bottom
// edge of the screen.
constexpr float kAvatarSink = 0.1f;
constexpr float kJokerWidthShare = 0.2f;
constexpr float kFiftyXShare = 0.0917f;
// The two x shares are multiples of the button's own width, not of the screen's: the time joker is
// measured from the left edge, the 50:50 from the right.
constexpr float kTimeXShare = 1.1f;
constexpr float kBadgeWidthShare = 0.35f;
constexpr float kBadgeFontShare = 0.75f;
// The badges sit mirrored at the two jokers' outer upper edges, inside the frame.
constexpr float kBadgeX = 1.33f;
constexpr float kBadgeDrop = 0.75f;
constexpr float kWaitCircleShare = 0.25f;
constexpr float kWaitCircleYShare = 0.451f;
constexpr float kWaitFontShare = 0.25f;
constexpr float kWaitTurn = 1.5f;
constexpr float kNoticeHeightShare = 0.7f;
constexpr float kPanelWidthShare = 0.95f;
constexpr float kPanelHeightShare = 0.25f;
constexpr float kPanelDrop = 0.55f;
constexpr float kTilesDrop = 1.5f;
constexpr float kTileGapShare = 0.02f;
/// The waiting circle's first count: the rounds' seconds and this much more.
constexpr int kWaitSlack = 15;
/// Per missing opponent answer, the waiting circle counts the countdown and this much more.
constexpr int kWaitPerAnswerSlack = 3;

// Z orders of the scene's children.
constexpr int kBackgroundZ = 0;
constexpr int kNutbarZ = 5;
// Tile i gets 5 + i, so four tiles take 5 to 8: above the panel at 4 and still below the jokers at
// 10.
constexpr int kTileZBase = 5;
constexpr int kPanelZ = 4;
constexpr int kJokerZ = 10;
constexpr int kBadgeZ = 11;
constexpr int kEnemyAvatarZ = 14;
constexpr int kOwnAvatarZ = 15;
constexpr int kWaitCircleZ = 40;
constexpr int kWaitLabelZ = 20;
constexpr int kScreensZ = 100;
// Added to the own avatar's z rather than used alone: 15 + 100 = 115 puts the notice above the
// start and result screens at 100.
constexpr int kNoticeAboveAvatar = 100;

constexpr int kSceneTouchPriority = -5;
constexpr int kJokerPriority = -2;
// Lock id the scene passes for both locking and unlocking tiles and jokers; the two calls must use
// the same id.
constexpr int kScreenLock = -1;
constexpr float kJokerPressDuration = 0.05f;
constexpr float kJokerPressScale = 0.85f;
/// Global z of the avatars over the result screen, and behind the notice.
constexpr float kAvatarBehindNoticeZ = 0.f;

// The computer's look: an adult wearing a hat (or none), a face, a body and an other item.
constexpr int kNpcLevel = 10;
// -1 stands for no hat, so a draw from -1 to 6 has eight equally possible outcomes if the
// generator is uniform, one of them bareheaded.
constexpr int kNpcHatMin = -1;
constexpr int kNpcHatMax = 6;
constexpr int kNpcFaceMin = 7;
constexpr int kNpcFaceMax = 10;
constexpr int kNpcBodyMin = 11;
constexpr int kNpcBodyMax = 18;
constexpr int kNpcOtherMin = 19;
constexpr int kNpcOtherMax = 26;

constexpr const char* kWaitCircleKey = "waitCircle";
constexpr const char* kFlyingBerryName = "ui/Icon_Energy.png0";
constexpr const char* kUnlockKey = "unlockMPGame";

// The downward shift uses the scale the avatar has on arrival, read before setScale changes it. A
// skeleton 500 high at scale 1 is placed at y = -0.1 * 500 * 1 = -50, whatever scaleShare is. The
// new scale is a share of the avatar's default scale, so calling this twice does not shrink it
// twice.
void placeAvatar(Avatar* avatar, float xShare, float scaleShare) {
    const float before = avatar->getScale();
    avatar->setPosition(Vec2(xShare * DISPLAY_WIDTH, -kAvatarSink * avatar->getSkeletonHeight() * before));
    avatar->setScale(avatar->getDefaultScale() * scaleShare);
}
}  // namespace

MultiplayerGame::MultiplayerGame() = default;
MultiplayerGame::~MultiplayerGame() = default;

// Returns an autoreleased scene, so a caller must hand it on (for example to replaceScene) or
// retain it. A failed init deletes the half-built scene here, before autorelease, so it is never
// released a second time.
MultiplayerGame* MultiplayerGame::create(const std::string& ownIconUrl, const std::string& opponentIconUrl,
                                         bool npc) {
    auto* scene = new (std::nothrow) MultiplayerGame();
    if (!scene) return nullptr;
    // Must be set before init, which reads it for the protocol's configuration and to decide
    // whether to create the computer's avatar.
    scene->_npcMatch = npc;
    scene->setIconUrls(ownIconUrl, opponentIconUrl);
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// --- set-up --------------------------------------------------------------------------------------

bool MultiplayerGame::init() {
    if (!engine::Scene::init()) return false;
    setName(kSceneName);
    _waitSeconds = -1;
    _gameMode = GAMEMODE_QUIZ;
    _invitations = 0;

    _playerAvatar = Avatar::createUserAvatar();
    if (!_playerAvatar) return false;
    // Made hidden at the very start, so a match that is lost before any question set arrives
    // already has its result screen.
    _resultscreen = MultiplayerResultscreen::create(0, 0);
    if (!_resultscreen) return false;
    _resultscreen->setVisible(false);
    addChild(_resultscreen, kScreensZ, kResultScreenName);
    _initOwnAvatar();
    _matchActive = true;
    _initBackground();
    _initJokers();
    _initWaitCircle();

    _startscreen = engine::createAutoreleased<MultiplayerStartscreen>();
    if (!_startscreen) return false;
    _startscreen->setPlayerAvatar(_playerAvatar->getAvatarAsString());
    addChild(_startscreen, kScreensZ, kStartScreenName);

    vn::MultiplayerModule::requestGameServicesLoginState();

    _notification = MPNotification::create();
    if (_notification) {
        _notification->setDialogSize(Size(DISPLAY_WIDTH, kNoticeHeightShare * DISPLAY_HEIGHT));
        _notification->setPosition(Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
        _notification->setVisible(false);
        // getLocalZOrder gives 15 only because _initOwnAvatar has already added the avatar with
        // that order.
        addChild(_notification, _playerAvatar->getLocalZOrder() + kNoticeAboveAvatar, kNotificationName);
    }

    DuelProtocol::Config config;
    config.computer = _npcMatch;
    config.ownLook = _playerAvatar->getAvatarAsString();
    // The Delegate base is private, so the conversion has to happen inside this class; make_unique
    // could not convert a MultiplayerGame itself.
    DuelProtocol::Delegate& delegate = *this;
    _protocol = std::make_unique<DuelProtocol>(delegate, config);
    // Started only after _protocol is assigned, because the timer callbacks set up in startTimer
    // go through that member.
    _protocol->start(engine::Clock::frameTime());
    if (_npcMatch) _initNPC();
    // Cleared after _initNPC has read it; the other way round, a computer rematch would get a new
    // look instead of the stored one. It is cleared in duels against a person too, so an old
    // request does not reach a later computer match.
    Storage::write(kNpcRematchKey, false);
    return true;
}

void MultiplayerGame::_initOwnAvatar() {
    placeAvatar(_playerAvatar, kOwnAvatarXShare, kOwnAvatarScale);
    addChild(_playerAvatar, kOwnAvatarZ, kPlayerAvatarName);
}

void MultiplayerGame::_initBackground() {
    engine::Sprite* background =
        duel::createStretchedSprite(duel::roomBackgroundPicture(), Size(DISPLAY_WIDTH, DISPLAY_HEIGHT));
    if (!background) return;
    background->setPosition(Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
    addChild(background, kBackgroundZ);
}

void MultiplayerGame::_initJokers() {
    // The badge shows the stock as stored at this moment; later changes need _setJokerBadge.
    // Button and badge stay hidden until _initGameElements finds a stock above zero.
    _fiftyButton = _makeJoker("game/Joker_5050.png", kFiftyBadgeName, Storage::read("booster5050", 0), false);
    if (_fiftyButton) {
        _fiftyButton->setOnClick([this] { useBoosterFifty(); });
        addChild(_fiftyButton, kJokerZ, kFiftyButtonName);
    }
    _timeButton = _makeJoker("game/Joker_Time.png", kTimeBadgeName, Storage::read("boosterTime", 0), true);
    if (_timeButton) {
        _timeButton->setOnClick([this] { useBoosterTime(); });
        addChild(_timeButton, kJokerZ, kTimeButtonName);
    }
}

// Makes a hidden button and a hidden badge with the stock. The badge is added to the scene here,
// but the button is returned and the caller must add it. The badge is a sibling and not a child of
// the button, so showing or hiding a joker means doing both, with the badge found by badgeName.
// Null means that no badge was added either.
Button* MultiplayerGame::_makeJoker(const char* picture, const char* badgeName, int stock, bool left) {
    Node* content = Utils::createNodeWithSprite(picture, Size(kJokerWidthShare * DISPLAY_WIDTH, 0.f), Vec2::ANCHOR_MIDDLE);
    if (!content) return nullptr;
    Button* button = Button::create(nullptr, content,
                                    Button::PressBehaviour{Button::PRESS_SCALE, kJokerPressDuration, kJokerPressScale, nullptr},
                                    kJokerPriority);
    if (!button) return nullptr;
    button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    const Size size = button->getContentSize();
    button->setPosition(left ? Vec2(kTimeXShare * size.width, size.height)
                             : Vec2(DISPLAY_WIDTH - kFiftyXShare * size.width, size.height));
    button->setVisible(false);

    Node* badge = Node::create();
    // For a button 200 wide the badge picture is requested at 0.35 * 200 = 70; a resulting badge
    // 70 wide gets a font size of 0.75 * 70 = 52.5.
    Node* sprite = Utils::createNodeWithSprite("ui/BG_BoosterAmmount.png", Size(kBadgeWidthShare * size.width, 0.f),
                                               Vec2::ANCHOR_MIDDLE);
    if (sprite) {
        badge->setContentSize(sprite->getContentSize());
        sprite->setPosition(Vec2(sprite->getContentSize().width / 2.f, sprite->getContentSize().height / 2.f));
        badge->addChild(sprite, 0, Utils::kPictureName);
    }
    const Size badgeSize = badge->getContentSize();
    if (engine::Label* label = Utils::createLabel(Utils::intToString(stock), kBadgeFontShare * badgeSize.width)) {
        label->setColor(engine::Color3B::WHITE);
        label->setPosition(Vec2(badgeSize.width / 2.f, badgeSize.height / 2.f));
        badge->addChild(label, 1, "label");
    }
    badge->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // With a screen 1000 wide and a badge 70 wide, the left badge is centred at 93.1 and the right
    // one at 906.9.
    const float x = left ? kBadgeX * badgeSize.width : DISPLAY_WIDTH - kBadgeX * badgeSize.width;
    badge->setPosition(Vec2(x, button->getPositionY() - kBadgeDrop * badgeSize.height));
    badge->setVisible(false);
    addChild(badge, kBadgeZ, badgeName);
    return button;
}

// Does nothing when the joker was never made, since then neither the badge nor its label can be
// found.
void MultiplayerGame::_setJokerBadge(const char* badgeName, int count) {
    Node* badge = getChildByName(badgeName);
    auto* label = badge ? badge->getChildByName<engine::Label>("label") : nullptr;
    if (label) label->setString(Utils::intToString(count));
}

void MultiplayerGame::_initWaitCircle() {
    const float size = kWaitCircleShare * DISPLAY_WIDTH;
    _waitCircle = Utils::createNodeWithSprite("mp/game/waiting_circle.png", Size(size, size), Vec2::ANCHOR_MIDDLE);
    if (!_waitCircle) return;
    if (Node* sprite = _waitCircle->getChildByName(Utils::kPictureName)) {
        // The endless turn runs on the picture alone; turning the whole node would spin the
        // seconds label with it.
        sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(kWaitTurn, 360.f)));
    }
    const Size box = _waitCircle->getContentSize();
    if (engine::Label* label = Utils::createLabel("0", kWaitFontShare * box.width)) {
        label->setColor(engine::Color3B::BLACK);
        label->setPosition(Vec2(box.width / 2.f, box.height / 2.f));
        _waitCircle->addChild(label, kWaitLabelZ, "label");
    }
    _waitCircle->setPosition(Vec2(0.5f * DISPLAY_WIDTH, kWaitCircleYShare * DISPLAY_HEIGHT));
    _waitCircle->setVisible(false);
    addChild(_waitCircle, kWaitCircleZ, kWaitCircleName);
    // The count runs once a second from scene creation on, whether or not the circle is visible,
    // so it is already up to date when the circle is shown. The callback uses _waitCircle
    // unchecked, which holds because this line is reached only when the circle exists.
    schedule(
        [this](float) {
            // The floor of 0 also covers the starting value: -1 becomes 0 on the first tick and
            // stays there until a question set or an opponent's answer sets a real count.
            _waitSeconds = std::max(_waitSeconds - 1, 0);
            if (auto* label = _waitCircle->getChildByName<engine::Label>("label")) {
                label->setString(Utils::intToString(_waitSeconds));
            }
        },
        1.f, engine::Scheduler::REPEAT_FOREVER, 1.f, kWaitCircleKey);
}

// Looks are stored encoded, while _initAvatars takes plain text, hence the decoding in between.
void MultiplayerGame::_initNPC() {
    std::string look = _createNPCAvatar();
    // The freshly drawn look doubles as the default, so a rematch without a stored look still gets
    // an opponent.
    if (Storage::read(kNpcRematchKey, false)) look = Storage::read(kNpcDataKey, look);
    _initAvatars(Utils::b64Decode(look));
    // Stores the look that was really used, so a chain of rematches keeps facing the same
    // opponent.
    Storage::write(kNpcDataKey, look);
}

std::string MultiplayerGame::_createNPCAvatar() {
    using engine::Random;
    Avatar* npc = Avatar::createForLevel(kNpcLevel);
    // Encoded like the normal result, because _initNPC decodes whatever it gets from here.
    if (!npc) return Utils::b64Encode(DuelProtocol::kDefaultLook);
    npc->hat = Random::randomInt(kNpcHatMin, kNpcHatMax);
    npc->face = Random::randomInt(kNpcFaceMin, kNpcFaceMax);
    npc->body = Random::randomInt(kNpcBodyMin, kNpcBodyMax);
    npc->other = Random::randomInt(kNpcOtherMin, kNpcOtherMax);
    npc->companion = false;
    return npc->getAvatarAsString();
}

// Shows the opponent once per scene: the first look that yields an avatar wins and later ones are
// dropped. A text that yields no avatar leaves _enemyAvatar null, so a later look can still
// succeed. After the end nothing is added, which keeps a late look off the result screen.
void MultiplayerGame::_initAvatars(const std::string& plainAvatarText) {
    if (_enemyAvatar) {
        VQ_WARN("Duel: the opponent's avatar stands already; a second look is not shown.");
        return;
    }
    if (_ended) {
        VQ_LOG("Duel: the opponent's look came after the match ended; it is not shown.");
        return;
    }
    _enemyAvatar = Avatar::createAvatarFromString(plainAvatarText);
    if (!_enemyAvatar) return;
    placeAvatar(_enemyAvatar, kEnemyAvatarXShare, kEnemyAvatarScale);
    if (_startscreen) _startscreen->setEnemyAvatar(_enemyAvatar->getAvatarAsString());
    _enemyAvatar->setDefaultState();
    addChild(_enemyAvatar, kEnemyAvatarZ, kEnemyAvatarName);
}

// Takes ownership of the set. Mode and set must be stored before _initGameElements, which reads
// both for the panel, the number of tiles and the first question. A null set is refused in the
// same way as one arriving after the end.
void MultiplayerGame::_setupGame(GameMode mode, std::unique_ptr<MultiplayerContentHelper> set) {
    if (_ended || !set) {
        VQ_LOG("Duel: a question set after the match ended is not played.");
        return;
    }
    _round = 0;
    _gameMode = mode;
    _contentHelper = std::move(set);
    if (_startscreen) {
        _startscreen->setGameMode(mode);
        _startscreen->setCategory(static_cast<Categorys>(_contentHelper->getCategory()));
    }
    _initGameElements();
}

void MultiplayerGame::_initGameElements() {
    // The nut bar marks that the elements were built, so a second call cannot add a second set of
    // tiles.
    if (_nutbar) return;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _nutbar = MultiplayerNutbar::create();
    if (!_nutbar) return;
    const float barHeight = _nutbar->getContentSize().height;
    _nutbar->setPosition(Vec2(w / 2.f, h - barHeight / 2.f));
    _nutbar->setPlayerSprite(PLAYER_OWN, _iconUrlPlayer);
    _nutbar->setPlayerSprite(PLAYER_OPPONENT, _iconUrlOpponent);
    addChild(_nutbar, kNutbarZ, kNutbarName);

    const Size panel(kPanelWidthShare * w, kPanelHeightShare * h);
    _question = MultiplayerQuestion::create(panel, _gameMode);
    // On this early return _question stays null, and startGame, opponentAnswered and
    // keepAliveSeconds then do nothing or answer 0.
    if (!_question) return;
    // With a screen 1000 high and a bar of 100, the panel is 250 high and sits at 1000 - 137.5 -
    // 100 = 762.5; the tile area is then centred 1.5 panel heights lower, at 387.5.
    _question->setPosition(Vec2(w / 2.f, h - kPanelDrop * panel.height - barHeight));
    _question->getLabel()->setString("");
    // The countdown must stand still behind the start screen; startGame's delayed step sets it
    // going.
    _question->getTimer()->pauseTimer();
    // Upper estimate for the whole match before the opponent has answered anything: with 17 s per
    // question and five answers, 17 * 5 + 15 = 100 seconds.
    _waitSeconds = static_cast<int>(_question->getTimer()->getDefaultMaxTime() * DuelProtocol::kAnswers) + kWaitSlack;
    addChild(_question, kPanelZ, kQuestionName);
    _boxDestination = Vec2(w / 2.f, _question->getPositionY() - kTilesDrop * panel.height);

    const int tiles = _gameMode == GAMEMODE_QUIZ ? MultiplayerContentHelper::kQuizAnswers : 2;
    _question->getLabel()->setString(_contentHelper->getQuestion(0));
    const MultiplayerContentHelper::AnswerList answers = _contentHelper->getAnswers(0);
    const float gap = kTileGapShare * w;
    for (int i = 0; i < tiles; ++i) {
        MultiplayerAnswerBox* box = MultiplayerAnswerBox::create();
        if (!box) continue;
        const Size size = box->getContentSize();
        // Even indexes go right and odd ones left, so four tiles read 0 upper right, 1 upper left,
        // 2 lower right, 3 lower left; two tiles share the middle row. With a gap of 20, a tile
        // 400 wide is shifted by 200 + 10 = 210. Rows add the full gap on either side, so they
        // stand two gaps apart.
        const float x = _boxDestination.x + (size.width / 2.f + gap / 2.f) * (i % 2 ? -1.f : 1.f);
        const float y = tiles == 2 ? _boxDestination.y
                                   : _boxDestination.y + (size.height / 2.f + gap) * (i < 2 ? 1.f : -1.f);
        box->setInitalPosition(Vec2(x, y));
        addChild(box, i + kTileZBase, kTileNamePrefix + Utils::intToString(i));
        box->setTag(i);
        box->setOnClick([this, i] { pickAnswer(i); });
        const size_t index = static_cast<size_t>(i);
        // A set with fewer answers than tiles leaves the remaining tiles without an answer instead
        // of reading past the list.
        if (index < answers.size()) box->setAnswer(answers[index].first, answers[index].second);
        _answerBoxes.push_back(box);
    }

    if (Storage::read("boosterTime", 0) > 0) {
        if (_timeButton) _timeButton->setVisible(true);
        if (Node* badge = getChildByName(kTimeBadgeName)) badge->setVisible(true);
    }
    // The 50:50 is offered in quiz mode only, where there are four tiles to thin out; the time
    // joker above depends on its stock alone.
    if (_gameMode == GAMEMODE_QUIZ && Storage::read("booster5050", 0) > 0) {
        if (_fiftyButton) _fiftyButton->setVisible(true);
        if (Node* badge = getChildByName(kFiftyBadgeName)) badge->setVisible(true);
    }
    // Has to come after the loop, since setButtonsLock reaches just the tiles already in
    // _answerBoxes. The lock holds until startGame's delayed step lifts it.
    setButtonsLock(true);
}

// --- scene -----------------------------------------------------------------------------------------

void MultiplayerGame::onEnter() {
    engine::Scene::onEnter();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return _onTouchBegan(touch, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener.get(),
                                                                                             kSceneTouchPriority);
}

void MultiplayerGame::onExit() {
    if (_touchListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
        _touchListener = nullptr;
    }
    engine::Scene::onExit();
    // The question set goes when the scene leaves the stage, so getContentHelper returns null from
    // then on.
    _contentHelper.reset();
}

// A touch anywhere starts the game once the start screen reports everything set. The answer is
// false in either case, so the scene never claims the touch for itself.
bool MultiplayerGame::_onTouchBegan(engine::Touch*, engine::Event*) {
    if (_startscreen && _startscreen->isVisible() && _startscreen->isEverythingSet()) startGame();
    return false;
}

// --- accessors and the host's calls ----------------------------------------------------------------

void MultiplayerGame::setIconUrls(const std::string&, const std::string& opponent) {
    _iconUrlPlayer = vn::MultiplayerModule::getPlayerIconUrl();
    _iconUrlOpponent = opponent;
}

const std::string& MultiplayerGame::getIconUrlPlayer() const { return _iconUrlPlayer; }
const std::string& MultiplayerGame::getIconUrlOpponent() const { return _iconUrlOpponent; }
bool MultiplayerGame::isNPCMatch() const { return _npcMatch; }
MultiplayerGame::GameMode MultiplayerGame::getGameMode() const { return _gameMode; }
bool MultiplayerGame::isMatchActive() const { return _matchActive; }
Vec2 MultiplayerGame::getBoxDestination() const { return _boxDestination; }
Avatar* MultiplayerGame::getPlayerAvatar() const { return _playerAvatar; }
Avatar* MultiplayerGame::getEnemyAvatar() const { return _enemyAvatar; }

Navi* MultiplayerGame::getHostedNavi() const {
    return namedNavi(getChildByName(kResultScreenName));
}
int MultiplayerGame::getInvitations() const { return _invitations; }
// These three answer false while no protocol exists yet, which covers calls made during init.
bool MultiplayerGame::getRestartSend() const { return _protocol && _protocol->getRestartSend(); }
bool MultiplayerGame::getRestartEnemySend() const { return _protocol && _protocol->getRestartEnemySend(); }
bool MultiplayerGame::getRestartEnemyLeft() const { return _protocol && _protocol->getRestartEnemyLeft(); }

void MultiplayerGame::getResponse(const std::string& msg, const std::string& data) {
    if (_protocol) _protocol->receive(msg, data, engine::Clock::frameTime());
}

void MultiplayerGame::sendResponse(const std::string& msg, const std::string& data) {
    if (_npcMatch) return;
    vn::MultiplayerModule::sendMessage(msg, data);
}

// Has no effect against the computer or before init has built the protocol. A login reported after
// the end cannot make the match active again, because _ended holds it false.
void MultiplayerGame::setPlayServicesState(bool loggedIn) {
    if (_npcMatch || !_protocol) return;
    _protocol->setLoggedIn(loggedIn);
    // Set before quitMultiplayerGame, so the match already counts as inactive while the quit runs;
    // _loseMatch keeps the same order.
    _matchActive = loggedIn && !_ended;
    if (!loggedIn) quitMultiplayerGame();
}

// false merely passes the flag to the result screen. true also tells the protocol that a new room
// is connected and has the result screen give its rewards, in that order.
void MultiplayerGame::setRestart(bool restart) {
    _replacedByNewRoom = restart;
    if (!_resultscreen) return;
    _resultscreen->setPlayRestart(restart);
    if (!restart) return;
    if (_protocol) _protocol->newRoomConnected();
    _resultscreen->giveRewards();
}

void MultiplayerGame::updateInvitations(int invitations) {
    _invitations = invitations;
    if (_resultscreen) _resultscreen->updateInvitations(invitations);
}

void MultiplayerGame::triggerMPNotification() {
    if (!_notification) return;
    _notification->start();
    _setAvatarsGlobalZ(kAvatarBehindNoticeZ);
    // The callback puts the avatars back in front when the notice closes; without it they would
    // keep the lower global z for the rest of the scene.
    _notification->setCloseCallback([this] { _setAvatarsGlobalZ(kAvatarFrontZ); });
}

void MultiplayerGame::_setAvatarsGlobalZ(float z) {
    for (Avatar* avatar : {_playerAvatar, _enemyAvatar}) {
        if (avatar) avatar->setGlobalZOrder(z);
    }
}

// The protocol decides what the press means. The reuse flag is stored only when a request really
// went out to the computer, so an ignored press leaves Storage as it was; the next scene's
// _initNPC reads the flag.
MultiplayerGame::RematchPress MultiplayerGame::pressRematch() {
    if (!_protocol) return RematchPress::Ignored;
    const RematchPress press = _protocol->pressRematch();
    if (_npcMatch && press == RematchPress::RequestSent) Storage::write(kNpcRematchKey, true);
    return press;
}

void MultiplayerGame::pressLeave() {
    if (_protocol) _protocol->pressLeave();
    // Withdraws an earlier rematch request, so the next computer match draws a new look.
    if (_npcMatch) Storage::write(kNpcRematchKey, false);
}

// --- the protocol's calls --------------------------------------------------------------------------

void MultiplayerGame::sendDuelMessage(const std::string& msg, const std::string& data) {
    sendResponse(msg, data);
}

// The timer's name is the schedule key that stopTimer later uses, so both must take it from
// timerName. The clock is read when the timer fires, not when it is set.
void MultiplayerGame::startTimer(DuelProtocol::Timer timer, float interval, unsigned int repeat, float delay) {
    schedule([this, timer](float) { _protocol->onTimer(timer, engine::Clock::frameTime()); }, interval, repeat, delay,
             DuelProtocol::timerName(timer));
}

void MultiplayerGame::stopTimer(DuelProtocol::Timer timer) {
    unschedule(DuelProtocol::timerName(timer));
}

void MultiplayerGame::prepareMatch(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) {
    _setupGame(mode, std::move(set));
}

void MultiplayerGame::showOpponentLook(const std::string& plainLook) {
    _initAvatars(plainLook);
}

// Ignored until nut bar and panel exist. Each answer replaces the waiting estimate: with 17 s per
// question and five answers, two given leave (17 + 3) * (5 - 2) = 60 seconds, and the fifth brings
// it to 0.
void MultiplayerGame::opponentAnswered(bool right, int answered) {
    if (!_nutbar || !_question) return;
    setAvatarFeedback(PLAYER_OPPONENT, right ? Avatar::MOOD_POSITIVE : Avatar::MOOD_NEGATIVE);
    _nutbar->updateProgress(right, PLAYER_OPPONENT);
    _waitSeconds = static_cast<int>((_question->getTimer()->getDefaultMaxTime() + kWaitPerAnswerSlack) *
                                    static_cast<float>(DuelProtocol::kAnswers - answered));
}

void MultiplayerGame::matchLost(DuelProtocol::Loss why) {
    VQ_LOG("Duel: the match is lost (%s).", DuelProtocol::lossName(why));
    // Set before _loseMatch, so whatever the quit sets off can already see that the connection was
    // lost.
    _connectionLost = true;
    // Hiding the start screen also blocks startGame, which requires it to be visible, so a touch
    // cannot start a lost match.
    if (_startscreen) _startscreen->setVisible(false);
    _loseMatch();
}

void MultiplayerGame::_loseMatch() {
    _matchActive = false;
    quitMultiplayerGame();
}

void MultiplayerGame::rematchNews(DuelProtocol::RematchNews news) {
    if (!_resultscreen) return;
    switch (news) {
        case DuelProtocol::RematchNews::OpponentAsked: _resultscreen->setRestart(true); break;
        case DuelProtocol::RematchNews::OpponentLeft: _resultscreen->setRestart(false); break;
        case DuelProtocol::RematchNews::WaitExpired: _resultscreen->onWaitExpired(); break;
    }
}

// Builds a complete new scene with the same opponent and kind of match, then swaps it in. If that
// fails, this scene simply stays on stage.
void MultiplayerGame::startRematch() {
    MultiplayerGame* next = MultiplayerGame::create(_iconUrlPlayer, _iconUrlOpponent, _npcMatch);
    if (!next) {
        VQ_ERROR("Duel: the rematch's scene could not be made.");
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
}

int MultiplayerGame::keepAliveSeconds() {
    if (!_question) return 0;
    const MultiplayerTimer* timer = _question->getTimer();
    // The cast drops the fraction: a maximum of 17 and a current time of 4.6 give 12. It reads the
    // timer's present maximum, unlike the waiting estimates, which use the default one.
    return static_cast<int>(timer->getMaxTime() - timer->getCurrentTime());
}

// --- start -----------------------------------------------------------------------------------------

void MultiplayerGame::startGame() {
    // Hiding the start screen below makes this check fail on a second call, so the game starts
    // once. Without a panel there is nothing to play yet and the start screen stays.
    if (!_startscreen || !_startscreen->isVisible() || !_question) return;
    removeChildByName(kFlyingBerryName);
    _startscreen->stopAllActions();
    _startscreen->setVisible(false);
    scheduleOnce(
        [this](float) {
            // The match can be lost or ended during the 0.33 s before this runs; the countdown and
            // tiles must then stay as they are.
            if (!_matchActive || _ended) return;
            _question->getTimer()->unpauseTimer();
            setButtonsLock(false);
        },
        kUnlockDelay, kUnlockKey);
    if (_protocol) _protocol->gameStarted(engine::Clock::frameTime());
}

void MultiplayerGame::setButtonsLock(bool lock) {
    for (MultiplayerAnswerBox* box : _answerBoxes) lock ? box->lock(kScreenLock) : box->unlock(kScreenLock);
    for (Button* joker : {_fiftyButton, _timeButton}) {
        if (joker) lock ? joker->lock(kScreenLock) : joker->unlock(kScreenLock);
    }
}

// Every mood other than MOOD_POSITIVE plays the negative state. The state's own duration sets when
// the avatar returns to its default.
void MultiplayerGame::setAvatarFeedback(Player p, Avatar::avatarMood mood) {
    Avatar* avatar = p == PLAYER_OWN ? _playerAvatar : _enemyAvatar;
    if (!avatar) return;
    const float duration = mood == Avatar::MOOD_POSITIVE ? avatar->setPositiveState() : avatar->setNegativeState(false);
    scheduleOnce(
        [this, avatar](float) {
            // Once the result screen is visible the avatars are left alone, so a late reset does
            // not overwrite the pose they have there.
            if (_resultscreen && _resultscreen->isVisible()) return;
            avatar->setDefaultState();
            avatar->reloadAvatar();
        },
        duration, p == PLAYER_OWN ? "ownAvatarFeedback" : "enemyAvatarFeedback");
}
