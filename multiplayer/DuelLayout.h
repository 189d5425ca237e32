#pragma once
// Small layout helpers the duel's screens share.

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Label;
class Node;
class Sprite;
}

class DialogBase;
class Navi;

namespace duel {

/// The picture of file scaled separately in x and y to exactly size, anchored
/// in the middle; null (logged by the engine) when the picture is missing.
engine::Sprite* createStretchedSprite(const std::string& file, const engine::Size& size);

/// Shrinks label uniformly until its text fits box; never grows it.
void fitLabelInto(engine::Label* label, const engine::Size& box);

/// The text of label on at most mostLines lines of room's width, broken only
/// between words (blanks), at the largest scale (down from 1) that keeps it
/// inside room.
void wrapLabelInto(engine::Label* label, const engine::Size& room, int mostLines);

/// Half the width a headline centred in the dialog (of width dialogWidth)
/// has before it reaches the look of the dialog's close button; half the
/// dialog's width when it has none.
float headlineHalfWidth(const DialogBase* dialog, float dialogWidth);

/// The white "?" of the unknown opponent, in the middle of its picture (the mystery squirrel).
void addMysteryMark(engine::Node* picture);

/// The bars of a duel screen (type "Game"): both built, the bottom one hidden, locked.
Navi* createLockedGameBars();

/// The player's room, "lobby/BG_" + the stored "background" + ".png", behind the match and its start screen.
std::string roomBackgroundPicture();

}  // namespace duel
