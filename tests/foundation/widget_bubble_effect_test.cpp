// Speech bubble, particle bursts and the shader effect on the null renderer
// (the pixels of the shader are checked in widget_screenshot_test.cpp).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ProgramState.h"
#include "engine/render/TextureCache.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/ShaderEffect.h"
#include "foundation/Speechbubble.h"
#include "foundation/Utils.h"
#include "tests/foundation/widget_fixture.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using widgets_test::WidgetTest;
using Type = FeedbackEffect::FeedbackType;

// --- speech bubble ----------------------------------------------------------

using SpeechbubbleTest = WidgetTest;

// The stored font size is the width divided by 26, and the label is created with twice that: a
// width of 390 gives 15 and 30. The label's size is fixed at the first sizing, while the stored
// one and the text box follow each later call.
TEST_F(SpeechbubbleTest, WidthDecidesTheFontSize) {
    Speechbubble* bubble = Speechbubble::create();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getLabel(), nullptr) << "no label before the first sizing";
    EXPECT_EQ(bubble->getChildByName("sprite"), bubble->getBackground());
    bubble->setBubbleSize(Size(390.f, 200.f));
    EXPECT_FLOAT_EQ(bubble->getFontSize(), 15.f);
    ASSERT_NE(bubble->getLabel(), nullptr);
    EXPECT_FLOAT_EQ(bubble->getLabel()->getFontSize(), 30.f);
    EXPECT_EQ(bubble->getLabel()->getName(), "label");
    EXPECT_EQ(bubble->getLabel()->getLocalZOrder(), 1);

    // A later size changes the stored size, not the label's font.
    engine::Label* label = bubble->getLabel();
    bubble->setBubbleSize(Size(260.f, 100.f));
    EXPECT_EQ(bubble->getLabel(), label);
    EXPECT_FLOAT_EQ(bubble->getFontSize(), 10.f);
    EXPECT_FLOAT_EQ(label->getFontSize(), 30.f);
    // The text box takes 0.95 of the bubble, but on a low bubble it keeps clear of the tail
    // and rim at the bottom (20 picture pixels, whatever the bubble's size) and as much of the top.
    EXPECT_EQ(label->getDimensions(), Size(0.95f * 260.f, 100.f - 2.f * Speechbubble::kBodyBottomInset));
    // The box height is the smaller of 0.95 of the height and the height less 40. At 1000 that is
    // 950 against 960, so the share wins; at 100 it is 95 against 60, so the inset wins. The two
    // meet at a height of 800.
    bubble->setBubbleSize(Size(600.f, 1000.f));
    EXPECT_EQ(label->getDimensions(), Size(0.95f * 600.f, 0.95f * 1000.f));
}

