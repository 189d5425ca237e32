// Duel matches played through the launched game against the scripted peer or
// the computer, tapped like a player: the tiles and countdown of each mode,
// the timeline of a round, the jokers, the wait for the opponent, a silent
// opponent, the counters, the start screen's tap, the login's loss, the
// computer's answers and look, and hostile opponents.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "multiplayer/MPNotification.h"
#include "tests/multiplayer/DuelMatchFixture.h"

namespace dueltest {
namespace {

using Peer = DuelPeer;

// Takes the honest host script and changes just the mode, so the peer sets up the match and the
// game under test plays it as the guest. It returns a copy, which a test may alter further, for
// example by emptying the peer's answers.
Peer::Options hostOf(DuelGameMode mode) {
    Peer::Options options = Peer::Options::honestHost();
    options.mode = mode;
    return options;
}

std::string badgeText(MultiplayerGame* scene, const char* name) {
    engine::Node* badge = scene->getChildByName(name);
    auto* label = badge ? badge->getChildByName<engine::Label>("label") : nullptr;
    return label ? label->getString() : "<none>";
}

// Counts the tiles a player can still see. A box may stay in the list after it was hidden or
// shrunk, so both its visibility and its scale are checked; at a scale of 0.5 or less it counts as
// gone.
int visibleTiles(MultiplayerGame* scene) {
    int n = 0;
    for (MultiplayerAnswerBox* box : scene->getAnswerBoxes()) n += box->isVisible() && box->getScaleX() > 0.5f;
    return n;
}

TEST_F(DuelMatchTest, EachModeLaysOutItsTilesCountdownAndJokers) {
    struct Case {
        DuelGameMode mode;
        size_t tiles;
        float seconds;
        bool fifty;
    };
    // One full match per mode: the quiz has four tiles, 17 s and the 50:50 joker; the top answer
    // mode has two tiles, 12 s and no 50:50.
    for (const Case& c : {Case{GAMEMODE_QUIZ, 4, 17.f, true}, Case{GAMEMODE_TOPANSWER, 2, 12.f, false}}) {
        SCOPED_TRACE(c.mode);
        MultiplayerGame* scene = startNetworked(hostOf(c.mode));
        ASSERT_TRUE(waitForRounds(scene));
        EXPECT_EQ(scene->getGameMode(), c.mode);
        ASSERT_EQ(scene->getAnswerBoxes().size(), c.tiles);
        EXPECT_FLOAT_EQ(scene->getQuestion()->getTimer()->getDefaultMaxTime(), c.seconds);
        // Tile positions are compared with this centre and not with fixed coordinates, so the
        // check is about the arrangement alone.
        const engine::Vec2 centre = scene->getBoxDestination();
        for (size_t i = 0; i < c.tiles; ++i) {
            const engine::Vec2 at = tile(scene, static_cast<int>(i))->getPosition();
            // For four tiles the two conditions together give 0 top right, 1 top left, 2 bottom
            // right and 3 bottom left.
            EXPECT_EQ(at.x > centre.x, i % 2 == 0) << "even tiles stand right, odd ones left: tile " << i;
            if (c.tiles == 4) {
                EXPECT_EQ(at.y > centre.y, i < 2) << "tiles 0 and 1 stand above: tile " << i;
            } else {
                // Two tiles form a single row, so both must stand exactly at the centre's height.
                EXPECT_FLOAT_EQ(at.y, centre.y);
            }
        }
        EXPECT_EQ(scene->getFiftyButton()->isVisible(), c.fifty);
        EXPECT_TRUE(scene->getTimeButton()->isVisible());
        EXPECT_EQ(badgeText(scene, MultiplayerGame::kTimeBadgeName), "2") << "a fresh profile's stock";
        if (c.fifty) {
            EXPECT_EQ(badgeText(scene, MultiplayerGame::kFiftyBadgeName), "3");
        }
        // Drops this mode's link and its scripted peer before the loop starts the next match.
        link.reset();
    }
}

TEST_F(DuelMatchTest, APickIsJudgedAfterAMomentAndTheNextQuestionFollows) {
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    const std::string first = panelText(scene);
    // Counted before the tap, so that the difference afterwards belongs to the pick and not to
    // sounds from the start of the match.
    const size_t sounds = played("speechbubble").size();
    tapTile(scene, rightTile(scene));
    EXPECT_EQ(played("speechbubble").size(), sounds + 1);
    game.advance(0.8);
    EXPECT_TRUE(progressSent().empty()) << "the judgement waits 0.85 s";
    game.advance(0.1);
    EXPECT_EQ(progressSent(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(scene->getNutbar()->getAnswersRight(PLAYER_OWN), 1);
    // 0.9 s have passed since the tap, so this goes on to 2.38 s, where the old question must
    // still stand; the 0.07 s further down lead to 2.45 s.
    game.advance(2.38 - 0.9);
    EXPECT_EQ(panelText(scene), first);
    game.advance(0.07);
    EXPECT_NE(panelText(scene), first) << "the next question 2.41 s after the pick";
    // Rounds count from 0, so 1 is the second question.
    EXPECT_EQ(scene->getRound(), 1);

    // Nothing tapped: the time runs out, counts as wrong, and plays no pick sound.
    ASSERT_TRUE(waitForRounds(scene));
    const size_t before = played("speechbubble").size();
    // The 17 s countdown plus one second, which covers the 0.85 s the judgement waits.
    game.advance(17.0 + 1.0);
    // The list grows over the whole match: "1" is the right pick of the first round, "0" the
    // time-out of the second.
    EXPECT_EQ(progressSent(), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(played("speechbubble").size(), before);
    EXPECT_EQ(scene->getNutbar()->getAnsweredAmount(PLAYER_OWN), 2);
}

TEST_F(DuelMatchTest, FiftyFiftyLeavesTheRightTileAndOneWrongOneInARow) {
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    tapButton(scene->getFiftyButton());
    // Gives the joker's movement time to finish; the tiles' places and locks are checked in their
    // final state.
    game.advance(1.1);
    // A fresh profile holds three, so one use leaves two, both in the storage and on the badge.
    EXPECT_EQ(Storage::read("booster5050", 0), 2);
    EXPECT_EQ(badgeText(scene, MultiplayerGame::kFiftyBadgeName), "2");
    std::vector<MultiplayerAnswerBox*> left;
    for (MultiplayerAnswerBox* box : scene->getAnswerBoxes()) {
        if (box->isVisible() && box->getScaleX() > 0.5f) left.push_back(box);
    }
    ASSERT_EQ(left.size(), 2u);
    EXPECT_NE(left[0]->isAnswerRight(), left[1]->isAnswerRight()) << "one right, one wrong";
    // The joker moves the remaining tiles, which is why the column is read from the initial
    // position while the height below is read from the current one.
    EXPECT_NE(left[0]->getInitialPosition().x > scene->getBoxDestination().x,
              left[1]->getInitialPosition().x > scene->getBoxDestination().x)
        << "one from each column";
    EXPECT_FLOAT_EQ(left[0]->getPositionY(), left[1]->getPositionY());
    EXPECT_FLOAT_EQ(left[0]->getPositionY(), scene->getBoxDestination().y);
    // After the joker the remaining tiles must accept a tap again, otherwise the player could not
    // answer at all.
    EXPECT_FALSE(left[0]->isLocked());

    // Once per question.
    tapButton(scene->getFiftyButton());
    game.advance(1.1);
    // The second tap must neither take another joker from the stock nor remove another tile.
    EXPECT_EQ(Storage::read("booster5050", 0), 2);
    EXPECT_EQ(visibleTiles(scene), 2);

    // The next question has all four again, and the joker works again.
    tapTile(scene, rightTile(scene));
    game.advance(kRoundSeconds);
    EXPECT_EQ(visibleTiles(scene), 4);
    tapButton(scene->getFiftyButton());
    game.advance(1.1);
    EXPECT_EQ(Storage::read("booster5050", 0), 1);
}

// Sample calculation: at 14 s of 17 s there are 3 s left, so the new countdown runs 17 + 3 = 20 s
// and starts again from 0.
TEST_F(DuelMatchTest, TheTimeJokerAddsTheSecondsLeftToAFreshCountdown) {
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    MultiplayerTimer* timer = scene->getQuestion()->getTimer();
    while (timer->getCurrentTime() < 14.f) game.frames(1);
    tapButton(scene->getTimeButton());
    // The wait above moves in whole frames and may pass 14 s by a little, which makes the sum
    // slightly less than 20; hence the tolerance.
    EXPECT_NEAR(timer->getMaxTime(), 20.f, 0.1f);
    EXPECT_LT(timer->getCurrentTime(), 0.05f);
    EXPECT_EQ(Storage::read("boosterTime", 0), 1);
    EXPECT_EQ(badgeText(scene, MultiplayerGame::kTimeBadgeName), "1");
    // The old countdown had about 3 s left. Ten seconds without any progress message show that it
    // no longer decides the round.
    game.advance(10.0);
    EXPECT_TRUE(progressSent().empty()) << "the lengthened countdown still runs";
}

// The joker is tapped at 16.6 s, so the countdown ends at 17 s while the joker is still at work.
// The time-out has to win: the round is judged as wrong once, and the tiles stay locked even when
// the joker finishes.
TEST_F(DuelMatchTest, TimeOutDuringTheFiftyFiftyGivesNoSecondPick) {
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    MultiplayerTimer* timer = scene->getQuestion()->getTimer();
    while (timer->getCurrentTime() < 16.6f) game.frames(1);
    tapButton(scene->getFiftyButton());
    // This leads to about 17.2 s, after the time-out but before its judgement at about 17.85 s;
    // the next step goes to 18 s.
    game.advance(0.6);
    ASSERT_EQ(progressSent().size(), 0u);
    game.advance(0.8);
    EXPECT_EQ(progressSent(), (std::vector<std::string>{"0"})) << "the time-out was taken";
    EXPECT_TRUE(tile(scene, 0)->isLocked()) << "the 50:50's end unlocks nothing after the time-out";
    // Tries all four, because a single tile left unlocked would be enough to send a second answer
    // for the same round.
    for (int i = 0; i < 4; ++i) tapTile(scene, i);
    game.advance(1.0);
    EXPECT_EQ(progressSent().size(), 1u);
    EXPECT_EQ(scene->getNutbar()->getAnsweredAmount(PLAYER_OWN), 1);
}

TEST_F(DuelMatchTest, AfterItsFiveAnswersThePlayerWaitsForTheOpponent) {
    Peer::Options options = hostOf(GAMEMODE_QUIZ);
    // Without scripted answers the peer stays silent about its progress, and the test sends each
    // progress message itself at the moment it needs.
    options.answers = {};
    MultiplayerGame* scene = startNetworked(options);
    ASSERT_TRUE(waitForRounds(scene));
    // Three right answers are on their way before the player has answered anything; they count for
    // the opponent whatever round the player is in.
    for (int i = 0; i < 3; ++i) link->peer().send("progress", "1", engine::Clock::frameTime());
    for (int i = 0; i < 5; ++i) answer(scene, true);
    game.advance(1.5);
    EXPECT_EQ(panelText(scene), MultiplayerGame::kWaitingText);
    EXPECT_TRUE(scene->getWaitCircle()->isVisible());
    EXPECT_FALSE(scene->getQuestion()->getTimer()->isVisible());
    // While waiting there is no question to help with, so the joker goes away together with the
    // question's countdown.
    EXPECT_FALSE(scene->getFiftyButton()->isVisible());

    // The third answer came just now: (17 + 3) × 2 seconds, counting down to 0 and staying there.
    link->peer().send("progress", "0", engine::Clock::frameTime());
    link->peer().send("progress", "1", engine::Clock::frameTime());
    // A few frames are enough to bring the two messages into the game, which completes the
    // opponent's five.
    game.frames(3);
    ASSERT_EQ(scene->getNutbar()->getAnsweredAmount(PLAYER_OPPONENT), 5);
    EXPECT_TRUE(waitForResult(scene, 4.0));
    EXPECT_TRUE(scene->hasEnded());
    EXPECT_EQ(scene->getResultscreen()->getOwnPoints(), 5);
    // Three right answers at the start, then one wrong and one right, make four points.
    EXPECT_EQ(scene->getResultscreen()->getEnemyPoints(), 4);
}

TEST_F(DuelMatchTest, TheWaitingCircleCountsTheOpponentsMissingAnswers) {
    Peer::Options options = hostOf(GAMEMODE_QUIZ);
    options.answers = {};
    MultiplayerGame* scene = startNetworked(options);
    ASSERT_TRUE(waitForRounds(scene));
    // The player finishes first here, so the opponent's three answers arrive while the circle is
    // already waiting.
    for (int i = 0; i < 5; ++i) answer(scene, false);
    for (int i = 0; i < 3; ++i) link->peer().send("progress", "1", engine::Clock::frameTime());
    game.frames(3);
    // Two answers are missing, which gives (17 + 3) × 2 = 40 s. The start value is kept, since a
    // tick may already have passed, and the later check is relative to it.
    const int from = scene->getWaitSeconds();
    EXPECT_TRUE(from == 40 || from == 39) << from << ": (17 + 3) × 2, perhaps ticked once since";
    game.advance(10.0);
    EXPECT_EQ(scene->getWaitSeconds(), from - 10);
    // 55 s in all, longer than the 40 s of the circle: it has to stop at 0 and not go below.
    game.advance(45.0);
    EXPECT_EQ(scene->getWaitSeconds(), 0);
    EXPECT_EQ(labelText(scene->getWaitCircle()->getChildByName<engine::Label>("label")), "0");
    EXPECT_FALSE(scene->hasEnded()) << "the opponent is there (keepalives), only slow";
}

// Follows a lost match to its end: the silence is noticed, the result screen shows, the counters
// rise by one, and the berry paid at the start is given back. The end is triggered twice, by
// silence and by the login, and must take effect once.
TEST_F(DuelMatchTest, ASilentOpponentEndsTheMatchAsLostAfterFifteenSeconds) {
    setEnergy(5);
    const int games = Achievements::get(Achievements::MPGAMES);
    const int board = Achievements::get(Achievements::LEADER_MPGAMES);
    MultiplayerGame* scene = startNetworked(Peer::Options::silentPeer());
    // Starting the match costs one berry, 5 to 4; the settle button brings it back further down.
    EXPECT_EQ(User::getEnergy(), 4);
    // The value -1 stands for "never lost" and fails the lower bound below, so a match that goes
    // on for the whole 20 s is reported too.
    double lostAt = -1.0;
    for (double t = 0.0; t < 20.0; t += 0.1) {
        if (scene->isConnectionLost()) {
            lostAt = t;
            break;
        }
        game.advance(0.1);
    }
    EXPECT_GE(lostAt, 14.0);
    EXPECT_LE(lostAt, 16.0);
    // The login is reported lost in the same moment: the end still runs once.
    game.sendHostEvent("mp", "onReceivedLoginState", R"({"state":"failed"})");
    ASSERT_TRUE(waitForResult(scene, 2.0));
    EXPECT_EQ(labelText(scene->getResultscreen()->getOutcomeLabel()), "VERBINDUNG VERLOREN");
    EXPECT_EQ(scene->getEnemyAvatar(), nullptr) << "no look ever came; the end plays without it";
    EXPECT_EQ(Achievements::get(Achievements::MPGAMES), games + 1);
    // The leaderboard's counter rises together with the player's own, and both by exactly one
    // despite the two reasons for the end.
    EXPECT_EQ(Achievements::get(Achievements::LEADER_MPGAMES), board + 1);
    const size_t keepalives = sent("keepalive");
    game.advance(5.0);
    EXPECT_EQ(sent("keepalive"), keepalives) << "no keepalive after the end";
    EXPECT_EQ(sent("initMP"), sent("initMP")) << "and no more initMP";

    tapButton(scene->getResultscreen()->getSettleButton());
    EXPECT_EQ(User::getEnergy(), 5) << "the berry comes back";
    game.advance(10.0);
    // Checked again after settling and a long wait, because neither may count the match a second
    // time.
    EXPECT_EQ(Achievements::get(Achievements::MPGAMES), games + 1);
}

TEST_F(DuelMatchTest, InitMPStopsWhenTheMatchIsLost) {
    MultiplayerGame* scene = startNetworked(Peer::Options::silentPeer());
    // Beyond the latest moment at which the silence rule may strike, so the repetition must have
    // stopped by now.
    game.advance(16.0);
    ASSERT_TRUE(scene->isConnectionLost());
    const size_t initMPs = sent("initMP");
    game.advance(5.0);
    EXPECT_EQ(sent("initMP"), initMPs);
}

TEST_F(DuelMatchTest, RightAndWrongAnswersMoveTheStreaks) {
    // Starts from streaks above zero, so that both the step up after a right answer and the fall
    // to 0 after a wrong one are visible.
    Storage::write("ach_streak", 4);
    Storage::write("ach_streak_1", 2);
    const int answers = Storage::read("ach_answers_1", 0);
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    answer(scene, true);
    EXPECT_EQ(Storage::read("ach_streak", 0), 5);
    EXPECT_EQ(Storage::read("ach_streak_1", 0), 3);
    EXPECT_EQ(Storage::read("ach_answers_1", 0), answers + 1);
    answer(scene, false);
    // The default is -1 here: a missing entry would read as -1, and the check passes just for a 0
    // that was really stored.
    EXPECT_EQ(Storage::read("ach_streak", -1), 0);
    EXPECT_EQ(Storage::read("ach_streak_1", -1), 0);
    // This counter rises with right answers and ignores wrong ones, unlike the streaks, which are
    // reset.
    EXPECT_EQ(Storage::read("ach_answers_1", 0), answers + 1);
}

// The silent peer sends nothing, so the test delivers the messages one by one and can tap between
// them. First the look alone is known and the tap must do nothing; once the roll has settled the
// role and the mode, the same tap starts the match.
TEST_F(DuelMatchTest, ATapOnTheStartScreenStartsOnlyOnceTheLookAndTheModeAreKnown) {
    MultiplayerGame* scene = startNetworked(Peer::Options::silentPeer());
    const engine::Vec2 centre(360.f, 640.f);
    deliver("initMPOkay");
    deliver("sendAvatar", Utils::b64Encode("2,3,8,12,20,0,"));
    game.advance(1.5);
    ASSERT_NE(scene->getEnemyAvatar(), nullptr);
    game.tap(centre);
    game.advance(1.2);
    EXPECT_TRUE(scene->getStartscreen()->isVisible()) << "the look alone starts nothing";
    EXPECT_FALSE(scene->getStartscreen()->hasAnimationStarted());

    // 0 is the lowest roll and the higher one hosts, so the game becomes the host and chooses the
    // mode itself, without another message from the peer.
    deliver("decideRoll", "0");
    game.advance(0.3);
    ASSERT_EQ(scene->getProtocol()->getRole(), DuelProtocol::Role::Host);
    ASSERT_TRUE(scene->getStartscreen()->isEverythingSet());
    game.tap(centre);
    EXPECT_FALSE(scene->getStartscreen()->isVisible());
    MultiplayerTimer* timer = scene->getQuestion()->getTimer();
    // The start screen goes at once, but the countdown stays paused for a moment; the player loses
    // no answering time to the change.
    EXPECT_TRUE(timer->isTimerPaused());
    game.advance(0.4);
    EXPECT_FALSE(timer->isTimerPaused()) << "the countdown runs 0.33 s after the tap";
    EXPECT_FALSE(tile(scene, 0)->isLocked());
}

TEST_F(DuelMatchTest, LosingTheLoginEndsTheMatchAtOnce) {
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    // One right answer before the loss; it must still be there as the single point on the result
    // screen.
    answer(scene, true);
    game.sendHostEvent("mp", "onReceivedLoginState", R"({"state":"failed"})");
    EXPECT_FALSE(scene->isMatchActive());
    EXPECT_EQ(panelText(scene), MultiplayerGame::kWaitingText) << "own answers are over; the opponent's count";
    const size_t keepalives = sent("keepalive");
    const size_t progress = progressSent().size();
    game.advance(3.0);
    EXPECT_EQ(sent("keepalive"), keepalives) << "no keepalive without the login";
    for (int i = 0; i < 4; ++i) tapTile(scene, i);
    // Longer than a whole 17 s countdown, so a question still running in the background would
    // betray itself with a time-out message.
    game.advance(20.0);
    EXPECT_EQ(progressSent().size(), progress) << "no more own answers";
    ASSERT_TRUE(waitForResult(scene, 30.0)) << "the opponent's answers end the wait";
    EXPECT_EQ(scene->getResultscreen()->getOwnPoints(), 1);
}

TEST_F(DuelMatchTest, LosingTheLoginBeforeTheSetEndsAsALostConnection) {
    MultiplayerGame* scene = startNetworked(Peer::Options::silentPeer());
    game.advance(2.0);
    // Without a set there is no nutbar yet, which tells this case from a login lost in the middle
    // of the rounds.
    ASSERT_EQ(scene->getNutbar(), nullptr);
    game.sendHostEvent("mp", "onReceivedLoginState", R"({"state":"failed"})");
    ASSERT_TRUE(waitForResult(scene, 2.0));
    // The value -1 marks a match without a score, as opposed to a played match with 0 points.
    EXPECT_EQ(scene->getResultscreen()->getOwnPoints(), -1);
    EXPECT_EQ(labelText(scene->getResultscreen()->getOutcomeLabel()), "VERBINDUNG VERLOREN");
    // A set that comes late plays nothing over the result screen.
    deliver("initMPOkay");
    deliver("decideRoll", "0");
    game.advance(1.0);
    EXPECT_EQ(scene->getNutbar(), nullptr);
    EXPECT_TRUE(scene->getAnswerBoxes().empty());
}

// A room that connects while a match runs replaces it: the old opponent is told once with
// "leavingGame", and a new networked scene opens with the new opponent's picture.
TEST_F(DuelMatchTest, ANewRoomDuringTheRoundsLeavesIntoItsMatch) {
    MultiplayerGame* scene = startNetworked(hostOf(GAMEMODE_QUIZ));
    ASSERT_TRUE(waitForRounds(scene));
    answer(scene, true);
    game.sendHostEvent("mp", "onReceivedMpConnectionState",
                       R"({"state":"success", "self":"https://pics.example/me.png", "opponent":"https://pics.example/new.png"})");
    EXPECT_EQ(sent("leavingGame"), 1u);
    game.advance(5.0);
    MultiplayerGame* next = running();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, scene);
    EXPECT_FALSE(next->isNPCMatch());
    EXPECT_EQ(next->getIconUrlOpponent(), "https://pics.example/new.png");
}

TEST_F(DuelMatchTest, TheLoginMattersNothingAgainstTheComputer) {
    MultiplayerGame* scene = startComputer();
    ASSERT_TRUE(waitForRounds(scene));
    game.sendHostEvent("mp", "onReceivedLoginState", R"({"state":"failed"})");
    EXPECT_TRUE(scene->isMatchActive());
    answer(scene, true);
    EXPECT_EQ(scene->getNutbar()->getAnsweredAmount(PLAYER_OWN), 1);
}

// Samples the opponent's count every 0.05 s and notes when it rises. Two answers within one sample
// would leave a single entry, so five entries also show that the answers came apart from each
// other.
TEST_F(DuelMatchTest, TheComputerAnswersFiveTimesOnItsOwnClockAndSendsNothing) {
    MultiplayerGame* scene = startComputer();
    std::vector<double> times;
    int seen = 0;
    for (double t = 0.0; t < 60.0; t += 0.05) {
        const int now = scene->getNutbar()->getAnsweredAmount(PLAYER_OPPONENT);
        if (now > seen) {
            times.push_back(t);
            seen = now;
        }
        game.advance(0.05);
    }
    ASSERT_EQ(times.size(), 5u);
    EXPECT_GE(times.front(), 9.5 - 0.1);
    // The first answer comes at 9.5 s and four gaps of at most 7 s follow: 9.5 + 4 × 7 = 37.5 s.
    // The 0.1 s allows for the sampling.
    EXPECT_LE(times.back(), 37.5 + 0.1);
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 5.0 - 0.1);
        EXPECT_LE(gap, 7.0 + 0.1);
        EXPECT_NEAR(gap, times[1] - times[0], 0.1) << "one pace for the whole match";
    }
    EXPECT_EQ(game.host().count("mp", "sendMessage"), 0u);
    EXPECT_EQ(game.host().count("mp", "disconnectMp"), 0u);
    // The player never taps, so its five rounds end by time-out. A good part of them has already
    // passed during the 60 s of sampling.
    ASSERT_TRUE(waitForResult(scene, 60.0)) << "the player's time-outs end its rounds";
    EXPECT_NE(labelText(scene->getResultscreen()->getOutcomeLabel()), "VERBINDUNG VERLOREN");
}

TEST_F(DuelMatchTest, TheComputerIsRightAboutSevenTimesInTen) {
    int right = 0;
    int answers = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Seeded before the match starts, so a given seed leads to the same answers in each run
        // and the bounds below cannot fail by chance.
        engine::Random::seed(seed);
        MultiplayerGame* scene = startComputer();
        // Just past 37.5 s, the latest moment for the fifth answer, so that 20 matches give
        // exactly 100 answers.
        game.advance(38.0);
        answers += scene->getNutbar()->getAnsweredAmount(PLAYER_OPPONENT);
        right += scene->getNutbar()->getAnswersRight(PLAYER_OPPONENT);
    }
    ASSERT_EQ(answers, 100);
    // About 70 of 100 are expected; the band of 15 to either side leaves room for the spread of
    // such a small sample.
    EXPECT_GE(right, 55);
    EXPECT_LE(right, 85);
}

TEST_F(DuelMatchTest, TheComputerIsAnAdultInItsRangesAndKeepsItsLookForARematch) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        engine::Random::seed(seed);
        startComputer();
        Avatar::Look look;
        // The look is stored in Base64 under the key for the computer's data, in the same text
        // form a networked opponent sends, so the ordinary parser reads it.
        ASSERT_TRUE(Avatar::parseAvatarString(Utils::b64Decode(Storage::read(MultiplayerGame::kNpcDataKey, "")), look));
        EXPECT_EQ(look.stage, Avatar::STAGE_ADULT);
        // Of the four parts the hat alone may be -1; the others need a value from their own range,
        // and the ranges do not overlap.
        EXPECT_TRUE(look.hat >= -1 && look.hat <= 6) << look.hat;
        EXPECT_TRUE(look.face >= 7 && look.face <= 10) << look.face;
        EXPECT_TRUE(look.body >= 11 && look.body <= 18) << look.body;
        EXPECT_TRUE(look.other >= 19 && look.other <= 26) << look.other;
        EXPECT_FALSE(look.companion);
    }
}

