// The experience bar: fill and badge for given values, the counting gain
// animation, the full-bar look, and the next-level preview with its touch rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "tests/foundation/navi_fixture.h"

namespace navi_test {
namespace {

using engine::Node;
using engine::Vec2;

// Two set-ups are used here. barInScene() gives a lone bar whose values the test sets itself, for
// fill and counting. showBars() gives both bars over a CountingLobby, for touches, because the
// preview depends on the type of the Navi and the state of the lobby.
class ExpBarTest : public NaviTest {
protected:
    // Runs one frame after the scene change, so the bar stands in a running scene before a test
    // sets or reads anything.
    ExpBar* barInScene() {
        scene = engine::Scene::create();
        harness.director()->replaceScene(scene);
        ExpBar* bar = ExpBar::create();
        scene->addChild(bar);
        harness.frames(1);
        return bar;
    }

    // Asks the fill node for its schedule entry, not the bar, so it depends on both child names
    // and on the glow being scheduled under that key.
    static bool glowing(const ExpBar* bar) {
        return bar->getChildByName("_clipping")->getChildByName("_fill")->isScheduled(ExpBar::kActiveAnimationKey);
    }

    /// A point on the bar and one in the middle of the screen, away from every bar.
    Vec2 onBar(const ExpBar* bar) const { return bar->convertToWorldSpace(Vec2(bar->getContentSize().width / 2.f, bar->getContentSize().height / 2.f)); }
    static Vec2 awayFromBars() { return Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f); }

    // Set by barInScene() alone; it stays null in tests that use showBars(), which keeps its scene
    // in lobby.
    engine::Scene* scene = nullptr;
};

// One bar runs through all the rows, so each row also shows that setXp replaces fill, badge text
// and badge scale left by the row before.
TEST_F(ExpBarTest, FillAndBadgeFollowTheValues) {
    ExpBar* bar = barInScene();
    const struct {
        float current, max;
        int level;
        float fraction;
        float labelScale;
        bool full;
    } cases[] = {
        {0.f, 26.f, 1, 0.f, 1.f, false},
        {20.f, 26.f, 1, 20.f / 26.f, 1.f, false},
        {21.f, 26.f, 1, 22.f / 26.f, 1.f, false},  // exactly 21 is drawn one point further
        {22.f, 26.f, 1, 22.f / 26.f, 1.f, false},
        {20.5f, 26.f, 1, 20.5f / 26.f, 1.f, false},
        {13.f, 26.f, 9, 0.5f, 1.f, false},
        {13.f, 26.f, 10, 0.5f, 0.75f, false},  // two digits take a smaller badge label
        {0.f, 0.f, 54, 1.f, 0.75f, true},      // no span: full, no division by zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "/" << c.max << " at level " << c.level);
        // The extra point belongs to the value 21 itself and is no general rounding: 21 of 26
        // gives 22/26, about 0.846, while 20.5 of 26 stays at 0.788.
        bar->setXp(c.current, c.max, c.level);
        EXPECT_FLOAT_EQ(bar->getFillFraction(), c.fraction);
        EXPECT_EQ(bar->getLevelLabel()->getString(), std::to_string(c.level));
        EXPECT_FLOAT_EQ(bar->getLevelLabel()->getScale(), c.labelScale);
        EXPECT_EQ(glowing(bar), c.full);
    }
}

TEST_F(ExpBarTest, AFullBarTakesTheLevelUpLookAndGlowsUntilItsTimeRunsOut) {
    ExpBar* bar = barInScene();
    bar->setXp(20.f, 26.f, 1);
    EXPECT_TRUE(endsWith(pictureOf(bar->getFillSprite(0)), ExpBar::kFillPicture));
    EXPECT_FALSE(glowing(bar));

    // 30 of 26 would be a fraction of 1.15; the fill has to stop at 1.
    bar->setXp(30.f, 26.f, 1);
    EXPECT_FLOAT_EQ(bar->getFillFraction(), 1.f);
    EXPECT_TRUE(endsWith(pictureOf(bar->getFillSprite(0)), ExpBar::kLevelUpFillPicture));
    // Both sprites need the new picture, because scrolling brings each of them into view in turn.
    EXPECT_TRUE(endsWith(pictureOf(bar->getFillSprite(1)), ExpBar::kLevelUpFillPicture));
    EXPECT_TRUE(glowing(bar));

    // The fill scrolls endlessly and never leaves a gap: the two sprites always cover [0, width].
    Node* fill = bar->getChildByName("_clipping")->getChildByName("_fill");
    const float width = bar->getFillSprite(0)->getContentSize().width;
    // Six steps of 0.7 s look at the scroll at several offsets over 4.2 s, not just at its start.
    for (int step = 0; step < 6; ++step) {
        harness.advance(0.7);
        // The start values lie beyond any real position, so the first sprite replaces both. With
        // sprites at -100 and width - 100, lo becomes -100 and hi becomes 2 * width - 100, which
        // covers the bar.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 2; ++i) {
            lo = std::min(lo, bar->getFillSprite(i)->getPositionX());
            hi = std::max(hi, bar->getFillSprite(i)->getPositionX() + width);
        }
        EXPECT_LE(lo, 0.f);
        EXPECT_GE(hi, width);
    }
    // A second full value does not start a second glow; 20 minutes later the glow is over.
    bar->setXp(27.f, 26.f, 1);
    EXPECT_EQ(fill->getActionByTag(ExpBar::kGlowTag) != nullptr, true);
    // 1200 s are the 20 minutes; the half second puts the check clearly behind the end.
    harness.advance(1200.5);
    EXPECT_FALSE(glowing(bar));
    // The glow tints the fill node, so its end has to bring back the plain colour as well as stop
    // the schedule.
    EXPECT_EQ(fill->getColor(), ExpBar::kFillColor);
}