TEST_F(SpeechbubbleTest, SetupFitsTheTextIntoTheBubble) {
    Speechbubble* bubble = Utils::createSpeechBubble("Hallo, ich bin Varno!", Size(300.f, 100.f), 50.f);
    ASSERT_NE(bubble, nullptr);
    engine::Label* label = bubble->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Hallo, ich bin Varno!");
    // 300 / 13 is about 23.1, so the size comes from the width although 50 was passed in.
    EXPECT_FLOAT_EQ(label->getFontSize(), 300.f / 13.f) << "the font size argument has no effect";
    // 0.95 * 300 = 285 across, and 100 less two insets of 20 leaves 60.
    EXPECT_EQ(label->getDimensions(), Size(285.f, 60.f));
    EXPECT_EQ(label->getPosition(), Vec2(150.f, 50.f));
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(label->getColor(), engine::Color3B(105, 46, 32));
    EXPECT_EQ(label->getFontFile(), std::string(kGameFontPath));
    EXPECT_EQ(bubble->getContentSize(), Size(300.f, 100.f));
    EXPECT_EQ(bubble->getBackground()->getContentSize(), Size(300.f, 100.f));
    EXPECT_EQ(bubble->getBackground()->getPosition(), Vec2(150.f, 50.f));
    EXPECT_EQ(bubble->getBackground()->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
}

TEST_F(SpeechbubbleTest, FadesInOnEnteringAndEachTimeItIsShown) {
    Speechbubble* bubble = Utils::createSpeechBubble("Tipp", Size(300.f, 100.f), 0.f);
    // Entering the scene starts the fade, and the opacity is 0 at once, before any frame runs.
    scene->addChild(bubble);
    EXPECT_EQ(bubble->getOpacity(), 0);
    // 0.15 s falls inside the fade and the 0.2 s that follow carry it past its end, so the first
    // check sees a value in between and the last one the full 255.
    harness.advance(0.15);
    EXPECT_GT(bubble->getOpacity(), 0);
    EXPECT_LT(bubble->getOpacity(), 255);
    EXPECT_EQ(bubble->getLabel()->getDisplayedOpacity(), bubble->getOpacity()) << "the label follows";
    harness.advance(0.2);
    EXPECT_EQ(bubble->getOpacity(), 255);
    // Two rounds, because the fade has to start anew at each showing and not just at the first
    // one.
    for (int i = 0; i < 2; ++i) {
        bubble->setVisible(false);
        harness.advance(0.1);
        bubble->setVisible(true);
        // Read without a frame in between: the bubble must drop to 0 inside setVisible(true), or
        // it would flash up at full opacity before fading in.
        EXPECT_EQ(bubble->getOpacity(), 0) << "shown again: fades in again";
        EXPECT_EQ(bubble->getBackground()->getDisplayedOpacity(), 0);
        harness.advance(0.35);
        EXPECT_EQ(bubble->getOpacity(), 255);
    }
}

TEST_F(SpeechbubbleTest, MissingPictureStillLaysOut) {
    // A picture still in the cache would be found without its file, so the cache is emptied before
    // the search root moves to a folder that lacks the assets.
    engine::TextureCache::getInstance().removeAllTextures();
    engine::FileUtils::getInstance()->setSearchRoot(harness.writablePath());
    engine::testing::LogCapture log;
    Speechbubble* bubble = Utils::createSpeechBubble("Ohne Bild", Size(300.f, 100.f), 0.f);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getBackground()->getContentSize(), Size(300.f, 100.f));
    ASSERT_NE(bubble->getLabel(), nullptr);
    EXPECT_EQ(bubble->getLabel()->getString(), "Ohne Bild");
    scene->addChild(bubble);
    harness.advance(0.5);
    EXPECT_EQ(bubble->getOpacity(), 255);
    EXPECT_GE(log.warnings(), 1u);
    // Drops what was cached while the assets were out of reach, so that it is not reused later.
    engine::TextureCache::getInstance().removeAllTextures();
}

// --- particle bursts ----------------------------------------------------------

class FeedbackEffectTest : public WidgetTest {
protected:
    // Adds the effect to the scene first and sets the type last, since setType() builds the
    // sprites and starts the burst. The scene owns the result, and a finished burst takes itself
    // out, so a test that looks at it afterwards must hold a reference of its own.
    FeedbackEffect* burst(Type type) {
        FeedbackEffect* effect = FeedbackEffect::create();
        effect->setPosition(360.f, 640.f);
        scene->addChild(effect, 5);
        effect->setType(type);
        return effect;
    }
};

