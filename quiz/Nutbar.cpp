#include "quiz/Nutbar.h"

#include <algorithm>

#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr float kBarWidthShare = 0.95f;
constexpr float kBarHeightShare = 0.7f;
constexpr float kNutHeightShare = 0.55f;
}  // namespace

Nutbar* Nutbar::create() {
    return engine::createAutoreleased<Nutbar>();
}

bool Nutbar::init() {
    if (!engine::Node::init()) return false;
    const Size size(DISPLAY_WIDTH, kHeightShare * DISPLAY_HEIGHT);
    setContentSize(size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (engine::Sprite* bottom = engine::Sprite::create(kBottomPicture)) {
        const Size picture = bottom->getContentSize();
        if (picture.width > 0.f && picture.height > 0.f) {
            bottom->setScale(size.width / picture.width, size.height / picture.height);
        }
        bottom->setFlippedY(true);
        bottom->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        addChild(bottom, 0);
    }
    if (engine::Node* bar = Utils::createNodeWithSprite(
            kBarPicture, Size(kBarWidthShare * size.width, kBarHeightShare * size.height), Vec2::ANCHOR_MIDDLE)) {
        bar->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        addChild(bar, 1);
    }
    reset();
    return true;
}

void Nutbar::updateProgress(bool right) {
    if (static_cast<int>(_results.size()) >= kSlots) return;
    _results.push_back(right);
    if (!right) return;
    const Size size = getContentSize();
    const float slotWidth = kBarWidthShare * size.width / kSlots;
    const float left = (1.f - kBarWidthShare) / 2.f * size.width;
    if (engine::Node* nut = Utils::createNodeWithSprite(kNutPicture, Size(0.f, kNutHeightShare * size.height),
                                                        Vec2::ANCHOR_MIDDLE)) {
        nut->setPosition(Vec2(left + slotWidth * (static_cast<float>(_results.size()) - 0.5f), size.height / 2.f));
        addChild(nut, 2);
        _slotIcons.push_back(nut);
    }
}

float Nutbar::checkSuccessAnimation() {
    _success = static_cast<int>(std::count(_results.begin(), _results.end(), true)) == kSlots;
    return _success ? kSuccessSeconds : 0.f;
}

void Nutbar::reset() {
    for (engine::Node* icon : _slotIcons) icon->removeFromParent();
    _slotIcons.clear();
    _results.clear();
    _success = false;
}
