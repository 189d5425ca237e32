/*
 * Builds the quit question around its own centre and reacts to its two buttons. _init measures the
 * room between the bars, sets that as the frame size and derives the places of text, buttons and
 * squirrel from it, so the frame has to be sized first. The exit button is placed before the
 * continue button, and the squirrel after that, because each stands on the one before. Afterwards
 * the dialog is merely shown and hidden; its children stay in place for the next time.
 */
#include "lobby/LeaveGameDialog.h"

#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"

using engine::Size;
using engine::Vec2;

namespace {
const engine::Rect kCapInsets{50.f, 50.f, 2.f, 2.f};
constexpr float kWidthShare = 0.95f;
constexpr float kTextBoxShare = 0.9f;
constexpr float kQuestionFontUnits = 2.f;
constexpr int kQuestionZ = 20;
constexpr int kButtonZ = 10;
constexpr int kAvatarZ = 15;
constexpr int kButtonLabelZ = 10;
constexpr float kButtonWidthShare = 0.5f;
constexpr float kButtonLabelShare = 0.5f;
// A long word shrinks to this share of the button's width.
constexpr float kLabelWidthShare = 0.85f;
// The exit button's centre lies height / 2.75 below the middle: on a frame 1000 high that is 364
// down, leaving 136 to the lower edge.
constexpr float kExitYDivisor = 2.75f;
constexpr float kCancelGapShare = 1.1f;
constexpr float kAvatarHeightShare = 0.4f;
constexpr uint8_t kFaderOpacity = 120;
constexpr float kFaderScreens = 1.5f;
// The blocker is centred on the dialog, which sits between the bars and not
// in the middle of the screen: twice the screen covers it from any place.
constexpr float kBlockerScreens = 2.f;
const Button::PressBehaviour kButtonPress{Button::PRESS_SCALE, 0.1f, 0.85f, nullptr};
const Button::PressBehaviour kBlockerPress{Button::PRESS_NONE, 0.f, 0.f, nullptr};
}  // namespace

LeaveGameDialog* LeaveGameDialog::create() {
    return engine::createAutoreleased<LeaveGameDialog>();
}

bool LeaveGameDialog::init() {
    if (!engine::Node::init()) return false;
    _init();
    return true;
}