TEST_F(FeedbackEffectTest, EachBurstRemovesItselfWhenDone) {
    const struct {
        Type type;
        size_t sprites;
        float lasts;
    } cases[] = {
        {Type::STARS, 10, 0.6435f},
        {Type::CLOUDS, 8, 1.f},
        {Type::CATEGORY_ICONS, 10, 0.6435f},
        {Type::RATING_STARS, 10, 1.0725f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(FeedbackEffect::burstDuration(c.type), c.lasts);
        // This reference keeps the effect alive after it has left the scene, so that getParent()
        // can still be asked.
        engine::RefPtr<FeedbackEffect> effect(burst(c.type));
        EXPECT_EQ(effect->getChildrenCount(), c.sprites);
        EXPECT_EQ(effect->getContentSize(), Size(360.f, 360.f));
        // Checks both sides of the end: 0.03 s before it the effect must still be there, and 0.02
        // s after it be gone. For the clouds that means 0.97 s and 1.02 s.
        harness.advance(c.lasts - 0.03);
        EXPECT_EQ(effect->getParent(), scene) << static_cast<int>(c.type) << " still playing";
        harness.advance(0.05);
        EXPECT_EQ(effect->getParent(), nullptr) << static_cast<int>(c.type) << " gone";
    }
}

TEST_F(FeedbackEffectTest, PicturesOfEachType) {
    const struct {
        Type type;
        std::string prefix;
    } cases[] = {
        {Type::STARS, "icons/star.png"},
        {Type::CLOUDS, "icons/cloud.png"},
        {Type::CATEGORY_ICONS, "icons/Cat_000"},
        {Type::RATING_STARS, "ui/rating_star_bg.png"},
    };
    for (const auto& c : cases) {
        FeedbackEffect* effect = burst(c.type);
        const std::string& file = effect->getPictureFile();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(file.rfind(c.prefix, 0), 0u) << file;
        if (c.type == Type::CATEGORY_ICONS) {
            // The length is checked first so that index 13 exists: the prefix has 13 characters,
            // which makes file[13] the digit that picks one of four icons.
            ASSERT_EQ(file.size(), std::string("icons/Cat_0001.png").size());
            EXPECT_GE(file[13], '1');
            EXPECT_LE(file[13], '4');
        }
        for (Node* sprite : effect->getChildren()) EXPECT_NE(dynamic_cast<engine::Sprite*>(sprite), nullptr);
        EXPECT_FALSE(engine::TextureCache::getInstance().isPlaceholder(file)) << file << " is in the pack";
        // The bursts are never advanced here, so each one is taken out by hand before the next.
        effect->removeFromParent();
    }
}

// The ten sprites fly in two waves: those with an even index start at once, the odd ones when the
// first wave has ended. The burst removes itself when the second wave is done, so all checks have
// to fall before that.
TEST_F(FeedbackEffectTest, StarsFlyOutInTenDirectionsOddOnesLater) {
    FeedbackEffect* effect = burst(Type::STARS);
    const auto& sprites = effect->getChildren();
    ASSERT_EQ(sprites.size(), 10u);
    for (Node* s : sprites) {
        EXPECT_FALSE(s->isVisible()) << "hidden until its sequence starts";
        EXPECT_EQ(s->getPosition(), Vec2::ZERO);
        EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    }
    harness.frames(1);
    for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(sprites[i]->isVisible(), i % 2 == 0) << i;
    // Together with the frame before, this ends just short of the end of the first wave, when its
    // sprites are nearly all the way out but still visible.
    harness.advance(0.44);
    for (size_t i = 0; i < sprites.size(); i += 2) {
        const Vec2 p = sprites[i]->getPosition();
        // The content is 360 wide, so the stars end 180 from the centre. The distance alone is
        // checked here; the directions follow below.
        EXPECT_NEAR(std::hypot(p.x, p.y), 180.f, 1.f) << "half the content width out, sprite " << i;
        EXPECT_NEAR(sprites[i]->getScaleX(), 0.2f, 0.01f);
    }
    // Two more frames cross the change of waves: the even sprites are hidden and the odd ones
    // appear.
    harness.frames(2);
    for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(sprites[i]->isVisible(), i % 2 == 1) << i;
    // The even ones went out 72 degrees apart: their ends balance out.
    Vec2 sum;
    // Five directions 72 degrees apart make a full circle, so their sum is zero. The even sprites
    // are hidden by now but keep their end positions.
    for (size_t i = 0; i < sprites.size(); i += 2) sum = sum + sprites[i]->getPosition();
    EXPECT_NEAR(sum.x, 0.f, 1.f);
    EXPECT_NEAR(sum.y, 0.f, 1.f);
}

TEST_F(FeedbackEffectTest, CloudPuffStacksAndKeepsItsCentreCloudStill) {
    FeedbackEffect* effect = burst(Type::CLOUDS);
    // The turn applies to the whole effect; the positions and rotations read below are relative to
    // it and do not contain the 45 degrees.
    EXPECT_FLOAT_EQ(effect->getRotation(), 45.f);
    const auto& clouds = effect->getChildren();
    ASSERT_EQ(clouds.size(), 8u);
    Node* centre = nullptr;
    for (Node* c : clouds) {
        // The centre cloud has no name and is recognised by its z order of -2.
        if (c->getLocalZOrder() == 5 - 7) centre = c;
    }
    ASSERT_NE(centre, nullptr);
    EXPECT_FLOAT_EQ(centre->getRotation(), 0.f);
    // The puff lasts 1 s, so this is 95 % of the way, shortly before the effect removes itself;
    // the assertion that follows makes sure it has not.
    harness.advance(0.95);
    ASSERT_EQ(effect->getParent(), scene);
    EXPECT_EQ(centre->getPosition(), Vec2::ZERO);
    // The centre cloud loses a quarter of its size over the puff, which leaves about 0.76 here.
    // The others lose 0.8 of theirs, which leaves 0.24.
    EXPECT_NEAR(centre->getScaleX(), 1.f - 0.25f * 0.95f, 0.01f);
    for (Node* c : clouds) {
        EXPECT_LT(c->getOpacity(), 20);
        if (c == centre) continue;
        EXPECT_NEAR(c->getScaleX(), 1.f - 0.8f * 0.95f, 0.01f);
        // The outer clouds drift 0.15 of the width of 360 in all, 54 units, of which 51.3 are done
        // by now.
        EXPECT_NEAR(std::hypot(c->getPositionX(), c->getPositionY()), 0.95f * 0.15f * 360.f, 1.f);
    }
}

// An effect without a burst has no action that could remove it, so it stays until someone else
// takes it out. 5 s is well past the longest burst, about 1.07 s.
TEST_F(FeedbackEffectTest, NoneShowsNothingAndStays) {
    FeedbackEffect* effect = burst(Type::NONE);
    EXPECT_EQ(effect->getChildrenCount(), 0u);
    harness.advance(5.0);
    EXPECT_EQ(effect->getParent(), scene);
    EXPECT_EQ(effect->getNumberOfRunningActions(), 0u);
}

// --- shader effect ------------------------------------------------------------

using ShaderEffectTest = WidgetTest;

TEST_F(ShaderEffectTest, BuildsItsStateFromTheShaderFile) {
    engine::RefPtr<ShaderEffect> effect(ShaderEffect::create("shaders/white.frag"));
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->isUsingFileSource());
    ASSERT_NE(effect->getGLProgramState(), nullptr);
    EXPECT_EQ(effect->getGLProgramState()->getFragmentSource(),
              engine::FileUtils::getInstance()->getStringFromFile("shaders/white.frag"));
    EXPECT_NE(effect->getFragmentSource().find("u_white"), std::string::npos);
}

