#pragma once
// A first round's mode overlay walked through as a player does: two taps in
// the middle of the frame once each step's bubble is ready.

#include "engine/base/Types.h"
#include "tests/support/GameHarness.h"

namespace gametest {

/// From the scene's entry; settle is the wait after the second tap.
inline void walkThroughModeOverlay(GameHarness& game, double settle = 0.7) {
    const engine::Vec2 centre(360.f, 640.f);
    game.advance(2.2);
    game.tap(centre);
    game.advance(1.5);
    game.tap(centre);
    game.advance(settle);
}

}  // namespace gametest
