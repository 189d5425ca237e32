// Leaving the result screen: the rating overlay with its counters, stars and
// the pages it opens, and the house-ad screen every second eligible payout.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Button.h"
#include "foundation/Settings.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/ResultScreen.h"
#include "tests/quiz/result_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace {

// Step of the polling loops below, one frame at 60 per second, so a state that lasts only briefly
// is unlikely to be stepped over.
constexpr double kFrame = 1.0 / 60.0;
// Path prefix for node lookups and taps; it ends in a slash so that a child's name can be appended
// directly.
const std::string kOverlay = "_gameDoneScreen/_ratingOverlay/";

class RatingTest : public resulttest::ResultTest {
protected:
    // Checks the condition before each step, so one that already holds costs no game time. The
    // last check after the loop covers a condition that became true in the final frame.
    bool advanceUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0.0; t < seconds; t += kFrame) {
            if (done()) return true;
            game.advance(kFrame);
        }
        return done();
    }

    /// A level-3 round with four nuts whose payout asks for a rating; the overlay's stars are reset.
    ResultScreen* openOverlay() {
        setLevel(3);
        Storage::write("first_game_done", true);
        // Four is the count at which the payout brings up the overlay. The payout sets it back to
        // 0, so it has to be written again for each overlay.
        Storage::write("rating_count", 4);
        ResultScreen* result = showResult(4);
        tapContinue();
        // An EXPECT, because ASSERT macros need a function returning void. After a timeout this
        // still returns the result screen, so a caller that goes on to use the overlay has to
        // check getRatingOverlay() itself.
        EXPECT_TRUE(advanceUntil([&] { return result->getRatingOverlay() != nullptr; }, resulttest::kLeaveSeconds));
        game.advance(1.0);
        return result;
    }

    // Each star is two nodes: the one ending in _1 is the button that takes taps, the one ending
    // in _0 the filled picture shown once chosen. Indexes run from 0 to 4, and a name that isn't
    // found gives null.
    Button* star(int i) { return dynamic_cast<Button*>(game.findNode(kOverlay + "rateStar" + std::to_string(i) + "_1")); }
    engine::Node* fullStar(int i) { return game.findNode(kOverlay + "rateStar" + std::to_string(i) + "_0"); }

    // The data of the latest openUrl command, or an empty string if none was sent. Earlier
    // commands stay in the list, which matters where one test opens several pages.
    std::string openedUrl() {
        const auto opened = game.host().commands("platform", "openUrl");
        return opened.empty() ? "" : opened.back().data;
    }
};

TEST_F(RatingTest, TheOverlayComesAfterFourNoAnswersAndResetsTheCount) {
    ResultScreen* result = openOverlay();
    ASSERT_NE(result->getRatingOverlay(), nullptr);
    EXPECT_EQ(game.runningSceneType(), "GameScene") << "the overlay waits for the player";
    EXPECT_TRUE(Storage::read("rating_shown", false));
    // The default of -1 tells a counter that was reset to 0 from one that is missing.
    EXPECT_EQ(Storage::read("rating_count", -1), 0);
    EXPECT_EQ(result->getRating(), 0);
    EXPECT_FALSE(game.findNode(kOverlay + "rateButton")->isVisible()) << "shown only once a star is chosen";
    EXPECT_TRUE(game.findNode(kOverlay + "rateTeaser")->isVisible());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(fullStar(i)->isVisible());
    // Nothing moves on by itself.
    game.advance(20.0);
    EXPECT_EQ(game.runningSceneType(), "GameScene");
}

TEST_F(RatingTest, GoodRatingsOpenTheStorePageOthersTheFeedbackForm) {
    struct Case {
        int stars;
        bool store;
    };
    // Three and four stars lie on either side of the store limit, and five also covers the pulsing
    // button.
    for (const Case& c : {Case{1, false}, Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        ResultScreen* result = openOverlay();
        ASSERT_NE(result->getRatingOverlay(), nullptr);
        // Star names count from 0, so a rating of 4 taps rateStar3_1.
        ASSERT_TRUE(game.tap(kOverlay + "rateStar" + std::to_string(c.stars - 1) + "_1"));
        game.advance(0.2);
        EXPECT_EQ(result->getRating(), c.stars);
        // The chosen star and those before it fill: a rating of 3 shows 0, 1 and 2 and leaves 3
        // and 4 hidden.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(fullStar(i)->isVisible(), i < c.stars) << "star " << i;
        engine::Node* rate = game.findNode(kOverlay + "rateButton");
        EXPECT_TRUE(rate->isVisible());
        EXPECT_FALSE(game.findNode(kOverlay + "rateTeaser")->isVisible());
        EXPECT_EQ(rate->getNumberOfRunningActions() > 0, c.stars == 5) << "five stars make the button pulse";
        ASSERT_TRUE(game.tap(kOverlay + "rateButton"));
        const std::string url = c.stars > 3 ? Settings::getStorePageUrl() : ResultScreen::feedbackFormUrl();
        EXPECT_EQ(openedUrl(), "{\"url\":\"" + url + "\"}");
        EXPECT_TRUE(Storage::read("rating_done", false));
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(star(i)->isLocked());
        EXPECT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, 8.0)) << game.runningSceneType();
        // Sending the rating set this flag, and while it is set no overlay appears, so the next
        // case needs it cleared.
        Storage::write("rating_done", false);
    }
    EXPECT_EQ(ResultScreen::feedbackFormUrl(), Settings::getFeedbackFormUrl() + "/de/app_feedback/46");
}

