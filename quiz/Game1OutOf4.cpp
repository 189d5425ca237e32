/*
 * Runs a quiz round on a two-column grid of answer tiles, with a 50:50 joker and a step-by-step
 * walk-through of the tips. A tap goes from onTouchBegan through checkAnswer to updateContent,
 * which scores it, and _feedbackAction shows the result and schedules the reload. updateBoxes
 * moves to the next question or ends the round, and _reloadAnimation flies the tiles in and frees
 * the board through _unlockGame. _busy closes the board, _answered tells late callbacks that the
 * question is decided, and _timerDeferred marks a countdown held back by a dialog or the
 * walk-through.
 */
#include "quiz/Game1OutOf4.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Random.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "platform/SoundEngine.h"
#include "quiz/AnswerBox.h"
#include "quiz/ExplainGameBase.h"
#include "quiz/TempGameContent.h"
#include "quiz/TimerNode.h"

using engine::Size;
using engine::Vec2;

namespace {
// Tile grid, shares of the screen (W) or of the board / tile height.
constexpr float kTileColumnGap = 0.05f;
// With W = 1000 a tile is 450 wide, so the left column is centred at 500 - 225 - 25 = 250 and the
// right one at 250 + 450 + 50 = 750. That leaves 25 at each screen edge and 50 between the
// columns.
constexpr float kTileLeftShift = 0.025f;
constexpr float kTileDropShare = 1.05f;
// Rows are 1.12 tile heights apart, which leaves a gap of 0.12 tile heights.
constexpr float kTileRowStep = 1.12f;
constexpr int kTileZBase = 5;
constexpr float kAvatarClearance = 0.005f;  // of the screen height, between the lower tiles and the ears

// The scene's tutorial bubble and the dimming layers.
constexpr float kBubbleWidthShare = 0.7f;
constexpr float kBubbleHeightShare = 0.17f;
constexpr float kBubbleRaise = 1.8f;
constexpr engine::Color4B kFadeColor{0, 0, 0, 120};

// Result animation.
constexpr float kBoardTurnDelay = 1.f;
constexpr float kBoardTurn = 0.27f;
// Equal to kBoardTurnDelay, so the reload falls together with the moment the board is folded to
// zero width. Change both together.
constexpr float kReloadAfterResult = 1.f;
constexpr int kLastTurnIndex = 3;

// Freeing the board after the fly-in.
constexpr float kUnlockRetry = 0.1f;

// End of the round.
constexpr float kEndWithTips = 1.1f;
constexpr float kEndWithoutTips = 0.3f;
constexpr int kFeedbackSprites = 5;

// 50:50 joker.
constexpr float k5050ShrinkDelay = 0.22f;
constexpr float k5050Shrink = 0.3f;
// Equals 0.22 + 0.3, the end of the shrinking, so the remaining tiles start to move once the
// others are gone. They arrive at 0.77 s, before k5050Busy frees the board at 1.04 s.
constexpr float k5050MoveDelay = 0.52f;
constexpr float k5050Move = 0.25f;
constexpr float k5050Busy = 1.04f;
constexpr float k5050HideDelay = 0.25f;

// Tips walk-through.
constexpr float kTipsFadeIn = 0.3f;
constexpr float kTipsFadeOut = 0.4f;
constexpr float kTipsBubbleRaise = 0.6f;
constexpr float kTipsLabelScale = 0.9f;
// Global drawing order of the walk-through: bubble picture 19, text and continue icon 20, wrong
// icon 21, lock 22. Each must stay above the one it covers.
constexpr float kTipsBubbleZ = 19.f;
constexpr float kTipsLabelZ = 20.f;
constexpr float kContinueIconHeight = 0.2f;
constexpr Utils::Pulse kContinuePulse{.swell = 0.5f, .peak = 0.75f, .settle = 0.5f};
constexpr float kXIconHeight = 0.5f;
constexpr float kXLockShare = 0.75f;
constexpr float kXIconZ = 21.f;
constexpr float kXLockZ = 22.f;
constexpr float kXIconX = 0.725f;
constexpr float kXIconLabelShare = 0.25f;
constexpr float kTipsLineFactor = 1.5f;
constexpr float kTipsStepReady = 0.2f;
constexpr int kLastTipsStep = 4;

// Keys of the one-shot callbacks.
constexpr const char* kResultKey = "quizResult";
constexpr const char* kCloudKey = "quizClouds";
constexpr const char* kReloadKey = "reloadAction";
constexpr const char* kEndGameKey = "endGame";
constexpr const char* kUnlockKey = "quizUnlock";
constexpr const char* k5050BusyKey = "booster5050Busy";
constexpr const char* k5050HideKey = "booster5050Hide";
constexpr const char* kTipsReadyKey = "hintStepReady";

constexpr const char* kSpeechSound = "speechbubble";
constexpr const char* kBoosterSound = "booster_touch";
constexpr const char* kFeedbackSpritePrefix = "feedbackSprite";
}  // namespace

