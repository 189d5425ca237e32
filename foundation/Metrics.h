#pragma once
// Layout numbers and drawing orders that more than one screen shares, named
// once. A value that only one file uses stays near that code; this header
// holds what the bars, the lobby and its screens must agree on so their edges
// line up and their layers stack.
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

// --- drawing order shared between screens ---------------------------------------

/// Local z of the overlays that cover a whole scene, its bars and dialogs
/// included: the share card (lobby and shop) and the duel's wait overlay.
inline constexpr int kSceneOverlayZ = 1000;
/// The engine's ordinary global z, and the global z that draws a node over
/// every ordinary one, open panels and dialogs included: the lobby's squirrel
/// and quest bubble over a panel or the duel hub, a quest reward in flight.
inline constexpr float kOrdinaryGlobalZ = 0.f;
inline constexpr float kOverScreenGlobalZ = 1.f;

}  // namespace Metrics
