// The mode start overlay: headline, mode symbols, category and rule in an
// ordinary round of both modes, and the two-step walk-through of a mode's
// first round.

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "quiz/ExplainGameBase.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/quizmode_fixture.h"

namespace quizmode {
namespace {

// Plays the mode start overlay through the game harness and checks what it shows, when it lets go
// of the round and what it stores. start() puts a fresh scene on the director, and the lookup
// helpers then find the overlay and its parts by node name, giving null once it is removed. The
// tests move simulated time with advance(), tap the centre and compare the overlay's state with
// the scene's input block and timer. The stored tutorial_app_ flags link the rounds: false brings
// the two-step walk-through, true the ordinary explanation.
class OverlayTest : public QuizTest {
protected:
    /// A round of the mode (0 top-answer, 1 quiz) as the lobby starts it.
    GameBase* start(int app, bool firstRound) {
        if (app == GameBase::APP_QUIZ) return startRound(firstRound);
        // The flag is stored inverted, true meaning the walk-through has been seen. It is written
        // ahead of create() so that the new scene finds it whenever it looks.
        Storage::write("tutorial_app_0", !firstRound);
        GameBase* scene = GameBase::create();
        // ASSERT_NE does not compile in a function that returns a value, so this records the
        // failure and the caller asserts on the returned pointer again.
        EXPECT_NE(scene, nullptr);
        game.director()->replaceScene(scene);
        game.frames(2);
        return scene;
    }
    // Searched afresh on each call and never cached, because the overlay removes itself when it
    // hands over; a missing node casts to null.
    ExplainGameBase* overlay() const { return dynamic_cast<ExplainGameBase*>(game.findNode("_explainScreen")); }
    engine::Label* bubbleLabel() const {
        return dynamic_cast<engine::Label*>(game.findNode("_explainScreen/_bubble/label"));
    }
    engine::Node* node(const std::string& path) const { return game.findNode("_explainScreen/" + path); }
    const engine::Vec2 centre{360.f, 640.f};
};

TEST_F(OverlayTest, OrdinaryRoundShowsModeCategoryAndRuleThenStartsTheCountdown) {
    struct Case {
        int app;
        const char* headline;
        const char* rule;
    };
    const Case cases[] = {
        {GameBase::APP_TOPANSWER, "Topantwort", "Wähle immer die meistgenannte Antwort und erhalte Nüsse!"},
        {GameBase::APP_QUIZ, "Quiz", "Wähle die richtige Antwort und sammle Nüsse!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        // The second case replaces the scene of the first, so the lookups by name below must run
        // after this call.
        GameBase* scene = start(c.app, false);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(overlay(), nullptr);
        EXPECT_EQ(overlay()->getAppType(), c.app);
        auto* headline = dynamic_cast<engine::Label*>(node("_headlineLabel"));
        ASSERT_NE(headline, nullptr);
        EXPECT_EQ(headline->getString(), c.headline);
        ASSERT_NE(bubbleLabel(), nullptr);
        EXPECT_EQ(bubbleLabel()->getString(), c.rule) << "the explanation is shown from the start";
        EXPECT_TRUE(overlay()->isExplained());
        auto* bubble = dynamic_cast<Speechbubble*>(node("_bubble"));
        ASSERT_NE(bubble, nullptr);
        // The ordinary rule shares the bubble with the category and sits at 0.75 of its height;
        // the walk-through uses 0.8 and then 0.5.
        EXPECT_FLOAT_EQ(bubbleLabel()->getPosition().y, 0.75f * bubble->getContentSize().height);

        engine::Node* symbol = node("_bubble/_categorySymbol");
        ASSERT_NE(symbol, nullptr);
        EXPECT_TRUE(symbol->isVisible());
        ASSERT_NE(symbol->getChildByName("sprite"), nullptr);
        auto* category = dynamic_cast<engine::Label*>(node("_bubble/catLabel"));
        ASSERT_NE(category, nullptr);
        EXPECT_TRUE(category->isVisible());
        EXPECT_EQ(category->getString(), Utils::getCatString(static_cast<Categorys>(scene->getCategory())));

        engine::Node* left = node("appSymbolLeft");
        engine::Node* right = node("appSymbolRight");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // The symbols must clear the headline's edges, taken as half its width on either side of
        // its position: at x 360 and width 200, left must be below 260 and right above 460.
        EXPECT_LT(left->getPosition().x, headline->getPosition().x - headline->getContentSize().width / 2.f);
        EXPECT_GT(right->getPosition().x, headline->getPosition().x + headline->getContentSize().width / 2.f);
        EXPECT_FLOAT_EQ(left->getPosition().y, headline->getPosition().y);

        TimerNode* timer = scene->getTimer();
        // Brackets the hand-over at 3.85 s: input is still blocked at 3.80 s and open at 3.90 s.
        game.advance(3.85 - 0.05);
        EXPECT_TRUE(scene->isInputBlocked());
        EXPECT_FLOAT_EQ(timer->getCurrentTime(), 0.f);
        game.advance(0.1);
        EXPECT_FALSE(scene->isInputBlocked());
        EXPECT_EQ(overlay(), nullptr) << "removed once it has handed over";
        game.advance(0.5);
        // The timer counts upwards. About 0.55 s have passed since the hand-over, so 0.3 leaves
        // slack for frame steps.
        EXPECT_GT(timer->getCurrentTime(), 0.3f) << "the first task's countdown runs";
    }
}

TEST_F(OverlayTest, ATapInTheFirstSecondQuits) {
    GameBase* scene = start(GameBase::APP_QUIZ, false);
    ASSERT_NE(scene, nullptr);
    // Cleared after the start, so that the true read below can come from the quit alone.
    Storage::write("tutorial_app_1", false);
    game.advance(0.3);
    game.tap(centre);
    ASSERT_NE(overlay(), nullptr);
    // The tap hides the overlay and stores the flag at once, but the node stays in the scene until
    // the hand-over.
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_TRUE(Storage::read("tutorial_app_1", false));
    // The hand-over falls between 0.6 s and 0.7 s after the tap, and input must stay blocked until
    // then.
    game.advance(0.6);
    EXPECT_TRUE(scene->isInputBlocked());
    game.advance(0.1);
    EXPECT_FALSE(scene->isInputBlocked());
    EXPECT_FALSE(scene->actionsRunning());
    game.advance(0.5);
    EXPECT_GT(scene->getTimer()->getCurrentTime(), 0.3f);
    // The second explanation (1 s after setup) and the 3.2 s quit are gone with the overlay.
    game.advance(4.0);
    // By now 5.5 s have passed since the start, well beyond the 3.85 s at which an untouched
    // overlay would have handed over.
    EXPECT_EQ(overlay(), nullptr);
}

// States 1 and 3 show a step that is not yet ready, states 2 and 4 the same step waiting for its
// tap. Each tap counts only in the waiting state and uses it up.
TEST_F(OverlayTest, FirstRoundWalksThroughTwoStepsEachEndedByATap) {
    Game1OutOf4* scene = startRound(true);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(overlay(), nullptr);
    ASSERT_NE(bubbleLabel(), nullptr);
    auto* bubble = dynamic_cast<Speechbubble*>(node("_bubble"));
    const float bubbleHeight = bubble->getContentSize().height;
    EXPECT_EQ(bubbleLabel()->getString(), "Wir starten in dieser Kategorie:");
    EXPECT_NEAR(bubbleLabel()->getPosition().y, 0.8f * bubbleHeight, 0.5f) << "raised over the category";
    EXPECT_TRUE(node("_bubble/_categorySymbol")->isVisible());
    EXPECT_TRUE(node("_bubble/catLabel")->isVisible());
    EXPECT_FALSE(overlay()->isExplained());

    // Taps before the bubble pulses do nothing.
    game.advance(0.5);
    game.tap(centre);
    game.advance(1.0);
    game.tap(centre);
    // Both taps, at 0.5 s and 1.5 s, came before the step was ready at about 2.1 s, so neither was
    // kept for later.
    EXPECT_EQ(overlay()->getState(), 1);
    EXPECT_FALSE(overlay()->isTapReady());
    game.advance(0.7);
    EXPECT_EQ(overlay()->getState(), 2) << "1 s from setup, 1.1 s more";
    EXPECT_TRUE(overlay()->isTapReady());

    game.tap(centre);
    EXPECT_FALSE(overlay()->isTapReady());
    game.advance(0.3);
    EXPECT_EQ(overlay()->getState(), 3);
    EXPECT_EQ(bubbleLabel()->getString(), "Wähle die richtige Antwort und sammle Nüsse!");
    EXPECT_NEAR(bubbleLabel()->getPosition().y, 0.5f * bubbleHeight, 0.5f);
    EXPECT_FALSE(node("_bubble/_categorySymbol")->isVisible());
    EXPECT_FALSE(node("_bubble/catLabel")->isVisible());
    game.tap(centre);
    EXPECT_EQ(overlay()->getState(), 3) << "not ready yet";
    // With the 0.3 s above this makes 1.4 s since the first step's tap, enough for the second step
    // to become ready.
    game.advance(1.1);
    EXPECT_EQ(overlay()->getState(), 4);
    EXPECT_TRUE(overlay()->isTapReady());
    EXPECT_FALSE(Storage::read("tutorial_app_1", false)) << "written only at the end";

    game.tap(centre);
    EXPECT_TRUE(Storage::read("tutorial_app_1", false));
    EXPECT_FALSE(overlay()->isVisible());
    game.advance(0.7);
    EXPECT_FALSE(scene->isInputBlocked());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FLOAT_EQ(scene->getTimer()->getCurrentTime(), 0.f) << "the first round's own hint waits";
    EXPECT_TRUE(scene->getTutorialBubble()->isVisible());
}

// Leaves in the second step, where one tap has been taken but the flag is not yet written.
TEST_F(OverlayTest, ARoundLeftDuringTheWalkThroughShowsItAgain) {
    Game1OutOf4* first = startRound(true);
    ASSERT_NE(first, nullptr);
    game.advance(2.2);
    game.tap(centre);
    game.advance(0.5);
    EXPECT_FALSE(Storage::read("tutorial_app_1", false));
    // Left here; the next quiz round is a first round again.
    Game1OutOf4* again = Game1OutOf4::create();
    ASSERT_NE(again, nullptr);
    game.director()->replaceScene(again);
    game.frames(2);
    // This scene comes straight from create(), without a firstRound argument, so the flag the
    // first round left unset decides the outcome.
    EXPECT_TRUE(again->isTutorial());
    ASSERT_NE(bubbleLabel(), nullptr);
    EXPECT_EQ(bubbleLabel()->getString(), "Wir starten in dieser Kategorie:");
}

}  // namespace
}  // namespace quizmode
