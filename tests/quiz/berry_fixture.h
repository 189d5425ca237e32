#pragma once
// Fixture of the berry game tests: a result screen after a good round, driven
// on to its berry game, and helpers that pick a berry with a known prize.

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/ResultScreen.h"
#include "quiz/SlotGame.h"
#include "tests/quiz/result_fixture.h"

namespace berrytest {

/// From the berry game's start until the berries take taps (headline 1.2 s, pick bubble 0.8 + 0.25 s).
inline constexpr double kBerriesOpenSeconds = 2.3;
/// From a pick until its prize has landed (0.45 + 0.5 + 0.62 s, then 0.17 s shrinking).
inline constexpr double kPrizeSeconds = 1.8;
/// From a pick until the offer's buttons are at rest (2.035 + 0.6 + 0.45 s).
inline constexpr double kOfferSeconds = 3.2;
/// From pressing buy until its coins have landed (at most 0.2 + 1.2 s).
inline constexpr double kBuyFlightSeconds = 1.5;
/// From the landing of the coins until the berries take taps again.
inline constexpr double kBerriesBackSeconds = 0.55;
/// From the last pick until the game ends by itself.
inline constexpr double kAutoEndSeconds = 2.1;

class BerryTest : public resulttest::ResultTest {
protected:
    explicit BerryTest(GameHarness::Options options = {}) : ResultTest(options) {}

    /// A round of nuts right answers at level, past the first screen into the
    /// berry game, whose berries take taps. tutorial: the first berry game.
    SlotGame* openBerryGame(int level, int nuts = 4, bool tutorial = false) {
        setLevel(level);
        Storage::write("first_game_done", true);
        Storage::write("tut_extragame", !tutorial);
        result = showResult(nuts);
        if (tutorial) {
            // The announcement's second step brings the continue button back.
            game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));
            game.advance(0.6);
        }
        tapContinue();
        EXPECT_EQ(result->getState(), ResultScreen::STATE_BERRY_GAME);
        slot = result->getChildByName<SlotGame>(ResultScreen::kSlotGameName);
        EXPECT_NE(slot, nullptr);
        game.advance(kBerriesOpenSeconds);
        return slot;
    }

    /// A seed whose next roll with odds gives kind (none found: 0 and a failure).
    static uint32_t seedFor(const SlotGame::Odds& odds, SlotGame::ExtraRewards kind) {
        for (uint32_t seed = 1; seed < 5000; ++seed) {
            engine::Random::seed(seed);
            if (SlotGame::drawReward(odds) == kind) return seed;
        }
        ADD_FAILURE() << "no seed rolls kind " << kind;
        return 0;
    }

    /// Taps the berry with tag; expected, when given, is forced through the
    /// generator's seed right before the tap.
    void pick(int tag, int expected = -1, bool freePick = true) {
        Button* berry = slot->getBerry(tag);
        ASSERT_NE(berry, nullptr);
        if (expected >= 0) {
            const SlotGame::Odds odds = SlotGame::oddsFor(freePick, User::getLevel(), slot->getFirstPrize());
            engine::Random::seed(seedFor(odds, static_cast<SlotGame::ExtraRewards>(expected)));
        }
        const size_t before = slot->getPrizes().size();
        game.tap(berry->convertToWorldSpace(engine::Vec2::ZERO));
        ASSERT_EQ(slot->getPrizes().size(), before + 1) << "the berry took the tap";
        if (expected >= 0) {
            EXPECT_EQ(slot->getPrizes().back(), expected);
        }
    }

    void tapButton(Button* button) { game.tap(button->convertToWorldSpace(engine::Vec2::ZERO)); }

    ResultScreen* result = nullptr;
    SlotGame* slot = nullptr;
};

}  // namespace berrytest