// Besides values outside the range, the table has the special floats: NaN, which compares false
// with every number and so can slip through a clamp, has to give 0, and infinity has to give 1.
TEST_F(ShaderEffectTest, WhitenessIsClampedToZeroToOne) {
    engine::RefPtr<ShaderEffect> effect(ShaderEffect::create("shaders/white.frag"));
    const struct {
        float in;
        float out;
    } cases[] = {{0.f, 0.f},     {0.4f, 0.4f},  {1.f, 1.f},
                 {-0.5f, 0.f},   {7.f, 1.f},    {std::numeric_limits<float>::quiet_NaN(), 0.f},
                 {std::numeric_limits<float>::infinity(), 1.f}};
    for (const auto& c : cases) {
        effect->setWhiteness(c.in);
        EXPECT_FLOAT_EQ(effect->getWhiteness(), c.out) << c.in;
        const auto& uniforms = effect->getGLProgramState()->getUniforms();
        // Checked before at(), which throws for a missing key. The uniform is compared as well as
        // the getter because it is the value the shader gets.
        ASSERT_EQ(uniforms.count(ShaderEffect::kWhitenessUniform), 1u);
        EXPECT_FLOAT_EQ(uniforms.at(ShaderEffect::kWhitenessUniform).values[0], c.out) << c.in;
    }
}

TEST_F(ShaderEffectTest, ListensForTheRendererOnlyWhileItLives) {
    engine::EventDispatcher* dispatcher = harness.director()->getEventDispatcher();
    const std::string event = engine::Director::EVENT_RENDERER_RECREATED;
    // Others may listen for this event too, so the test compares with the count from before and
    // not with zero.
    const size_t before = dispatcher->getListenerCount(event);
    {
        engine::RefPtr<ShaderEffect> effect(ShaderEffect::create("shaders/white.frag"));
        EXPECT_EQ(dispatcher->getListenerCount(event), before + 1);
        effect->setWhiteness(0.6f);
        // Plays the loss of the renderer: the effect has to rebuild its state and keep the
        // whiteness set before.
        dispatcher->dispatchCustomEvent(event);
        EXPECT_FLOAT_EQ(effect->getWhiteness(), 0.6f) << "the uniform survives the rebuild";
    }
    // Leaving the block drops just the RefPtr's reference; the listener goes when the pool has
    // released its own.
    harness.frames(1);  // the autorelease pool lets go of the effect
    EXPECT_EQ(dispatcher->getListenerCount(event), before);
    dispatcher->dispatchCustomEvent(event);  // nobody left to call
}

// Even without its file, an effect must end up with a state that can draw, so callers need no null
// check for this case. The log has to name the file, and isUsingFileSource() tells the fallback
// from the real shader.
TEST_F(ShaderEffectTest, MissingShaderFileFallsBackToThePlainShader) {
    engine::testing::LogCapture log;
    engine::RefPtr<ShaderEffect> effect(ShaderEffect::create("shaders/no_such.frag"));
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->isUsingFileSource());
    ASSERT_NE(effect->getGLProgramState(), nullptr);
    EXPECT_NE(effect->getFragmentSource().find("gl_FragColor"), std::string::npos);
    EXPECT_TRUE(log.contains("shaders/no_such.frag")) << log.joined();
}

}  // namespace
