// The berry game: the prize table and its odds over seeded rolls, each prize
// in the save file, the bought pick (price, lock, effect), the automatic end,
// the tutorial and the way back into the result screen's payout.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "quiz/GameBase.h"
#include "tests/quiz/berry_fixture.h"

namespace berrytest {
namespace {

using Kind = SlotGame::ExtraRewards;

// --- the reward table ------------------------------------------------------------------------------

struct OddsCase {
    // Becomes part of the test's name through the generator below, so it must be unique and hold
    // only letters, digits and underscores.
    const char* name;
    bool freePick;
    int level;
    // An int rather than a Kind, since a free pick has NO_PRIZE_YET here. For a bought pick it
    // selects the odds.
    int firstPrize;
    // Percentages that add up to 100 in each case. The share for nothing is not passed in
    // anywhere; it is compared with what Odds works out itself.
    int berry, joker, coins, nothing;
};

class BerryOddsTest : public ::testing::TestWithParam<OddsCase> {};

// Compares the table first and then the draw, so a failure shows whether the percentages or their
// use in the roll went wrong.
TEST_P(BerryOddsTest, TableAndSeededRollsAgree) {
    const OddsCase& c = GetParam();
    const SlotGame::Odds odds = SlotGame::oddsFor(c.freePick, c.level, c.firstPrize);
    EXPECT_EQ(odds.berry, c.berry);
    EXPECT_EQ(odds.joker, c.joker);
    EXPECT_EQ(odds.coins, c.coins);
    EXPECT_EQ(odds.nothing(), c.nothing);

    // d takes 101 values: coins get one more than their percentage.
    std::map<Kind, double> expected{{Kind::NOTHING, c.nothing / 101.0},
                                    {Kind::BERRY_BONUS, c.berry / 101.0},
                                    {Kind::COINS, (c.coins + 1) / 101.0},
                                    {Kind::JOKER_5050, c.joker / 202.0},
                                    {Kind::JOKER_TIME, c.joker / 202.0}};
    // The fixed seed gives the same rolls on every run, so the tolerance below cannot fail now and
    // then by chance.
    engine::Random::seed(1234u);
    // With 40000 rolls the standard deviation of a share is at most 0.0025, so the tolerance of
    // 0.01 leaves four of them.
    constexpr int kRolls = 40000;
    std::map<Kind, int> seen;
    for (int i = 0; i < kRolls; ++i) ++seen[SlotGame::drawReward(odds)];
    int total = 0;
    for (const auto& [kind, count] : seen) {
        ASSERT_TRUE(expected.count(kind)) << "unexpected kind " << kind;
        total += count;
    }
    EXPECT_EQ(total, kRolls);
    for (const auto& [kind, share] : expected) {
        // Indexing adds a 0 for a kind that was not rolled, which is the wanted count. For level
        // 1, coins should come near 31/101 = 0.307 and each joker near 60/202 = 0.297.
        const double got = static_cast<double>(seen[kind]) / kRolls;
        EXPECT_NEAR(got, share, 0.01) << "kind " << kind;
        // The tolerance alone would let about 400 rolls of an impossible kind pass, so a share of
        // 0 is checked exactly.
        if (share == 0.0) {
            EXPECT_EQ(seen[kind], 0) << "kind " << kind << " can never come";
        }
    }
}

// The free levels come in pairs around each change of the table: 5/6, 13/14, 23/24 and 33/34. The
// bought cases depend on the first prize instead; after coins at level 10 and after nothing at
// level 40 the odds are the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, BerryOddsTest,
    ::testing::Values(OddsCase{"FreeLevel1", true, 1, SlotGame::NO_PRIZE_YET, 10, 60, 30, 0},
                      OddsCase{"FreeLevel5", true, 5, SlotGame::NO_PRIZE_YET, 10, 60, 30, 0},
                      OddsCase{"FreeLevel6", true, 6, SlotGame::NO_PRIZE_YET, 20, 60, 10, 10},
                      OddsCase{"FreeLevel13", true, 13, SlotGame::NO_PRIZE_YET, 20, 60, 10, 10},
                      OddsCase{"FreeLevel14", true, 14, SlotGame::NO_PRIZE_YET, 20, 50, 10, 20},
                      OddsCase{"FreeLevel23", true, 23, SlotGame::NO_PRIZE_YET, 20, 50, 10, 20},
                      OddsCase{"FreeLevel24", true, 24, SlotGame::NO_PRIZE_YET, 20, 40, 10, 30},
                      OddsCase{"FreeLevel33", true, 33, SlotGame::NO_PRIZE_YET, 20, 40, 10, 30},
                      OddsCase{"FreeLevel34", true, 34, SlotGame::NO_PRIZE_YET, 20, 30, 10, 40},
                      OddsCase{"FreeLevel54", true, 54, SlotGame::NO_PRIZE_YET, 20, 30, 10, 40},
                      OddsCase{"BoughtAfterBerry", false, 10, Kind::BERRY_BONUS, 0, 65, 35, 0},
                      OddsCase{"BoughtAfterCoins", false, 10, Kind::COINS, 30, 50, 20, 0},
                      OddsCase{"BoughtAfterNothing", false, 40, Kind::NOTHING, 30, 50, 20, 0}),
    [](const ::testing::TestParamInfo<OddsCase>& info) { return std::string(info.param.name); });

TEST(BerryRoll, EdgesOfTheRoll) {
    for (bool freePick : {true, false}) {
        for (int level : {1, 5, 6, 14, 24, 34, 54}) {
            for (int first : {static_cast<int>(Kind::BERRY_BONUS), static_cast<int>(Kind::COINS)}) {
                const SlotGame::Odds odds = SlotGame::oddsFor(freePick, level, first);
                // The percentages cover rolls 0 to 99 only, so 100 lies beyond all of them and
                // falls to coins whatever the table says.
                EXPECT_EQ(SlotGame::rewardForRoll(odds, 100, 0), Kind::COINS) << "a roll of 100 is always coins";
                EXPECT_EQ(SlotGame::rewardForRoll(odds, 100, 1), Kind::COINS);
            }
        }
    }
    // The shares are laid out in the order nothing, berry, joker, coins. Here nothing is empty,
    // berry takes 0 to 9, joker 10 to 69 and coins 70 to 100.
    const SlotGame::Odds low = SlotGame::oddsFor(true, 5, SlotGame::NO_PRIZE_YET);
    const SlotGame::Odds top = SlotGame::oddsFor(true, 34, SlotGame::NO_PRIZE_YET);
    const SlotGame::Odds afterBerry = SlotGame::oddsFor(false, 20, Kind::BERRY_BONUS);
    for (int d = 0; d <= 100; ++d) {
        EXPECT_NE(SlotGame::rewardForRoll(low, d, 0), Kind::NOTHING) << d;
        // Nothing has 40 percent at this level, so 39 is the last losing roll and 40 the first
        // that wins.
        EXPECT_EQ(SlotGame::rewardForRoll(top, d, 0) == Kind::NOTHING, d < 40) << d;
        EXPECT_NE(SlotGame::rewardForRoll(afterBerry, d, 1), Kind::BERRY_BONUS) << d;
    }
    // The second draw only parts the jokers.
    EXPECT_EQ(SlotGame::rewardForRoll(low, 10, 0), Kind::JOKER_5050);
    EXPECT_EQ(SlotGame::rewardForRoll(low, 10, 1), Kind::JOKER_TIME);
    // The second draw is 1 in this check and the next, yet changes neither result: 9 is the last
    // berry roll and 70 the first for coins.
    EXPECT_EQ(SlotGame::rewardForRoll(low, 9, 1), Kind::BERRY_BONUS);
    EXPECT_EQ(SlotGame::rewardForRoll(low, 70, 1), Kind::COINS);
}

// --- prizes in the save file ------------------------------------------------------------------------

struct PrizeCase {
    const char* name;
    Kind kind;
    int coins;  // change of the balance
    // The counter's value after the pick, not a difference; the test sets both joker counters to 0
    // first.
    int fifty;
    int time;
    // The berry prize leaves the balance and jokers alone. It is noted on the result screen and
    // turns into experience only at the payout.
    bool berryBonus;
};

// BerryTest already derives from the gtest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second copy of that base.
class BerryPrizeTest : public BerryTest, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(BerryPrizeTest, EachPrizeReachesTheSaveFile) {
    const PrizeCase& c = GetParam();
    // Both counters start at 0 so that the badges have no joker to count until the prize arrives.
    Storage::write(SlotGame::k5050CountKey, 0);
    Storage::write(SlotGame::kTimeCountKey, 0);
    openBerryGame(8);
    // Read once the berry game is open, so that only the prize itself shows in the difference.
    const int coins0 = User::getCoins();
    pick(1, c.kind);
    game.advance(kPrizeSeconds);
    EXPECT_EQ(User::getCoins() - coins0, c.coins);
    EXPECT_EQ(Storage::read(SlotGame::k5050CountKey, 0), c.fifty);
    EXPECT_EQ(Storage::read(SlotGame::kTimeCountKey, 0), c.time);
    EXPECT_EQ(result->isBonusEarned(ResultScreen::kBerrySlot), c.berryBonus);
    // For prizes that are not jokers the name is unused, so it does not matter that it falls to
    // the time badge.
    const char* badgeName = c.kind == Kind::JOKER_5050 ? GameBase::kBadge5050Name : GameBase::kBadgeTimeName;
    if (c.kind == Kind::JOKER_5050 || c.kind == Kind::JOKER_TIME) {
        auto* label = scene->getChildByName(badgeName)->getChildByName<engine::Label>("label");
        EXPECT_EQ(label->getString(), "1") << "a badge showing '+' counts the new joker";
    }
    if (Navi* navi = scene->getNavi()) {
        EXPECT_EQ(navi->getCoinsDisplayAmount(), User::getCoins());
    }

