// The house-ad screen: the countdown and the exit it frees, the way back to a
// new lobby, the banner draw across screens, and the apps page the banner and
// the store strip open.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/Random.h"
#include "foundation/Settings.h"
#include "lobby/AdsPopup.h"
#include "tests/lobby/popups_fixture.h"

namespace popups_test {
namespace {

using engine::Vec2;

// Runs the house-ad screen as the running scene and steps through its countdown, its exit and the
// two buttons that open the apps page. Two things outlive a single screen: the last banner index,
// which the next banner draw avoids, and the LC_ALL variable, from which the page's language is
// taken. SetUp fixes both before a screen is made and TearDown puts them back, so no test depends
// on the one before. Opened pages are read from the host's recorded openUrl commands.
class AdsScreenTest : public PopupsTest {
protected:
    void SetUp() override {
        PopupsTest::SetUp();
        AdsPopup::resetLastBannerIndex();
        // A German device, whatever the machine running the tests says.
        if (const char* old = std::getenv("LC_ALL")) savedLanguage = old;
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    void TearDown() override {
        // Empty means there was no value to put back, so the variable is removed; otherwise the
        // German setting would stay for later tests in this process.
        if (savedLanguage.empty()) {
            unsetenv("LC_ALL");
        } else {
            setenv("LC_ALL", savedLanguage.c_str(), 1);
        }
        AdsPopup::resetLastBannerIndex();
        PopupsTest::TearDown();
    }

    std::string savedLanguage;

    AdsPopup* showScreen() {
        AdsPopup* screen = AdsPopup::create();
        EXPECT_NE(screen, nullptr);
        harness.runWithScene(screen);
        return screen;
    }

    std::string link() const { return "https://" + Settings::getMobileWebHost() + "/de/apps"; }
    Vec2 topRightCorner() const { return Vec2(DISPLAY_WIDTH - 5.f, DISPLAY_HEIGHT - 5.f); }
    size_t playedCount(const std::string& name) const {
        size_t n = 0;
        // Matches part of the name, so a folder or file ending around the effect's name does not
        // matter. Each match adds 1.
        for (const auto& entry : audio().entriesOf(engine::AudioRecordEntry::Kind::PlayEffect))
            n += entry.name.find(name) != std::string::npos;
        return n;
    }
};

TEST_F(AdsScreenTest, TheCountdownReadsFiveToOneThenFreesTheExit) {
    AdsPopup* screen = showScreen();
    ASSERT_NE(screen, nullptr);
    Button* exit = screen->getExitButton();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->getTouchPriority(), 1);
    // The exit button fills the top right corner, one eighth of the display high.
    EXPECT_NEAR(exit->getContentSize().height, 0.125f * DISPLAY_HEIGHT, 0.5f);
    // The position is the button's centre, so half its width to the right must reach the display's
    // edge; the next line checks the same for the top.
    EXPECT_NEAR(exit->getPositionX() + exit->getContentSize().width / 2.f, DISPLAY_WIDTH, 0.5f);
    EXPECT_NEAR(exit->getPositionY() + exit->getContentSize().height / 2.f, DISPLAY_HEIGHT, 0.5f);

