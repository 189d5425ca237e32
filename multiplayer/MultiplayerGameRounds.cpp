// The duel's rounds, jokers and end: a pick or the time-out, the judgement
// 0.85 s later, the feedback, the next question 2.41 s after the pick, the
// wait for the opponent and the end sequence.

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Storage.h"
#include "lobby/Achievements.h"
#include "multiplayer/MultiplayerAnswerBox.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "multiplayer/MultiplayerGame.h"
#include "multiplayer/MultiplayerNutbar.h"
#include "multiplayer/MultiplayerQuestion.h"
#include "multiplayer/MultiplayerResultscreen.h"
#include "multiplayer/MultiplayerStartscreen.h"
#include "multiplayer/MultiplayerTimer.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Tile animations after a pick.
constexpr float kPickPause = 0.4f;
// With the 0.4 s pause the tile reaches the centre 0.76 s after the pick, starts to grow at 0.91 s
// and is at full size at 1.26 s. The judgement colours it in the short stop between arriving and
// growing, so a change to any of these values shifts that moment.
constexpr float kToCentre = 0.36f;
constexpr float kToCentreRate = 0.75f;
constexpr float kGrowDelay = 0.15f;
constexpr float kGrowDuration = 0.35f;
constexpr float kGrowScale = 1.4f;
// The losing tiles are gone at 0.4 + 0.02 + 0.3 = 0.72 s, just before the picked one arrives in
// the centre at 0.76 s.
constexpr float kLoserDelay = 0.02f;
constexpr float kLoserShrink = 0.3f;
constexpr int kPickedTileZ = 10;
// Feedback.
constexpr float kRightShrink = 0.5f;
constexpr float kWrongRise = 0.625f;
constexpr float kWrongRiseShare = 0.35f;
constexpr float kCloudAt = 2.025f;
constexpr float kCloudWidthShare = 1.7f;
constexpr float kCloudYShare = 0.33f;
constexpr int kCloudZ = 30;
constexpr float kPanelUnfold = 0.27f;
// The next question's tiles fly in.
constexpr float kFlyInOffset = 1.2f;
// Tiles start in the order upper left, upper right, lower left, lower right, at 0, 0.2, 0.4 and
// 0.6 s. A tile in the lower right thus lands at 0.6 + 0.5 = 1.1 s.
constexpr float kFlyInStep = 0.2f;
constexpr float kFlyInBelowSteps = 2.f;
constexpr float kFlyInMove = 0.5f;
// Delay and scaling together take 0.15 + 0.35 = 0.5 s, the same as kFlyInMove, so a tile reaches
// full size just as it lands.
constexpr float kFlyInScaleDelay = 0.15f;
constexpr float kFlyInScale = 0.35f;
constexpr float kFlyInStartScaleX = 0.85f;
constexpr float kFlyInStartScaleY = 0.95f;
constexpr int kTileZBase = 5;
// Jokers.
constexpr float kFiftyDelay = 0.22f;
constexpr float kFiftyShrink = 0.3f;
constexpr float kFiftyRow = 0.25f;
// The remaining tiles slide into one row only after this, at 0.52 s. They arrive at 0.77 s, and
// _finishFifty() runs at twice this value, 1.04 s, when both movements are over.
constexpr float kFiftyRemoval = kFiftyDelay + kFiftyShrink;
// Marks both the vanishing and the sliding of a 50:50, so that a pick can stop them together
// without touching a tile's other actions.
constexpr int kFiftyTag = 5050;
// The end.
constexpr float kEndMove = 0.55f;
constexpr float kEndAvatarXShare = 0.65f;
constexpr float kEndAvatarYShare = 0.575f;
constexpr float kEndAvatarGrow = 1.15f;
constexpr float kEndAvatarGlobalZ = 2.f;
constexpr float kFallbackInterval = 0.5f;
constexpr int kScreenLock = -1;

