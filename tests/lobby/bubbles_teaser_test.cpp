// The level teasers: which levels have pages, the pages in order through the
// lobby's taps, the pauses between taps, the trial looks that never reach
// the store, and pages that keep nothing of the page before.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/AvatarBubble.h"
#include "lobby/TeaserBubble.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// The tests reach the teaser in two ways: some create the bubble alone and ask or step it
// directly, others let the lobby show it and turn its pages by taps at this point. A teaser is due
// while the key of its level is false, and closing the last page sets it to true. Between two taps
// the clock has to move on by the matching delay, or the tap is ignored. Where a test looks at the
// teaser after it has closed, it holds its own reference.
const engine::Vec2 kAnywhere(10.f, 10.f);

class TeaserTest : public LobbyTest {
protected:
    // Gives null when the lobby has no teaser or its bubble is of another type, so a single check
    // covers both.
    TeaserBubble* teaserOf(Lobby* lobby) { return dynamic_cast<TeaserBubble*>(lobby->getTeaserBubble()); }
    std::string text(TeaserBubble* teaser) { return teaser->getLabel() ? teaser->getLabel()->getString() : ""; }
};

TEST_F(TeaserTest, PagesPerLevel) {
    const std::map<int, int> pages = {{2, 2},  {3, 3},  {4, 1},  {5, 2},  {6, 3},  {7, 3},  {8, 2},
                                      {9, 1},  {10, 1}, {11, 2}, {14, 2}, {18, 1}, {23, 2}, {25, 4},
                                      {32, 2}, {36, 3}, {42, 3}};
    // Goes through the levels between the listed ones as well, so a page added to an unlisted
    // level fails. The function gives the index of the last page, not the count: level 5 has 2
    // pages and gives 1, and a level without pages gives -1.
    for (int level = 0; level <= 50; ++level) {
        const auto found = pages.find(level);
        EXPECT_EQ(TeaserBubble::lastStepForLevel(level), found == pages.end() ? -1 : found->second - 1) << level;
    }
}

// Asking checkActionNeeded() is not a pure question: when a teaser is due it also clears the
// stored praise. Both outcomes are needed, since clearing it on level 12 would lose the praise
// with nothing shown instead.
TEST_F(TeaserTest, ALevelWithoutPagesShowsNothingAndKeepsThePraise) {
    setProfile({.level = 12, .energy = 5});
    Storage::write(AvatarBubble::kGoodGameKey, true);
    engine::RefPtr<TeaserBubble> teaser(TeaserBubble::createBubble());
    EXPECT_FALSE(teaser->checkActionNeeded());
    EXPECT_TRUE(Storage::read(AvatarBubble::kGoodGameKey, false));

    setProfile({.level = 5, .energy = 5});
    engine::RefPtr<TeaserBubble> due(TeaserBubble::createBubble());
    EXPECT_TRUE(due->checkActionNeeded());
    // The fallback is true, so this passes only if false was really stored; a key that is merely
    // absent would fail.
    EXPECT_FALSE(Storage::read(AvatarBubble::kGoodGameKey, true)) << "the teaser speaks instead";
}