Game1OutOf4* Game1OutOf4::create(Avatar* carried) {
    Game1OutOf4* game = engine::createAutoreleased<Game1OutOf4>();
    _handOverCarried(game, carried);
    return game;
}

Game1OutOf4::~Game1OutOf4() = default;

bool Game1OutOf4::init() {
    if (!engine::Scene::init()) return false;
    _gameOver = false;
    _tutorial = false;
    _tutorialBubble = nullptr;
    _hintBubble = nullptr;
    _hintStep = 0;
    _hintTutorialActive = false;
    _app = APP_QUIZ;
    _quizContent = GameContent1OutOf4::create();
    // Failing here lets the rest of the class read the content without a check in _initGame,
    // _showQuestion and updateBoxes. _buildScene therefore comes after it.
    if (!_quizContent) return false;
    _category = _quizContent->getCategory();
    _chosenTile = nullptr;
    _buildScene();
    return true;
}

AnswerBox* Game1OutOf4::getTile(int i) const {
    // i is a position in _tiles. It equals the tile's tag only if every tile could be made, since
    // _initGame leaves failed ones out.
    return i >= 0 && i < static_cast<int>(_tiles.size()) ? _tiles[static_cast<size_t>(i)] : nullptr;
}

void Game1OutOf4::_initGame() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _used5050 = false;
    _correct = 0;
    _points = 0;
    _pairIndex = 0;

    std::string question = _quizContent->getQuestion(0);
    // Changes only this copy for the board. The answers are looked up by the question's unbroken
    // text, so the broken text must not be passed to getAnswers.
    Utils::addLinebreaks(question);
    if (_boardLabel) _boardLabel->setString(question);

    const float boardY = _board ? _board->getPosition().y : 0.5f * h;
    const float boardHeight = _board ? _board->getContentSize().height : 0.f;
    _tiles.clear();
    Vec2 sum;
    for (int i = 0; i < kTileCount; ++i) {
        AnswerBox* tile = AnswerBox::create();
        if (!tile) {
            VQ_ERROR("Quiz: answer tile %d could not be made.", i);
            continue;
        }
        const Size size = tile->getContentSize();
        // i % 2 is the column and i / 2 the row: tile 3 stands on the right of the second row.
        const float x = 0.5f * w - size.width / 2.f - kTileLeftShift * w +
                        static_cast<float>(i % 2) * (size.width + kTileColumnGap * w);
        const float y = boardY - kTileDropShare * boardHeight - static_cast<float>(i / 2) * kTileRowStep * size.height;
        tile->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        tile->setTag(i);
        tile->setInitialPosition(Vec2(x, y));
        addChild(tile, i + kTileZBase, kTileNamePrefix + Utils::intToString(i));
        _tiles.push_back(tile);
        sum = sum + Vec2(x, y);
    }
    // Mean of the tiles' home positions. The 50:50 uses its x to tell the columns apart and its y
    // as the row for the remaining tiles.
    if (!_tiles.empty()) _centre = sum * (1.f / static_cast<float>(_tiles.size()));
    // Starts at the screen height so that every tile lowers it. The result is the lower edge of
    // the lowest tile, which limits how high the avatar may reach.
    float tilesBottom = h;
    for (const AnswerBox* tile : _tiles) {
        tilesBottom = std::min(tilesBottom, tile->getPositionY() - 0.5f * tile->getContentSize().height);
    }
    _keepAvatarBelow(tilesBottom - kAvatarClearance * h);
    _showQuestion(0);

    _addStartOverlay(APP_QUIZ);
    _addTutorialBubble(BubbleLayout{kBubbleWidthShare, kBubbleHeightShare, kBubbleRaise});
    _tutorial = !Storage::read(kTutorialAppPrefix + Utils::intToString(_app), false);
    if (_tutorial) _showFirstGameHint(kFirstRoundText);
    _readItemBonuses();
}

