#pragma once
// The dimming layer of the lobby's own dialogs (energy popup, settings): black
// at alpha 120, the display's size, and placed so that it covers the whole
// display wherever the bars put the dialog.

namespace engine {
class LayerColor;
class Node;
}  // namespace engine

namespace lobby_dialogs {

/// A new, autoreleased fader of the display's size, anchored in the middle.
engine::LayerColor* createFader();
/// Moves fader (a child of dialog) so that, at the dialog's unscaled size, its
/// lower-left corner is the display's: the dialog's position in world space
/// is taken from its parent (none: the dialog's own position).
void placeFaderOverDisplay(engine::Node* dialog, engine::LayerColor* fader);

}  // namespace lobby_dialogs
