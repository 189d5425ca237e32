/*
 * Pins the size of the UI unit for typical screens and the globals that are derived from the
 * frame.
 */
#include <gtest/gtest.h>

#include "foundation/Globals.h"

namespace {

// The sums beside the cases follow 0.075 * dpi + 0.0025 * width * width / dpi, rounded to the
// nearest integer: 1200 px at 213 dpi gives 32.88, so 33.
TEST(Globals, UiUnitFromFrameWidthAndDpi) {
    const struct {
        float width;
        int dpi;
        int expected;
    } cases[] = {
        {720.f, 320, 28},   // 24 + 2.25 * 0.0025 * 720 = 28.05
        {1080.f, 480, 42},  // 36 + 6.075
        {480.f, 240, 20},   // 18 + 2.4
        {1440.f, 560, 51},  // 42 + 9.26
        {800.f, 160, 22},   // 12 + 10
        {1536.f, 320, 42},  // 24 + 18.43, a tablet
        {1200.f, 213, 33},  // 15.98 + 16.90
        {320.f, 160, 14},   // 12 + 1.6 rounds up
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeUiUnit(c.width, c.dpi), c.expected) << c.width << " px at " << c.dpi << " dpi";
}

TEST(Globals, ScreenGlobalsFollowTheFrame) {
    setScreenGlobals(720.f, 1280.f, 320);
    EXPECT_EQ(DISPLAY_WIDTH, 720.f);
    EXPECT_EQ(DISPLAY_HEIGHT, 1280.f);
    EXPECT_EQ(UI_UNIT, 28);
}

// Zero or negative dpi counts as 160, which also avoids dividing by zero.
TEST(Globals, NoDensityFallsBackToAMediumScreen) {
    EXPECT_EQ(computeUiUnit(800.f, 0), 22);
    EXPECT_EQ(computeUiUnit(800.f, -5), 22);
}

}  // namespace