    // End the game: the payout carries the berry bonus as 5 experience.
    game.advance(kOfferSeconds - kPrizeSeconds);
    const int xp0 = User::getXP();
    // Taken after the prize was credited, so the payout is measured alone: 1 coin, even when the
    // prize was 5 coins.
    const int paidCoins0 = User::getCoins();
    tapButton(slot->getCancelButton());
    EXPECT_TRUE(slot->hasEnded());
    EXPECT_EQ(result->getState(), ResultScreen::STATE_SECOND);
    game.advance(resulttest::kPayoutSeconds);
    ASSERT_TRUE(result->isPaidOut());
    EXPECT_EQ(User::getXP() - xp0, 10 + (c.berryBonus ? 5 : 0));
    EXPECT_EQ(User::getCoins() - paidCoins0, 1);

    // Everything is in the file, not only in memory.
    const int coins = User::getCoins();
    const int xp = User::getXP();
    // Both refer to the scene of the running game, so they are cleared before the restart replaces
    // it.
    keep = nullptr;
    scene = nullptr;
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(User::getCoins(), coins);
    EXPECT_EQ(User::getXP(), xp);
    EXPECT_EQ(Storage::read(SlotGame::k5050CountKey, 0), c.fifty);
    EXPECT_EQ(Storage::read(SlotGame::kTimeCountKey, 0), c.time);
}

// Each row changes one value and keeps the others at zero, so a prize that also credits something
// else fails.
INSTANTIATE_TEST_SUITE_P(Prizes, BerryPrizeTest,
                         ::testing::Values(PrizeCase{"Berry", Kind::BERRY_BONUS, 0, 0, 0, true},
                                           PrizeCase{"Coins", Kind::COINS, 5, 0, 0, false},
                                           PrizeCase{"Joker5050", Kind::JOKER_5050, 0, 1, 0, false},
                                           PrizeCase{"JokerTime", Kind::JOKER_TIME, 0, 0, 1, false},
                                           PrizeCase{"Nothing", Kind::NOTHING, 0, 0, 0, false}),
                         [](const ::testing::TestParamInfo<PrizeCase>& info) { return std::string(info.param.name); });

// --- the bought pick ---------------------------------------------------------------------------------

TEST_F(BerryTest, ABoughtPickCostsThreeCoinsOnceAndIsMadeBeforeTheEnd) {
    // Enough for the price of 3, leaving 7; a second payment would show as 4.
    User::setCoins(10);
    openBerryGame(8);
    // Forced to the berry bonus because the bought pick then has a berry share of 0, which lets
    // the later pick go unforced.
    pick(0, Kind::BERRY_BONUS);
    EXPECT_EQ(slot->getFirstPrize(), Kind::BERRY_BONUS);
    game.advance(kOfferSeconds);
    Button* buy = slot->getBuyButton();
    Button* end = slot->getCancelButton();
    ASSERT_TRUE(buy->isVisible());
    EXPECT_FALSE(buy->isLocked());

    tapButton(buy);
    EXPECT_EQ(User::getCoins(), 7) << "paid at the press";
    EXPECT_TRUE(slot->isBuying());
    EXPECT_TRUE(buy->isLockedBy(SlotGame::kLockId));
    EXPECT_TRUE(end->isLockedBy(SlotGame::kLockId));
    // Taps while the coins fly: no second payment, no end.
    tapButton(buy);
    // The direct press is tried besides the tap, so that the refusal is not checked through touch
    // handling alone.
    buy->trigger();
    tapButton(end);
    end->trigger();
    EXPECT_EQ(User::getCoins(), 7);
    EXPECT_FALSE(slot->hasEnded());
    EXPECT_EQ(result->getState(), ResultScreen::STATE_BERRY_GAME);

    game.advance(kBuyFlightSeconds);
    EXPECT_FALSE(slot->isBuying());
    // Counts all picks allowed so far, not those left: the free one, already used, plus the one
    // just paid for.
    EXPECT_EQ(slot->getFreeTrys(), 2);
    EXPECT_FALSE(buy->isLocked()) << "the buy button is free again once the coins are in";
    // The paid pick is still open: another press buys nothing, the end waits.
    buy->trigger();
    // A paid pick must not be lost, so the game cannot be ended between the landing of the coins
    // and the pick.
    end->trigger();
    EXPECT_EQ(User::getCoins(), 7);
    EXPECT_EQ(slot->getFreeTrys(), 2);
    EXPECT_FALSE(slot->hasEnded());

    game.advance(kBerriesBackSeconds);
    // Of three berries one is gone; the remaining two take taps again only after this further
    // wait.
    ASSERT_EQ(slot->getBerries().size(), 2u);
    EXPECT_FALSE(slot->getBerries().front()->isLocked());
    pick(2);
    EXPECT_NE(slot->getPrizes().back(), Kind::BERRY_BONUS) << "no second berry bonus";
    EXPECT_EQ(slot->getBerries().size(), 1u);
    // One berry is left over, but no further pick is on offer. The game still stays open until the
    // prize has been shown, then closes within the 2.1 s below.
    EXPECT_FALSE(slot->hasEnded());
    game.advance(kAutoEndSeconds);
    EXPECT_TRUE(slot->hasEnded()) << "the last pick ends the game by itself";
    EXPECT_EQ(result->getState(), ResultScreen::STATE_SECOND);
    EXPECT_FALSE(slot->isVisible());
    game.advance(resulttest::kPayoutSeconds);
    EXPECT_TRUE(result->isPaidOut());
}

TEST_F(BerryTest, TooFewCoinsLeaveTheOfferAsItIs) {
    // One coin short of the price.
    User::setCoins(2);
    openBerryGame(8);
    // Needs a level above 5: in the lower table nothing has a share of 0, and seedFor would find
    // no seed for it.
    pick(0, Kind::NOTHING);
    game.advance(kOfferSeconds);
    tapButton(slot->getBuyButton());
    // Waits as long as a paid purchase would take, so that a pick granted late would be noticed
    // too.
    game.advance(kBuyFlightSeconds);
    EXPECT_EQ(User::getCoins(), 2);
    EXPECT_EQ(slot->getFreeTrys(), 1);
    EXPECT_FALSE(slot->getBuyButton()->isLocked());
    EXPECT_FALSE(slot->getCancelButton()->isLocked());
    EXPECT_EQ(slot->getBerries().size(), 2u);
    EXPECT_TRUE(slot->getBerries().front()->isLocked()) << "no pick without paying";
    tapButton(slot->getCancelButton());
    EXPECT_TRUE(slot->hasEnded());
    EXPECT_EQ(result->getState(), ResultScreen::STATE_SECOND);
    // The end runs once, whatever presses it again.
    slot->getCancelButton()->trigger();
    slot->quitSlotGame();
    game.advance(resulttest::kPayoutSeconds);
    EXPECT_TRUE(result->isPaidOut());
}

TEST_F(BerryTest, ACoinPrizeAddsExactlyFiveCoinsAndLands) {
    // Starting from zero, the balance can be compared with the prize directly.
    User::setCoins(0);
    openBerryGame(4);
    pick(2, Kind::COINS);
    EXPECT_EQ(User::getCoins(), SlotGame::kCoinPrize) << "saved with the roll";
    EXPECT_NE(slot->getChildByName(SlotGame::kResultIconName), nullptr) << "the icon flies";
    game.advance(kPrizeSeconds);
    EXPECT_EQ(slot->getChildByName(SlotGame::kResultIconName), nullptr) << "and is gone once it has landed";
    // The amount was credited at the pick, so the landing of the icon is only for show and must
    // not add it a second time.
    EXPECT_EQ(User::getCoins(), SlotGame::kCoinPrize);
    game.advance(kOfferSeconds - kPrizeSeconds);
    auto* label = slot->getResultBubble()->getLabel();
    EXPECT_EQ(label->getString(), SlotGame::kMoreText);
}

TEST_F(BerryTest, BerriesWaitForTheirEntryAndAPickedBerryIsGone) {
    // Sets the round up by hand, because openBerryGame() already waits until the berries are open
    // and would skip the entry checked here.
    setLevel(8);
    Storage::write("first_game_done", true);
    Storage::write("tut_extragame", true);
    result = showResult(5);
    tapContinue();
    slot = result->getChildByName<SlotGame>(ResultScreen::kSlotGameName);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isVisible());
    game.advance(1.0);
    for (Button* berry : slot->getBerries()) EXPECT_TRUE(berry->isLocked()) << "still flying in";
    game.advance(kBerriesOpenSeconds - 1.0);
    for (Button* berry : slot->getBerries()) EXPECT_FALSE(berry->isLocked());
    pick(1);
    // The picked berry can still be fetched by its tag but is hidden, while getBerries() lists
    // only those left, hence the 2 at the end.
    EXPECT_FALSE(slot->getBerry(1)->isVisible());
    for (Button* berry : slot->getBerries()) EXPECT_TRUE(berry->isLocked()) << "one pick at a time";
    // A second pick without paying is refused, also when pressed directly.
    slot->getBerry(0)->trigger();
    // Without a purchase a single pick is allowed, so the direct press must leave the count at 1.
    EXPECT_EQ(slot->getPicksMade(), 1);
    EXPECT_EQ(slot->getBerries().size(), 2u);
}

