#pragma once
// The quiz-mode tests' fixture: the real game launched headless, a quiz round
// started as the lobby starts it, and helpers that find the right and wrong
// tiles and tap them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "foundation/Storage.h"
#include "quiz/AnswerBox.h"
#include "quiz/Game1OutOf4.h"
#include "tests/quiz/overlay_walk.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/EngineHarness.h"

namespace quizmode {

/// Seconds from the scene's entry until an ordinary round's first question is open (3.2 s + 0.65 s).
inline constexpr double kOverlaySeconds = 3.85;
/// From a tap until the next question's tiles have landed: 0.01 + 1.4 + 1 s to the hand-over, the
/// lower right tile's fly-in (0.6 s + 0.5 s), a frame to spare.
inline constexpr double kQuestionSeconds = 0.01 + 1.4 + 1.0 + 1.1 + 0.05;
/// The quiz countdown's default length.
inline constexpr float kQuizTime = 17.f;

class QuizTest : public ::testing::Test {
protected:
    explicit QuizTest(GameHarness::Options options = {}) : game(options) {}

    /// A quiz round as the lobby starts it; firstRound leaves "tutorial_app_1" false.
    Game1OutOf4* startRound(bool firstRound) {
        Storage::write("tutorial_app_1", !firstRound);
        Game1OutOf4* scene = Game1OutOf4::create();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        game.director()->replaceScene(scene);
        game.frames(2);
        EXPECT_EQ(game.runningScene(), scene);
        return scene;
    }

    /// An ordinary round whose first question is open.
    Game1OutOf4* startOpenRound() {
        Game1OutOf4* scene = startRound(false);
        game.advance(kOverlaySeconds + 0.1);
        return scene;
    }

    static std::vector<int> tagsWhere(Game1OutOf4* scene, bool right) {
        std::vector<int> tags;
        for (int i = 0; i < Game1OutOf4::kTileCount; ++i) {
            AnswerBox* tile = scene->getTile(i);
            if (tile && tile->getAnswerRight() == right) tags.push_back(i);
        }
        return tags;
    }
    static int rightTag(Game1OutOf4* scene) {
        const std::vector<int> tags = tagsWhere(scene, true);
        return tags.empty() ? -1 : tags.front();
    }
    static int wrongTag(Game1OutOf4* scene) {
        const std::vector<int> tags = tagsWhere(scene, false);
        return tags.empty() ? -1 : tags.front();
    }

    void tapTile(Game1OutOf4* scene, int tag) {
        AnswerBox* tile = scene->getTile(tag);
        ASSERT_NE(tile, nullptr) << "tile " << tag;
        game.tap(engine::testing::EngineHarness::worldCenter(tile));
    }
    /// Answers the open question right or wrong and waits until the next one has landed.
    void answer(Game1OutOf4* scene, bool right) {
        tapTile(scene, right ? rightTag(scene) : wrongTag(scene));
        game.advance(kQuestionSeconds);
    }

    static int stored(const std::string& key) { return Storage::read(key, 0); }

    GameHarness game;
};

}  // namespace quizmode
