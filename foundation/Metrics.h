#pragma once
// Layout numbers that screens of more than one folder share, named once. A
// value that only one file uses stays near that code; this header holds what
// the bars and the lobby must agree on so their edges line up.
//
// Shares are of DISPLAY_HEIGHT unless said otherwise; the functions read the
// screen globals, so call them after launch.

#include "foundation/Globals.h"

namespace Metrics {

/// The lobby's corner buttons (achievements, quests) are squares of this
/// share of the screen height; the share and duel buttons are as tall.
inline constexpr float kCornerButtonShare = 0.125f;
/// A corner button's centre lies this share of its size below the top bar.
inline constexpr float kCornerButtonDrop = 0.7f;
/// The end margin is this share of a corner button's side.
inline constexpr float kEndMarginShare = 0.1f;

/// Margin of the bars' counters and side buttons and of the lobby's corner
/// buttons from the screen edges: DISPLAY_HEIGHT * 0.125 * 0.1, in pixels.
inline float endMargin() { return DISPLAY_HEIGHT * kCornerButtonShare * kEndMarginShare; }

}  // namespace Metrics
