#pragma once
// Fixture of the result screen and progress bar tests: a game scene whose
// round is skipped, so the result screen can be driven with any outcome, at
// any level.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "foundation/Button.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/GameBase.h"
#include "quiz/Nutbar.h"
#include "quiz/ResultScreen.h"
#include "tests/quiz/game_fixture.h"

namespace resulttest {

/// Seconds from startAnimation until the first screen's buttons take touches (five nuts: 4.05 + 0.7 s).
inline constexpr double kFirstScreenSeconds = 5.0;
/// From the continue button until the payout is saved (0.25 s) with a frame to spare.
inline constexpr double kPayoutSeconds = 0.35;
/// From the payout until the next scene runs: at most 0.2 + 5 × 0.8 + 1.6 + 2 s, then the avatar's cycle (3 s at most).
inline constexpr double kLeaveSeconds = 11.0;

/// Pairs in a top-answer round.
inline constexpr int kPairsPerRound = 5;
/// From the fifth pair's end until the first screen's buttons show: a round of
/// right answers with its celebration, and a round without a right answer.
inline constexpr double kCelebrationSeconds = 12.0;
inline constexpr double kNoNutsEndSeconds = 8.0;

/// A top-answer scene that also answers the tips questions.
class TipsScene : public GameBase, public Nutbar::TipsGame {
public:
    TipsScene() = default;
    static TipsScene* create() { return engine::createAutoreleased<TipsScene>(); }

    bool gameFinished() const override { return finished; }
    bool hintTutorialActive() const override { return tutorial; }
    void startHintTutorial() override { ++tutorialStarts; }
    void triggerHintTutorial() override { ++tutorialTriggers; }
    std::string getQuestion(int i) const override { return "Frage " + std::to_string(i); }
    std::string getAnswer(int i) const override { return "Antwort " + std::to_string(i); }
    /// The fifth task answered, as the round marks it.
    void markOver() { _gameOver = true; }

    bool finished = false;
    bool tutorial = false;
    int tutorialStarts = 0;
    int tutorialTriggers = 0;
};

class ResultTest : public gametest::GameRoundTest {
protected:
    explicit ResultTest(GameHarness::Options options = {}) : GameRoundTest(options) {}

    /// The player at the first experience of level (1-54).
    static void setLevel(int level) { User::setXP(level <= 1 ? 0 : User::getXPForLevel(level - 1)); }

    /// A game scene whose round ended with nuts right answers; the result
    /// screen shows its first screen. extras: reward kinds added before it starts.
    ResultScreen* showResult(int nuts, std::initializer_list<SlotGame::ExtraRewards> extras = {}) {
        // Past the overlay, then the countdown held, so the round itself never
        // moves on (no time-out reaches the screen).
        scene = startOpenRound();
        keep = scene;
        scene->pauseTimer();
        ResultScreen* result = scene->getResultScreen();
        EXPECT_NE(result, nullptr);
        result->setInformation(nuts * 100, nuts);
        for (SlotGame::ExtraRewards kind : extras) result->addExtraReward(kind);
        result->toggleDisplay();
        result->startAnimation();
        game.advance(kFirstScreenSeconds);
        return result;
    }

    /// A whole round played through, right or wrong on every pair, up to the
    /// first screen's buttons.
    ResultScreen* playRound(bool right) {
        Storage::write("tutorial_combo", true);
        Storage::write("first_game_done", true);
        scene = startOpenRound();
        keep = scene;
        for (int pair = 0; pair < kPairsPerRound; ++pair) {
            EXPECT_NE(rightTag(scene), 0);
            tapTile(scene, right ? rightTag(scene) : wrongTag(scene));
            game.advance(gametest::kPairSeconds);
        }
        // The celebration, the hand-over and the first screen's entry.
        game.advance(right ? kCelebrationSeconds : kNoNutsEndSeconds);
        ResultScreen* result = scene->getResultScreen();
        EXPECT_TRUE(result->isAnimationStarted());
        EXPECT_EQ(result->getNuts(), right ? kPairsPerRound : 0);
        return result;
    }

    void tapContinue() { EXPECT_TRUE(game.tap("_gameDoneScreen/_buttonGiveUp")); }
    /// Ends a running berry game without a pick, as its end button does.
    static void endBerryGame(ResultScreen* result) {
        if (result->getState() != ResultScreen::STATE_BERRY_GAME) return;
        if (auto* slotGame = result->getChildByName<SlotGame>(ResultScreen::kSlotGameName)) slotGame->quitSlotGame();
    }
    void tapReplay() { EXPECT_TRUE(game.tap("_gameDoneScreen/_buttonOkay")); }

    GameBase* scene = nullptr;
    engine::RefPtr<GameBase> keep;
};

}  // namespace resulttest