void Game1OutOf4::_showQuestion(int n) {
    const GameContent1OutOf4::AnswerList answers = _quizContent->getAnswers(_quizContent->getQuestion(n));
    for (size_t i = 0; i < _tiles.size(); ++i) {
        if (i < answers.size()) {
            _tiles[i]->setAnswer(answers[i].first, answers[i].second);
        } else {
            // A damaged question with fewer answers leaves the rest blank and never right.
            _tiles[i]->setAnswer("", false);
        }
    }
}

std::string Game1OutOf4::getQuestion(int n) const {
    return _quizContent ? _quizContent->getQuestion(n) : std::string();
}

std::string Game1OutOf4::getAnswer(int n) const {
    if (!_quizContent) return std::string();
    // The first answer flagged right wins; a question without one gives an empty string.
    for (const auto& answer : _quizContent->getAnswers(_quizContent->getQuestion(n))) {
        if (answer.second) return answer.first;
    }
    return std::string();
}

// --- taps ----------------------------------------------------------------------------

bool Game1OutOf4::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // The order of the checks matters: the time-bonus tap comes first, then the tips walk-through,
    // and only then the hint bubbles and the tiles.
    if (_takeTimeBonusTap()) return false;
    if (_hintBubble && _hintStepReady) {
        // Taps advance only steps 0 and 1. From step 2 on a tap just plays the sound, and the
        // later steps need a direct call of triggerHintTutorial.
        if (_hintStep <= 1) {
            triggerHintTutorial();
        } else {
            vn::SoundEngine::play(kSpeechSound, false, 1.f);
        }
    }
    const bool bubbleVisible = _tutorialBubble && _tutorialBubble->isVisible();
    // A visible tutorial bubble lets the tap through on a busy board, because the bubble has to be
    // dismissed. Blocked input stops it in either case.
    if ((_busy && !bubbleVisible) || _inputBlocked) return false;
    // _pairIndex still names the question just answered, so index 3 with 4 correct means that the
    // first four answers were all right.
    if (bubbleVisible && _pairIndex == 3 && _correct == 4 && !_jokerTutorialShown) {
        _dismissComboHint();
    } else if (_tutorial && bubbleVisible && !_jokerTutorialShown && !_hintTutorialActive) {
        // This tap only closes the hint and starts the countdown the start overlay left out in a
        // first round. It returns before checkAnswer, so it cannot pick a tile by accident.
        _endFirstGameHint();
        activateTimer();
        return true;
    }
    checkAnswer(touch);
    return true;
}

void Game1OutOf4::checkAnswer(engine::Touch* touch) {
    // A set _chosenTile blocks a second answer to the same question; updateBoxes clears it for the
    // next one.
    if (_busy || _inputBlocked || _chosenTile || !touch) return;
    for (AnswerBox* tile : _tiles) {
        // The visibility test skips the tiles a 50:50 has hidden, which are still in _tiles.
        if (Utils::pointInNode(touch->getLocation(), tile) && Utils::isNodeVisibleInSceneGraph(tile)) {
            _chosenTile = tile;
            break;
        }
    }
    if (!_chosenTile) return;
    updateContent(_chosenTile);
    _touchAction();
    vn::SoundEngine::play(kSpeechSound, false, 1.f);
}

void Game1OutOf4::updateContent(int tag) {
    if (AnswerBox* tile = getTile(tag)) {
        // Without a touch nothing has set the choice yet, and _feedbackAction takes its result
        // from _chosenTile.
        if (!_chosenTile) _chosenTile = tile;
        updateContent(tile);
    }
}