TEST_F(TeaserTest, PagesInOrderOneTapPerPauseThenGoneAndRemembered) {
    setProfile({.level = 5, .energy = 5});
    quietEntry();
    // Written after quietEntry(), so this level's teaser is due whatever the quiet set-up stored
    // before.
    Storage::write(TeaserBubble::keyForLevel(5), false);
    Storage::write(AvatarBubble::kGoodGameKey, true);
    Lobby* lobby = Lobby::create();
    game.director()->replaceScene(lobby);
    // Only two frames pass, so the first tap below still falls inside the opening pause.
    game.frames(2);
    TeaserBubble* teaser = teaserOf(lobby);
    ASSERT_NE(teaser, nullptr);
    engine::RefPtr<TeaserBubble> keep(teaser);
    EXPECT_EQ(lobby->getAvatarBubble(), nullptr) << "no praise beside the teaser";
    EXPECT_EQ(text(teaser), "Du willst Extra - \nfür richtige Antworten?!");
    EXPECT_NE(teaser->getContent()->getChildByName(TeaserBubble::kNextIconName), nullptr);

    game.tap(kAnywhere);
    EXPECT_EQ(teaser->getCurrentStep(), 0) << "taps wait 0.5 s after the set-up";
    game.advance(TeaserBubble::kFirstCloseDelay);
    game.tap(kAnywhere);
    EXPECT_EQ(teaser->getCurrentStep(), 1);
    EXPECT_FALSE(teaser->getLabel()->isVisible()) << "the second page is pictures only";
    EXPECT_EQ(teaser->getContent()->getChildrenCount(), 4u);
    game.tap(kAnywhere);
    EXPECT_EQ(teaser->getCurrentStep(), 1) << "one page per 0.45 s";

    game.advance(TeaserBubble::kStepCloseDelay);
    game.tap(kAnywhere);
    // The lobby lets go of the teaser within the tap itself, while the node's removal from its
    // parent is only expected after the next frames.
    EXPECT_EQ(lobby->getTeaserBubble(), nullptr);
    game.frames(2);
    EXPECT_EQ(teaser->getParent(), nullptr);
    EXPECT_TRUE(Storage::read(TeaserBubble::keyForLevel(5), false));
    EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLocked());

    Lobby* again = showLobby();
    EXPECT_EQ(again->getTeaserBubble(), nullptr) << "each level's teaser shows once";
}

// Levels 3 and 25 each have a page on which a second squirrel tries on an outfit. The stored
// outfit must stay the same while the panel is open and after it has gone.
TEST_F(TeaserTest, TheTrialLooksNeverReachTheStore) {
    for (const int level : {3, 25}) {
        SCOPED_TRACE(level);
        setProfile({.level = level, .energy = 5});
        quietEntry();
        Storage::write(TeaserBubble::keyForLevel(level), false);
        // The stored outfit differs from the trial looks so that a leak would be noticed: body 2
        // against 11, face 3 against 7 or 10. The last item is 1 in the store and in the level 3
        // look, so only level 25 tells them apart there.
        Storage::write(Avatar::kBodyKey, 2);
        Storage::write(Avatar::kHatKey, Avatar::kNoItem);
        Storage::write(Avatar::kFaceKey, 3);
        Storage::write(Avatar::kOtherKey, 1);
        Lobby* lobby = showLobby();
        TeaserBubble* teaser = teaserOf(lobby);
        ASSERT_NE(teaser, nullptr);
        // The panel is page 1 of level 3 and page 2 of level 25. In both cases one more page
        // follows, so the next tap turns the page instead of closing the teaser.
        const int panelPage = level == 3 ? 1 : 2;
        while (teaser->getCurrentStep() < panelPage) {
            // The first delay of 0.5 s is longer than the 0.45 s between later pages, so one value
            // serves for each tap in the loop.
            game.advance(TeaserBubble::kFirstCloseDelay);
            game.tap(kAnywhere);
        }
        engine::Node* panel = teaser->getChildByName(TeaserBubble::kPreviewName);
        ASSERT_NE(panel, nullptr);
        auto* trial = dynamic_cast<Avatar*>(panel->getChildByName("avatar"));
        ASSERT_NE(trial, nullptr);
        EXPECT_EQ(trial->body, level == 3 ? 11 : Avatar::kNoItem);
        EXPECT_EQ(trial->hat, level == 3 ? 0 : 6);
        EXPECT_EQ(trial->face, level == 3 ? 7 : 10);
        EXPECT_EQ(trial->other, level == 3 ? 1 : Avatar::kNoItem);
        EXPECT_FALSE(teaser->getLabel()->isVisible());
        EXPECT_TRUE(lobby->isSocialHidden()) << "the corner buttons make room for the panel";
        // The fallback of -9 differs from the stored 2, 3 and 1, so a deleted key cannot pass for
        // an untouched one.
        EXPECT_EQ(Storage::read(Avatar::kBodyKey, -9), 2);
        EXPECT_EQ(Storage::read(Avatar::kHatKey, -9), Avatar::kNoItem);
        EXPECT_EQ(Storage::read(Avatar::kFaceKey, -9), 3);
        EXPECT_EQ(Storage::read(Avatar::kOtherKey, -9), 1);
        EXPECT_EQ(lobby->getAvatar()->body, 2) << "the lobby's squirrel keeps its clothes";

        game.advance(TeaserBubble::kStepCloseDelay);
        game.tap(kAnywhere);
        EXPECT_EQ(teaser->getChildByName(TeaserBubble::kPreviewName), nullptr);
        EXPECT_EQ(teaser->getChildByTag(TeaserBubble::kPageTag), nullptr);
        EXPECT_TRUE(teaser->getLabel()->isVisible());
        EXPECT_FALSE(lobby->isSocialHidden());
        // Looked at again once the panel is gone, because taking the trial look away must not
        // write to the store either.
        EXPECT_EQ(savedInt(Avatar::kBodyKey), 2);
        EXPECT_EQ(savedInt(Avatar::kFaceKey), 3);
    }
}

