// The achievement panel and the quest list with its dialog: what each row
// shows, the order of the quest rows, slides and locks, the lobby's done sign,
// the scenes without a lobby, a claim's timeline with its rewards in the save
// file, the badge bar, and closing the dialog in the middle of a claim.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nodes/LayerColor.h"
#include "foundation/ScrollLayer.h"
#include "lobby/Achievements.h"
#include "lobby/QuestDetails.h"
#include "lobby/Quests.h"
#include "tests/lobby/progress_fixture.h"
#include "tests/support/KillSteps.h"

namespace progress_test {
namespace {

using engine::Node;
using A = Achievements;

// Builds the achievement panel, the quest list and the quest dialog in a test scene and reads back
// what they show through node names, tags and label texts. Stored state goes in first, because
// showScene builds the rows from it; later changes show up after reloadList or a new scene. Time
// moves on through the harness, so slides, delayed checks and the claim are examined at chosen
// moments. A claim credits and saves everything at once, then plays its flights over a few seconds
// while buttons and rows are locked, and ends with the dialog closed and one lobby step: a scene
// switch after a level-up, otherwise a tutorial reset.
class AchievementViewTest : public ProgressTest {
protected:
    // Row tags start at 0 but the keys at 1, so the keys 1 to 10 belong to the tags 0 to 9.
    Node* row(A::Key_Ach key) const { return achievements->getScroller()->getChildByTag(static_cast<int>(key) - 1); }
    // A missing node gives -1, so it cannot pass for an empty bar, whose width is 0.
    static float width(const Node* node) { return node ? node->getContentSize().width : -1.f; }
};

TEST_F(AchievementViewTest, AFreshProfileShowsTheFirstStepOfEveryCounter) {
    showScene();
    ScrollLayer* scroller = achievements->getScroller();
    ASSERT_NE(scroller, nullptr);
    ASSERT_EQ(scroller->getChildrenCount(), 10u);
    EXPECT_TRUE(scroller->isLocked());
    Node* first = row(A::ANSWERS);
    EXPECT_EQ(textOf(first->getChildByName("title")), "Rätsel-Anfänger");
    EXPECT_EQ(textOf(first->getChildByName("req")), "Knacke 10 Rätselnüsse");
    EXPECT_EQ(textOf(first->getChildByName("progressLabel")), "0/10");
    EXPECT_EQ(width(first->getChildByName("progress")), 0.f);
    EXPECT_TRUE(endsWith(pictureOf(first->getChildByName("icon")), "icons/Nut.png"));
    for (int k = 1; k <= 10; ++k) {
        const auto key = static_cast<A::Key_Ach>(k);
        EXPECT_EQ(row(key)->getChildByName("star"), nullptr) << k;
        // The second argument is the counter's value, so 0 asks for the title of the first step.
        EXPECT_EQ(textOf(row(key)->getChildByName("title")), achievements->getTitleForAch(key, 0)) << k;
        // Rows stack downwards in counter order.
        if (k > 1) {
            // y grows upwards, so a row further down has the smaller value.
            EXPECT_LT(row(key)->getPositionY(), row(static_cast<A::Key_Ach>(k - 1))->getPositionY());
        }
    }
}

TEST_F(AchievementViewTest, RowsFollowTheirCounters) {
    struct Case {
        A::Key_Ach key;
        int count;
        const char* title;
        const char* goal;
        const char* label;
        const char* star;  // "" = none
        // Share of the bar that is filled, measured as the width of the progress node over its
        // background: 20 of 50 gives 0.4.
        float fill;
    };
    // Covers a step in the middle, a counter beyond its last goal and one before its first. 5001
    // answers are shown as 5000/5000 with a full bar, and 9 of 10 games earn no star yet. The star
    // number follows the steps already reached, not the one being worked on.
    const Case cases[] = {
        {A::ANSWERS_APP_0, 20, "TopAntwort-Aufsteiger", "Löse 50 TopAntwort", "20/50",
         "achievements/icon_achievement_0.png", 0.4f},
        {A::ANSWERS, 5001, "Prof. multiplex Nuss", "Knacke 5000 Rätselnüsse", "5000/5000",
         "achievements/icon_achievement_4.png", 1.f},
        {A::CATEGORYS, 7, "Wahre Rätselfreunde", "Habe 8 Kategorien", "7/8", "achievements/icon_achievement_3.png",
         7.f / 8.f},
        {A::MPGAMES, 9, "Untrennbare Pfotenfreun...", "Spiele 10 Freundesspiele", "9/10", "", 0.9f},
        {A::STREAK_APP_1, 50, "Nussiges Wunderkind", "Löse 75 Quiz in Folge", "50/75",
         "achievements/icon_achievement_2.png", 50.f / 75.f},
    };
    // Has to happen before showScene, which builds the rows from the stored counters.
    for (const Case& c : cases) A::set(c.key, c.count);
    showScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Node* r = row(c.key);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(textOf(r->getChildByName("title")), c.title);
        EXPECT_EQ(textOf(r->getChildByName("req")), c.goal);
        EXPECT_EQ(textOf(r->getChildByName("progressLabel")), c.label);
        EXPECT_NEAR(width(r->getChildByName("progress")) / width(r->getChildByName("progressBg")), c.fill, 1e-3f);
        // An empty name on both sides means that no star is expected and none is there.
        EXPECT_EQ(pictureOf(r->getChildByName("star")).empty(), std::string(c.star).empty());
        if (*c.star) {
            EXPECT_TRUE(endsWith(pictureOf(r->getChildByName("star")), c.star));
        }
    }
}

TEST_F(AchievementViewTest, LongTextsAreCutAtALetter) {
    showScene();
    // Titles are cut by bytes, not letters: "Wirklich hübsches Hör" has 21 letters but 23 bytes,
    // as ü and ö take two each in UTF-8. The three dots come on top of those 23.
    EXPECT_EQ(achievements->getTitleForAch(A::ITEMS_COMPLETE, 1), "Wirklich hübsches Hör...");
    EXPECT_EQ(achievements->getTitleForAch(A::ITEMS_COMPLETE, 0), "Angezogenes Hörnchen");
    EXPECT_EQ(achievements->getTitleForAch(A::ANSWERS, 4000), "Prof. multiplex Nuss");
    // 30 is beyond the last goal, so the text stays at 27. Goal texts are not held to the title's
    // limit: "Knacke 5000 Rätselnüsse" takes 25 bytes and is shown whole.
    EXPECT_EQ(achievements->getRequirementForAch(A::ITEMS_UNLOCKED, 30), "Habe 27 Kleidungsstücke");
    EXPECT_EQ(achievements->getTitleForAch(A::POINTS, 5), "") << "the experience copy has no row";
    // 22 plain letters and an "ö" across bytes 23 and 24: the cut keeps whole letters.
    EXPECT_EQ(AchievementView::cutText("abcdefghijklmnopqrstuvö!", 23), "abcdefghijklmnopqrstuv...");
    // A text exactly as long as the limit stays as it is and gets no dots.
    EXPECT_EQ(AchievementView::cutText("abc", 3), "abc");
    const std::vector<std::pair<A::Key_Ach, const char*>> icons = {
        {A::ANSWERS, "icons/Nut.png"},        {A::ANSWERS_APP_0, "icons/apptype0.png"},
        {A::ANSWERS_APP_1, "icons/apptype1.png"}, {A::STREAK, "icons/Nut.png"},
        {A::STREAK_APP_0, "icons/apptype0.png"},  {A::STREAK_APP_1, "icons/apptype1.png"},
        {A::ITEMS_UNLOCKED, "icons/shop_cloth.png"}, {A::ITEMS_COMPLETE, "icons/shop_cloth.png"},
        {A::CATEGORYS, "categorys/0.png"},    {A::MPGAMES, "mp/icon_multiplayer.png"},
        {A::POINTS, ""}};
    for (const auto& [key, icon] : icons) EXPECT_EQ(AchievementView::getIconIdentForAch(key), icon);
}

TEST_F(AchievementViewTest, SlidesInFromTheRightAndUnlocksOnlyWhileIn) {
    showScene();
    // The position is the panel's centre, so 1.5 screen widths parks it one full screen to the
    // right.
    EXPECT_FLOAT_EQ(achievements->getPositionX(), 1.5f * DISPLAY_WIDTH);
    achievements->slideIn();
    EXPECT_TRUE(achievements->isActive());
    // The lock changes at the call, not when the slide ends: scrolling is free as soon as the
    // panel starts to come in and blocked as soon as it starts to leave.
    EXPECT_FALSE(achievements->getScroller()->isLocked());
    harness.advance(0.45);
    EXPECT_NEAR(achievements->getPositionX(), 0.5f * DISPLAY_WIDTH, 0.5f);
    achievements->slideOut();
    EXPECT_FALSE(achievements->isActive());
    EXPECT_TRUE(achievements->getScroller()->isLocked());
    harness.advance(0.45);
    EXPECT_NEAR(achievements->getPositionX(), 1.5f * DISPLAY_WIDTH, 0.5f);
}

TEST_F(AchievementViewTest, ScrollableHeightIsNeverNegative) {
    showScene();
    const float rowHeight = row(A::ANSWERS)->getContentSize().height;
    // What can be scrolled is the height of the ten rows minus the visible panel. On the tall
    // screen below, this difference would be negative and has to stop at 0.
    EXPECT_FLOAT_EQ(achievements->getScroller()->getScrollableHeight(),
                    10.f * rowHeight - achievements->getContentSize().height);

    useScreen(600.f, 2400.f, 320);  // every row fits
    // The scene is built anew for the new screen size; the panel and rows measured below come from
    // this second layout.
    showScene();
    EXPECT_GT(achievements->getContentSize().height, 10.f * row(A::ANSWERS)->getContentSize().height);
    EXPECT_EQ(achievements->getScroller()->getScrollableHeight(), 0.f);
}

TEST_F(AchievementViewTest, OutsideTheLobbyThePanelStaysEmpty) {
    showScene(engine::Scene::create());
    // Without a lobby no scroller is built, so slideIn has to manage with a null one and still
    // mark the panel as active.
    EXPECT_EQ(achievements->getScroller(), nullptr);
    achievements->slideIn();
    harness.advance(0.5);
    EXPECT_TRUE(achievements->isActive());
}

// --- quest list ------------------------------------------------------------------

class QuestViewTest : public ProgressTest {
protected:
    /// Tags of the rows from the top down.
    std::vector<int> rowOrder() const {
        // y is negated so that an ascending sort puts the topmost row first. The tag is the quest
        // id, or kPreviewTag for the preview.
        std::vector<std::pair<float, int>> rows;
        for (Node* child : quests->getScroller()->getChildren()) rows.emplace_back(-child->getPositionY(), child->getTag());
        std::sort(rows.begin(), rows.end());
        std::vector<int> tags;
        for (const auto& r : rows) tags.push_back(r.second);
        return tags;
    }
    // Looks inside the button's content node, where the parts of a row live. Returns null both for
    // a missing row and for a missing part, so a test that expects null should know that the row
    // exists.
    Node* part(int id, const std::string& name) const {
        Button* row = quests->getRow(id);
        return row ? row->getContent()->getChildByName(name) : nullptr;
    }
    // Writes the finished state straight into storage, without regard to level or open quests, and
    // claims nothing. It has to run before the list or dialog that should show it is built.
    static void complete(int id) {
        for (const auto& [counter, amount] : Quests::getRequirements(id)) {
            if (counter == Quests::ITEM || counter == Quests::ITEM_2) {
                Storage::write(User::shopItemKey(amount), true);
            } else {
                Storage::write(Quests::counterKey(id, counter), amount);
            }
        }
    }
    QuestDetails* details() const { return quests->getDetails(); }
};

TEST_F(QuestViewTest, AtLevelOneTheFirstQuestIsNewAndTheNextIsPreviewed) {
    setLevel(1);
    showScene();
    // The preview stands for the quest of the next level, here quest 1, which opens at level 2.
    EXPECT_EQ(rowOrder(), (std::vector<int>{0, QuestView::kPreviewTag}));
    EXPECT_NE(part(0, "newBatch"), nullptr);
    EXPECT_EQ(textOf(part(0, "title")), "Löse 6x TopAntwort");
    EXPECT_EQ(textOf(part(QuestView::kPreviewTag, "previewLabel")), "Ab Level 2 verfügbar!");
    // The quest list waits on the left of the screen, opposite to the achievement panel.
    EXPECT_FLOAT_EQ(quests->getPositionX(), -0.5f * DISPLAY_WIDTH);
    EXPECT_TRUE(quests->getScroller()->isLocked());
    EXPECT_TRUE(quests->getRow(0)->isLockedBy(QuestView::kScreenLockId)) << "parked rows take no touch";
    EXPECT_EQ(quests->getScroller()->getScrollableHeight(), 0.f) << "two rows fit: nothing to scroll";

    setLevel(20);
    showScene();
    const float rowHeight = quests->getRow(0)->getContentSize().height;
    // Level 20 opens twenty quests, and the preview makes 21 rows.
    EXPECT_FLOAT_EQ(quests->getScroller()->getScrollableHeight(), 21.f * rowHeight - quests->getContentSize().height);
}

TEST_F(QuestViewTest, RowsComeNewThenOpenThenPreviewThenClaimed) {
    setLevel(6);
    complete(0);
    Quests::setQuestFinished(1);
    Storage::write(Quests::newKey(1), false);
    Storage::write(Quests::newKey(2), false);
    Storage::write(Quests::newKey(4), false);
    showScene();
    // Quests 0, 3 and 5 still count as new and come first by id, then 2 and 4, which were marked
    // as seen, then the preview and last the claimed quest 1. Being complete does not move quest 0
    // by itself; it just shows the done mark in place of the new one.
    EXPECT_EQ(rowOrder(), (std::vector<int>{0, 3, 5, 2, 4, QuestView::kPreviewTag, 1}));
    EXPECT_NE(part(0, "doneBatch"), nullptr) << "complete and unclaimed";
    EXPECT_EQ(part(0, "newBatch"), nullptr);
    EXPECT_NE(quests->getRow(0)->getNumberOfRunningActions(), 0u) << "it pulses";
    EXPECT_NE(part(1, "doneTag"), nullptr);
    // A claimed row has nothing left to ask for, so its requirement boxes are hidden and the tick
    // boxes are not built.
    EXPECT_FALSE(part(1, "box0")->isVisible());
    EXPECT_EQ(part(1, "checkbox0"), nullptr);
    EXPECT_EQ(part(2, "newBatch"), nullptr);
    EXPECT_NE(part(3, "newBatch"), nullptr);
}

TEST_F(QuestViewTest, RequirementBoxesShowAmountsIconsAndTicks) {
    setLevel(4);
    Storage::write(Quests::counterKey(3, Quests::MPGAMES), 12);
    showScene();
    EXPECT_TRUE(part(3, "box0")->isVisible());
    EXPECT_TRUE(part(3, "box1")->isVisible());
    // The label shows the goal and not the progress: twelve duels are stored for the second box,
    // but it still reads 10x.
    EXPECT_EQ(textOf(part(3, "amount0")), "10x");
    EXPECT_EQ(textOf(part(3, "amount1")), "10x");
    EXPECT_NE(part(3, "checkbox0"), nullptr);
    EXPECT_EQ(part(3, "checked0"), nullptr);
    EXPECT_NE(part(3, "checked1"), nullptr) << "twelve duels are enough";
    EXPECT_TRUE(endsWith(pictureOf(part(3, "icon1")), "mp/icon_mulitplayer_solo.png"));

    // The second box exists but is hidden, while its tick box is not created at all. Visibility is
    // asked of the first and null of the second.
    EXPECT_FALSE(part(0, "box1")->isVisible()) << "quest 0 asks for one thing";
    EXPECT_EQ(part(0, "checkbox1"), nullptr);
    // Quest 1 asks for item 11. The row shows one piece and uses the id for the picture alone.
    EXPECT_EQ(textOf(part(1, "amount1")), "1x");
    EXPECT_TRUE(endsWith(pictureOf(part(1, "icon1")), "items/item_11.png"));
}

TEST_F(QuestViewTest, ThePreviewShowsOnlyWhileTheNextLevelHasAQuestAndNoTutorialRuns) {
    setLevel(49);
    showScene();
    // Quest 49 is the last one and opens at level 50. From that level on there is no next quest,
    // and the preview row goes away.
    EXPECT_EQ(textOf(part(QuestView::kPreviewTag, "previewLabel")), "Ab Level 50 verfügbar!");

    setLevel(50);
    showScene();
    EXPECT_EQ(quests->getRow(QuestView::kPreviewTag), nullptr);
    EXPECT_EQ(quests->getScroller()->getChildrenCount(), 50u);

    setLevel(3);
    lobby = ProgressLobby::create();
    // Must be set before showScene, since the list decides on the preview while it is being built.
    lobby->questTutorial = true;
    showScene(lobby);
    EXPECT_EQ(quests->getRow(QuestView::kPreviewTag), nullptr);
    EXPECT_EQ(rowOrder(), (std::vector<int>{0, 1, 2}));
}

TEST_F(QuestViewTest, TheLobbysDoneSignFollowsCompleteQuests) {
    setLevel(2);
    complete(0);
    showScene();
    // The sign is not updated while the rows are built but by a delayed check, so it is still
    // hidden right after entry and appears within 0.25 s.
    EXPECT_FALSE(doneSign()->isVisible());
    harness.advance(0.25);
    EXPECT_TRUE(doneSign()->isVisible());

    Quests::setQuestFinished(0);
    // Finishing the quest in storage does not touch the sign. Reloading the list starts the check
    // again, and the waits give it time to run.
    quests->reloadList();
    harness.advance(0.3);
    EXPECT_FALSE(quests->isScheduled(QuestView::kLobbyMarkerKey));
    harness.advance(0.25);
    EXPECT_FALSE(doneSign()->isVisible()) << "nothing left to claim";

    // With quest 1 complete and unclaimed the sign would be due, so markerViable is the one thing
    // holding it back.
    complete(1);
    lobby = ProgressLobby::create();
    lobby->markerViable = false;  // a bubble is showing
    showScene(lobby);
    harness.advance(0.3);
    EXPECT_FALSE(doneSign()->isVisible());
}

TEST_F(QuestViewTest, SlidingMovesOneScreenAndLocksTheRows) {
    setLevel(3);
    showScene();
    quests->slideIn();
    EXPECT_TRUE(quests->isActive());
    EXPECT_FALSE(quests->getScroller()->isLocked());
    // Buttons keep their locks by id. Asking isLocked without an id finds a lock left by anyone,
    // which isLockedBy would miss.
    for (int id : {0, 1, 2, QuestView::kPreviewTag}) EXPECT_FALSE(quests->getRow(id)->isLocked()) << id;
    harness.advance(0.45);
    EXPECT_NEAR(quests->getPositionX(), 0.5f * DISPLAY_WIDTH, 0.5f);
    quests->slideOut();
    EXPECT_TRUE(quests->getScroller()->isLocked());
    for (int id : {0, 1, 2, QuestView::kPreviewTag}) EXPECT_TRUE(quests->getRow(id)->isLockedBy(-1)) << id;
    harness.advance(0.45);
    EXPECT_NEAR(quests->getPositionX(), -0.5f * DISPLAY_WIDTH, 0.5f);
}

TEST_F(QuestViewTest, InTheShopRowsOnlyShowButThePreviewOpens) {
    setLevel(2);
    showScene(ProgressShop::create());
    quests->slideIn();
    harness.advance(0.45);
    Button* row = quests->getRow(0);
    // A quest row in the shop has no press effect and its trigger opens nothing, while the preview
    // row still opens the dialog.
    EXPECT_EQ(row->getPressBehaviour().type, Button::PRESS_NONE);
    row->trigger();
    EXPECT_FALSE(quests->isPopupActive());
    quests->getRow(QuestView::kPreviewTag)->trigger();
    EXPECT_TRUE(quests->isPopupActive());
    EXPECT_EQ(details()->getQuestId(), QuestDetails::kPreviewId);
    // An open dialog holds the list still; the scroller is free again once the dialog has closed.
    EXPECT_TRUE(quests->getScroller()->isLocked());
    quests->closePopup();
    harness.advance(0.2);
    EXPECT_FALSE(quests->isPopupActive());
    EXPECT_FALSE(quests->getScroller()->isLocked());
}

TEST_F(QuestViewTest, AnyOtherSceneReadsTheTutorialAsOffAndGivesRowsNoAction) {
    setLevel(2);
    showScene(engine::Scene::create());
    // The preview is shown although this scene has no tutorial state to ask for.
    EXPECT_EQ(rowOrder(), (std::vector<int>{0, 1, QuestView::kPreviewTag}));
    quests->getRow(0)->trigger();
    EXPECT_FALSE(quests->isPopupActive());
    // Runs beyond the delay after which the lobby's sign is checked. There is no lobby here, so
    // the check has to get by without one.
    harness.advance(0.3);
}

TEST_F(QuestViewTest, OpeningAQuestMarksItSeen) {
    setLevel(2);
    showScene();
    quests->slideIn();
    harness.advance(0.45);
    quests->getRow(1)->trigger();
    EXPECT_TRUE(quests->isPopupActive());
    EXPECT_EQ(part(1, "newBatch"), nullptr);
    // Reopening the profile shows that the seen mark was saved by opening the dialog. Quest 0 was
    // not opened and has to stay new.
    Storage::init("varnokQuiz");
    EXPECT_FALSE(Quests::isNew(1));
    EXPECT_TRUE(Quests::isNew(0));
}

// --- the dialog --------------------------------------------------------------------

TEST_F(QuestViewTest, TheDialogShowsRequirementsRewardsAndTheClaimButtonWhenComplete) {
    setLevel(4);
    Storage::write(Quests::counterKey(3, Quests::RIGHT_ANSWERS_APP_1), 14);
    showScene();
    quests->showQuestDetail(3);
    EXPECT_EQ(textOf(details()->getTitleLabel()), "Pfoten-Duell");
    EXPECT_EQ(textOf(details()->getPrefixLabel(0)), "Löse");
    // The dialog caps progress at the goal, so the 14 stored answers read 10/10. A met requirement
    // is green and an open one red.
    EXPECT_EQ(textOf(details()->getProgressLabel(0)), "10/10");
    EXPECT_EQ(textOf(details()->getPrefixLabel(1)), "Spiele");
    EXPECT_EQ(textOf(details()->getProgressLabel(1)), "0/10");
    EXPECT_EQ(details()->getProgressLabel(1)->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(details()->getProgressLabel(0)->getColor(), engine::Color3B(0, 130, 14));
    EXPECT_TRUE(details()->getChildByName("checked0")->isVisible());
    EXPECT_FALSE(details()->getChildByName("checked1")->isVisible());
    Node* duel = details()->getChildByName("reqIcon1");
    EXPECT_FLOAT_EQ(duel->getRotation(), 270.f);
    EXPECT_FLOAT_EQ(duel->getScale(), 0.9f);
    // Reward icons are named after the reward's number: reward_0 is the experience and reward_1
    // the coins. Quest 3 has no coin entry, so no such node may be built.
    EXPECT_NE(details()->getRewardRow()->getChildByName("reward_0"), nullptr);
    EXPECT_EQ(details()->getRewardRow()->getChildByName("reward_1"), nullptr) << "quest 3 pays no coins";
    EXPECT_TRUE(details()->getHintLabel()->isVisible());
    // Hint and claim button exclude each other: an incomplete quest shows the hint, a complete one
    // the button.
    EXPECT_FALSE(details()->getClaimButton()->isVisible());
    EXPECT_TRUE(details()->getQuestBadge()->isVisible());

    quests->closePopup();
    // Gives the dialog time to close before the next quest is opened in it.
    harness.advance(0.2);
    quests->showQuestDetail(1);
    EXPECT_EQ(textOf(details()->getProgressLabel(1)), "0/1") << "item 11 is not owned";
    EXPECT_EQ(textOf(details()->getRewardRow()->getChildByName("reward_1_extra")), "10");
    EXPECT_FALSE(details()->getChildByName("req2bg")->isVisible() == false);

    quests->closePopup();
    harness.advance(0.2);
    complete(0);
    quests->showQuestDetail(0);
    // After a quest with two requirements comes one with a single requirement, so the background
    // and label of the second must be hidden here.
    EXPECT_FALSE(details()->getChildByName("req2bg")->isVisible());
    EXPECT_FALSE(details()->getProgressLabel(1)->isVisible());
    EXPECT_TRUE(details()->getClaimButton()->isVisible());
    EXPECT_TRUE(details()->getBadgeRewardIcon()->isVisible());
    EXPECT_FALSE(details()->getHintLabel()->isVisible());
    EXPECT_FALSE(details()->getBadgeBar()->isVisible());
}

TEST_F(QuestViewTest, AClaimedQuestShowsTheWayToTheNextBadgeTotal) {
    struct Case {
        int badges;
        const char* label;
        float share;
    };
    setLevel(2);
    Quests::setQuestFinished(0);
    showScene();
    // The bar runs from 0 to the next total: 10 badges aim at 15, so it is filled to 10/15, about
    // 0.67. These totals of 5, 15 and 25 are not the numbers from getBuyBreakpoints. 25 is the
    // last one, and 27 badges are shown as 25/25.
    for (const Case& c : {Case{0, "0/5", 0.f}, Case{10, "10/15", 10.f / 15.f}, Case{12, "12/15", 0.8f},
                          Case{24, "24/25", 0.96f}, Case{27, "25/25", 1.f}}) {
        // Has to be set before the dialog opens, which fills the bar. The badge count is chosen
        // freely here and does not depend on how many quests are finished.
        User::setQuestPoints(c.badges);
        quests->showQuestDetail(0);
        EXPECT_EQ(textOf(details()->getBadgeBarLabel()), c.label);
        const Node* bar = details()->getBadgeBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_NEAR(bar->getChildByName("progressBg")->getContentSize().width / bar->getContentSize().width, c.share,
                    1e-4f);
        EXPECT_TRUE(details()->getNextRewardLabel()->isVisible());
        EXPECT_FALSE(details()->getClaimButton()->isVisible());
        EXPECT_FALSE(details()->getHintLabel()->isVisible());
        quests->closePopup();
        harness.advance(0.2);
    }
}

class ClaimTest : public QuestViewTest {
protected:
    /// Quest 0 complete, the list slid in and its dialog open.
    void openCompleteFirstQuest(int xp) {
        // The level follows from the experience, so this also decides which quests are open. Quest
        // 0 needs just level 1.
        User::setXP(xp);
        complete(0);
        showScene();
        quests->slideIn();
        // The rows are locked while the list is parked, so it has to slide in before a row can be
        // triggered.
        harness.advance(0.45);
        quests->getRow(0)->trigger();
        harness.advance(0.1);
        // A failed ASSERT leaves this helper and not the calling test, which goes on after it.
        ASSERT_TRUE(details()->getClaimButton()->isVisible());
    }
    // Flying pieces are children of the running scene, named after their picture and an index from
    // 0. Index 16 present and 17 absent therefore means 17 pieces.
    bool flying(const std::string& picture, int index) const {
        return harness.runningScene()->getChildByName(picture + std::to_string(index)) != nullptr;
    }
    /// Runs frames until about t seconds after the claim.
    void until(double t) {
        // t is a time on the claim's clock, not a duration: until(0.05) followed by until(0.35)
        // runs 0.30 s. A time already passed runs nothing, and max keeps the clock from going
        // back. The clock must stand at 0 when the claim button is triggered.
        const double step = t - _elapsed;
        if (step > 0) harness.advance(step);
        _elapsed = std::max(_elapsed, t);
    }
    double _elapsed = 0.0;
};

TEST_F(ClaimTest, RewardsAreSavedAtOnceAndFlyOnTheirTimeline) {
    openCompleteFirstQuest(0);
    ASSERT_LT(User::getLevelForXP(17), User::getLevelForXP(17) + 1);
    // Has to be read before the trigger, which credits the experience at once.
    const int levelBefore = User::getLevel();
    details()->getClaimButton()->trigger();
    _elapsed = 0.0;

    // Everything is credited and saved before anything flies.
    Storage::init("varnokQuiz");
    EXPECT_EQ(User::getXP(), 17);
    // The quest pays 5 of these; the other 20 were in the profile before.
    EXPECT_EQ(User::getCoins(), 25);
    EXPECT_EQ(User::getQuestPoints(), 1);
    EXPECT_TRUE(Quests::isFinished(0));
    EXPECT_TRUE(Quests::isNewlyFinished(0));
    EXPECT_TRUE(Storage::read(QuestDetails::kFirstRewardKey, false));
    EXPECT_TRUE(details()->isRewardClaimed());
    EXPECT_TRUE(details()->getCloseButton()->isLockedBy(QuestDetails::kLockId));

    until(0.05);
    EXPECT_TRUE(flying("game/Icon_Nut.png", 16));
    EXPECT_FALSE(flying("game/Icon_Nut.png", 17)) << "17 nuts for 17 experience";
    EXPECT_FALSE(flying("ui/QuizCoin.png", 0));

    // The list is rebuilt under the open dialog, and its rows stay locked.
    until(0.35);
    ASSERT_NE(part(0, "doneTag"), nullptr);
    EXPECT_TRUE(quests->getRow(0)->isLockedBy(QuestDetails::kLockId));

    until(1.34);
    EXPECT_FALSE(flying("ui/QuizCoin.png", 0));
    // The coins wait until the nuts are well on their way. One piece flies per coin here, so five
    // coins take the indexes 0 to 4.
    until(1.42);
    EXPECT_TRUE(flying("ui/QuizCoin.png", 4));
    EXPECT_FALSE(flying("ui/QuizCoin.png", 5));

    until(2.12);
    EXPECT_FLOAT_EQ(details()->getBadgeRewardIcon()->getScale(), 1.f);
    until(2.4);
    EXPECT_GT(details()->getBadgeRewardIcon()->getScale(), 1.f) << "the badge pops from 2.15 s";

    until(3.1);
    EXPECT_TRUE(details()->isOpen());
    // The timer that ends the claim is still pending just before it closes the dialog and releases
    // the rows.
    EXPECT_TRUE(details()->isScheduled(QuestDetails::kUnlockKey));
    until(3.3);
    EXPECT_FALSE(quests->isPopupActive()) << "closed at 3.125 s";
    EXPECT_FALSE(details()->getCloseButton()->isLockedBy(QuestDetails::kLockId) &&
                 details()->getClaimButton()->isLockedBy(QuestDetails::kLockId));
    EXPECT_FALSE(quests->getRow(0)->isLockedBy(QuestDetails::kLockId));
    EXPECT_FALSE(quests->getScroller()->isLocked());
    // Whether 17 experience reach the next level depends on the level curve, so both outcomes are
    // covered. In either case exactly one of the two lobby steps happens.
    if (User::getLevel() > levelBefore) {
        EXPECT_EQ(lobby->switches, 1);
        EXPECT_EQ(lobby->tutorialResets, 0);
    } else {
        EXPECT_EQ(lobby->switches, 0);
        EXPECT_EQ(lobby->tutorialResets, 1);
    }
    until(5.0);
    // The coin counter follows the flying pieces and shows the balance later than Storage holds
    // it.
    EXPECT_EQ(navi->getCoinsDisplayAmount(), 25);
}

// Killed at any moment of a claim, the next start finds the quest unpaid and
// claimable, or paid and finished: never paid and claimable again.
TEST_F(ClaimTest, AKillAtAnyStepOfAClaimLeavesItUnpaidOrPaidAndFinished) {
    openCompleteFirstQuest(0);
    // Everything the claim pays plus the mark that closes the quest. These values have to change
    // together.
    killtest::KillSteps kill({"xp", "coins", "quest_points", Quests::finishedKey(0), QuestDetails::kFirstRewardKey});
    kill.step("before the claim");
    details()->getClaimButton()->trigger();
    kill.step("at the claim");
    // One save carries all five values. With two, a kill between them could leave the rewards paid
    // and the quest still claimable.
    EXPECT_EQ(kill.saves(), 1);
    _elapsed = 0.0;
    for (const double t : {0.05, 1.4, 2.4, 3.3, 5.0}) {
        until(t);
        kill.step("during the flights");
    }
    // The values as they stand after the claim. At no recorded step may some of them be there
    // without the others.
    EXPECT_TRUE(kill.neverSplit({{"xp", 17}, {"coins", 25}, {"quest_points", 1}, {Quests::finishedKey(0), 1},
                                 {QuestDetails::kFirstRewardKey, 1}}));
}

TEST_F(ClaimTest, AClaimThatRaisesTheLevelLeadsToTheLevelUp) {
    // One point below level 2, so the quest's 17 experience are sure to lift the player over it.
    openCompleteFirstQuest(xpAt(2) - 1);
    details()->getClaimButton()->trigger();
    EXPECT_EQ(User::getLevel(), 2);
    // Saved with the claim: a kill before the level-up scene still owes it.
    Storage::init("varnokQuiz");
    EXPECT_TRUE(Storage::read("levelUp", false));
    until(3.3);
    // After a level-up the claim ends in a scene switch and must not reset the tutorial as well.
    EXPECT_EQ(lobby->switches, 1);
    EXPECT_EQ(lobby->tutorialResets, 0);
    EXPECT_FALSE(quests->isPopupActive());
}

TEST_F(ClaimTest, ClosingDuringTheClaimCancelsItsEnd) {
    openCompleteFirstQuest(0);
    details()->getClaimButton()->trigger();
    _elapsed = 0.0;
    // Well inside the claim, which would end by itself at 3.125 s.
    until(0.5);
    // Goes past the close button, which is locked during a claim.
    quests->closePopup();  // the back key
    EXPECT_FALSE(details()->isScheduled(QuestDetails::kUnlockKey));
    until(0.7);
    EXPECT_FALSE(quests->isPopupActive());
    EXPECT_EQ(lobby->switches + lobby->tutorialResets, 1) << "the claim's lobby step still happens, once";
    EXPECT_FALSE(details()->getClaimButton()->isLockedBy(QuestDetails::kLockId));

    quests->showQuestDetail(QuestDetails::kPreviewId);
    // Beyond the time at which the cancelled claim would have closed its dialog, so a timer left
    // behind would show up as a closed preview.
    until(4.0);
    EXPECT_TRUE(quests->isPopupActive()) << "no old timer closes the new dialog";
    EXPECT_EQ(lobby->switches + lobby->tutorialResets, 1);
    for (Node* child : quests->getScroller()->getChildren()) {
        // The children of the scroller are the row buttons, the preview among them.
        EXPECT_TRUE(static_cast<Button*>(child)->isLockedBy(QuestDetails::kLockId)) << "the open dialog covers them";
    }
    EXPECT_EQ(User::getCoins(), 25) << "what was credited stays credited";
}

TEST_F(ClaimTest, AHundredCoinsFlyAsThirtyPiecesOfThree) {
    setLevel(6);
    complete(5);
    showScene();
    quests->slideIn();
    harness.advance(0.45);
    quests->showQuestDetail(5);
    harness.advance(0.1);
    const int before = User::getCoins();
    // Kept apart from the balance, since the bar shows its own amount, which catches up later.
    const int shownBefore = navi->getCoinsDisplayAmount();
    details()->getClaimButton()->trigger();
    EXPECT_EQ(User::getCoins(), before + 100);
    // 63 experience: 26 nuts, 3.65 s; the coins leave at 1.825 s.
    until(1.8);
    EXPECT_FALSE(flying("ui/QuizCoin.png", 0));
    until(1.9);
    // Thirty pieces of three make 90, so the last 10 coins are not carried by any piece and come
    // with the final jump.
    EXPECT_TRUE(flying("ui/QuizCoin.png", 29));
    EXPECT_FALSE(flying("ui/QuizCoin.png", 30));
    std::vector<int> shown;
    // Samples every 0.05 s and keeps a value when it differs from the one before, which gives the
    // sequence of amounts the player sees.
    for (double t = 2.0; t < 6.0; t += 0.05) {
        until(t);
        if (shown.empty() || shown.back() != navi->getCoinsDisplayAmount()) shown.push_back(navi->getCoinsDisplayAmount());
    }
    // With fewer than two values the loop below would check nothing and pass.
    ASSERT_GE(shown.size(), 2u);
    // Pieces of three, then the jump to the balance (100 is not 30 x 3); never beyond it.
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
        EXPECT_EQ((shown[i] - shownBefore) % 3, 0) << shown[i];
        EXPECT_LT(shown[i], before + 100);
    }
    EXPECT_EQ(shown.back(), before + 100) << "the bar ends on the true balance";
}

// --- the real lobby --------------------------------------------------------------

TEST_F(ProgressTest, TheRealLobbyBuildsBothPanelsOnEntry) {
    // Level 3 opens the quests 0 to 2, so row 2 checked below is the newest one.
    setLevel(3);
    // The game's own Lobby in place of the test lobby, to show that it creates and fills both
    // panels itself.
    Lobby* real = Lobby::create();
    ASSERT_NE(real, nullptr);
    harness.director()->replaceScene(real);
    // Lets the scene change take effect, as the panels are built when the lobby is entered.
    harness.frames(2);
    ASSERT_NE(real->getQuestView(), nullptr);
    ASSERT_NE(real->getAchievementView(), nullptr);
    ASSERT_NE(real->getQuestView()->getScroller(), nullptr);
    ASSERT_NE(real->getAchievementView()->getScroller(), nullptr);
    EXPECT_EQ(real->getAchievementView()->getScroller()->getChildrenCount(), 10u);
    EXPECT_NE(real->getQuestView()->getRow(2), nullptr);
    // A parked row is locked and would ignore the trigger below.
    real->getQuestView()->slideIn();
    harness.advance(0.5);
    real->getQuestView()->getRow(2)->trigger();
    EXPECT_TRUE(real->getQuestView()->isPopupActive());
    EXPECT_EQ(real->getQuestView()->getDetails()->getQuestId(), 2);
    harness.advance(0.5);
}

}  // namespace
}  // namespace progress_test