// Scores the answer but starts no animation; checkAnswer calls _touchAction afterwards.
void Game1OutOf4::updateContent(AnswerBox* tile) {
    if (!tile) return;
    _busy = true;
    _answered = true;
    // A 50:50 release still pending would set _busy back to false during the result animation.
    unschedule(k5050BusyKey);
    const bool right = tile->getAnswerRight();
    if (_tutorial) {
        vn::SoundEngine::play(kSpeechSound, false, 1.f);
        if (_tutorialBubble) _tutorialBubble->setVisible(false);
    }
    const std::string category = Utils::intToString(_category);
    // The achievement counters and the quest counters they advance are one save per answer.
    Storage::Batch counters;
    if (right) {
        _points += kPointsPerAnswer;
        _correct += 1;
        Storage::writeToCacheOnly(kRightPrefix + category, Storage::read(kRightPrefix + category, 0) + 1);
        Achievements::inc(Achievements::STREAK);
        Achievements::inc(Achievements::STREAK_APP_1);
        Achievements::inc(Achievements::ANSWERS);
        Achievements::inc(Achievements::ANSWERS_APP_1);
    } else {
        Storage::writeToCacheOnly(kFalsePrefix + category, Storage::read(kFalsePrefix + category, 0) + 1);
        Achievements::set(Achievements::STREAK, 0);
        Achievements::set(Achievements::STREAK_APP_1, 0);
    }
    if (_timer) _timer->pauseTimer();
}

void Game1OutOf4::onTimesUp() {
    Achievements::set(Achievements::STREAK, 0);
    _busy = true;
    // A 50:50 still animating must not free the board over the time-out's
    // animation: the player could answer the question a second time.
    _answered = true;
    unschedule(k5050BusyKey);
    // With no chosen tile _feedbackAction treats the time-out as a wrong answer. updateContent is
    // not run, so points and the category's counters stay as they are.
    _chosenTile = nullptr;
    _touchAction();
}

// --- the question's animations --------------------------------------------------------------

void Game1OutOf4::_feedbackAction() {
    // Read now and captured by value, because the choice can be cleared or replaced before the
    // delayed callback runs.
    const bool right = _chosenTile && _chosenTile->getAnswerRight();
    _setFeedback(right);
    scheduleOnce(
        [this, right](float) {
            _playAnswerResult(right, kCloudKey);
            if (_nutbar) _nutbar->updateProgress(right);
            // The board turns over to the next question (the progress bar may
            // just have asked for the time-bonus hint, which holds it back).
            if (_board && _pairIndex <= kLastTurnIndex && !_timeBonusTutorialPending) {
                engine::Node* board = _board;
                _board->runAction(engine::Sequence::create(
                    engine::DelayTime::create(kBoardTurnDelay),
                    engine::CallFunc::create([board] { board->setScaleX(0.f); }),
                    engine::ScaleTo::create(kBoardTurn, 1.f, 1.f)));
            }
            scheduleOnce([this](float) { _reloadAction(); }, kReloadAfterResult, kReloadKey);
        },
        kResultTime, kResultKey);
}

void Game1OutOf4::_reloadAnimation() {
    // Tells the end of the walk-through whether the fly-in is over. If it is not, the callback
    // below frees the board later.
    _tilesLanded = false;
    // A 50:50 hid two tiles of the last question.
    for (AnswerBox* tile : _tiles) tile->setVisible(true);
    _flyInTiles([this] {
        _tilesLanded = true;
        _unlockGame();
    });
}

// Opens the board when nothing covers it any more. An open dialog is polled every 0.1 s; the
// walk-through needs no polling, since its last step calls this method itself.
void Game1OutOf4::_unlockGame() {
    if (_gameOver) return;
    if (_nutbar && _nutbar->dialogVisible()) {
        scheduleOnce([this](float) { _unlockGame(); }, kUnlockRetry, kUnlockKey);
        return;
    }
    if (_hintBubble) return;
    _busy = false;
    // The dialog or the walk-through held the countdown back; it may not
    // have been started again when the dialog closed over a busy board.
    if (_timerDeferred && !_answered) {
        _timerDeferred = false;
        activateTimer();
    }
}

