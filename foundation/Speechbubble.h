#pragma once
// The speech bubble of tutorials, tips and the avatar's comments: a
// stretchable bubble picture with one centred text label sized to the bubble,
// fading in whenever it enters the scene or is shown.
//
// Tree: "sprite" (z 0), the nine-slice of "ui/BG_Bubble.png" with cap insets
// (33, 29, 62, 59), anchored in the middle at the bubble's centre; "label"
// (z 1), made by the first setBubbleSize. The bubble cascades its opacity to
// both. Utils::createSpeechBubble is the usual factory.

#include <string>

#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace engine {
class Label;
class Scale9Sprite;
}  // namespace engine

class Speechbubble : public engine::Node {
public:
    static constexpr const char* kPicture = "ui/BG_Bubble.png";
    static constexpr const char* kSpriteName = "sprite";
    static constexpr const char* kLabelName = "label";
    static constexpr engine::Color3B kTextColor{105, 46, 32};
    /// The font size is the bubble width divided by this.
    static constexpr float kWidthPerFontSize = 13.f;
    /// Share of the bubble's width and height the text box takes.
    static constexpr float kTextBoxShare = 0.95f;
    /// Pixels of the picture below its body's inner edge (the tail and the rim); they keep
    /// their size however small the bubble, so a low bubble's text box stays clear of them.
    static constexpr float kBodyBottomInset = 20.f;
    /// Seconds of the fade-in on entering and on being shown.
    static constexpr float kFadeInDuration = 0.3f;
    static constexpr int kFadeActionTag = 1090;

    /// A bubble with its picture but no size and no label yet.
    static Speechbubble* create();
    bool init() override;

    std::string getTypeName() const override { return "Speechbubble"; }

    /// Bubble and picture take size; the font size becomes size.width / 13.
    /// The first call makes the label (empty, in GAME_FONT at that size,
    /// centred both ways, shrinking a text too tall for its box); every call
    /// gives it a text box of 0.95 × the size, centred. A later call keeps the
    /// label's font size as it was.
    virtual void setBubbleSize(const engine::Size& size);
    /// setBubbleSize(size), then the label's text. fontSize has no effect: the
    /// bubble's width decides the font size.
    void setup(const std::string& text, const engine::Size& size, float fontSize);

    /// The label, or null before the first setBubbleSize.
    engine::Label* getLabel() const { return _label; }
    engine::Scale9Sprite* getBackground() const { return _background; }
    /// Half the stored font size (width / 26), for smaller extra labels inside a bubble.
    float getFontSize() const { return _fontSize / 2.f; }

    /// Fades in from transparent over 0.3 s.
    void onEnter() override;
    /// Showing (true) fades the bubble in again from transparent.
    void setVisible(bool visible) override;

protected:
    VQ_CREATABLE;
    Speechbubble() = default;

private:
    void _fadeIn();

    engine::Rect _capInsets{33.f, 29.f, 62.f, 59.f};
    engine::Scale9Sprite* _background = nullptr;  // child
    engine::Label* _label = nullptr;              // child, or null
    float _fontSize = 0.f;
};
