// Duel screens drawn through headless GL and saved for a look
// (test-screenshots/duel/<width>x<height>/ in the build folder), at the
// phone's frame and at a small one: the start screen before and after the
// opponent is known, a round of each mode, the nut bar mid-match, the wait
// for the opponent, each outcome of the result screen, its buttons, a
// rematch wait and the error notice. Between the shots the game runs on the
// null renderer, so only the shots pay for drawing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/null/NullRenderer.h"
#include "foundation/Globals.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "multiplayer/MPNotification.h"
#include "multiplayer/MultiplayerQuestion.h"
#include "quiz/AnswerBox.h"
#include "tests/multiplayer/DuelMatchFixture.h"
#include "tests/support/ScreenshotTest.h"

namespace dueltest {
namespace {

struct Frame {
    float width;
    float height;
    float dpi;
};

GameHarness::Options frameOptions(const Frame& frame) {
    GameHarness::Options options;
    options.frameSize = engine::Size(frame.width, frame.height);
    options.dpi = frame.dpi;
    return options;
}

std::string folderFor(const Frame& frame) {
    return Screenshots::inBuildFolder("test-screenshots/duel/" + std::to_string(static_cast<int>(frame.width)) + "x" +
                                      std::to_string(static_cast<int>(frame.height)) + "/");
}

class DuelScreens : public DuelMatchTest {
protected:
    explicit DuelScreens(GameHarness::Options options) : DuelMatchTest(options) {}
};

class DuelScreenshotTest : public ScreenshotTest<DuelScreens>, public ::testing::WithParamInterface<Frame> {
protected:
    DuelScreenshotTest() : ScreenshotTest(frameOptions(GetParam()), folderFor(GetParam())) {}

