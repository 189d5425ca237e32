/*
 * Holds the process-wide screen and game values and computes two of them: the layout unit from
 * frame width and pixel density, and the table of experience steps per level.
 */
#include "foundation/Globals.h"

#include <cmath>

#include "engine/base/Log.h"

float DISPLAY_WIDTH = 0.f;
float DISPLAY_HEIGHT = 0.f;
int UI_UNIT = 0;
std::string GAME_FONT;
engine::Color3B GAME_TEXT_COLOR{0, 0, 0};
std::vector<int> LEVELTABLE;
int GAME_TIME_PER_ENERGY = 0;
ShopConfig* SHOP = nullptr;

namespace {

// A screen that reports no density is treated like a medium-density phone.
constexpr int kFallbackDpi = 160;
constexpr float kDpiShare = 0.075f;
constexpr float kWidthShare = 0.0025f;

}  // namespace

int computeUiUnit(float frameWidth, int dpi) {
    if (dpi <= 0) {
        VQ_WARN("Screen reports dpi %d, using %d for the layout unit.", dpi, kFallbackDpi);
        dpi = kFallbackDpi;
    }
    const float d = static_cast<float>(dpi);
    // For 720 px at 320 dpi the first term is 24 and the second is 2.25 * 0.0025 * 720 = 4.05, so
    // 28.05 rounds to 28.
    const float value = d * kDpiShare + (frameWidth / d) * kWidthShare * frameWidth;
    return static_cast<int>(lroundf(value));
}

void setScreenGlobals(float frameWidth, float frameHeight, int dpi) {
    DISPLAY_WIDTH = frameWidth;
    DISPLAY_HEIGHT = frameHeight;
    UI_UNIT = computeUiUnit(frameWidth, dpi);
}

void fillLevelTable() {
    LEVELTABLE = {0, 26, 54, 64, 205, 226, 253};
    // Entries 7-51 grow in steps that widen as the levels rise: 27 * (k / 5).
    auto addRange = [](int from, int to, int step) {
        for (int k = from; k <= to; k += step) LEVELTABLE.push_back(27 * (k / 5));
    };
    // The four ranges add 10 + 10 + 15 + 10 entries, from 270 at k = 50 to 5130 at k = 950.
    addRange(50, 95, 5);
    addRange(100, 190, 10);
    addRange(200, 480, 20);
    addRange(500, 950, 50);
    LEVELTABLE.insert(LEVELTABLE.end(), {5400, 5940, 6480});
}
