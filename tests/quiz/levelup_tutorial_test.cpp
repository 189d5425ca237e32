// The first-start tutorial: a new player's road from the start screen through
// the sleeping squirrel's greeting into the first guided round, and the scene's
// timeline.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"
#include "quiz/GameBase.h"
#include "quiz/TempGameContent.h"
#include "quiz/TutorialStart.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScreenshotTest.h"

namespace {

// Drives a new player's first start through the real scenes: the start screen's play button opens
// TutorialStart, and its own button leads into a guided GameScene. Each fixture test begins with
// openTutorial, which returns the running scene after 0.1 s on its clock, so the waits in the
// tests count from there. Progress is kept in the stored "tutorial" value, which is 0 until the
// button is pressed and 1 afterwards. The screenshot test at the end walks the same road with a
// harness of its own, because its GL option is passed at construction.
class TutorialTest : public GameTest {
protected:
    /// From a fresh start to the tutorial scene, as a new player gets there.
    TutorialStart* openTutorial() {
        game.advance(1.2);
        EXPECT_TRUE(game.tap(StartScene::kPlayButtonName));
        game.advance(0.1);
        auto* tutorial = game.runningSceneAs<TutorialStart>();
        EXPECT_NE(tutorial, nullptr);
        return tutorial;
    }
};

TEST_F(TutorialTest, NewPlayerIsLedFromTheStartScreenIntoTheFirstGuidedRound) {
    ASSERT_EQ(Storage::read("tutorial", 0), 0);
    TutorialStart* tutorial = openTutorial();
    ASSERT_NE(tutorial, nullptr);

    // Taps before the button shows are swallowed and change nothing.
    game.advance(2.0);
    game.tap(engine::Vec2(360.f, 640.f));
    game.tap(engine::Vec2(360.f, 100.f));
    game.advance(0.1);
    EXPECT_EQ(game.runningSceneType(), "TutorialStart");
    EXPECT_EQ(Storage::read("tutorial", 0), 0);

    // A full kButtonTime on top of the 2.2 s already spent in the scene, so the button is due
    // whatever its exact time is.
    game.advance(TutorialStart::kButtonTime);
    ASSERT_TRUE(tutorial->getPlayButton()->isVisible());
    ASSERT_TRUE(game.tap(TutorialStart::kButtonName));
    // Written at the press, before the round runs.
    EXPECT_EQ(Storage::read("tutorial", 0), 1);
    game.advance(0.1);
    ASSERT_EQ(game.runningSceneType(), "GameScene");
    auto* round = game.runningSceneAs<GameBase>();
    EXPECT_TRUE(round->isTutorial());
    EXPECT_EQ(round->getContent()->getQuestion(), "Pizzabelag");
    // The guided round's overlay shows the squirrel taken over from the tutorial scene. A count of
    // 1 means that nothing else still holds a reference after the scene change.
    auto* carried = dynamic_cast<Avatar*>(game.findNode("_explainScreen/_avatar"));
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->getReferenceCount(), 1u) << "the overlay holds the handed-over squirrel alone";

    // The next start skips the tutorial.
    ASSERT_TRUE(game.restart());
    game.advance(1.2);
    ASSERT_TRUE(game.tap(StartScene::kPlayButtonName));
    game.advance(0.1);
    EXPECT_NE(game.runningSceneType(), "TutorialStart");
}

TEST_F(TutorialTest, TheSquirrelDropsInWakesAndGreetsOnTime) {
    TutorialStart* tutorial = openTutorial();
    ASSERT_NE(tutorial, nullptr);
    engine::SkeletonAnimation* skeleton = tutorial->getSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_TRUE(skeleton->isValid());
    EXPECT_NEAR(skeleton->getTimeScale(), 10.f / 7.f, 1e-4);
    const float startY = skeleton->getPosition().y;
    game.advance(2.2);
    EXPECT_LT(skeleton->getPosition().y, startY) << "the squirrel dropped into the room";
    EXPECT_FALSE(tutorial->getSpeechBubble()->isVisible());

    // From 6.18 s the animation swings forward and backward at half speed.
    game.advance(6.3 - 2.3);
    const float first = skeleton->getTimeScale();
    // Only the speed is fixed here; the sign depends on the swing's direction, so it is kept in
    // first and compared after the turn, 11/7 s (about 1.57 s) later.
    EXPECT_NEAR(std::fabs(first), 0.5f, 1e-4);
    game.advance(11.0 / 7.0);
    EXPECT_NEAR(skeleton->getTimeScale(), -first, 1e-4);

    // Subtracting the time already spent puts the clock at kBubbleTime + 0.1 s. The next wait adds
    // just the gap between the two constants, so the button is also checked 0.1 s after its time.
    game.advance(TutorialStart::kBubbleTime - 6.3 - 11.0 / 7.0 + 0.1);
    EXPECT_TRUE(tutorial->getSpeechBubble()->isVisible());
    EXPECT_FALSE(tutorial->getPlayButton()->isVisible());
    game.advance(TutorialStart::kButtonTime - TutorialStart::kBubbleTime);
    EXPECT_TRUE(tutorial->getPlayButton()->isVisible());
}

TEST_F(TutorialTest, ADoublePressStartsOneGame) {
    TutorialStart* tutorial = openTutorial();
    ASSERT_NE(tutorial, nullptr);
    game.advance(TutorialStart::kButtonTime + 0.1);
    // The reference keeps the scene alive for the second direct call, even if the first one makes
    // the director let go of it.
    engine::RefPtr<TutorialStart> keep(tutorial);
    // Both calls come without a frame between them, as two presses within one frame would.
    tutorial->moveToNextStep();
    tutorial->moveToNextStep();
    game.advance(0.1);
    ASSERT_EQ(game.runningSceneType(), "GameScene");
    EXPECT_EQ(Storage::read("tutorial", 0), 1);
}

TEST(TutorialScreenshot, GreetingAndPlayButton) {
    GameHarness::Options options;
    options.offscreenGL = true;
    GameHarness game(options);
    game.advance(1.2);
    ASSERT_TRUE(game.tap(StartScene::kPlayButtonName));
    game.advance(0.1);
    ASSERT_EQ(game.runningSceneType(), "TutorialStart");
    game.advance(TutorialStart::kButtonTime + 0.3);
    // The skip comes after the walk to the tutorial, so that part is checked on machines without
    // GL too.
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL here";
    const std::string path = GameHarness::screenshotFolder() + "levelup_tutorial.png";
    ASSERT_TRUE(game.screenshot(path));
    auto* go = dynamic_cast<Button*>(game.findNode(TutorialStart::kButtonName));
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(pixels::showsPicture(path, go->getContent()));
}

}  // namespace
