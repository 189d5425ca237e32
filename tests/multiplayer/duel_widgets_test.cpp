// The duel's widgets in the launched game: the countdown's label and warning
// sound, the nut bar's rows, symbols and sounds, the players' pictures over
// HTTP (canned answers, never the network), and the start screen's texts.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/net/FakeHttpTransport.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "foundation/Speechbubble.h"
#include "foundation/Utils.h"
#include "quiz/QuizContent.h"
#include "tests/multiplayer/DuelMatchFixture.h"
#include "tests/support/engine/LogCapture.h"

namespace dueltest {
namespace {

using Answer = engine::FakeHttpTransport::Answer;

// Checks the duel's widgets by what they show, play and request. A test either puts one widget on
// a bare stage or starts a whole duel against the computer or a scripted peer. It then moves the
// harness's clock with frames or advance and reads back labels, child nodes, the audio record and
// the requested addresses. The HTTP answers are set before a widget asks for them, so pictures
// arrive at known times.
TEST(DuelCountdownLabel, ReadsTwoDigitsDownToOneThenZero) {
    struct Case {
        float left;
        const char* text;
    };
    // The time is rounded to the nearest second and padded to two digits: 10.4 and 9.6 both read
    // "10", 9.4 reads "09". Zero is the exception and has one digit, so 0.4 reads "0" while 0.6
    // still reads "01".
    for (const Case& c : {Case{17.f, "17"}, Case{10.4f, "10"}, Case{9.6f, "10"}, Case{9.4f, "09"}, Case{1.2f, "01"},
                          Case{0.6f, "01"}, Case{0.4f, "0"}, Case{0.f, "0"}}) {
        EXPECT_EQ(MultiplayerTimer::labelText(c.left), c.text) << c.left;
    }
}

class DuelWidgetsTest : public DuelMatchTest {
protected:
    /// A plain scene holding one widget, running.
    engine::Scene* stage(engine::Node* widget) {
        // The two frames after replaceScene let the switch take place before a test works with the
        // widget.
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(widget);
        game.director()->replaceScene(scene);
        game.frames(2);
        return scene;
    }
    static std::string iconType(MultiplayerNutbar* bar, DuelPlayer p) {
        engine::Node* icon = bar->getIconHolder(p)->getChildByName(MultiplayerNutbar::kIconName);
        return icon ? icon->getTypeName() : "<none>";
    }
    // The bytes of a picture that ships with the game, used as the body of a good HTTP answer.
    // Built from a range, the string keeps the zero bytes inside the file.
    std::string png() const {
        const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(MultiplayerNutbar::kOwnPlaceholder);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(DuelWidgetsTest, TheCountdownReadsItsSecondsAndWarnsOnceNearTheEnd) {
    MultiplayerGame* scene = startComputer();
    ASSERT_TRUE(waitForRounds(scene));
    engine::Label* label = scene->getQuestion()->getClockLabel();
    std::vector<std::string> shown;
    // Nobody answers, so the round ends when its time runs out. That counts as an own answer and
    // stops the loop before the next countdown can add readings. The bound of 18 s at 60 frames a
    // second ends the loop if that never happens.
    for (int frame = 0; frame < 60 * 18 && scene->getNutbar()->getAnsweredAmount(PLAYER_OWN) == 0; ++frame) {
        // Notes a reading only when it changes, so a skipped second or a jump back shows up as a
        // difference between the lists.
        if (shown.empty() || shown.back() != label->getString()) shown.push_back(label->getString());
        game.frames(1);
    }
    // The length comes from the timer, so the list follows it. For 17 s it would be "17" to "10",
    // "09" to "01" and "0", 18 readings in all.
    const int length = static_cast<int>(scene->getQuestion()->getTimer()->getDefaultMaxTime());
    std::vector<std::string> expected;
    for (int s = length; s >= 10; --s) expected.push_back(std::to_string(s));
    for (int s = 9; s >= 1; --s) expected.push_back("0" + std::to_string(s));
    expected.push_back("0");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(played("timer_app_0").size(), 1u);
}

TEST_F(DuelWidgetsTest, OutsideAnActiveMatchTheCountdownNeverWarns) {
    MultiplayerQuestion* panel = MultiplayerQuestion::create(engine::Size(680.f, 320.f), GAMEMODE_QUIZ);
    ASSERT_NE(panel, nullptr);
    stage(panel);
    // The panel stands in a bare scene with no match to start its timer, so the test does it.
    panel->getTimer()->unpauseTimer();
    game.advance(18.0);
    EXPECT_TRUE(played("timer_app_0").empty());
    // Shows that the countdown really ran to its end; otherwise a timer that stood still would
    // pass the check for silence too.
    EXPECT_EQ(labelText(panel->getClockLabel()), "0");
}

TEST_F(DuelWidgetsTest, ARowTakesFiveAnswersAndCountsTheRightOnes) {
    MultiplayerNutbar* bar = MultiplayerNutbar::create();
    ASSERT_NE(bar, nullptr);
    stage(bar);
    for (const bool right : {true, false, true, true, false}) bar->updateProgress(right, PLAYER_OPPONENT);
    game.advance(3.0);
    EXPECT_EQ(bar->getAnswersRight(PLAYER_OPPONENT), 3);
    EXPECT_EQ(bar->getAnsweredAmount(PLAYER_OPPONENT), 5);
    EXPECT_TRUE(bar->isEnemyFinished());
    const float fill = bar->getFillWidth(PLAYER_OPPONENT);
    // Five segments for three right answers: the fill grows with each answer given, not only with
    // the right ones.
    EXPECT_FLOAT_EQ(fill, 5.f * bar->getSegmentWidth());
    // Taken after the animations have ended, so whatever a sixth answer adds to the bar would
    // change the number.
    const size_t children = bar->getChildrenCount();
    bar->updateProgress(true, PLAYER_OPPONENT);
    game.advance(3.0);
    EXPECT_EQ(bar->getAnswersRight(PLAYER_OPPONENT), 3) << "a sixth answer changes nothing";
    EXPECT_FLOAT_EQ(bar->getFillWidth(PLAYER_OPPONENT), fill);
    EXPECT_EQ(bar->getChildrenCount(), children);
    EXPECT_EQ(bar->getAnsweredAmount(PLAYER_OWN), 0);
}

TEST_F(DuelWidgetsTest, TheOwnRightNutLandsWithItsSoundsAndAWrongAnswerShowsItsCross) {
    MultiplayerGame* scene = startComputer();
    ASSERT_TRUE(waitForRounds(scene));
    answer(scene, true);
    game.advance(0.5);
    ASSERT_EQ(played("buy_positive"), (std::vector<float>{0.6f}));
    ASSERT_EQ(played("game_nut").size(), 1u);
    const auto& record = game.audio()->getRecord();
    // The loop keeps the last place of each sound in the record. The assertions above make sure
    // that each was played exactly once, so the two places can be compared.
    size_t burst = 0;
    size_t nut = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        if (record[i].name.find("buy_positive") != std::string::npos) burst = i;
        if (record[i].name.find("game_nut") != std::string::npos) nut = i;
    }
    EXPECT_LT(burst, nut) << "the burst first, then the nut lands";

    answer(scene, false);
    MultiplayerNutbar* bar = scene->getNutbar();
    // Slots count from 1, and the wrong answer is the second one given.
    const engine::Vec2 slot = bar->getSlotCentre(PLAYER_OWN, 2);
    bool cross = false;
    for (engine::Node* child : bar->getChildren()) {
        engine::Node* picture = child->getChildByName(Utils::kPictureName);
        auto* sprite = dynamic_cast<engine::Sprite*>(picture);
        // Children without a picture are passed over, as the cast of a null pointer gives null.
        // Half a segment around the centre takes in this slot and leaves out a cross in the next
        // one, a whole segment away.
        if (!sprite || child->getPosition().distance(slot) > bar->getSegmentWidth() / 2.f) continue;
        cross = cross || sprite->getTexture()->getPath().find(MultiplayerNutbar::kWrongPicture) != std::string::npos;
    }
    EXPECT_TRUE(cross) << "the cross stands in the own row's second slot";
}

TEST_F(DuelWidgetsTest, APictureReplacesThePlaceholderOnlyWhenOneCame) {
    struct Case {
        const char* url;
        Answer answer;
        bool requested;
        bool replaced;
    };
    // A picture can fail at two points, so each row tells them apart. An empty address, one
    // without a scheme and a file address are never requested; the 404 and the page that is no
    // picture are requested, but the placeholder stays.
    const std::vector<Case> cases = {
        {"", Answer::reply(200, png()), false, false},
        {"abc", Answer::reply(200, png()), false, false},
        {"https://pics.example/gone.png", Answer::reply(404), true, false},
        {"https://pics.example/me.png", Answer::reply(200, png()), true, true},
        {"https://pics.example/junk.png", Answer::reply(200, "<html>no picture</html>"), true, false},
        {"file:///etc/passwd", Answer::reply(200, png()), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Even the addresses that must not be requested get a good picture as their answer, so a
        // request made by mistake would show in the icon as well.
        game.http().setAnswer(c.url, c.answer);
        // The list of requests grows over all the cases, so only its growth within this case tells
        // whether the bar asked.
        const size_t requests = game.http().getRequestedUrls().size();
        MultiplayerNutbar* bar = MultiplayerNutbar::create();
        stage(bar);
        bar->setPlayerSprite(PLAYER_OPPONENT, c.url);
        game.advance(0.5);
        EXPECT_EQ(game.http().getRequestedUrls().size() > requests, c.requested);
        EXPECT_EQ(iconType(bar, PLAYER_OPPONENT), c.replaced ? "Sprite" : "Node");
        EXPECT_EQ(iconType(bar, PLAYER_OWN), "Node");
    }
}

TEST_F(DuelWidgetsTest, APictureThatComesAfterItsSceneIsGoneIsDropped) {
    // The last argument delays the answer by 2 s, long enough for the scene to be gone before the
    // picture comes.
    game.http().setAnswer("https://pics.example/slow.png", Answer::reply(200, png(), 2.0));
    MultiplayerGame* scene = startNetworked(DuelPeer::Options::honestHost(), "https://pics.example/slow.png");
    game.advance(1.5);
    ASSERT_NE(scene->getNutbar(), nullptr);
    EXPECT_EQ(game.http().getRequestedUrls().size(), 1u);
    link.reset();
    game.director()->replaceScene(engine::Scene::create());
    // The request was made by 1.5 s, so its answer is due by 3.5 s. The clock runs on to 4.5 s,
    // and the late picture has to arrive without a scene to show it.
    game.advance(3.0);
    EXPECT_EQ(game.http().getOpenCount(), 0u);
}

TEST_F(DuelWidgetsTest, TheStartScreenWaitsForItsOpponentThenShowsModeAndCategory) {
    // A quiz set of the first category: the host's list, made from the content.
    std::vector<int> positions;
    int index = 0;
    for (const auto& [question, value] : GAME_ONEOUTOFFOUR_VALUE) {
        (void)value;
        // All five questions come from one category, so the category shown doesn't depend on which
        // question the screen takes it from.
        if (positions.size() < 5 && GAME_ONEOUTOFFOUR_CAT[question] == CAT_ALLGEMEIN &&
            GAME_ONEOUTOFFOUR[question].size() == 4) {
            positions.push_back(index);
        }
        // Goes up for skipped questions too, because the id list names places in the whole table
        // and not among the chosen ones.
        ++index;
    }
    ASSERT_EQ(positions.size(), 5u);
    // Places 3, 8 and 12 would give "3,8,12,", with a comma after the last one too; the list is
    // sent in base64.
    std::string list;
    for (int p : positions) list += std::to_string(p) + ",";
    // The slow host leaves the screen without an opponent at first, so the connecting text can be
    // read before the clock moves.
    DuelPeer::Options host = DuelPeer::Options::slow(DuelPeer::Role::Host, 3.0);
    host.mode = GAMEMODE_QUIZ;
    host.idList = Utils::b64Encode(list);
    MultiplayerGame* scene = startNetworked(host);
    MultiplayerStartscreen* start = scene->getStartscreen();
    EXPECT_EQ(labelText(start->getBubble()->getLabel()), MultiplayerStartscreen::kConnectingText);
    EXPECT_EQ(labelText(start->getChildByName<engine::Label>(MultiplayerStartscreen::kTitleName)),
              MultiplayerStartscreen::kTitleText);
    game.advance(8.0);
    ASSERT_TRUE(start->hasAnimationStarted());
    engine::Node* bubble = start->getBubble();
    EXPECT_EQ(labelText(start->getBubble()->getLabel()), MultiplayerStartscreen::kQuizText);
    EXPECT_EQ(labelText(bubble->getChildByName<engine::Label>(MultiplayerStartscreen::kHeadlineName)),
              MultiplayerStartscreen::kQuizHeadline);
    EXPECT_EQ(labelText(bubble->getChildByName<engine::Label>(MultiplayerStartscreen::kCategoryLabelName)), "Allgemein");
    engine::Node* category = bubble->getChildByName(MultiplayerStartscreen::kCategoryName);
    ASSERT_NE(category, nullptr);
    auto* picture = category->getChildByName<engine::Sprite>(Utils::kPictureName);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->getTexture()->getPath().find("categorys/0.png"), std::string::npos);
}

TEST_F(DuelWidgetsTest, TheModeAloneStartsNothing) {
    MultiplayerGame* scene = startNetworked(DuelPeer::Options::silentPeer());
    deliver("initMPOkay");
    // A roll of 0 makes the game host, so it picks the mode itself without hearing more from the
    // peer. The text check below therefore allows for either mode.
    deliver("decideRoll", "0");
    game.advance(0.5);
    ASSERT_TRUE(scene->getProtocol()->isPrepared());
    MultiplayerStartscreen* start = scene->getStartscreen();
    EXPECT_EQ(labelText(start->getBubble()->getLabel()),
              scene->getGameMode() == GAMEMODE_QUIZ ? MultiplayerStartscreen::kQuizText : MultiplayerStartscreen::kTopAnswerText);
    // Once a match is set, a tap skips the start screen's animation. Here the opponent's side is
    // not complete, so the tap must neither start the animation nor close the screen.
    game.tap(engine::Vec2(360.f, 640.f));
    game.advance(5.0);
    EXPECT_FALSE(start->hasAnimationStarted());
    EXPECT_TRUE(start->isVisible());
}

TEST_F(DuelWidgetsTest, TheComputerDuelStartsByItselfAfterItsAnimation) {
    MultiplayerGame* scene = startComputer();
    // The poll at 1 s and the 4.7 s after it add up to 5.7 s. The checks at 5.6 s and 5.8 s stand
    // just before and just after that moment.
    game.advance(5.6);
    EXPECT_TRUE(scene->getStartscreen()->isVisible());
    game.advance(0.2);
    EXPECT_FALSE(scene->getStartscreen()->isVisible()) << "first poll at 1 s, then 4.7 s";
}

}  // namespace
}  // namespace dueltest