// Keys of the round's one-shots; the end stops them all.
constexpr const char* kJudgeKey = "judgeAnswer";
constexpr const char* kFeedbackKey = "startFeedback";
constexpr const char* kNextRoundKey = "updateGameContent";
constexpr const char* kTilesLandedKey = "tilesLanded";
constexpr const char* kCloudKey = "cloudBurst";
constexpr const char* kFiftyDoneKey = "fiftyDone";
constexpr const char* kQuitKey = "quitMultiplayerGame";
constexpr const char* kUnlockKey = "unlockMPGame";
constexpr const char* kWaitCheckKey = "showEndScreen";
constexpr const char* kResultKey = "showResultScreen";
constexpr const char* kFallbackKey = "fallback";

}  // namespace

// --- a pick -----------------------------------------------------------------------------------------

void MultiplayerGame::onTimesUp() {
    // Once the result screen is up, a late time-out is dropped. Otherwise it runs through
    // pickAnswer() under the slot number that stands for no tile.
    if (_resultscreen && _resultscreen->isVisible()) return;
    pickAnswer(_timeoutSlot());
}

// Takes a tile's index or the time-out slot, and at most one answer per question: _answered goes
// up first and comes down only when the next tiles have landed. The index is captured by value for
// _judge() and startFeedback(), which each work out the picked tile and its correctness again.
// Both are keyed one-shots, so _stopRound() can still cancel them.
void MultiplayerGame::pickAnswer(int index) {
    using namespace engine;
    if (!_question || !_matchActive || _ended || _answered || index < 0 || index > _timeoutSlot()) return;
    _answered = true;
    // A 50:50 still under way ends here: its tiles are gone at once, and it unlocks nothing.
    unschedule(kFiftyDoneKey);
    for (MultiplayerAnswerBox* box : _answerBoxes) box->stopAllActionsByTag(kFiftyTag);
    // Stopping the actions by tag also drops the Hide at the end of the shrinking, so the removed
    // tiles are hidden by hand. Without it a half-shrunk tile would travel to the centre with the
    // others. After a finished 50:50 they are hidden already and nothing changes.
    for (MultiplayerAnswerBox* box : _fiftyRemoved) box->setVisible(false);

    const bool timeout = index == _timeoutSlot();
    MultiplayerAnswerBox* picked = timeout ? nullptr : _answerBoxes[static_cast<size_t>(index)];
    if (picked) vn::SoundEngine::play("speechbubble", false, 1.f);
    scheduleOnce([this, index](float) { _judge(index); }, kJudgeDelay, kJudgeKey);
    MultiplayerTimer* timer = _question->getTimer();
    timer->pauseTimer();
    timer->stopTimerSound();

    auto toCentre = [this] {
        return Sequence::create(DelayTime::create(kPickPause),
                                EaseIn::create(MoveTo::create(kToCentre, _boxDestination), kToCentreRate),
                                DelayTime::create(kGrowDelay), ScaleTo::create(kGrowDuration, kGrowScale));
    };
    // Three cases: after a right pick that tile alone goes to the centre and the others shrink;
    // after a wrong pick or a time-out all tiles gather in the centre, the picked one, if there is
    // one, on top.
    const bool right = picked && picked->isAnswerRight();
    for (MultiplayerAnswerBox* box : _answerBoxes) {
        if (box == picked) box->setLocalZOrder(kPickedTileZ);
        if (!picked || box == picked || !right) {
            box->runAction(toCentre());
        } else {
            box->runAction(Sequence::create(DelayTime::create(kPickPause), DelayTime::create(kLoserDelay),
                                            ScaleTo::create(kLoserShrink, 0.f)));
        }
    }
    setButtonsLock(true);
    scheduleOnce([this, index](float) { startFeedback(index); }, kFeedbackDelay, kFeedbackKey);
}