// --- the tutorial ------------------------------------------------------------------------------------

TEST_F(BerryTest, TheFirstBerryGameTeachesWithTheBerryBonus) {
    openBerryGame(4, 4, true);
    ASSERT_TRUE(slot->isTutorial());
    Speechbubble* tut = slot->getTutorialBubble();
    ASSERT_NE(tut, nullptr);
    EXPECT_NE(slot->getPickBubble()->getChildByName(SlotGame::kTutorialIconsName), nullptr);
    // Whatever the generator says, the first pick is the berry bonus.
    const uint32_t seed = seedFor(SlotGame::oddsFor(true, 4, SlotGame::NO_PRIZE_YET), Kind::COINS);
    // seedFor() has already used up the roll it tested, so the generator is seeded again to make
    // coins the next result.
    engine::Random::seed(seed);
    // No expected prize is passed, since that would reseed the generator and undo the setup for
    // coins.
    pick(0);
    EXPECT_EQ(slot->getPrizes().back(), Kind::BERRY_BONUS);
    EXPECT_TRUE(result->isBonusEarned(ResultScreen::kBerrySlot));
    game.advance(kOfferSeconds);
    EXPECT_TRUE(tut->isVisible());
    // By now the buttons would be at rest in a normal game; a scale of 0 shows that the tutorial
    // holds them back.
    EXPECT_FLOAT_EQ(slot->getBuyButton()->getScaleX(), 0.f) << "the offer waits for the tap";

    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    game.advance(1.5);
    EXPECT_FALSE(tut->isVisible());
    EXPECT_EQ(slot->getPickBubble()->getChildByName(SlotGame::kTutorialIconsName), nullptr);
    EXPECT_EQ(slot->getPickBubble()->getLabel()->getString(), SlotGame::kPickText);
    // The tap closes the tutorial bubble and lets the held-back offer appear, so from here the
    // game runs like any other.
    EXPECT_FLOAT_EQ(slot->getBuyButton()->getScaleX(), 1.f);
    EXPECT_EQ(slot->getResultBubble()->getLabel()->getString(), SlotGame::kMoreText);
    tapButton(slot->getCancelButton());
    game.advance(resulttest::kPayoutSeconds);
    EXPECT_TRUE(result->isPaidOut());
    // openBerryGame() stored false for this test, so reading true shows that the finished tutorial
    // was recorded and will not start again.
    EXPECT_TRUE(Storage::read("tut_extragame", false));
}

}  // namespace
}  // namespace berrytest
