/*
 * Builds an answer tile from three stacked backgrounds and a label, and shows one background at a
 * time. The state values double as child tags, so switchState finds a background by the state
 * number. The answer is kept apart from the text on display, so reading it back never returns the
 * added line breaks.
 */
#include "quiz/AnswerBox.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

using engine::Size;
using engine::Vec2;

AnswerBox* AnswerBox::create() {
    return engine::createAutoreleased<AnswerBox>();
}

bool AnswerBox::init() {
    if (!engine::Node::init()) return false;
    // On a 1000 × 600 display the tile is 450 × 135, the font size 50 and the text box 405 ×
    // 121.5.
    const Size size(kWidthShare * DISPLAY_WIDTH, kHeightShare * DISPLAY_HEIGHT);
    setContentSize(size);
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    const Vec2 centre(size.width / 2.f, size.height / 2.f);

    auto makeBackground = [&](const char* file, int tag) -> engine::Node* {
        engine::Scale9Sprite* background = engine::Scale9Sprite::create(file, kCapInsets);
        if (!background) return nullptr;
        background->setContentSize(size);
        background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        background->setPosition(centre);
        addChild(background, 0, tag);
        return background;
    };
    _normalBackground = makeBackground(kNormalPicture, STATE_NORMAL);
    _wrongBackground = makeBackground(kWrongPicture, STATE_WRONG);
    _rightBackground = makeBackground(kRightPicture, STATE_RIGHT);

    _label = engine::Label::createWithTTF("", GAME_FONT, size.width / kWidthPerFontSize,
                                          Size(kTextBoxShare * size.width, kTextBoxShare * size.height),
                                          engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (_label) {
        _label->setColor(engine::Color3B::BLACK);
        _label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _label->setPosition(centre);
        addChild(_label, 1, kLabelName);
    }
    _state = STATE_NORMAL;
    // Hides the other two backgrounds, which were all added as children above.
    switchState(STATE_NORMAL);
    return true;
}

// A picture that failed to load has no child under its tag and is skipped. The state is stored
// unchecked, so a value matching no tag leaves all backgrounds hidden.
void AnswerBox::switchState(int s) {
    _state = s;
    for (int tag : {STATE_NORMAL, STATE_WRONG, STATE_RIGHT}) {
        if (engine::Node* background = getChildByTag(tag)) background->setVisible(false);
    }
    if (engine::Node* shown = getChildByTag(s)) shown->setVisible(true);
}

void AnswerBox::setAnswer(const std::string& text, bool right) {
    _answer = text;
    std::string shown = text;
    // Works on the copy, so _answer stays as given.
    Utils::addLinebreaks(shown);
    if (_label) _label->setString(shown);
    _right = right;
}

// A later setPosition, as in an animation, leaves the home position untouched.
void AnswerBox::setInitialPosition(const Vec2& p) {
    _initialPosition = p;
    setPosition(p);
}