// A time-out counts as a wrong answer here, for the nut bar, the opponent and the streaks. The own
// bar is updated before the result is sent, and no tile is coloured when none was picked.
void MultiplayerGame::_judge(int index) {
    const bool timeout = index == _timeoutSlot();
    MultiplayerAnswerBox* picked = timeout ? nullptr : _answerBoxes[static_cast<size_t>(index)];
    const bool right = picked && picked->isAnswerRight();
    _nutbar->updateProgress(right, PLAYER_OWN);
    if (_protocol) _protocol->sendProgress(right);
    // The answer's counters are one save.
    Storage::Batch counters;
    if (right) {
        Achievements::inc(Achievements::STREAK);
        Achievements::inc(_gameMode == GAMEMODE_QUIZ ? Achievements::STREAK_APP_1 : Achievements::STREAK_APP_0);
        Achievements::inc(_gameMode == GAMEMODE_QUIZ ? Achievements::ANSWERS_APP_1 : Achievements::ANSWERS_APP_0);
    } else {
        // A wrong answer resets the overall streak and the one of the current game mode. The count
        // of right answers and the other mode's streak stay as they are.
        Achievements::set(Achievements::STREAK, 0);
        Achievements::set(_gameMode == GAMEMODE_QUIZ ? Achievements::STREAK_APP_1 : Achievements::STREAK_APP_0, 0);
    }
    if (picked) picked->setBoxState(right ? MultiplayerAnswerBox::BOXSTATE_RIGHT : MultiplayerAnswerBox::BOXSTATE_WRONG);
    setAvatarFeedback(PLAYER_OWN, right ? Avatar::MOOD_POSITIVE : Avatar::MOOD_NEGATIVE);
}

// Clears the answered tiles away and prepares the next round. A right tile shrinks on its own,
// since the others have already gone; after a wrong pick or a time-out all the tiles rise and
// shrink together, and a cloud is set off at their place.
void MultiplayerGame::startFeedback(int index) {
    using namespace engine;
    const bool timeout = index == _timeoutSlot();
    MultiplayerAnswerBox* picked = timeout ? nullptr : _answerBoxes[static_cast<size_t>(index)];
    const float span = kFeedbackSpan;
    if (picked && picked->isAnswerRight()) {
        picked->runAction(Sequence::create(
            DelayTime::create(kFeedbackHold),
            CallFunc::create([picked] { picked->setBoxState(MultiplayerAnswerBox::BOXSTATE_RIGHT); }),
            EaseOut::create(ScaleTo::create(kRightShrink, 0.f), 1.f)));
    } else {
        for (MultiplayerAnswerBox* box : _answerBoxes) {
            const float rise = kWrongRiseShare * box->getContentSize().height;
            // Only the picked tile turns wrong. The others get a delay of 0 s in that place, so
            // that every tile runs the same sequence with the same timing.
            FiniteTimeAction* turn =
                box == picked ? static_cast<FiniteTimeAction*>(CallFunc::create(
                                    [box] { box->setBoxState(MultiplayerAnswerBox::BOXSTATE_WRONG); }))
                              : static_cast<FiniteTimeAction*>(DelayTime::create(0.f));
            box->runAction(Sequence::create(
                DelayTime::create(kFeedbackHold), turn,
                Spawn::create(EaseIn::create(EaseBackOut::create(MoveBy::create(kWrongRise, Vec2(0.f, rise))), 1.f),
                              ScaleTo::create(kWrongRise, 0.f))));
        }
        // Measured now and captured by value, so the cloud's position does not depend on the tiles
        // when the one-shot fires.
        const float tileHeight = _answerBoxes.empty() ? 0.f : _answerBoxes.front()->getContentSize().height;
        scheduleOnce(
            [this, tileHeight](float) {
                FeedbackEffect* cloud = FeedbackEffect::create();
                if (!cloud) return;
                const float width = cloud->getContentSize().width;
                if (width > 0.f) cloud->setScale(kCloudWidthShare * DISPLAY_WIDTH / width);
                cloud->setPosition(_boxDestination + Vec2(0.f, kCloudYShare * tileHeight));
                addChild(cloud, kCloudZ);
                cloud->setType(FeedbackEffect::FeedbackType::CLOUDS);
            },
            kCloudAt, kCloudKey);
    }
    // Left out after the last question, as no new one follows. Otherwise the panel folds flat at
    // the moment updateGameContent() is due, and the clock is reset there, so the new text appears
    // while the panel unfolds.
    if (_round < DuelProtocol::kAnswers - 1) {
        MultiplayerTimer* timer = _question->getTimer();
        _question->runAction(Sequence::create(DelayTime::create(kFeedbackHold), DelayTime::create(2.f * span),
                                              CallFunc::create([this, timer] {
                                                  _question->setScaleX(0.f);
                                                  timer->setCurrentTime(0.f);
                                                  timer->toDefault();
                                              }),
                                              ScaleTo::create(kPanelUnfold, 1.f)));
    }
    scheduleOnce([this](float) { updateGameContent(); }, kFeedbackHold + 2.f * span, kNextRoundKey);
}

