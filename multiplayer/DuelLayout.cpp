/*
 * Fits pictures and texts into the sizes a duel screen gives and builds a few shared pieces, such
 * as the locked bars. The label helpers measure a label's unscaled content size and then set its
 * scale, so they replace a scale set before. wrapLabelInto falls back on fitLabelInto when no
 * allowed scale keeps the text within its lines and room.
 */
#include "multiplayer/DuelLayout.h"

#include <algorithm>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"

namespace duel {

engine::Sprite* createStretchedSprite(const std::string& file, const engine::Size& size) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) return nullptr;
    const engine::Size raw = sprite->getContentSize();
    // A picture without width or height keeps its scale, which avoids a division by zero.
    if (raw.width > 0.f && raw.height > 0.f) sprite->setScale(size.width / raw.width, size.height / raw.height);
    sprite->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    return sprite;
}

// The smaller ratio wins, so both sides fit: a text of 300 x 40 in a box of 150 x 30 has ratios
// 0.5 and 0.75, takes 0.5 and shows as 150 x 20.
void fitLabelInto(engine::Label* label, const engine::Size& box) {
    if (!label) return;
    const engine::Size size = label->getContentSize();
    float scale = 1.f;
    if (size.width > box.width && size.width > 0.f) scale = std::min(scale, box.width / size.width);
    if (size.height > box.height && size.height > 0.f) scale = std::min(scale, box.height / size.height);
    label->setScale(scale);
}

void wrapLabelInto(engine::Label* label, const engine::Size& room, int mostLines) {
    constexpr float kStep = 0.05f;
    constexpr float kSmallest = 0.3f;
    constexpr float kWordSlack = 0.99f;  // a word exactly as wide as the line may still be cut
    if (!label || room.width <= 0.f) return;
    const std::string text = label->getString();
    // The widest word decides the largest scale: a line break never cuts one.
    float widest = 0.f;
    label->setDimensions(0.f, 0.f);
    for (size_t start = 0; start < text.size();) {
        // The last word has no blank after it: find then returns npos, which min turns into the
        // text's end. Doubled blanks give an empty word, which is skipped.
        const size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            label->setString(text.substr(start, end - start));
            widest = std::max(widest, label->getContentSize().width);
        }
        start = end + 1;
    }
    label->setString(text);
    // In a room 200 wide, a widest word of 250 starts at 0.99 * 200 / 250 = 0.792.
    float scale = widest > room.width ? kWordSlack * room.width / widest : 1.f;
    for (; scale >= kSmallest; scale -= kStep) {
        // The box is in unscaled units: at scale 0.8 a room of 200 needs a box of 250.
        label->setDimensions(room.width / scale, 0.f);
        label->setScale(scale);
        if (label->getLineCount() <= mostLines && label->getContentSize().height * scale <= room.height) return;
    }
    fitLabelInto(label, room);
}

float headlineHalfWidth(const DialogBase* dialog, float dialogWidth) {
    const Button* closer = dialog ? dialog->getCloseButton() : nullptr;
    if (!closer) return dialogWidth / 2.f;
    // A button's look is centred on its origin (Button.h), not on its position.
    const float width = closer->getContentSize().width;
    // In a dialog 600 wide, a button 60 wide at x 560 with anchor 0.5 begins to show at 560 - 30 -
    // 30 = 500, which leaves 200 on each side of the middle.
    const float lookLeft = closer->getPositionX() - closer->getAnchorPoint().x * width - width / 2.f;
    return std::max(0.f, lookLeft - dialogWidth / 2.f);
}

void addMysteryMark(engine::Node* picture) {
    // Font size by the picture's height: the question mark fills most of it, dot included.
    constexpr float kMarkShare = 0.7f;
    if (!picture) return;
    const engine::Size size = picture->getContentSize();
    engine::Label* mark = Utils::createLabel("?", kMarkShare * size.height);
    if (!mark) return;
    mark->setColor(engine::Color3B::WHITE);
    mark->setPosition(size.width / 2.f, size.height / 2.f);
    picture->addChild(mark, 1, "label");
}

Navi* createLockedGameBars() {
    Navi* navi = Navi::create();
    if (!navi) return nullptr;
    navi->setType(Navi::kTypeGame);
    navi->createTopNavi();
    navi->createBotNavi();
    navi->setBottomVisible(false);
    navi->lockNavi();
    return navi;
}

std::string roomBackgroundPicture() {
    return "lobby/BG_" + Utils::intToString(Storage::read("background", 0)) + ".png";
}

}  // namespace duel
