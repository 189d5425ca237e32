#pragma once
// Process-wide screen and game globals. The launch layer sets the screen size
// and UI_UNIT once; the start scene sets the rest during its set-up.

#include <string>
#include <vector>

#include "engine/base/Types.h"

class ShopConfig;

/// Frame size of the GL view in pixels (no design resolution); 0 until launch.
extern float DISPLAY_WIDTH;
extern float DISPLAY_HEIGHT;
/// Layout and font unit in pixels; 0 until launch (see computeUiUnit).
extern int UI_UNIT;
/// TTF font of every label; empty until the start scene sets kGameFontPath.
extern std::string GAME_FONT;
/// Default text colour; kGameTextColor once the start scene sets it.
extern engine::Color3B GAME_TEXT_COLOR;
/// Experience needed per level step; empty until fillLevelTable().
extern std::vector<int> LEVELTABLE;
/// Seconds per refilled energy point; 0 until the start scene sets kTimePerEnergy.
extern int GAME_TIME_PER_ENERGY;
/// The catalogue record (ShopConfig::create); null until the start scene makes it.
extern ShopConfig* SHOP;

inline constexpr const char* kGameFontPath = "fonts/gamefont.otf";
inline constexpr engine::Color3B kGameTextColor{105, 46, 32};
inline constexpr int kTimePerEnergy = 1800;
inline constexpr int kLevelTableSize = 55;

/// UI_UNIT for a frame width in pixels and the device's integer dpi:
/// lroundf(dpi * 0.075 + (width / dpi) * 0.0025 * width), single precision in
/// this order. 720 px at 320 dpi gives 28. A dpi <= 0 is taken as 160.
int computeUiUnit(float frameWidth, int dpi);

/// Sets DISPLAY_WIDTH, DISPLAY_HEIGHT and UI_UNIT from the GL view's frame.
void setScreenGlobals(float frameWidth, float frameHeight, int dpi);

/// Fills LEVELTABLE with its 55 entries (replacing what it held).
void fillLevelTable();
