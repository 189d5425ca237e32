/*
 * Wraps an AnswerBox as the content of a Button and forwards text and state to it. The tile keeps
 * its own right flag and state, so both can be read back without asking the look. init must create
 * the look first, because Button::init takes it as content; createBoxContent then sizes the tile
 * and ends on the initial text and the neutral state.
 */
#include "multiplayer/MultiplayerAnswerBox.h"

#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Label.h"
#include "foundation/Utils.h"
#include "quiz/AnswerBox.h"

using engine::Size;
using engine::Vec2;

namespace {
// The single-player look's states for ours; a state of none shows no background.
constexpr int kNoBackground = 99;

// Cases are matched by name, so the two enums need not share numbers. An unlisted value leaves the
// switch and gets kNoBackground.
int lookState(MultiplayerAnswerBox::BoxState state) {
    switch (state) {
        case MultiplayerAnswerBox::BOXSTATE_RIGHT: return AnswerBox::STATE_RIGHT;
        case MultiplayerAnswerBox::BOXSTATE_WRONG: return AnswerBox::STATE_WRONG;
        case MultiplayerAnswerBox::BOXSTATE_NEUTRAL: return AnswerBox::STATE_NORMAL;
    }
    return kNoBackground;
}
}  // namespace

MultiplayerAnswerBox* MultiplayerAnswerBox::create() {
    return engine::createAutoreleased<MultiplayerAnswerBox>();
}

bool MultiplayerAnswerBox::init() {
    _look = AnswerBox::create();
    if (!_look || !Button::init(nullptr, _look, PressBehaviour{PRESS_SCALE, kPressDuration, kPressScale, nullptr},
                                kTouchPriority)) {
        return false;
    }
    createBoxContent();
    return true;
}

// A further call resets answer and state but keeps the home position.
void MultiplayerAnswerBox::createBoxContent() {
    if (!_look) return;
    const Size size = _look->getContentSize();
    _look->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _look->setPosition(Vec2::ZERO);
    if (engine::Label* label = _look->getLabel()) {
        label->setDimensions(Size(kTextBoxShare * size.width, kTextBoxShare * size.height));
    }
    getContainer()->setContentSize(size);
    setContentSize(size);
    _answerRight = false;
    setAnswer(kInitialText, false);
    setBoxState(BOXSTATE_NEUTRAL);
}

void MultiplayerAnswerBox::setBoxState(BoxState state) {
    _state = state;
    if (_look) _look->switchState(lookState(state));
}

// The flag is stored even without a look.
void MultiplayerAnswerBox::setAnswer(const std::string& text, bool right) {
    _answerRight = right;
    if (_look) _look->setAnswer(text, right);
}

void MultiplayerAnswerBox::setInitalPosition(const Vec2& position) {
    _initialPosition = position;
    setPosition(position);
}

engine::Label* MultiplayerAnswerBox::getLabel() const {
    return _look ? _look->getLabel() : nullptr;
}