void Game1OutOf4::updateBoxes() {
    // Advanced before anything else, so during the following question _pairIndex - 1 is the one
    // answered last. saveRating and the tips dialog rely on this.
    _pairIndex += 1;
    if (_pairIndex > kQuestionCount - 1) {
        _gameOver = true;
        for (AnswerBox* tile : _tiles) tile->stopAllActions();
        const float wait = (_nutbar && _nutbar->isEnabled()) ? kEndWithTips : kEndWithoutTips;
        // Can lengthen the wait, so that the success animation is finished before endGame runs.
        const float extra = _nutbar ? _nutbar->checkSuccessAnimation() : 0.f;
        scheduleOnce([this](float) { endGame(); }, wait + extra, kEndGameKey);
        return;
    }
    std::string question = _quizContent->getQuestion(_pairIndex);
    Utils::addLinebreaks(question);
    if (_boardLabel) _boardLabel->setString(question);
    _showQuestion(_pairIndex);
    _chosenTile = nullptr;
    // Must be reset before the board is freed, because _unlockGame starts a deferred countdown
    // only for an unanswered question.
    _answered = false;
    const bool dialogOpen = _nutbar && _nutbar->dialogVisible();
    // Starting the countdown now would let time run behind the dialog or the walk-through.
    // _unlockGame starts it once both are gone.
    if (dialogOpen || _hintBubble) {
        _timerDeferred = true;
    } else {
        _timerDeferred = false;
        activateTimer();
    }
}

// --- replay and rating --------------------------------------------------------------------

void Game1OutOf4::_resumeGameContent() {
    if (_timer) {
        _timer->setCurrentTime(0.f);
        _timer->unpauseTimer();
    }
    _points = 0;
    _pairIndex = 0;
    _correct = 0;
    for (int i = 0; i < kFeedbackSprites; ++i) {
        const std::string name = kFeedbackSpritePrefix + Utils::intToString(i);
        removeChildByName(name);
        // A feedback sprite can hang on the scene or on the progress bar, so the name is removed
        // from both.
        if (_nutbar) _nutbar->removeChildByName(name);
    }
    std::string question = _quizContent->getQuestion(0);
    Utils::addLinebreaks(question);
    if (_boardLabel) _boardLabel->setString(question);
    _showQuestion(0);
    _chosenTile = nullptr;
    _answered = false;
    _timerDeferred = false;
    if (_nutbar) _nutbar->reset();
}

void Game1OutOf4::saveRating(int rating) {
    // At the end of the round _pairIndex equals kQuestionCount, so subtracting 1 gives the last
    // question and not an index past the end.
    if (_quizContent) _quizContent->saveFeedback(rating, _pairIndex - 1);
}

// --- 50:50 joker -------------------------------------------------------------------------------

void Game1OutOf4::_useBooster5050() {
    const bool open = !_busy && !_used5050 && _app == APP_QUIZ && !_inputBlocked && _pairIndex <= kQuestionCount - 1;
    // While the joker tutorial is shown the joker works even if the usual conditions fail, for
    // instance on a busy board.
    if (!open && !_jokerTutorialShown) return;
    // Too little time left refuses the joker before one is spent.
    if (_timer && _timer->getMaxTime() - _timer->getCurrentTime() < k5050MinTimeLeft) return;
    vn::SoundEngine::play(kBoosterSound, false, 1.f);
    const int owned = Storage::read(kBooster5050Key, -1);
    // A missing entry reads as -1 and counts as none owned, like 0.
    if (owned < 1) return;
    Storage::write(kTutorial5050Key, true);
    const int left = owned - 1;
    // Stored before the animation starts, so the joker stays spent even if the round is left
    // during it.
    Storage::write(kBooster5050Key, left);
    _busy = true;

    // One wrong tile of each column goes: a random wrong visible tile left of
    // the centre, then one right of it (drawn from the candidates, so the
    // search ends even for a damaged question).
    std::vector<AnswerBox*> leftWrong;
    std::vector<AnswerBox*> rightWrong;
    for (AnswerBox* tile : _tiles) {
        if (tile->getAnswerRight() || !tile->isVisible()) continue;
        (tile->getInitialPosition().x < _centre.x ? leftWrong : rightWrong).push_back(tile);
    }
    std::vector<AnswerBox*> taken;
    for (const std::vector<AnswerBox*>* column : {&leftWrong, &rightWrong}) {
        if (column->empty()) continue;
        taken.push_back((*column)[static_cast<size_t>(engine::Random::randomInt(0, static_cast<int>(column->size()) - 1))]);
    }
    for (AnswerBox* tile : _tiles) {
        if (std::find(taken.begin(), taken.end(), tile) != taken.end()) {
            tile->runAction(engine::Sequence::create(engine::DelayTime::create(k5050ShrinkDelay),
                                                     engine::ScaleTo::create(k5050Shrink, 0.f), engine::Hide::create()));
        } else {
            // Each remaining tile keeps its column and moves to the middle row, so the two end up
            // side by side. The home position is unchanged.
            const Vec2 to(tile->getInitialPosition().x, _centre.y);
            tile->runAction(engine::Sequence::create(engine::DelayTime::create(k5050MoveDelay),
                                                     engine::MoveTo::create(k5050Move, to)));
        }
    }
    scheduleOnce(
        [this](float) {
            // Checked again at firing time, so an answer or the end of the round keeps the board
            // closed.
            if (!_answered && !_gameOver) _busy = false;
        },
        k5050Busy, k5050BusyKey);

    _used5050 = true;
    _updateBadge(kBadge5050Name, left);
    scheduleOnce(
        [this](float) {
            if (_booster5050) _booster5050->setVisible(false);
            if (engine::Node* badge = getChildByName(kBadge5050Name)) badge->setVisible(false);
        },
        k5050HideDelay, k5050HideKey);
    // The board stays busy until the tiles have moved (the 50:50's own
    // release): a tap during their move would fight the answer animation.
    if (_jokerTutorialShown) _endJokerTutorial(_booster5050, kBadge5050Name);
}


