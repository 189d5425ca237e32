#pragma once
// One answer tile of a duel: a Button (priority -1, grows to 1.15 while
// pressed) whose content is the single-player tile's look (three nine-slice
// backgrounds, 0.45 W × 0.225 H, and a black label at tile width ÷ 9 in a box
// of 0.85 × the tile), plus the answer's right flag and the home position
// the tile flies back to every round.
//
// Tree: the button's "_container" holds "_content", an AnswerBox centred on
// the button's origin; the button's position is the tile's centre. The match
// scene sets the click (pickAnswer with the tile's tag).

#include <string>

#include "engine/base/Types.h"
#include "foundation/Button.h"

namespace engine {
class Label;
}

class AnswerBox;

class MultiplayerAnswerBox : public Button {
public:
    enum BoxState : int {
        BOXSTATE_RIGHT = 0,
        BOXSTATE_WRONG = 1,
        BOXSTATE_NEUTRAL = 2,
    };

    static constexpr int kTouchPriority = -1;
    static constexpr float kPressDuration = 0.1f;
    static constexpr float kPressScale = 1.15f;
    static constexpr float kTextBoxShare = 0.85f;
    static constexpr const char* kInitialText = "Box";

    /// A neutral tile with the text "Box" and no click; null on failure.
    static MultiplayerAnswerBox* create();
    std::string getTypeName() const override { return "MultiplayerAnswerBox"; }

    /// Builds the look into the button's container; the tile takes the neutral size.
    void createBoxContent();
    /// Shows the background of the state only (another value shows none).
    void setBoxState(BoxState state);
    BoxState getBoxState() const { return _state; }
    /// The label shows text with its line breaks (Utils::addLinebreaks).
    void setAnswer(const std::string& text, bool right);
    bool isAnswerRight() const { return _answerRight; }
    /// Remembers the home position and moves the tile there (spelled as the game always spelled it).
    void setInitalPosition(const engine::Vec2& position);
    const engine::Vec2& getInitialPosition() const { return _initialPosition; }
    engine::Label* getLabel() const;

protected:
    VQ_CREATABLE;
    MultiplayerAnswerBox() = default;
    bool init() override;

private:
    AnswerBox* _look = nullptr;  // the button's content
    bool _answerRight = false;
    BoxState _state = BOXSTATE_NEUTRAL;
    engine::Vec2 _initialPosition;
};