// The count takes a target, a duration and a delay. getXp() reports the target from the moment of
// the call, while getFillFraction() follows what is drawn, so the two differ as long as a count
// runs.
TEST_F(ExpBarTest, UpdateXPCountsUpAndASecondCallJumpsToTheFirstOnesEnd) {
    ExpBar* bar = barInScene();
    bar->setXp(5.f, 40.f, 3);
    bar->updateXP(15, 1.f, 0.5f);
    EXPECT_FLOAT_EQ(bar->getXp(), 15.f) << "a running count reports where it heads";
    harness.advance(0.4);
    EXPECT_FLOAT_EQ(bar->getFillFraction(), 5.f / 40.f) << "nothing moves during the delay";
    // 1.0 s after the call, the 0.5 s delay is over and half of the 1 s count is done, so the
    // value must lie strictly between 5 and 15.
    harness.advance(0.6);
    const float midway = bar->getFillFraction() * 40.f;
    EXPECT_GT(midway, 5.f);
    EXPECT_LT(midway, 15.f);
    EXPECT_FLOAT_EQ(midway, std::ceil(midway)) << "the count shows whole points";

    // The new count starts from 15, not from the midway value, so points of the first gain are not
    // lost when gains follow each other quickly.
    bar->updateXP(30, 1.f, 0.f);
    EXPECT_FLOAT_EQ(bar->getFillFraction(), 15.f / 40.f) << "the first count's end value first";
    EXPECT_FLOAT_EQ(bar->getXp(), 30.f);
    harness.advance(1.1);
    EXPECT_FLOAT_EQ(bar->getFillFraction(), 30.f / 40.f);
    EXPECT_FLOAT_EQ(bar->getXp(), 30.f);
    // Neither tagged action may be left over, or it could still change the value after the count
    // has ended.
    EXPECT_EQ(bar->getActionByTag(ExpBar::kUpdateTweenTag), nullptr);
    EXPECT_EQ(bar->getActionByTag(ExpBar::kUpdateEndTag), nullptr);
}

// The target of 40 lies 14 points past the span of 26. Once the count is over, getXp() gives the
// capped 26 and no longer the target, and the bar takes the same full look that setXp gives.
TEST_F(ExpBarTest, ACountPastTheLevelStopsAtAFullBar) {
    ExpBar* bar = barInScene();
    bar->setXp(20.f, 26.f, 2);
    bar->updateXP(40, 0.5f, 0.f);
    harness.advance(0.6);
    EXPECT_FLOAT_EQ(bar->getFillFraction(), 1.f);
    EXPECT_FLOAT_EQ(bar->getXp(), 26.f) << "the shown value is capped at the level's span";
    EXPECT_TRUE(endsWith(pictureOf(bar->getFillSprite(0)), ExpBar::kLevelUpFillPicture));
}

