// The start screen drawn through headless GL, saved in the build folder for a
// look, and its layout: everything on screen, the links side by side.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/StartScene.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/engine/LogCapture.h"

namespace {

/// The world rectangle of a node's content.
engine::Rect worldBox(const engine::Node* node) {
    // Takes two opposite corners to world space and sorts them, so a mirrored node still gives a
    // rectangle of positive size: corners at x 300 and 100 give a left edge of 100 and a width of
    // 200.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool onScreen(const engine::Rect& r) {
    return r.getMinX() >= -0.5f && r.getMinY() >= -0.5f && r.getMaxX() <= DISPLAY_WIDTH + 0.5f &&
           r.getMaxY() <= DISPLAY_HEIGHT + 0.5f;
}

// Leads to the text inside a button. The boxes of the labels are compared because a button's
// content is centred on the button's origin, so the button node's own rectangle does not tell
// where the text is.
std::string labelPath(const char* button) {
    return std::string(button) + "/_container/_content/label";
}

TEST(StartupScreen, EveryPictureOfTheStartScreenIsInThePack) {
    // Must exist before the game is built, so that warnings from loading the first screens are
    // caught as well. Any warning fails the test, not just one about a picture.
    engine::testing::LogCapture warnings;
    GameHarness game;
    game.advance(1.2);
    EXPECT_EQ(warnings.warnings(), 0u) << warnings.joined();
}

TEST(StartupScreen, TheLayoutKeepsEverythingOnScreenAndTheLinksApart) {
    GameHarness game;
    game.advance(1.2);
    for (const char* name : {StartScene::kPlayButtonName, StartScene::kPrivacyName, StartScene::kImprintName,
                             StartScene::kTermsName, StartScene::kLogoName}) {
        // Stops the test at a missing node, by name, before the layout checks use these nodes.
        const engine::Node* node = game.findNode(name);
        ASSERT_NE(node, nullptr) << name;
    }
    const engine::Rect privacy = worldBox(game.findNode(labelPath(StartScene::kPrivacyName)));
    const engine::Rect terms = worldBox(game.findNode(labelPath(StartScene::kTermsName)));
    const engine::Rect imprint = worldBox(game.findNode(labelPath(StartScene::kImprintName)));
    for (const engine::Rect& r : {privacy, terms, imprint}) EXPECT_TRUE(onScreen(r));
    EXPECT_LT(privacy.getMaxX(), terms.getMinX());
    EXPECT_LT(terms.getMaxX(), imprint.getMinX());
    // "AGBs" sits halfway between the other two.
    EXPECT_NEAR(terms.getMidX() - privacy.getMaxX(), imprint.getMinX() - terms.getMidX(), 1.f);

    const engine::Rect logo = worldBox(game.findNode(StartScene::kLogoName));
    EXPECT_TRUE(onScreen(logo));
    EXPECT_GT(logo.getMidY(), 0.6f * DISPLAY_HEIGHT);
    const engine::Rect play = worldBox(game.findNode(labelPath(StartScene::kPlayButtonName)));
    EXPECT_TRUE(onScreen(play));
    EXPECT_GT(play.getMinY(), privacy.getMaxY()) << "the play button stands above the links";

    // The background fills the screen.
    const engine::Rect background = worldBox(game.findNode(std::string(StartScene::kBackgroundName) + "/sprite"));
    EXPECT_NEAR(background.size.width, DISPLAY_WIDTH, 1.f);
    EXPECT_NEAR(background.size.height, DISPLAY_HEIGHT, 1.f);
}

using StartupScreenshotTest = ScreenshotTest<HarnessTest>;

TEST_F(StartupScreenshotTest, AHeadlessScreenshotOfTheStartScreen) {
    // At 0.5 s the splash is still up; the further second leads on to the start screen for the
    // second picture.
    game.advance(0.5);
    ASSERT_FALSE(shoot("startup_splash.png").empty());
    game.advance(1.0);
    engine::RefPtr<engine::Image> image = shootImage("startup_start_screen.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 720);
    EXPECT_EQ(image->getHeight(), 1280);
    // The screen is drawn, not left black: the background covers the corners.
    EXPECT_NE(image->getPixel(2, 2) & 0xffffff00u, 0u);
    // This pixel mirrors the first one: 720 - 1 - 2 = 717 and 1280 - 1 - 2 = 1277. The mask drops
    // the lowest byte, so a pixel with its upper three bytes at zero fails whatever that byte
    // holds.
    EXPECT_NE(image->getPixel(717, 1277) & 0xffffff00u, 0u);
    EXPECT_TRUE(pixels::showsPicture(*image, game.findNode(StartScene::kLogoName)));
    // The cast is needed for getContent(), the node that holds what the button draws.
    auto* play = dynamic_cast<Button*>(game.findNode(StartScene::kPlayButtonName));
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(pixels::showsPicture(*image, play->getContent()));
}

}  // namespace