    // After k whole seconds the label shows 5 - k (its tag the same), exit hidden.
    for (int second = 0; second < 5; ++second) {
        SCOPED_TRACE(second);
        EXPECT_EQ(textOf(screen->getCountdownLabel()), std::to_string(5 - second));
        EXPECT_EQ(screen->getCountdownLabel()->getTag(), 5 - second);
        EXPECT_FALSE(exit->isVisible());
        EXPECT_TRUE(exit->isLockedBy(AdsPopup::kExitLockId));
        EXPECT_TRUE(screen->getSpinner()->isVisible());
        EXPECT_FALSE(screen->isCountdownDone());
        // Advancing comes after the checks: the pass with second = 4 sees the label "1" at 4 s,
        // and its step then brings the clock to 5 s, where the exit is free.
        harness.advance(1.0);
    }
    EXPECT_TRUE(screen->isCountdownDone());
    EXPECT_TRUE(exit->isVisible());
    EXPECT_FALSE(exit->isLocked());
    EXPECT_FALSE(screen->getCountdownLabel()->isVisible());
    EXPECT_FALSE(screen->getSpinner()->isVisible());
    // The countdown's timer must be gone as well, or it would go on ticking on a finished screen.
    EXPECT_FALSE(screen->isScheduled(AdsPopup::kCountdownKey));
}

TEST_F(AdsScreenTest, TheSpinnerTurnsOnceEveryFiveSeconds) {
    AdsPopup* screen = showScreen();
    ASSERT_NE(screen, nullptr);
    const float start = screen->getSpinner()->getRotation();
    harness.advance(2.5);
    // One turn in 5 s is 72 degrees per second, hence 180 after 2.5 s. The tolerance of 5 degrees
    // allows about 0.07 s of frame timing.
    EXPECT_NEAR(screen->getSpinner()->getRotation() - start, 180.f, 5.f);
}

TEST_F(AdsScreenTest, ATapOnTheCornerBeforeFiveSecondsDoesNothing) {
    AdsPopup* screen = showScreen();
    harness.advance(4.5);
    // Cleared right before the tap, so that a count of zero or one below speaks of the tap alone.
    audio().clearRecord();
    harness.tap(topRightCorner());
    harness.advance(0.3);
    EXPECT_EQ(harness.runningScene(), screen);
    EXPECT_EQ(playedCount("button_negative"), 0u);
    // The exit's click itself refuses too, while counting (a programmatic press).
    screen->getExitButton()->trigger();
    harness.advance(0.3);
    EXPECT_EQ(harness.runningScene(), screen);
}

TEST_F(AdsScreenTest, TheExitLeadsToANewLobbyAfterItsSound) {
    AdsPopup* screen = showScreen();
    harness.advance(5.1);
    audio().clearRecord();
    harness.tap(touchCentreOf(screen->getExitButton()));
    EXPECT_EQ(playedCount("button_negative"), 1u);
    EXPECT_EQ(harness.runningScene(), screen) << "0.05 s pass first";
    EXPECT_TRUE(screen->isScheduled(AdsPopup::kExitKey));
    // A second tap in between queues no second lobby.
    harness.tap(touchCentreOf(screen->getExitButton()));
    EXPECT_EQ(playedCount("button_negative"), 1u);
    // Passes the 0.05 s that the exit waits after its sound. The screen must still be running
    // until then, which was checked above.
    harness.advance(0.1);
    EXPECT_NE(dynamic_cast<Lobby*>(harness.runningScene()), nullptr);
}

TEST_F(AdsScreenTest, TheBannerBeforeTheCountdownEndsOpensTheAppsPageAndTheCountdownRunsOn) {
    AdsPopup* screen = showScreen();
    harness.advance(1.5);
    harness.tap(Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
    EXPECT_EQ(sent("platform", "openUrl"), (std::vector<std::string>{R"({"url":")" + link() + R"("})"}));
    EXPECT_EQ(harness.runningScene(), screen);
    // Brings the clock to 2.5 s: two whole seconds are over, so the label reads 5 - 2 = 3. Another
    // 3.0 s reach 5.5 s, past the end. A countdown stopped or restarted by the banner tap would
    // fail one of the two checks.
    harness.advance(1.0);
    EXPECT_EQ(textOf(screen->getCountdownLabel()), "3");
    harness.advance(3.0);
    EXPECT_TRUE(screen->getExitButton()->isVisible());
}

TEST_F(AdsScreenTest, TheStoreStripOpensTheAppsPage) {
    AdsPopup* screen = showScreen();
    ASSERT_NE(screen->getStoreButton(), nullptr);
    EXPECT_NEAR(screen->getStoreButton()->getContentSize().width, DISPLAY_WIDTH, 1.f);
    // Heights count from the bottom, so this point lies in the strip along the lower edge and not
    // on the banner.
    harness.tap(Vec2(DISPLAY_WIDTH / 2.f, 0.05f * DISPLAY_HEIGHT));
    EXPECT_EQ(sent("platform", "openUrl"), (std::vector<std::string>{R"({"url":")" + link() + R"("})"}));
}

TEST_F(AdsScreenTest, TwoScreensInARowNeverShowTheSameBanner) {
    std::set<int> firsts;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Forgets the last banner, so that the first draw under each seed may take any of them;
        // the set of first draws relies on this.
        AdsPopup::resetLastBannerIndex();
        engine::Random::seed(seed);
        // No scene holds these screens, so the RefPtr keeps each one alive while its index is
        // read.
        engine::RefPtr<AdsPopup> first(AdsPopup::create());
        firsts.insert(first->getBannerIndex());
        int previous = first->getBannerIndex();
        for (int i = 0; i < 5; ++i) {
            engine::RefPtr<AdsPopup> next(AdsPopup::create());
            ASSERT_NE(next->getBannerIndex(), previous) << "seed " << seed;
            ASSERT_GE(next->getBannerIndex(), 0);
            ASSERT_LT(next->getBannerIndex(), AdsPopup::kBannerCount);
            // The stored index has to follow each new screen, because the next draw excludes
            // exactly this one. With a stale value the same banner could come twice in a row.
            EXPECT_EQ(AdsPopup::getLastBannerIndex(), next->getBannerIndex());
            previous = next->getBannerIndex();
        }
    }
    EXPECT_EQ(firsts.size(), size_t(AdsPopup::kBannerCount)) << "the first screen of a run may show any banner";
}

TEST_F(AdsScreenTest, TheBannerFillsTheWidthInTheMiddle) {
    AdsPopup* screen = showScreen();
    const engine::Node* banner = screen->getChildByName("banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(pictureOf(banner).find("ads/ads_banner_" + std::to_string(screen->getBannerIndex()) + ".jpg") !=
                  std::string::npos,
              true)
        << pictureOf(banner);
    // The content size is the picture's unscaled size, so it takes the scale to get the width seen
    // on screen.
    EXPECT_NEAR(banner->getContentSize().width * banner->getScaleX(), DISPLAY_WIDTH, 0.5f);
    EXPECT_NEAR(screen->getBannerButton()->getContentSize().height, 0.75f * DISPLAY_HEIGHT, 0.5f);
}

TEST(AdsScreenLink, LanguageFromTheDevice) {
    const std::string host = "https://" + Settings::getMobileWebHost();
    // The code's first two characters decide, in lower case: "EN_us" becomes en. They must both be
    // plain letters, so a single character, a digit, a quote, a slash or the bytes of "ä" lead to
    // the German page.
    const struct {
        const char* code;
        const char* path;
    } cases[] = {
        {"de_DE.UTF-8", "/de/apps"}, {"EN_us", "/en/apps"}, {"fr", "/fr/apps"},
        // Nothing usable: the German page.
        {"", "/de/apps"}, {"x", "/de/apps"}, {"1a", "/de/apps"},
        // A code that would change the URL is not taken.
        {"\"x", "/de/apps"}, {"/..", "/de/apps"}, {"\xc3\xa4\xc3\xb6", "/de/apps"},
    };
    for (const auto& c : cases) EXPECT_EQ(AdsPopup::makeAppsPageUrl(c.code), host + c.path) << c.code;
}

}  // namespace
}  // namespace popups_test