TEST_F(ExpBarTest, ThePreviewListsTheNextLevelsRewards) {
    const struct {
        int level;
        bool berryGame;
    } cases[] = {{3, true}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The XP must be stored before the bar is created: the bar gets no level from the test and
        // takes the preview level from the profile.
        User::setXP(xpAt(c.level));
        ExpBar* bar = ExpBar::create();
        const int next = c.level + 1;
        EXPECT_EQ(bar->getPreviewLevel(), next);
        EXPECT_EQ(textOf(bar->getBanner()->getChildByName("label")), "Ab Stufe " + std::to_string(next));

        std::vector<std::string> expected = {"energy", "coins"};
        // Builds the expected row from the shop's own table, in the order the panel must keep:
        // energy, coins, items by rising id, then the berry game.
        for (int id = 0; id < ShopConfig::kItemCount; ++id) {
            // selectItem() loads one item into SHOP, and the fields read below belong to that
            // item, so a failed selection must stop the test before they are used.
            ASSERT_TRUE(SHOP->selectItem(id));
            if (SHOP->unlockThreshold == next && SHOP->bonusType != ShopConfig::BONUS_DUEL &&
                SHOP->bonusType != ShopConfig::BONUS_QUEST)
                expected.push_back("item_" + std::to_string(id));
        }
        if (c.berryGame) expected.push_back("berrygame");
        std::vector<std::string> shown;
        float lastX = -1.f;
        for (Node* child : bar->getRewardPanel()->getChildren()) {
            // The panel's own picture is a child too, but no reward, so it counts neither for the
            // names nor for the left-to-right order.
            if (child->getName() == Utils::kPictureName) continue;
            shown.push_back(child->getName());
            EXPECT_GT(child->getPositionX(), lastX) << "one row, left to right";
            lastX = child->getPositionX();
        }
        EXPECT_EQ(shown, expected);
        EXPECT_GT(expected.size(), 2u) << "level " << next << " opens some item";
    }
}

