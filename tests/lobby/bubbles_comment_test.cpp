// The squirrel's comment on entering the lobby: which comment shows for which
// energy and round result, the store keys it reads and writes, the joker
// hint every third energy comment, and the tap that closes it.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/AvatarBubble.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// Most of the checks come from one table: for each row the test writes a profile and the store
// flags, creates a bubble, asks checkActionNeeded() whether it speaks and, if so, lets
// setInformations() choose the comment. The result is then compared with the row twice, once as
// text on the bubble and once as keys left in the store. The later tests cover what a single entry
// cannot show: the rhythm over several entries, the bubble sizes, and how the lobby holds, hides
// and closes the comment. They share the store and the simulated clock of the fixture, so profile
// and keys have to be set before a bubble or lobby is created.
constexpr const char* kNoValue = "";

// A row names only what differs from the defaults here, and its designated initialisers must keep
// the order of these fields. The flags expected afterwards are compared in each speaking row, so
// one left out means the flag has to be false.
struct CommentCase {
    const char* name;
    int level;
    int energy;
    // Store before the entry.
    bool lowTold = false;
    bool mediumLowTold = false;
    bool mediumHighTold = false;
    bool goodGame = false;
    int category = -1;  // -1: not stored (read as 1)
    int tipIndex = -1;  // -1: not stored (read as 0)
    // Expected.
    bool speaks = false;
    const char* text = kNoValue;  // exact text; empty: checked by kind below
    bool joke = false;
    bool praise = false;
    bool jokerHint = false;
    // Store after setInformations.
    bool lowAfter = false;
    bool mediumLowAfter = false;
    bool mediumHighAfter = false;
    bool goodGameAfter = false;
    // For this field and the next, -1 means the row does not check the key, unlike the flags
    // above.
    int categoryAfter = -1;
    int tipIndexAfter = -1;
};

// The category counts towards the joker hint. Unset it reads as 1, so joke_at_one_berry leaves 2;
// tip_at_three goes from 0 to 1; joker_hint_every_third starts at 2, shows the hint and returns to
// 0. The hint uses up no tip, so index 7 stays, and it leaves the medium low flag unset. Tips move
// the index on: 4 becomes 5, the last one, 39, wraps to 0, and 57 is out of range, shows "Default"
// and restarts at 0.
const CommentCase kCases[] = {
    {.name = "level1_never", .level = 1, .energy = 1, .goodGame = true, .speaks = false},
    {.name = "joke_at_one_berry", .level = 5, .energy = 1, .speaks = true, .joke = true, .lowAfter = true,
     .categoryAfter = 2},
    {.name = "joke_told_then_praise", .level = 5, .energy = 1, .lowTold = true, .goodGame = true, .speaks = true,
     .praise = true, .lowAfter = true, .goodGameAfter = false},
    {.name = "joke_told_nothing_else", .level = 5, .energy = 1, .lowTold = true, .speaks = false},
    {.name = "tip_at_three", .level = 5, .energy = 3, .category = 0, .tipIndex = 4, .speaks = true,
     .text = "Heute ist ein schöner Tag!", .mediumLowAfter = true, .categoryAfter = 1, .tipIndexAfter = 5},
    {.name = "last_tip_wraps", .level = 5, .energy = 8, .category = 0, .tipIndex = 39, .speaks = true,
     .text = "Vodirov Odurizer braucht die Welt!", .mediumHighAfter = true, .categoryAfter = 1, .tipIndexAfter = 0},
    {.name = "damaged_tip_index", .level = 5, .energy = 8, .category = 0, .tipIndex = 57, .speaks = true,
     .text = "Default", .mediumHighAfter = true, .categoryAfter = 1, .tipIndexAfter = 0},
    {.name = "joker_hint_every_third", .level = 5, .energy = 3, .category = 2, .tipIndex = 7, .speaks = true,
     .jokerHint = true, .mediumLowAfter = false, .categoryAfter = 0, .tipIndexAfter = 7},
    {.name = "eight_told_praise", .level = 5, .energy = 8, .mediumHighTold = true, .goodGame = true, .speaks = true,
     .praise = true, .mediumHighAfter = true},
    {.name = "other_energy_praise", .level = 5, .energy = 5, .goodGame = true, .speaks = true, .praise = true},
    {.name = "other_energy_silent", .level = 5, .energy = 5, .speaks = false},
};

class CommentTableTest : public LobbyTest, public ::testing::WithParamInterface<CommentCase> {};

