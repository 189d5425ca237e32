#pragma once
// A running scene with one node in it, and exact frame steps: 1/64 s adds up
// without rounding, so timing tests can name the frame an action ends in.

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine::testing {

class ActionsTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.f / 64.f;

    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }

    void TearDown() override { Director::getInstance()->reset(); }

    static ActionManager* manager() { return Director::getInstance()->getActionManager(); }
    /// One frame of dt seconds.
    static void frame(float dt = FRAME) { Director::getInstance()->mainLoop(dt); }
    static void frames(int count, float dt = FRAME) {
        for (int i = 0; i < count; ++i) frame(dt);
    }

    Scene* scene = nullptr;  // owned by the director
    Node* node = nullptr;    // owned by the scene
};

}  // namespace engine::testing