void LeaveGameDialog::_init() {
    auto* blockerContent = engine::Node::create();
    // The button takes its touch area from this empty node, which has a size but draws nothing.
    blockerContent->setContentSize(Size(kBlockerScreens * DISPLAY_WIDTH, kBlockerScreens * DISPLAY_HEIGHT));
    _touchBlocker = Button::create(nullptr, blockerContent, kBlockerPress, kBlockerPriority);
    if (_touchBlocker) addChild(_touchBlocker, 0, kBlockerName);

    const Navi* navi = Navi::getNavi();
    const float top = navi ? navi->getTopHeight() : 0.f;
    const float bottom = navi ? navi->getBotHeight() : 0.f;
    // Without a bar node both bar heights count as 0 and the frame takes the full display height.
    const Size bg(kWidthShare * DISPLAY_WIDTH, DISPLAY_HEIGHT - bottom - top);

    _background = engine::Scale9Sprite::create(kBackgroundPicture, kCapInsets);
    _background->setContentSize(bg);
    _background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(_background, 0, "background");
    setContentSize(bg);

    // The question hangs from just inside the frame's top edge (below its
    // corner), so that however many lines it wraps into it stays inside.
    auto* question = engine::Label::createWithTTF(kQuestion, GAME_FONT, kQuestionFontUnits * UI_UNIT,
                                                  Size(kTextBoxShare * bg.width, 0.f), engine::TextHAlignment::CENTER,
                                                  engine::TextVAlignment::TOP);
    question->setColor(GAME_TEXT_COLOR);
    question->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
    // The offset is 2 + 50 = 52 below the top edge: on a frame 1000 high the text starts at y =
    // 448 and grows downwards from its top anchor.
    question->setPosition(Vec2(0.f, 0.5f * bg.height - kCapInsets.size.height - kCapInsets.origin.y));
    addChild(question, kQuestionZ, "question");

    const float buttonWidth = kButtonWidthShare * bg.width;
    // Built just to be measured and not added to the tree: the width is given and the height is
    // read back. Both buttons then share one label size even if their pictures differ in
    // proportion.
    engine::Node* exitPicture = Utils::createNodeWithSprite(kExitPicture, Size(buttonWidth, 0.f), Vec2::ANCHOR_MIDDLE);
    const float labelSize = kButtonLabelShare * exitPicture->getContentSize().height;
    _exitButton = _makeButton(kExitPicture, kExitText, buttonWidth, labelSize);
    _exitButton->setOnClick([this] { quitGame(); });
    _exitButton->setPosition(Vec2(0.f, -bg.height / kExitYDivisor));
    addChild(_exitButton, kButtonZ, kExitName);

    // The distance of 1.1 exit button heights runs from centre to centre, so two buttons of equal
    // height have a gap of a tenth of a height between them.
    _cancelButton = _makeButton(kCancelPicture, kCancelText, buttonWidth, labelSize);
    _cancelButton->setOnClick([this] { cancelDialog(); });
    _cancelButton->setPosition(
        Vec2(0.f, _exitButton->getPositionY() + kCancelGapShare * _exitButton->getContentSize().height));
    addChild(_cancelButton, kButtonZ, kCancelName);

    _avatar = Avatar::createUserAvatar();
    if (_avatar) {
        _avatar->setNegativeState(true);
        const float skeletonHeight = _avatar->getSkeletonHeight();
        // Scales the squirrel to 0.4 of the frame's height: a frame of 1000 and a skeleton of 800
        // give 0.5. A skeleton without height keeps scale 1 and avoids a division by zero.
        const float scale = skeletonHeight > 0.f ? kAvatarHeightShare * bg.height / skeletonHeight : 1.f;
        _avatar->setScale(scale);
        // The squirrel stands on the continue button, between it and the question.
        const float cancelTop = _cancelButton->getPositionY() + 0.5f * _cancelButton->getContentSize().height;
        _avatar->setPosition(Vec2(0.f, cancelTop));
        addChild(_avatar, kAvatarZ, "_avatar");
    }

    // One and a half screens centred on the dialog reach 0.75 of a screen to each side, so the
    // display stays covered while the dialog's centre is up to a quarter screen off the middle.
    _fader = engine::LayerColor::create(engine::Color4B(0, 0, 0, kFaderOpacity));
    _fader->setContentSize(Size(kFaderScreens * DISPLAY_WIDTH, kFaderScreens * DISPLAY_HEIGHT));
    // A colour layer is placed by its lower-left corner.
    _fader->setPosition(Vec2(-0.5f * kFaderScreens * DISPLAY_WIDTH, -0.5f * kFaderScreens * DISPLAY_HEIGHT));
    addChild(_fader, DialogBase::kFaderZ, DialogBase::kFaderName);
}

// Returns a button without a click handler; the caller sets it. The label is a child of the
// picture node, so it follows the picture when the button is pressed.
Button* LeaveGameDialog::_makeButton(const std::string& picture, const std::string& text, float width,
                                     float labelSize) {
    engine::Node* look = Utils::createNodeWithSprite(picture, Size(width, 0.f), Vec2::ANCHOR_MIDDLE);
    if (engine::Label* label = Utils::createLabel(text, labelSize)) {
        // White reads on the green and the pink button; the brown of other texts does not.
        label->setColor(engine::Color3B::WHITE);
        const float room = kLabelWidthShare * look->getContentSize().width;
        const float textWidth = label->getContentSize().width;
        // Shrinks but does not enlarge: on a picture 400 wide the room is 340, so a text of 425
        // gets scale 0.8 and one of 300 stays as it is.
        if (textWidth > room) label->setScale(room / textWidth);
        label->setPosition(Vec2(0.5f * look->getContentSize().width, 0.5f * look->getContentSize().height));
        look->addChild(label, kButtonLabelZ, "label");
    }
    return Button::create(nullptr, look, kButtonPress, kButtonPriority);
}

void LeaveGameDialog::quitGame() {
    vn::SoundEngine::play(kExitSound, false, 1.f);
    engine::Director::getInstance()->end();
}

void LeaveGameDialog::cancelDialog() {
    vn::SoundEngine::play(kCancelSound, false, 1.f);
    // Hiding the dialog hides its touch blocker as well, which gives the lobby its taps back. The
    // node stays a child of the lobby, so the back key can show it again.
    setVisible(false);
}