// Moves on to the next question, or to the end after the last one. The tiles may be shrunk, hidden
// or shifted by the feedback or a 50:50, so position, visibility, state, order and scale are all
// set afresh before they fly in.
void MultiplayerGame::updateGameContent() {
    using namespace engine;
    ++_round;
    if (_round > DuelProtocol::kAnswers - 1) {
        // The round index stays on the last question, so it remains a valid index for the content
        // while the end is pending.
        _round = DuelProtocol::kAnswers - 1;
        scheduleOnce([this](float) { quitMultiplayerGame(); }, kQuitDelay, kQuitKey);
        return;
    }
    _fiftyRemoved.clear();
    float longest = 0.f;
    for (MultiplayerAnswerBox* box : _answerBoxes) {
        const Vec2 home = box->getInitialPosition();
        const float width = box->getContentSize().width;
        // The side is taken from the tile's home position, not its current one, which the last
        // round has changed. A tile in the left column enters from the left edge, the others from
        // the right.
        const bool left = home.x < _boxDestination.x;
        box->stopAllActions();
        box->setPosition(Vec2(left ? -kFlyInOffset * width : DISPLAY_WIDTH + kFlyInOffset * width, home.y));
        box->setVisible(true);
        box->setBoxState(MultiplayerAnswerBox::BOXSTATE_NEUTRAL);
        box->setLocalZOrder(box->getTag() + kTileZBase);
        box->setScale(kFlyInStartScaleX, kFlyInStartScaleY);
        const float d = (left ? 0.f : 1.f) + (home.y < _boxDestination.y ? kFlyInBelowSteps : 0.f);
        const float delay = d * kFlyInStep;
        // Keeps the landing time of the last tile, whatever the number or order of the tiles, so
        // the one-shot below does not open the question while one is still moving.
        longest = std::max(longest, delay + kFlyInMove);
        box->runAction(Sequence::create(
            DelayTime::create(delay),
            Spawn::create(MoveTo::create(kFlyInMove, home),
                          Sequence::create(DelayTime::create(kFlyInScaleDelay), ScaleTo::create(kFlyInScale, 1.f)))));
    }
    scheduleOnce(
        [this](float) {
            // The match can end while the tiles are in the air; then they must stay locked and the
            // clock must stay paused. Until this point _answered is still true, which also holds
            // back picks and both jokers.
            if (!_matchActive || _ended) return;
            _answered = false;
            setButtonsLock(false);
            _question->getTimer()->unpauseTimer();
        },
        longest, kTilesLandedKey);

    _question->getLabel()->setString(_contentHelper->getQuestion(_round));
    const MultiplayerContentHelper::AnswerList answers = _contentHelper->getAnswers(_round);
    // Stops at the shorter of the two lists, so a question with fewer answers than tiles does not
    // read past its end; the surplus tiles would keep their old text.
    for (size_t i = 0; i < _answerBoxes.size() && i < answers.size(); ++i) {
        _answerBoxes[i]->setAnswer(answers[i].first, answers[i].second);
    }
    if (_fiftyButton) _fiftyButton->unlock(kScreenLock);
}

// --- jokers -----------------------------------------------------------------------------------------

void MultiplayerGame::useBoosterTime() {
    // The stock is read from storage at each use, and is only charged once the question is known
    // to be open. A refused tap costs nothing.
    const int n = Storage::read("boosterTime", 0);
    if (n < 1 || !_question || _answered || !_matchActive) return;
    vn::SoundEngine::play("booster_touch", false, 1.f);
    Storage::write("boosterTime", n - 1);
    _setJokerBadge(kTimeBadgeName, n - 1);
    MultiplayerTimer* timer = _question->getTimer();
    // The time left is added to a full new period and the clock restarts at 0. With a default of
    // 10 s, a maximum of 10 s and 4 s gone, the new maximum is 10 + (10 - 4) = 16 s. This must
    // come before setCurrentTime(0), which would lose the 4 s.
    timer->setMaxTime(timer->getDefaultMaxTime() + (timer->getMaxTime() - timer->getCurrentTime()));
    timer->setCurrentTime(0.f);
    timer->timeAddAnimation();
    timer->stopTimerSound();
    timer->clearTimerFlag();
    if (n == 1) {
        if (_timeButton) _timeButton->setVisible(false);
        if (Node* badge = getChildByName(kTimeBadgeName)) badge->setVisible(false);
    }
}

