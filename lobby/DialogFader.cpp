/*
 * Builds a black, half-transparent layer for a dialog and shifts it by the dialog's own offset, so
 * that its corner meets the display's.
 */
#include "lobby/DialogFader.h"

#include "engine/nodes/LayerColor.h"
#include "foundation/Globals.h"

namespace lobby_dialogs {

namespace {
constexpr uint8_t kFaderAlpha = 120;
}

engine::LayerColor* createFader() {
    engine::LayerColor* fader =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, kFaderAlpha), DISPLAY_WIDTH, DISPLAY_HEIGHT);
    if (fader) fader->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    return fader;
}

void placeFaderOverDisplay(engine::Node* dialog, engine::LayerColor* fader) {
    if (!dialog || !fader) return;
    engine::Vec2 parentOrigin;
    if (engine::Node* parent = dialog->getParent()) parentOrigin = parent->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Size& size = dialog->getContentSize();
    const engine::Vec2& anchor = dialog->getAnchorPoint();
    // With the parent at the origin, a 400 x 600 dialog centred at (300, 500) has its lower-left
    // corner at (100, 200), so the fader goes to (-100, -200).
    const engine::Vec2 lowerLeft = parentOrigin + dialog->getPosition() -
                                   engine::Vec2(anchor.x * size.width, anchor.y * size.height);
    fader->setPosition(-lowerLeft.x, -lowerLeft.y);
}

}  // namespace lobby_dialogs