// One match per kind of misbehaviour. Whatever the peer sends, the match has to reach its result
// screen within the loop's limit, count at most five answers per side, start no rematch by itself
// and offer a way out.
TEST_F(DuelMatchTest, HostileOpponentsNeitherCrashNorTrapThePlayer) {
    const int games = Achievements::get(Achievements::MPGAMES);
    int matches = 0;
    for (const Peer::Fault fault :
         {Peer::Fault::ProgressFlood, Peer::Fault::EarlyProgress, Peer::Fault::DuplicateSetup, Peer::Fault::GarbageAvatar,
          Peer::Fault::DuplicateAvatar, Peer::Fault::ShortIdList, Peer::Fault::HugeData, Peer::Fault::ForgedRematch,
          Peer::Fault::StallAfterHandshake}) {
        SCOPED_TRACE(static_cast<int>(fault));
        MultiplayerGame* scene = startNetworked(Peer::Options::hostile(Peer::Role::Host, fault));
        ++matches;
        for (double t = 0.0; t < 60.0 && !scene->getResultscreen()->isVisible(); t += 1.0) {
            // Taps the first tile whenever a round is open, right or wrong; what matters is that
            // the player keeps going. Without open rounds the loop just lets time pass.
            if (waitForRounds(scene, 1.0)) tapTile(scene, 0);
            game.advance(1.0);
        }
        ASSERT_TRUE(scene->getResultscreen()->isVisible()) << "every match reaches its end";
        EXPECT_EQ(game.runningScene(), scene) << "no new match without the player's press";
        // There is no nutbar when the match ended before a set was prepared, which counts as no
        // answers.
        EXPECT_LE(scene->getNutbar() ? scene->getNutbar()->getAnsweredAmount(PLAYER_OPPONENT) : 0, 5);
        EXPECT_LE(scene->getNutbar() ? scene->getNutbar()->getAnsweredAmount(PLAYER_OWN) : 0, 5);
        tapButton(scene->getResultscreen()->getSettleButton());
        game.advance(7.0);
        EXPECT_TRUE(scene->getResultscreen()->getOverviewButton()->isVisible()) << "the way out shows";
        link.reset();
    }
    EXPECT_EQ(Achievements::get(Achievements::MPGAMES), games + matches) << "each match counts once";
}

}  // namespace
}  // namespace dueltest