void MultiplayerGame::useBoosterFifty() {
    using namespace engine;
    const int n = Storage::read("booster5050", 0);
    // A locked first tile stands for a locked board: while a 50:50 runs or tiles are flying in, a
    // second one is refused before anything is charged.
    if (n < 1 || _answerBoxes.empty() || _answerBoxes.front()->isLocked() || _answered || !_matchActive) return;
    if (_gameMode != GAMEMODE_QUIZ) return;
    vn::SoundEngine::play("booster_touch", false, 1.f);
    Storage::write("booster5050", n - 1);
    _setJokerBadge(kFiftyBadgeName, n - 1);
    setButtonsLock(true);

    // One wrong tile goes from each column, drawn among the column's wrong tiles.
    _fiftyRemoved.clear();
    for (const bool leftColumn : {true, false}) {
        std::vector<MultiplayerAnswerBox*> candidates;
        for (MultiplayerAnswerBox* box : _answerBoxes) {
            const bool left = box->getInitialPosition().x < _boxDestination.x;
            // With two tiles per column, the right tile's column has one candidate and the other
            // column has two, so chance decides only in the latter. One tile stays in each column.
            if (left == leftColumn && box->isVisible() && !box->isAnswerRight()) candidates.push_back(box);
        }
        if (candidates.empty()) continue;
        MultiplayerAnswerBox* gone = candidates[static_cast<size_t>(
            engine::Random::randomInt(0, static_cast<int>(candidates.size()) - 1))];
        _fiftyRemoved.push_back(gone);
        Action* away = Sequence::create(DelayTime::create(kFiftyDelay), ScaleTo::create(kFiftyShrink, 0.f), Hide::create());
        away->setTag(kFiftyTag);
        gone->runAction(away);
    }
    // All tiles slide to the middle height but keep their own column. As each column has lost one
    // tile by then, the remaining ones do not cover each other.
    for (MultiplayerAnswerBox* box : _answerBoxes) {
        Action* row = Sequence::create(DelayTime::create(kFiftyRemoval),
                                       MoveTo::create(kFiftyRow, Vec2(box->getInitialPosition().x, _boxDestination.y)));
        row->setTag(kFiftyTag);
        box->runAction(row);
    }
    scheduleOnce([this](float) { _finishFifty(); }, 2.f * kFiftyRemoval, kFiftyDoneKey);
    if (n == 1) {
        if (_fiftyButton) _fiftyButton->setVisible(false);
        if (Node* badge = getChildByName(kFiftyBadgeName)) badge->setVisible(false);
    }
}

void MultiplayerGame::_finishFifty() {
    // A pick, or the end of the match, may have come first; then the tiles must not be unlocked
    // again.
    if (_answered || !_matchActive || _ended) return;
    setButtonsLock(false);
    // One 50:50 per question.
    if (_fiftyButton) _fiftyButton->lock(kScreenLock);
}

// --- the end ----------------------------------------------------------------------------------------

void MultiplayerGame::quitMultiplayerGame() {
    _matchActive = false;
    _showEndScreen();
}

void MultiplayerGame::_showEndScreen() {
    using namespace engine;
    if (_ended || (_resultscreen && _resultscreen->isVisible())) return;
    // With the connection up, the end waits for the opponent's last answer: the round's one-shots
    // stop, the panel shows the waiting text, and this method calls itself again after
    // kWaitCheckInterval. A lost connection or a missing nut bar skips the wait, as nothing more
    // would come.
    if (!_connectionLost && _nutbar && !_nutbar->isEnemyFinished()) {
        _stopRound();
        if (_waitCircle) _waitCircle->setVisible(true);
        if (_question) {
            _question->getLabel()->setString(kWaitingText);
            _question->getClock()->setVisible(false);
            _question->getTimer()->setVisible(false);
            _question->getTimer()->pauseTimer();
        }
        for (const char* name : {kFiftyButtonName, kTimeButtonName, kFiftyBadgeName, kTimeBadgeName}) {
            if (Node* node = getChildByName(name)) node->setVisible(false);
        }
        setButtonsLock(true);
        scheduleOnce([this](float) { _showEndScreen(); }, kWaitCheckInterval, kWaitCheckKey);
        return;
    }
    _runEndSequence();
}