TEST_F(RatingTest, LaterLocksTheStarsAndTheOverlayNeverComesBackOnceRated) {
    ResultScreen* result = openOverlay();
    ASSERT_TRUE(game.tap(kOverlay + "rateStar1_1"));
    game.advance(0.2);
    ASSERT_TRUE(game.tap(kOverlay + "rateExit"));
    game.frames(1);
    // Leaving by this button neither marks the rating as done nor opens a page, though a star was
    // already chosen.
    EXPECT_FALSE(Storage::read("rating_done", false));
    EXPECT_TRUE(game.host().commands("platform", "openUrl").empty());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(star(i)->isLocked()) << "star " << i;
    // The stars are locked by now, so this tap must not change the rating of 2 that came from
    // rateStar1_1.
    game.tap(kOverlay + "rateStar4_1");
    game.frames(1);
    EXPECT_EQ(result->getRating(), 2);
    EXPECT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, 8.0)) << game.runningSceneType();

    // Rated: however many rounds qualify, no overlay.
    Storage::write("rating_done", true);
    // Well above the four that normally suffice, so only rating_done can be holding the overlay
    // back.
    Storage::write("rating_count", 10);
    ResultScreen* again = showResult(4);
    tapContinue();
    EXPECT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, resulttest::kLeaveSeconds + 3.0));
    EXPECT_EQ(again->getRatingOverlay(), nullptr);
}

TEST_F(RatingTest, TheHouseAdScreenComesEverySecondEligiblePayout) {
    setLevel(4);
    Storage::write("first_game_done", true);
    // Marked as rated, so no overlay stands between the payout and the next scene.
    Storage::write("rating_done", true);
    Storage::write("rating_shown", true);
    // The counter reads 2, 3 and 4 after the three payouts, and the ad screen comes at 3.
    const char* expected[] = {"Lobby", "AdsPopup", "Lobby"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        showResult(3);
        tapContinue();
        // Waits for any scene other than the game, so a wrong destination shows up in the
        // comparison below and not as a timeout.
        EXPECT_TRUE(advanceUntil([&] { return game.runningSceneType() != "GameScene"; }, resulttest::kLeaveSeconds + 3.0));
        EXPECT_EQ(game.runningSceneType(), expected[round]);
        EXPECT_EQ(Storage::read("ads_count", 0), round + 2);
        // A payout that raised the level would take another road out of the round, so the level
        // must still be 4 before the next pass.
        ASSERT_EQ(User::getLevel(), 4);
    }
}

TEST_F(RatingTest, AvatarPassesSwitchTheSceneOnce) {
    // The squirrel keeps looping after the overlay closed; only its first pass counts.
    ResultScreen* result = openOverlay();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(game.tap(kOverlay + "rateExit"));
    ASSERT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, 8.0));
    engine::Scene* lobby = game.runningScene();
    game.advance(6.0);
    // Compares the scene object and not its type name, since a second switch to a new lobby would
    // have the same name.
    EXPECT_EQ(game.runningScene(), lobby);
}

class RatingScreenshotTest : public resulttest::ResultTest {
protected:
    RatingScreenshotTest() : ResultTest(gl()) {}
    // Static because the constructor calls it for the base class's argument, before this object's
    // own part exists.
    static GameHarness::Options gl() {
        GameHarness::Options options;
        options.offscreenGL = true;
        return options;
    }
};

TEST_F(RatingScreenshotTest, OverlayWithThreeStars) {
    setLevel(3);
    Storage::write("first_game_done", true);
    Storage::write("tutorial_combo", true);
    Storage::write("rating_count", 4);
    // A played round (four right, one wrong), so the board has gone as after any round.
    scene = startOpenRound();
    keep = scene;
    for (int pair = 0; pair < 5; ++pair) {
        // Pairs 0 to 3 are answered right and pair 4 wrong, which gives the four nuts asserted
        // below.
        tapTile(scene, pair < 4 ? rightTag(scene) : wrongTag(scene));
        game.advance(gametest::kPairSeconds);
    }
    ResultScreen* result = scene->getResultScreen();
    // The continue button appears only after the round's end has played out, so it is polled for
    // up to 20 seconds before the tap.
    for (double t = 0.0; t < 20.0 && !result->getContinueButton()->isVisible(); t += kFrame) game.advance(kFrame);
    game.advance(resulttest::kFirstScreenSeconds);
    ASSERT_EQ(result->getNuts(), 4);
    tapContinue();
    for (double t = 0.0; t < resulttest::kLeaveSeconds && !result->getRatingOverlay(); t += kFrame) game.advance(kFrame);
    ASSERT_NE(result->getRatingOverlay(), nullptr);
    game.advance(1.5);
    // Skipping here and not at the start lets the round and the overlay be checked on machines
    // without GL too.
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL here";
    const std::string empty = GameHarness::screenshotFolder() + "levelup_rating_empty.png";
    ASSERT_TRUE(game.screenshot(empty));
    auto* rate = dynamic_cast<Button*>(game.findNode(kOverlay + "rateButton"));
    ASSERT_NE(rate, nullptr);
    auto* firstStar = dynamic_cast<Button*>(game.findNode(kOverlay + "rateStar0_1"));
    ASSERT_NE(firstStar, nullptr);
    // Taken before any tap, so it is the unfilled star's button that must be in the picture.
    EXPECT_TRUE(pixels::showsPicture(empty, firstStar->getContent()));
    ASSERT_TRUE(game.tap(kOverlay + "rateStar2_1"));
    // Time for the filled stars and the rate button, hidden until a star is chosen, to show before
    // the second picture.
    game.advance(0.6);
    const std::string three = GameHarness::screenshotFolder() + "levelup_rating_three.png";
    ASSERT_TRUE(game.screenshot(three));
    EXPECT_TRUE(pixels::showsPicture(three, game.findNode(kOverlay + "rateStar2_0")));
    EXPECT_TRUE(pixels::showsPicture(three, rate->getContent()));
}

}  // namespace