// --- tips walk-through --------------------------------------------------------------------------

bool Game1OutOf4::hintTutorialActive() const {
    // Step 4 closes the bubble, so this is already false while the bubble waits for that last
    // step. _hintBubble itself stays set until then.
    return _hintBubble && _hintStep < kLastTipsStep;
}

void Game1OutOf4::startHintTutorial() {
    if (_hintBubble) return;
    _hintTutorialActive = true;
    _busy = true;
    // While this is false a tap cannot start step 0, so the first call of triggerHintTutorial has
    // to come from elsewhere. _hintStepDone then admits taps after 0.2 s.
    _hintStepReady = false;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    const int avatarZ = _avatarZ();
    if (engine::LayerColor* fade = engine::LayerColor::create(kFadeColor, w, h)) {
        fade->setOpacity(0);
        fade->runAction(engine::FadeTo::create(kTipsFadeIn, kFadeColor.a));
        // One level below the avatar, so the avatar stays bright while what lies beneath the layer
        // is dimmed. The bubble is added above both.
        addChild(fade, avatarZ - 1, kTipsFadeName);
    }
    _hintBubble = Speechbubble::create();
    if (!_hintBubble) return;
    const Size size = _tutorialBubble ? _tutorialBubble->getContentSize()
                                      : Size(kBubbleWidthShare * w, kBubbleHeightShare * h);
    _hintBubble->setBubbleSize(size);
    const Vec2 avatar = _feedbackAvatar ? _feedbackAvatar->getPosition() : Vec2::ZERO;
    const float avatarHeight = _feedbackAvatar ? _feedbackAvatar->getAvatarSize().height : 0.f;
    const float x = _tutorialBubble ? _tutorialBubble->getPosition().x : avatar.x - size.width / 2.f;
    // Example: an avatar at y 200 and 150 high with a bubble 170 high gives 200 + 90 + 85 = 375.
    _hintBubble->setPosition(Vec2(x, avatar.y + kTipsBubbleRaise * avatarHeight + size.height / 2.f));
    if (engine::Label* label = _hintBubble->getLabel()) {
        label->setScale(kTipsLabelScale);
        label->setString(kTipsText0);
        label->setGlobalZOrder(kTipsLabelZ);
    }
    _hintBubble->setVisible(false);
    if (engine::Node* picture = _hintBubble->getChildByName(Speechbubble::kSpriteName)) {
        picture->setGlobalZOrder(kTipsBubbleZ);
    }
    if (engine::Node* icon = Utils::createNodeWithSprite("icons/continue_icon.png",
                                                         Size(0.f, kContinueIconHeight * size.height),
                                                         Vec2::ANCHOR_MIDDLE)) {
        const Size iconSize = icon->getContentSize();
        icon->setPosition(Vec2(size.width - iconSize.width, iconSize.height));
        Utils::startPulse(icon, kContinuePulse);
        if (engine::Node* picture = icon->getChildByName("sprite")) picture->setGlobalZOrder(kTipsLabelZ);
        _hintBubble->addChild(icon, 10);
    }
    addChild(_hintBubble, avatarZ + 3);
}