TEST_F(TeaserTest, APictureMeantForAPageThatIsGoneIsDropped) {
    setProfile({.level = 6, .energy = 5});
    engine::RefPtr<TeaserBubble> teaser(TeaserBubble::createBubble());
    game.director()->getRunningScene()->addChild(teaser.get());
    // Page 0 adds its shop picture a frame late; the page changes before.
    teaser->enableClose();
    // No frame has run since the teaser was added, so the picture of page 0 is still waiting when
    // the page changes.
    ASSERT_NE(teaser->updateStep(), nullptr);
    game.frames(2);
    EXPECT_EQ(teaser->getCurrentStep(), 1);
    for (engine::Node* child : teaser->getContent()->getChildren())
        EXPECT_EQ(child->getName(), TeaserBubble::kNextIconName) << "only page 1's continue sign";

    teaser->enableClose();
    ASSERT_NE(teaser->updateStep(), nullptr);
    game.frames(2);
    // The counterpart to the check above: only pictures of a page already left are dropped, and
    // the page now showing still gets its own.
    EXPECT_EQ(teaser->getContent()->getChildrenCount(), 1u) << "page 2's own late picture";
}

TEST_F(TeaserTest, TheCatTilesTurnThePageAndTheFaderGoes) {
    setProfile({.level = 14, .energy = 5});
    quietEntry();
    Storage::write(TeaserBubble::keyForLevel(14), false);
    Lobby* lobby = showLobby();
    TeaserBubble* teaser = teaserOf(lobby);
    ASSERT_NE(teaser, nullptr);
    game.advance(0.2);
    ASSERT_NE(lobby->getChildByName(TeaserBubble::kTeaserFaderName), nullptr);
    game.tap(kAnywhere);
    EXPECT_EQ(teaser->getCurrentStep(), 0) << "only a tile turns this page";
    // The pause applies to the tiles too, so it has to pass before the tap on tile3 can count.
    game.advance(TeaserBubble::kFirstCloseDelay);
    auto* tile = dynamic_cast<Button*>(teaser->getContent()->getChildByName("tile3"));
    ASSERT_NE(tile, nullptr);
    game.tap(touchCentreOf(tile));
    EXPECT_EQ(teaser->getCurrentStep(), 1);
    // Long enough for the fader to end and for the pause before the closing tap below. The fader
    // hangs on the lobby and the page's decoration on the teaser, so one can go while the other
    // stays.
    game.advance(1.6);
    EXPECT_EQ(lobby->getChildByName(TeaserBubble::kTeaserFaderName), nullptr);
    EXPECT_NE(teaser->getChildByTag(TeaserBubble::kPageTag), nullptr) << "frame and bursts of the page";
    // Level 14 has two pages, so this is the last one; here a tap anywhere counts again and closes
    // the teaser.
    game.tap(kAnywhere);
    EXPECT_EQ(lobby->getTeaserBubble(), nullptr);
    EXPECT_TRUE(Storage::read(TeaserBubble::keyForLevel(14), false));
}

TEST_F(TeaserTest, TheDuelTeaserMakesTheDuelButtonPulse) {
    setProfile({.level = 4, .energy = 5});
    quietEntry();
    Storage::write(TeaserBubble::keyForLevel(4), false);
    Lobby* lobby = showLobby();
    ASSERT_NE(teaserOf(lobby), nullptr);
    game.advance(0.6);
    ASSERT_NE(lobby->getMPButton(), nullptr);
    // The pulse is recognised by an action running on the button, not by its size at a given
    // moment.
    EXPECT_GT(lobby->getMPButton()->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace lobbytest
