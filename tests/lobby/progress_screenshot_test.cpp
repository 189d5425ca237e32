// Both panels and the quest dialog drawn for real through the headless GL
// renderer. The pictures go to the build folder (progress_*.png) for a look;
// the checks make sure the rows and the dialog actually cover the screen.

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "foundation/User.h"
#include "lobby/Achievements.h"
#include "lobby/QuestDetails.h"
#include "lobby/Quests.h"
#include "tests/lobby/progress_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace progress_test {
namespace {

using engine::Image;
using engine::RefPtr;
using engine::Size;

constexpr float kWidth = 360.f;
constexpr float kHeight = 640.f;
constexpr int kDpi = 160;

class ProgressScreenshotTest : public ScreenshotTest<ProgressTest> {
protected:
    /// Straight into the build folder, as progress_<name>.png.
    ProgressScreenshotTest()
        : ScreenshotTest(unlaunchedHarness(kWidth, kHeight, kDpi), Screenshots::inBuildFolder("")) {}

    void TearDown() override {
        if (!IsSkipped()) engine::TextureCache::getInstance().removeAllTextures();
    }

    void showSkyLobby() {
        lobby = ProgressLobby::create();
        lobby->addChild(engine::LayerColor::create(pixels::kSky), -10);
        showScene(lobby);
    }

    /// One more frame, then the running scene saved as progress_<name>.png and returned.
    RefPtr<Image> shootFrame(const std::string& name) {
        harness.frames(1);
        return shootImage("progress_" + name + ".png");
    }
};

TEST_F(ProgressScreenshotTest, AchievementPanel) {
    Achievements::set(Achievements::ANSWERS, 160);
    Achievements::set(Achievements::ANSWERS_APP_0, 20);
    Achievements::set(Achievements::ANSWERS_APP_1, 2600);
    Achievements::set(Achievements::STREAK, 12);
    Achievements::set(Achievements::ITEMS_UNLOCKED, 6);
    Achievements::set(Achievements::ITEMS_COMPLETE, 2);
    Achievements::set(Achievements::CATEGORYS, 7);
    showSkyLobby();
    achievements->slideIn();
    harness.advance(0.6);
    RefPtr<Image> frame = shootFrame("achievements");
    ASSERT_TRUE(frame);
    // The rows cover the middle of the screen from edge to edge.
    EXPECT_FALSE(pixels::isSky(pixels::at(*frame, 0.5f * kWidth, 0.6f * kHeight)));
    EXPECT_FALSE(pixels::isSky(pixels::at(*frame, 0.97f * kWidth, 0.6f * kHeight)));
}

TEST_F(ProgressScreenshotTest, QuestList) {
    setLevel(6);
    for (int i = 0; i < 6; ++i) Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_0);
    Quests::setQuestFinished(1);
    Storage::write(Quests::newKey(2), false);
    Storage::write(Quests::newKey(3), false);
    for (int i = 0; i < 4; ++i) Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_1);
    showSkyLobby();
    quests->slideIn();
    harness.advance(0.6);
    RefPtr<Image> frame = shootFrame("quests");
    ASSERT_TRUE(frame);
    EXPECT_FALSE(pixels::isSky(pixels::at(*frame, 0.5f * kWidth, 0.6f * kHeight)));
}

TEST_F(ProgressScreenshotTest, QuestDialogs) {
    setLevel(4);
    for (int i = 0; i < 6; ++i) Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_0);
    for (int i = 0; i < 4; ++i) Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_1);
    User::setQuestPoints(12);
    Quests::setQuestFinished(1);
    showSkyLobby();
    quests->slideIn();
    harness.advance(0.6);

    struct Shot {
        int id;
        const char* name;
    };
    for (const Shot& shot : {Shot{0, "details_complete"}, Shot{3, "details_open"}, Shot{1, "details_finished"},
                             Shot{QuestDetails::kPreviewId, "details_preview"}}) {
        quests->showQuestDetail(shot.id);
        harness.advance(0.3);
        RefPtr<Image> frame = shootFrame(shot.name);
        ASSERT_TRUE(frame);
        // The dialog's cream frame fills the middle.
        const uint32_t middle = pixels::at(*frame, 0.1f * kWidth, 0.5f * kHeight);
        EXPECT_GT(engine::testing::red(middle), 180) << shot.name << std::hex << middle;
        quests->closePopup();
        harness.advance(0.3);
    }

    // Halfway through a claim: nuts on their way to the experience bar, coins
    // to the coin counter.
    quests->showQuestDetail(0);
    harness.advance(0.3);
    quests->getDetails()->getClaimButton()->trigger();
    harness.advance(1.6);
    RefPtr<Image> frame = shootFrame("details_claiming");
    ASSERT_TRUE(frame);
}

}  // namespace
}  // namespace progress_test
