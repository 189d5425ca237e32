// The widgets drawn for real through the headless GL renderer: a dialog with a
// speech bubble over a scene (the picture is written to the screenshot folder
// as widget_dialog_screenshot.png for a look), and the shader effect's
// whiteness before and after the renderer is recreated.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/TextureCache.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/ShaderEffect.h"
#include "foundation/Speechbubble.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "tests/support/ScreenshotTest.h"

namespace {

using engine::Image;
using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::testing::colorNear;

// The phone frame every game test draws at, so the shared context needs no
// offscreen frame of another size.
constexpr float kWidth = kPhoneWidth;
constexpr float kHeight = kPhoneHeight;
constexpr int kDpi = kPhoneDpi;
/// The dialog fader's black.
constexpr uint8_t kFaderAlpha = 150;

/// Draws through the game harness's headless GL (the process's one context
/// for game tests), without launching the game: the scene is ours.
class WidgetScreenshotTest : public ScreenshotTest<HarnessTest> {
protected:
    WidgetScreenshotTest() : ScreenshotTest(unlaunchedHarness(kWidth, kHeight, kDpi)) {}

    void SetUp() override {
        ScreenshotTest::SetUp();
        if (IsSkipped()) return;
        setScreenGlobals(kWidth, kHeight, kDpi);
        GAME_FONT = kGameFontPath;
        GAME_TEXT_COLOR = kGameTextColor;
        vn::SoundEngine::init();
        soundStarted = true;
        scene = engine::Scene::create();
        game.engineHarness().runWithScene(scene);
        scene->addChild(engine::LayerColor::create(pixels::kSky), -10);
    }
    void TearDown() override {
        if (soundStarted) vn::SoundEngine::deinit();
    }

    /// The pixel at the middle of the screen of one more frame.
    uint32_t middleOfNextFrame() {
        RefPtr<Image> frame = shots.drawFrame();
        EXPECT_TRUE(frame);
        return frame ? pixels::at(*frame, kWidth / 2.f, kHeight / 2.f) : 0u;
    }

    bool soundStarted = false;
    engine::Scene* scene = nullptr;
};

TEST_F(WidgetScreenshotTest, DialogWithBubbleOverAScene) {
    Node* look = Utils::createNodeWithSprite("ui/btn_play.png", Size(0.3f * kWidth, 0.f), Vec2::ANCHOR_MIDDLE);
    Button* play = Button::create(nullptr, look, Button::PressBehaviour{}, -1);
    play->setPosition(kWidth / 2.f, 0.15f * kHeight);
    scene->addChild(play);

    DialogBase* dialog = DialogBase::create();
    const Size size(0.85f * kWidth, 0.5f * kHeight);
    dialog->setDialogSize(size);
    engine::Label* title = Utils::createLabel("Hallo!", 0.09f * kWidth);
    title->setPosition(size.width / 2.f, 0.85f * size.height);
    dialog->addChild(title, 2);
    Speechbubble* bubble = Utils::createSpeechBubble("Schön, dass du da bist!", Size(0.7f * kWidth, 0.16f * kHeight), 0.f);
    bubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    bubble->setPosition(size.width / 2.f, 0.5f * size.height);
    dialog->addChild(bubble, 2);
    dialog->setVisible(false);
    scene->addChild(dialog, 10);
    game.frames(1);
    dialog->start();
    game.advance(0.4);

    RefPtr<Image> frame = shootImage("widget_dialog_screenshot.png");
    ASSERT_TRUE(frame);

    // Outside the frame the fader dims the sky.
    const uint32_t dimmedSky = pixels::dimmed(pixels::kSky, kFaderAlpha);
    EXPECT_TRUE(colorNear(pixels::at(*frame, 5.f, kHeight - 5.f), dimmedSky, 4));
    EXPECT_TRUE(colorNear(pixels::at(*frame, kWidth - 5.f, 5.f), dimmedSky, 4));
    // The frame's cream fill below the bubble, and the bubble's white inside.
    const uint32_t fill = pixels::at(*frame, kWidth / 2.f, 0.3f * kHeight);
    EXPECT_GT(engine::testing::red(fill), 200) << std::hex << fill;
    EXPECT_GT(engine::testing::green(fill), 180) << std::hex << fill;
    const uint32_t inBubble = pixels::at(*frame, 0.2f * kWidth, 0.5f * kHeight);
    EXPECT_FALSE(colorNear(inBubble, fill, 8)) << "the bubble stands out from the frame";
    // The close button sits in the frame's top right corner.
    const Vec2 close = dialog->getCloseButton()->convertToWorldSpace(Vec2::ZERO);
    EXPECT_GT(close.x, kWidth / 2.f);
    EXPECT_GT(close.y, kHeight / 2.f);
    EXPECT_FALSE(colorNear(pixels::at(*frame, close.x, close.y), fill, 8));
}

TEST_F(WidgetScreenshotTest, ShaderEffectWhitensAndSurvivesARecreatedRenderer) {
    RefPtr<ShaderEffect> effect(ShaderEffect::create("shaders/white.frag"));
    ASSERT_TRUE(effect->isUsingFileSource());
    engine::Sprite* star = engine::Sprite::create("icons/star.png");
    star->setPosition(kWidth / 2.f, kHeight / 2.f);
    star->setProgramState(effect->getGLProgramState());
    scene->addChild(star);

    const uint32_t plain = middleOfNextFrame();
    EXPECT_FALSE(colorNear(plain, Image::rgba(255, 255, 255, 255), 8)) << std::hex << plain;
    effect->setWhiteness(3.f);  // clamped to full white
    EXPECT_TRUE(colorNear(middleOfNextFrame(), Image::rgba(255, 255, 255, 255), 3));
    EXPECT_NE(effect->getGLProgramState()->getGLProgram(), 0u);

    // What the platform's renderer sends when it comes back with a new context.
    game.director()->getEventDispatcher()->dispatchCustomEvent(engine::Director::EVENT_RENDERER_RECREATED);
    EXPECT_EQ(effect->getGLProgramState()->getGLProgram(), 0u) << "let go until the next draw";
    EXPECT_TRUE(colorNear(middleOfNextFrame(), Image::rgba(255, 255, 255, 255), 3))
        << "rebuilt with the same source and whiteness";
    EXPECT_FALSE(effect->getGLProgramState()->hasFailed());
    effect->setWhiteness(0.f);
    EXPECT_TRUE(colorNear(middleOfNextFrame(), plain, 3));
}

}  // namespace
