#pragma once
// The widgets' test fixture: a headless engine on the test clock with the
// screen globals of a 720 × 1280 phone at 320 dpi (UI_UNIT 28), the game
// font, and a running scene to put widgets in.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "tests/support/engine/EngineHarness.h"

namespace widgets_test {

inline constexpr float kFrameWidth = 720.f;
inline constexpr float kFrameHeight = 1280.f;
inline constexpr int kDpi = 320;

class WidgetTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        setScreenGlobals(kFrameWidth, kFrameHeight, kDpi);
        GAME_FONT = kGameFontPath;
        GAME_TEXT_COLOR = kGameTextColor;
        scene = engine::Scene::create();
        harness.runWithScene(scene);
        harness.frames(1);
    }

    /// A plain content node of that size, anchored in the middle (like the
    /// picture containers buttons usually wrap).
    static engine::Node* box(float width, float height) {
        engine::Node* node = engine::Node::create();
        node->setContentSize(engine::Size(width, height));
        node->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        return node;
    }

    /// A shrinking button of 100 × 60 whose clicks count into clicks.
    static Button* countingButton(int& clicks, int priority = -1) {
        return Button::create([&clicks] { ++clicks; }, box(100.f, 60.f), Button::PressBehaviour{0, 0.05f, 0.85f, nullptr},
                              priority);
    }

    /// Where a button's content is centred on screen (its touch zone's centre).
    static engine::Vec2 centreOf(const Button* button) { return button->convertToWorldSpace(engine::Vec2::ZERO); }

    engine::Scene* scene = nullptr;
};

}  // namespace widgets_test
