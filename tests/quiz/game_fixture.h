#pragma once
// The game tests' fixture: the real game launched headless (store, content,
// catalogue and sound registry as at a start), and helpers that start a
// top-answer round and play it by tapping its tiles.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "foundation/Storage.h"
#include "quiz/AnswerBox.h"
#include "quiz/GameBase.h"
#include "quiz/TempGameContent.h"
#include "tests/quiz/overlay_walk.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/EngineHarness.h"

namespace gametest {

/// Seconds from the scene's entry until an ordinary round's first pair is open (3.2 s + 0.65 s).
inline constexpr double kOverlaySeconds = 3.85;
/// From a tap until the next pair has flown in: the slowest judged pair (right: 0.01 + 1.4 + 1.1 + 0.15 s)
/// plus the right tile's flight (0.2 s + 0.5 s), with a frame to spare.
inline constexpr double kPairSeconds = 0.01 + 1.4 + 1.1 + 0.15 + 0.7 + 0.05;

class GameRoundTest : public ::testing::Test {
protected:
    explicit GameRoundTest(GameHarness::Options options = {}) : game(options) {}

    /// A round as the lobby starts it; firstGame leaves "tutorial_app_0" false.
    GameBase* startRound(bool firstGame) {
        Storage::write("tutorial_app_0", !firstGame);
        GameBase* scene = GameBase::create();
        EXPECT_NE(scene, nullptr);
        game.director()->replaceScene(scene);
        game.frames(2);
        EXPECT_EQ(game.runningScene(), scene);
        return scene;
    }

    /// An ordinary round whose first pair is open.
    GameBase* startOpenRound() {
        GameBase* scene = startRound(false);
        game.advance(kOverlaySeconds + 0.1);
        return scene;
    }

    static AnswerBox* tile(GameBase* scene, int tag) { return scene->getTiles().at(static_cast<size_t>(tag - 1)); }

    /// The tag (1 left, 2 right) of the pair's answer named more often; 0 for equal counts.
    static int rightTag(GameBase* scene) {
        const TempGameContent* content = scene->getContent();
        const int a = content->getAnswer(scene->getPairIndex()).first;
        const int b = content->getAnswer(scene->getPairIndex() + 1).first;
        return a == b ? 0 : (a > b ? 1 : 2);
    }
    static int wrongTag(GameBase* scene) { return rightTag(scene) == 1 ? 2 : 1; }

    void tapTile(GameBase* scene, int tag) {
        game.tap(engine::testing::EngineHarness::worldCenter(tile(scene, tag)));
    }

    static int stored(const std::string& key) { return Storage::read(key, 0); }
    static std::string rightKey(GameBase* scene) { return "cp_right_" + std::to_string(scene->getCategory()); }
    static std::string falseKey(GameBase* scene) { return "cp_false_" + std::to_string(scene->getCategory()); }

    GameHarness game;
};

}  // namespace gametest
