#pragma once
// Small layout helpers the duel's screens share.

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

class Navi;

namespace duel {

/// The picture of file scaled separately in x and y to exactly size, anchored
/// in the middle; null (logged by the engine) when the picture is missing.
engine::Sprite* createStretchedSprite(const std::string& file, const engine::Size& size);

/// The bars of a duel screen (type "Game"): both built, the bottom one hidden, locked.
Navi* createLockedGameBars();

/// The player's room, "lobby/BG_" + the stored "background" + ".png", behind the match and its start screen.
std::string roomBackgroundPicture();

}  // namespace duel