    /// Runs the game for seconds without drawing.
    void fastForward(double seconds) {
        engine::Renderer* drawing = game.director()->getRenderer();
        game.director()->setRenderer(&game.engineHarness().renderer());
        game.advance(seconds);
        game.director()->setRenderer(drawing);
    }
    /// Skips the start screen's animation with a tap once the match is set.
    MultiplayerGame* startedMatch(DuelPeer::Options peer) {
        MultiplayerGame* scene = startNetworked(std::move(peer));
        for (double t = 0.0; t < 5.0 && !scene->getStartscreen()->isEverythingSet(); t += 0.1) fastForward(0.1);
        game.tap(engine::Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
        fastForward(0.6);
        return scene;
    }
    /// Shoots name and checks that the picture shows node's picture where the
    /// scene draws it (a blank or shifted drawing fails).
    void shootShowing(const std::string& name, const engine::Node* node) {
        engine::RefPtr<engine::Image> shot = shootImage(name);
        ASSERT_TRUE(shot) << name;
        EXPECT_TRUE(pixels::showsPicture(*shot, node)) << name;
    }
    /// The question's board picture (its first picture child).
    static const engine::Node* questionBoard(MultiplayerGame* scene) {
        for (const engine::Node* child : scene->getQuestion()->getChildren()) {
            if (dynamic_cast<const engine::Sprite*>(child)) return child;
        }
        return nullptr;
    }
    void answerQuickly(MultiplayerGame* scene, bool right) {
        tapTile(scene, rightTile(scene, right));
        fastForward(kRoundSeconds);
    }
    /// A match whose opponent has all its answers at once; the own answers as given, then the login goes.
    MultiplayerGame* endedMatch(std::vector<bool> opponent, std::vector<bool> own) {
        DuelPeer::Options peer = DuelPeer::Options::honestHost();
        peer.mode = GAMEMODE_QUIZ;
        peer.answers = std::move(opponent);
        peer.firstAnswerAfter = 0.1;
        peer.answerInterval = 0.1;
        MultiplayerGame* scene = startedMatch(peer);
        for (const bool right : own) answerQuickly(scene, right);
        game.sendHostEvent("mp", "onReceivedLoginState", R"({"state":"failed"})");
        fastForward(1.1 + 1.2);
        EXPECT_TRUE(scene->getResultscreen()->isVisible());
        return scene;
    }
};

TEST_P(DuelScreenshotTest, StartScreen) {
    MultiplayerGame* waiting = startNetworked(DuelPeer::Options::silentPeer());
    fastForward(0.6);
    shootShowing("start_connecting.png", waiting->getStartscreen()->getBubble()->getBackground());
    link.reset();
    DuelPeer::Options peer = DuelPeer::Options::honestHost();
    peer.mode = GAMEMODE_QUIZ;
    MultiplayerGame* known = startNetworked(peer);
    fastForward(4.4);
    shootShowing("start_known.png", known->getStartscreen()->getBubble()->getBackground());
    // The longer top-answer text keeps clear of the category below it on every frame.
    link.reset();
    peer.mode = GAMEMODE_TOPANSWER;
    MultiplayerGame* topAnswer = startNetworked(peer);
    fastForward(4.4);
    shootShowing("start_top_answer.png", topAnswer->getStartscreen()->getBubble()->getBackground());
}

TEST_P(DuelScreenshotTest, QuizRoundAndTheNutBarMidMatch) {
    Storage::write("booster5050", 3);
    DuelPeer::Options peer = DuelPeer::Options::honestHost();
    peer.mode = GAMEMODE_QUIZ;
    peer.firstAnswerAfter = 1.0;
    MultiplayerGame* scene = startedMatch(peer);
    // One of the longest questions: three lines on a tablet's frame, clear of the clock below them.
    scene->getQuestion()->getLabel()->setString("Wie heißt die kleinste Speichereinheit beim Computer?");
    shootShowing("quiz_round.png", scene->getAnswerBoxes()[0]->getContent()->getChildByTag(AnswerBox::STATE_NORMAL));
    answerQuickly(scene, true);
    answerQuickly(scene, false);
    shootShowing("nutbar_mid_match.png", scene->getFiftyButton()->getContent());
    tapButton(scene->getFiftyButton());
    fastForward(1.2);
    shootShowing("quiz_fifty_fifty.png", scene->getTimeButton()->getContent());
}

TEST_P(DuelScreenshotTest, TopAnswerRound) {
    DuelPeer::Options peer = DuelPeer::Options::honestHost();
    peer.mode = GAMEMODE_TOPANSWER;
    MultiplayerGame* scene = startedMatch(peer);
    shootShowing("topanswer_round.png", scene->getAnswerBoxes()[0]->getContent()->getChildByTag(AnswerBox::STATE_NORMAL));
    answerQuickly(scene, true);
    shootShowing("topanswer_second_pair.png", scene->getAnswerBoxes()[1]->getContent()->getChildByTag(AnswerBox::STATE_NORMAL));
}

TEST_P(DuelScreenshotTest, WaitingForTheOpponent) {
    DuelPeer::Options peer = DuelPeer::Options::honestHost();
    peer.mode = GAMEMODE_QUIZ;
    peer.answers = {true, false};
    MultiplayerGame* scene = startedMatch(peer);
    for (int i = 0; i < 5; ++i) answerQuickly(scene, i != 2);
    fastForward(2.0);
    shootShowing("waiting.png", questionBoard(scene));
}

TEST_P(DuelScreenshotTest, EachOutcome) {
    struct Case {
        const char* file;
        std::vector<bool> opponent;
        std::vector<bool> own;
    };
    for (const Case& c : {Case{"result_won.png", {false, false, false, false, false}, {true}},
                          Case{"result_lost.png", {true, false, false, false, false}, {false}},
                          Case{"result_draw.png", {true, false, false, false, false}, {true}}}) {
        MultiplayerGame* ended = endedMatch(c.opponent, c.own);
        shootShowing(c.file, ended->getResultscreen()->getSettleButton()->getContent());
        link.reset();
    }
    DuelPeer::Options bad = DuelPeer::Options::hostile(DuelPeer::Role::Host, DuelPeer::Fault::ShortIdList);
    MultiplayerGame* lost = startNetworked(bad);
    fastForward(4.0);
    ASSERT_TRUE(lost->getResultscreen()->isVisible());
    shootShowing("result_connection_lost.png", lost->getResultscreen()->getSettleButton()->getContent());
}

TEST_P(DuelScreenshotTest, PayoutButtonsRematchWaitAndTheNotice) {
    MultiplayerGame* scene = endedMatch({false, false, false, false, false}, {true});
    MultiplayerResultscreen* result = scene->getResultscreen();
    tapButton(result->getSettleButton());
    fastForward(1.2);
    shootShowing("result_payout.png", result->getChildByName(MultiplayerResultscreen::kRewardsBarName));
    fastForward(7.0);
    shootShowing("result_buttons.png", result->getRematchButton()->getContent());
    tapButton(result->getRematchButton());
    fastForward(1.0);
    shootShowing("result_rematch_wait.png", result->getBubble()->getBackground());
    fastForward(20.0);
    ASSERT_TRUE(scene->getNotification()->isVisible());
    shootShowing("notice_opponent_gone.png", scene->getNotification()->getBackgroundSprite());
}

INSTANTIATE_TEST_SUITE_P(Frames, DuelScreenshotTest,
                         ::testing::Values(Frame{720.f, 1280.f, 320.f}, Frame{360.f, 640.f, 160.f}, Frame{1536.f, 2048.f, 264.f}),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace dueltest