// Collects the texts for indices 0 to count - 1. The test cannot tell which joke or praise will be
// picked, so it checks membership in this set instead of one exact string.
std::set<std::string> texts(std::string (*get)(int), int count) {
    std::set<std::string> out;
    for (int i = 0; i < count; ++i) out.insert(get(i));
    return out;
}

TEST_P(CommentTableTest, PicksTheCommentAndUpdatesItsKeys) {
    const CommentCase& c = GetParam();
    setProfile({.level = c.level, .energy = c.energy, .maxEnergy = 10});
    // The four flags are written even when false, so each row starts from known values. Category
    // and tip index are written only when the row gives them, because a missing key is a case of
    // its own with its own default.
    Storage::write(AvatarBubble::kEnergyLowKey, c.lowTold);
    Storage::write(AvatarBubble::kEnergyMediumLowKey, c.mediumLowTold);
    Storage::write(AvatarBubble::kEnergyMediumHighKey, c.mediumHighTold);
    Storage::write(AvatarBubble::kGoodGameKey, c.goodGame);
    if (c.category >= 0) Storage::write(AvatarBubble::kCategoryKey, c.category);
    if (c.tipIndex >= 0) Storage::write(AvatarBubble::kEnergyIndexKey, c.tipIndex);

    // The bubble is never added to a parent in this test, so the RefPtr is what holds it until the
    // row is done.
    engine::RefPtr<AvatarBubble> bubble(AvatarBubble::createBubble());
    ASSERT_NE(bubble.get(), nullptr);
    ASSERT_EQ(bubble->checkActionNeeded(), c.speaks);
    // A silent row ends here: setInformations() is not called and the expected store values of
    // that row are not compared.
    if (!c.speaks) return;
    bubble->setInformations();

    // A bubble without a label counts as having empty text, so a missing label shows up in the
    // comparisons below instead of as a null access.
    const std::string text = bubble->getLabel() ? bubble->getLabel()->getString() : std::string();
    EXPECT_EQ(bubble->showsJokerHint(), c.jokerHint);
    if (c.jokerHint) {
        EXPECT_EQ(text, "Verbessere dein Ergebnis!\nNutze Joker!");
        EXPECT_NE(bubble->getChildByName("jokerTime"), nullptr);
        EXPECT_NE(bubble->getChildByName("arrow"), nullptr);
    } else if (c.joke) {
        EXPECT_EQ(texts(&AvatarBubble::getJoke, 6).count(text), 1u) << text;
    } else if (c.praise) {
        EXPECT_EQ(texts(&AvatarBubble::getPraise, 7).count(text), 1u) << text;
    } else {
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(Storage::read(AvatarBubble::kEnergyLowKey, false), c.lowAfter);
    EXPECT_EQ(Storage::read(AvatarBubble::kEnergyMediumLowKey, false), c.mediumLowAfter);
    EXPECT_EQ(Storage::read(AvatarBubble::kEnergyMediumHighKey, false), c.mediumHighAfter);
    EXPECT_EQ(Storage::read(AvatarBubble::kGoodGameKey, false), c.goodGameAfter);
    if (c.categoryAfter >= 0) {
        // The fallback of -1 can never equal an expected value here, since those are 0 or more; a
        // key that was not written therefore fails the check.
        EXPECT_EQ(Storage::read(AvatarBubble::kCategoryKey, -1), c.categoryAfter);
    }
    if (c.tipIndexAfter >= 0) {
        EXPECT_EQ(Storage::read(AvatarBubble::kEnergyIndexKey, -1), c.tipIndexAfter);
    }
}

// The row's name becomes the end of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Comments, CommentTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CommentTest : public LobbyTest {};

// Nothing is stored at first, so the category reads as 1. Entry 1 shows a tip and leaves 2, entry
// 2 shows the hint and leaves 0, entries 3 and 4 count up to 1 and 2, and entry 5 is the hint
// again. Eight entries show the shorter first gap and two full rounds of three.
TEST_F(CommentTest, EverySecondThenEveryThirdEnergyCommentIsTheJokerHint) {
    setProfile({.level = 5, .energy = 3, .maxEnergy = 10});
    std::string hints;
    for (int entry = 1; entry <= 8; ++entry) {
        engine::RefPtr<AvatarBubble> bubble(AvatarBubble::createBubble());
        ASSERT_TRUE(bubble->checkActionNeeded()) << entry;
        bubble->setInformations();
        hints += bubble->showsJokerHint() ? 'J' : '.';
        // The top bar clears the flags once the energy is full again.
        bubble->resetKeys();
    }
    EXPECT_EQ(hints, ".J..J..J");
}

TEST_F(CommentTest, TheTallTipsGetAHigherBubbleAndEveryTextBubbleIsAsWideAsAllowed) {
    const engine::Size normal = AvatarBubble::bubbleSizeForText(AvatarBubble::getTip(1), false);
    const engine::Size longer = AvatarBubble::bubbleSizeForText(AvatarBubble::getTip(7), false);
    const engine::Size tall = AvatarBubble::bubbleSizeForText(AvatarBubble::getTip(0), true);
    EXPECT_FLOAT_EQ(normal.width, 0.85f * DISPLAY_WIDTH);
    EXPECT_FLOAT_EQ(tall.width, normal.width);
    // The tall tip must come out higher than tip 7 by 0.4 * 0.08 = 0.032 of the display width,
    // while both keep to the same width rule.
    EXPECT_NEAR(tall.height - longer.height, 0.4f * 0.08f * DISPLAY_WIDTH, 0.01f);
    EXPECT_TRUE(AvatarBubble::isTallTip(0));
    EXPECT_TRUE(AvatarBubble::isTallTip(20));
    EXPECT_FALSE(AvatarBubble::isTallTip(21));
}

TEST_F(CommentTest, TheLobbyShowsTheCommentAndTheFirstTapAfterHalfASecondClosesIt) {
    setProfile({.level = 5, .energy = 1, .maxEnergy = 10});
    quietEntry();
    Lobby* lobby = showLobby();
    auto* comment = dynamic_cast<AvatarBubble*>(lobby->getAvatarBubble());
    ASSERT_NE(comment, nullptr);
    // The tap takes the comment out of the lobby, and this reference keeps the object alive so its
    // parent can still be read afterwards.
    engine::RefPtr<AvatarBubble> keep(comment);
    EXPECT_EQ(comment->getParent(), lobby);
    // The flag is stored as soon as the comment shows, not when it is closed, so leaving the lobby
    // early does not bring the joke back.
    EXPECT_TRUE(Storage::read(AvatarBubble::kEnergyLowKey, false));

    game.advance(AvatarBubble::kCloseDelay);
    ASSERT_TRUE(comment->isClosable());
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    EXPECT_EQ(comment->getParent(), nullptr) << "closed by the tap";
    EXPECT_EQ(lobby->getAvatarBubble(), nullptr) << "and forgotten by the lobby";
}

TEST_F(CommentTest, AHiddenCommentTakesNoTapAndStaysForWhenItShowsAgain) {
    setProfile({.level = 5, .energy = 1, .maxEnergy = 10});
    quietEntry();
    Lobby* lobby = showLobby();
    auto* comment = dynamic_cast<AvatarBubble*>(lobby->getAvatarBubble());
    ASSERT_NE(comment, nullptr);
    engine::RefPtr<AvatarBubble> keep(comment);
    game.advance(AvatarBubble::kCloseDelay);

    // A round or a panel hides the comment; a tap meanwhile must not close it unseen.
    lobby->removeBubbles();
    ASSERT_FALSE(comment->isVisible());
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    EXPECT_EQ(comment->getParent(), lobby);
    EXPECT_TRUE(comment->isClosable());

    comment->setVisible(true);
    // No time passes between showing the comment again and this tap: the closing delay ran out
    // before it was hidden and does not start anew.
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    EXPECT_EQ(comment->getParent(), nullptr);
}

TEST_F(CommentTest, ATapBeforeHalfASecondLeavesTheCommentOpen) {
    setProfile({.level = 5, .energy = 1, .maxEnergy = 10});
    quietEntry();
    Lobby* lobby = Lobby::create();
    game.director()->replaceScene(lobby);
    // Two frames are enough for the lobby to put up the comment but too short for the closing
    // delay, which is the state this test needs.
    game.frames(2);
    auto* comment = dynamic_cast<AvatarBubble*>(lobby->getAvatarBubble());
    ASSERT_NE(comment, nullptr);
    engine::RefPtr<AvatarBubble> keep(comment);
    ASSERT_FALSE(comment->isClosable());
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    EXPECT_EQ(comment->getParent(), lobby);
}

}  // namespace
}  // namespace lobbytest