void Game1OutOf4::triggerHintTutorial() {
    // The running flag keeps a call that comes back from the progress bar or its dialog from
    // starting another step inside the current one.
    if (!_hintBubble || _hintStepRunning) return;
    _hintStepRunning = true;
    // Shown once: showing again would fade the bubble in anew at every step.
    if (!_hintBubble->isVisible()) _hintBubble->setVisible(true);
    engine::Label* label = _hintBubble->getLabel();
    const Size size = _hintBubble->getContentSize();
    switch (_hintStep) {
        case 0:
            _hintBubble->setScale(0.f);
            _hintBubble->runAction(engine::ScaleTo::create(0.f, 1.f));
            break;
        case 1: {
            if (_nutbar) {
                _nutbar->setFeatureEnabled(true);
                _nutbar->triggerHintTutorial();
            }
            if (!label) break;
            label->setString(kTipsText1);
            // Measured before the line height grows below, since the icon's size and position are
            // based on the normal text height.
            const float labelHeight = Utils::getScaledSizeOfNode(label).height;
            if (engine::Node* icon = Utils::createNodeWithSprite(Nutbar::kWrongPicture,
                                                                 Size(0.f, kXIconHeight * labelHeight),
                                                                 Vec2::ANCHOR_MIDDLE)) {
                const Size iconSize = icon->getContentSize();
                if (engine::Node* lock = Utils::createNodeWithSprite(
                        Nutbar::kLockedPicture, Size(0.f, kXLockShare * iconSize.height), Vec2::ANCHOR_MIDDLE)) {
                    lock->setPosition(Vec2(iconSize.width / 2.f, iconSize.height / 2.f));
                    if (engine::Node* picture = lock->getChildByName("sprite")) picture->setGlobalZOrder(kXLockZ);
                    icon->addChild(lock, 10);
                }
                if (engine::Node* picture = icon->getChildByName("sprite")) picture->setGlobalZOrder(kXIconZ);
                // Example: with a bubble 170 high and text 80 high the icon is 40 high and centred
                // at 85 + 20 = 105. It covers 85 to 125, the upper half of a centred text.
                icon->setPosition(Vec2(kXIconX * size.width, 0.5f * size.height + kXIconLabelShare * labelHeight));
                _hintBubble->addChild(icon, 20, kTipsIconName);
            }
            // Step 2 divides by the same factor to restore the line height, so the two steps must
            // stay paired.
            label->setLineHeight(label->getLineHeight() * kTipsLineFactor);
            break;
        }
        case 2:
            if (engine::Node* icon = _hintBubble->getChildByName(kTipsIconName)) icon->removeFromParent();
            if (label) {
                label->setLineHeight(label->getLineHeight() / kTipsLineFactor);
                label->setString(kTipsText2);
            }
            break;
        case 3:
            if (label) label->setString(kTipsText3);
            // The dialog opens for the question before the current one, which is the one the
            // player has already answered.
            if (_nutbar) _nutbar->openDialog(_pairIndex - 1);
            break;
        default: {
            if (_nutbar) _nutbar->setFeatureEnabled(true);
            Storage::write(kTipsTutorialKey, true);
            if (engine::Node* fade = getChildByName(kTipsFadeName)) {
                fade->stopAllActions();
                fade->runAction(engine::Sequence::create(engine::FadeTo::create(kTipsFadeOut, 0),
                                                         engine::RemoveSelf::create()));
            }
            if (_feedbackAvatar) _feedbackAvatar->setGlobalZOrder(0.f);
            Speechbubble* bubble = _hintBubble;
            // Cleared before _unlockGame is called below, which returns at once while _hintBubble
            // is set. The local pointer is kept for the removal.
            _hintBubble = nullptr;
            bubble->setScale(0.f);
            bubble->removeFromParent();
            _hintTutorialActive = false;
            // The question waits behind the walk-through: free it once the
            // dialog has closed.
            if (_tilesLanded && !_answered) _unlockGame();
            break;
        }
    }
    _hintStepRunning = false;
    _hintStepDone();
}

void Game1OutOf4::_hintStepDone() {
    _hintStepReady = false;
    _hintStep += 1;
    // After step 4 the counter is 5 and no further tap is armed. Before that, the pause of 0.2 s
    // keeps a quick double tap from skipping a step.
    if (_hintStep > kLastTipsStep) return;
    scheduleOnce([this](float) { _hintStepReady = true; }, kTipsStepReady, kTipsReadyKey);
}
