#pragma once
// One answer tile of the single-player modes: the answer text over one of
// three nine-slice backgrounds (normal, wrong, right), the answer's right
// flag, and the position the tile returns to after every animation. It has no
// touch handling: the game scene hit-tests it.
//
// Tree: "game/BG_Answer.png" (tag 0), "game/BG_Answer_Wrong.png" (tag 1) and
// "game/BG_Answer_Right.png" (tag 2), each 0.45 W × 0.225 H, anchored in the
// middle at the tile's centre, z 0; the black label "label" (z 1) in
// GAME_FONT at tile width ÷ 9, in a box of 0.9 × the tile, centred both ways.
// W and H are DISPLAY_WIDTH and DISPLAY_HEIGHT when the tile is made.

#include <string>
#include <utility>

#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace engine {
class Label;
}

class AnswerBox : public engine::Node {
public:
    /// Background states (also the backgrounds' tags).
    static constexpr int STATE_NORMAL = 0;
    static constexpr int STATE_WRONG = 1;
    static constexpr int STATE_RIGHT = 2;

    static constexpr const char* kNormalPicture = "game/BG_Answer.png";
    static constexpr const char* kWrongPicture = "game/BG_Answer_Wrong.png";
    static constexpr const char* kRightPicture = "game/BG_Answer_Right.png";
    static constexpr const char* kLabelName = "label";
    /// Tile size as shares of the screen.
    static constexpr float kWidthShare = 0.45f;
    static constexpr float kHeightShare = 0.225f;
    /// Font size is the tile width divided by this.
    static constexpr float kWidthPerFontSize = 9.f;
    /// Share of the tile the text box takes.
    static constexpr float kTextBoxShare = 0.9f;
    /// Cap insets of the three backgrounds (texture pixels).
    static constexpr engine::Rect kCapInsets{20.f, 20.f, 2.f, 2.f};

    /// A tile with no answer, in the normal state; null on failure.
    static AnswerBox* create();
    bool init() override;
    std::string getTypeName() const override { return "AnswerBox"; }

    /// Shows the background of state s (0 normal, 1 wrong, 2 right) only.
    void switchState(int s);
    int getState() const { return _state; }

    /// The label shows text with its display line breaks; getAnswer keeps text as given.
    void setAnswer(const std::string& text, bool right);
    /// setAnswer(text, false): clears an earlier right flag.
    void setAnswer(const std::string& text) { setAnswer(text, false); }
    /// The answer text (without display line breaks) and its right flag.
    std::pair<std::string, bool> getAnswer() const { return {_answer, _right}; }
    bool getAnswerRight() const { return _right; }

    /// Remembers p as the home position and moves the tile there.
    void setInitialPosition(const engine::Vec2& p);
    engine::Vec2 getInitialPosition() const { return _initialPosition; }

    engine::Label* getLabel() const { return _label; }

protected:
    VQ_CREATABLE;
    AnswerBox() = default;

private:
    int _state = STATE_NORMAL;
    engine::Node* _normalBackground = nullptr;  // children
    engine::Node* _rightBackground = nullptr;
    engine::Node* _wrongBackground = nullptr;
    engine::Vec2 _initialPosition;
    engine::Label* _label = nullptr;  // child
    std::string _answer;
    bool _right = false;
};
