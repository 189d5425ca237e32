#include "foundation/Speechbubble.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Globals.h"

using engine::Size;
using engine::Vec2;

Speechbubble* Speechbubble::create() { return engine::createAutoreleased<Speechbubble>(); }

bool Speechbubble::init() {
    if (!Node::init()) return false;
    _label = nullptr;
    _fontSize = 0.f;
    setCascadeOpacityEnabled(true);
    _background = engine::Scale9Sprite::create(kPicture, _capInsets);
    if (!_background) return false;
    _background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(_background, 0, kSpriteName);
    return true;
}

void Speechbubble::setBubbleSize(const Size& size) {
    setContentSize(size);
    _background->setContentSize(size);
    _background->setPosition(size.width / 2.f, size.height / 2.f);
    _fontSize = size.width / kWidthPerFontSize;
    if (!_label) {
        _label = engine::Label::createWithTTF("", GAME_FONT, _fontSize, Size::ZERO, engine::TextHAlignment::CENTER,
                                              engine::TextVAlignment::CENTER);
        if (!_label) return;
        _label->setColor(kTextColor);
        // The font follows the bubble's width; a text too long for a low
        // bubble (a squarer screen) gets smaller instead of spilling out.
        _label->setShrinkToFit(true);
        addChild(_label, 1, kLabelName);
    }
    // Centred on the bubble, the box keeps as clear of the top as of the tail and rim below.
    const float boxHeight = std::max(0.f, std::min(kTextBoxShare * size.height, size.height - 2.f * kBodyBottomInset));
    _label->setDimensions(kTextBoxShare * size.width, boxHeight);
    _label->setPosition(size.width / 2.f, size.height / 2.f);
}

void Speechbubble::setup(const std::string& text, const Size& size, float) {
    setBubbleSize(size);
    if (_label) _label->setString(text);
}

void Speechbubble::onEnter() {
    Node::onEnter();
    _fadeIn();
}

void Speechbubble::setVisible(bool visible) {
    Node::setVisible(visible);
    if (visible) _fadeIn();
}

void Speechbubble::_fadeIn() {
    setOpacity(0);
    // Entering and showing can follow each other closely; stopping the running fade by its tag
    // keeps two fades from driving the opacity at once.
    stopActionByTag(kFadeActionTag);
    engine::Action* fade = engine::FadeIn::create(kFadeInDuration);
    fade->setTag(kFadeActionTag);
    runAction(fade);
}