// Goes through a full cycle by touch: open, a tap ignored during the slide, close by a touch
// elsewhere, then open and close on the bar itself. The lobby's counters show that each slide
// tells the lobby once.
TEST_F(ExpBarTest, ThePreviewOpensAndClosesByTouchOnceEnabled) {
    setProfile({.xp = xpAt(3)});
    Navi* navi = showBars(Navi::kTypeDefault);
    ExpBar* bar = navi->getExpBar();
    ASSERT_TRUE(bar->isPreviewEnabled());

    harness.tap(onBar(bar));
    // The bar counts as active as soon as the slide starts, not when it ends;
    // previewActionRunning() tells the two states apart.
    EXPECT_TRUE(bar->isActive());
    EXPECT_TRUE(bar->previewActionRunning());
    EXPECT_TRUE(bar->getPreviewContainer()->isVisible());
    harness.tap(onBar(bar));
    EXPECT_TRUE(bar->isActive()) << "a touch during the slide changes nothing";
    // 0.6 s outlasts the slide, so the positions below are final: x is 0 when open and
    // DISPLAY_WIDTH, just off the right edge, when closed.
    harness.advance(0.6);
    EXPECT_FALSE(bar->previewActionRunning());
    EXPECT_FLOAT_EQ(bar->getBanner()->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(bar->getRewardPanel()->getPositionX(), 0.f);
    EXPECT_EQ(bar->getBanner()->getOpacity(), 255);
    EXPECT_EQ(lobby->hides, 1) << "the lobby's corner buttons make room";

    // Between the bars: the banner under the top bar, the rewards over the bottom bar.
    const float bannerTop = bar->getBanner()->convertToWorldSpace(Vec2(0.f, bar->getBanner()->getContentSize().height)).y;
    const float rewardsBottom = bar->getRewardPanel()->convertToWorldSpace(Vec2::ZERO).y;
    // World y grows upwards, so the top bar's lower edge is at DISPLAY_HEIGHT minus its height.
    // The extra 1 allows for rounding.
    EXPECT_LE(bannerTop, DISPLAY_HEIGHT - navi->getTopHeight() + 1.f);
    EXPECT_NEAR(rewardsBottom, navi->getBotHeight(), 1.f);

    // A touch elsewhere closes it (and is taken, so nothing below sees it).
    harness.tap(awayFromBars());
    EXPECT_TRUE(bar->previewActionRunning());
    harness.advance(0.6);
    EXPECT_FALSE(bar->isActive());
    EXPECT_FALSE(bar->getPreviewContainer()->isVisible());
    EXPECT_FLOAT_EQ(bar->getBanner()->getPositionX(), DISPLAY_WIDTH);
    EXPECT_FLOAT_EQ(bar->getRewardPanel()->getPositionX(), DISPLAY_WIDTH);
    EXPECT_EQ(lobby->shows, 1);

    // A touch on the bar toggles it again.
    harness.tap(onBar(bar));
    harness.advance(0.6);
    EXPECT_TRUE(bar->isActive());
    harness.tap(onBar(bar));
    harness.advance(0.6);
    EXPECT_FALSE(bar->isActive());
}

// Each block sets its own profile and builds new bars, so no state of a bar carries over. The
// waits of 0.7 s are longer than the slide, which gives a wrongly started preview time to show up.
TEST_F(ExpBarTest, TouchesDoNothingWhereThePreviewMustNotOpen) {
    {
        SCOPED_TRACE("level 1 lobby: preview disabled");
        setProfile({.xp = 0});
        Navi* navi = showBars(Navi::kTypeDefault);
        harness.tap(onBar(navi->getExpBar()));
        harness.advance(0.7);
        EXPECT_FALSE(navi->getExpBar()->isActive());
    }
    {
        SCOPED_TRACE("the top level: no level comes after it to announce");
        setProfile({.xp = xpAt(User::kMaxLevel)});
        ASSERT_EQ(User::getLevel(), User::kMaxLevel);
        Navi* navi = showBars(Navi::kTypeDefault);
        EXPECT_FALSE(navi->getExpBar()->isPreviewEnabled());
        harness.tap(onBar(navi->getExpBar()));
        // A direct call must be refused too, so the rule for the top level cannot sit in the touch
        // handling alone.
        navi->getExpBar()->openPreview();
        harness.advance(0.7);
        EXPECT_FALSE(navi->getExpBar()->isActive());
        EXPECT_FALSE(navi->getExpBar()->getPreviewContainer()->isVisible());
    }
    {
        SCOPED_TRACE("a game screen never enables it");
        setProfile({.xp = xpAt(6)});
        Navi* navi = showBars(Navi::kTypeGame);
        harness.tap(onBar(navi->getExpBar()));
        harness.advance(0.7);
        EXPECT_FALSE(navi->getExpBar()->isActive());
    }
    {
        SCOPED_TRACE("a lobby panel owns the screen");
        setProfile({.xp = xpAt(6)});
        Navi* navi = showBars(Navi::kTypeDefault);
        lobby->panelBusy = true;
        harness.tap(onBar(navi->getExpBar()));
        harness.advance(0.7);
        EXPECT_FALSE(navi->getExpBar()->isActive());
        // Cleared so that the visible duel hub is the only thing left that can keep the preview
        // shut.
        lobby->panelBusy = false;
        lobby->getMPPopup()->setVisible(true);
        harness.tap(onBar(navi->getExpBar()));
        harness.advance(0.7);
        EXPECT_FALSE(navi->getExpBar()->isActive()) << "the duel hub is open";
    }
}

TEST_F(ExpBarTest, TheBarAnswersTouchesAgainAfterLeavingAndReenteringAScene) {
    setProfile({.xp = xpAt(4)});
    Navi* navi = showBars(Navi::kTypeDefault);
    // removeFromParent() drops the scene's reference; without this one the bars could be freed
    // before the second lobby takes them.
    engine::RefPtr<Navi> keep(navi);
    navi->removeFromParent();
    harness.frames(1);
    CountingLobby* second = CountingLobby::create();
    second->addChild(navi, 75, Navi::kNaviName);
    harness.runWithScene(second);
    harness.frames(2);
    // The tap only reaches the bar if entering the second scene set up its touch handling again.
    harness.tap(onBar(navi->getExpBar()));
    EXPECT_TRUE(navi->getExpBar()->isActive());
}

}  // namespace
}  // namespace navi_test