void MultiplayerGame::_stopRound() {
    for (const char* key : {kJudgeKey, kFeedbackKey, kNextRoundKey, kTilesLandedKey, kFiftyDoneKey, kQuitKey, kUnlockKey}) {
        unschedule(key);
    }
}

// Runs every half second once the end has begun, so a tile or panel that some late action brings
// back disappears again.
void MultiplayerGame::_keepEndStill() {
    for (MultiplayerAnswerBox* box : _answerBoxes) {
        box->stopAllActions();
        box->lock(kScreenLock);
        box->setVisible(false);
    }
    if (_question) {
        _question->stopAllActions();
        _question->setVisible(false);
    }
}

void MultiplayerGame::_runEndSequence() {
    using namespace engine;
    // Set before anything else, so that another call of _showEndScreen() returns at once and the
    // sequence, with its counters, is not started twice from there.
    _ended = true;
    _matchActive = false;
    _stopRound();
    unschedule(kWaitCheckKey);
    if (_protocol) _protocol->matchEnded();
    if (_question) _question->getTimer()->stopTimerSound();
    schedule([this](float) { _keepEndStill(); }, kFallbackInterval, Scheduler::REPEAT_FOREVER, kFallbackInterval,
             kFallbackKey);
    if (_waitCircle) _waitCircle->setVisible(false);
    if (_startscreen) _startscreen->setVisible(false);
    for (MultiplayerAnswerBox* box : _answerBoxes) {
        box->stopAllActions();
        box->lock(kScreenLock);
        box->setVisible(false);
    }
    if (_question) _question->runAction(ScaleTo::create(kEndMove, 0.f, 1.f));
    for (const char* name : {kFiftyButtonName, kTimeButtonName, kFiftyBadgeName, kTimeBadgeName}) {
        if (Node* node = getChildByName(name)) node->setVisible(false);
    }
    if (_nutbar) _nutbar->runAction(MoveBy::create(kEndMove, Vec2(0.f, 2.f * _nutbar->getContentSize().height)));

    const float y = kEndAvatarYShare * DISPLAY_HEIGHT;
    for (Avatar* avatar : {_playerAvatar, _enemyAvatar}) {
        if (!avatar) continue;
        const float side = avatar == _playerAvatar ? -1.f : 1.f;
        // The avatars meet around the middle, each 0.65 of its own width away from it: with a
        // width of 200 the centres lie 130 to the left and right. They wait 0.55 s for the panel
        // and nut bar to leave, then move for another 0.55 s.
        const float x = DISPLAY_WIDTH / 2.f + side * kEndAvatarXShare * avatar->getAvatarSize().width;
        avatar->stopAllActions();
        avatar->runAction(Sequence::create(
            DelayTime::create(kEndMove),
            Spawn::create(MoveTo::create(kEndMove, Vec2(x, y)), ScaleBy::create(kEndMove, kEndAvatarGrow)),
            CallFunc::create([avatar] { avatar->setGlobalZOrder(kEndAvatarGlobalZ); })));
    }

    scheduleOnce(
        [this](float) {
            if (!_resultscreen) return;
            _resultscreen->setVisible(true);
            // Decided when the screen opens, not when the end begins, so a connection lost in
            // between still counts. Both sides then get the same fixed points instead of their
            // right answers.
            if (_connectionLost || !_nutbar) {
                _resultscreen->setPoints(DuelPayout::kLostPoints, DuelPayout::kLostPoints);
            } else {
                _resultscreen->setPoints(_nutbar->getAnswersRight(PLAYER_OWN), _nutbar->getAnswersRight(PLAYER_OPPONENT));
            }
            _resultscreen->startAnimation();
        },
        kResultScreenDelay, kResultKey);
    Storage::Batch counters;
    Achievements::inc(Achievements::MPGAMES);
    Achievements::inc(Achievements::LEADER_MPGAMES);
}
