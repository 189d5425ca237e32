// The lobby's play road, shop button, squirrel taps and wake-up.

#include <map>
#include <utility>

#include "engine/core/Random.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "lobby/Achievements.h"
#include "lobby/LeaveGameDialog.h"
#include "lobby/QuestView.h"
#include "quiz/GameBase.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// Berry flight and shrink (1.35 s), walk and pause (0.55 s), then the frame
// that replaces the scene, with frames to spare.
constexpr double kRoadSeconds = 1.35 + 0.55 + 0.1;

// Uses the harness's default options, in contrast to the tablet fixture below.
class LobbyPlayTest : public LobbyTest {};

// A 3:4 frame, which the tablet test needs for Utils::isWidescreen to hold.
GameHarness::Options tablet() {
    GameHarness::Options options;
    options.frameSize = engine::Size(1536.f, 2048.f);
    options.dpi = 264.f;
    return options;
}

class TabletLobbyTest : public LobbyTest {
protected:
    // The options go in through the constructor because the game is a member built there; by SetUp
    // it already exists.
    TabletLobbyTest() : LobbyTest(tablet()) {}
};

// The tablet's top bar names the squirrel by its title of right answers.
TEST_F(TabletLobbyTest, TheTopBarShowsTheAvatarTitleOnceThereIsOne) {
    ASSERT_TRUE(Utils::isWidescreen());
    // 10 and 11 sit on either side of the first title. Without a title the label is still there
    // and visible, with an empty text.
    const struct {
        int answers;
        const char* title;
    } cases[] = {{0, ""}, {10, ""}, {11, "Rätsel-Anfänger"}, {60, "Aufsteigender Rätsler"}, {120, "Nuss-Schüler"}};
    // Left and right ends of a node's content on the screen.
    const auto ends = [](const engine::Node* node) {
        return std::pair(node->convertToWorldSpace(engine::Vec2::ZERO).x,
                         node->convertToWorldSpace(engine::Vec2(node->getContentSize().width, 0.f)).x);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        setProfile({.level = 3});
        quietEntry();
        // Set before the lobby is made, and as an absolute count, so the passes of the loop do not
        // add up.
        Achievements::set(Achievements::ANSWERS, c.answers);
        Lobby* lobby = showLobby();
        engine::Node* title = game.findNode("_navi/_coinsEnergyBG/naviAchTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(textOf(title), c.title);
        EXPECT_TRUE(Utils::isNodeVisibleInSceneGraph(title));
        EXPECT_EQ(lobby->getNavi()->getChildByName("_coinsEnergyBG"), title->getParent());
        // Between the counters, over neither of their icons.
        const engine::Node* berry = game.findNode("_navi/_energyContainer/_container/_content/energyIcon");
        const engine::Node* coin = game.findNode("_navi/_coinsContainer/_container/_content/coinsIcon");
        ASSERT_TRUE(berry && coin);
        // From left to right: berry, title, coin. The title must begin after the berry's right end
        // and finish before the coin's left end.
        EXPECT_GT(ends(title).first, ends(berry).second);
        EXPECT_LT(ends(title).second, ends(coin).first);
    }
}

TEST_F(LobbyPlayTest, APlayPressSpendsOneBerryFliesItAndStartsARoundWithTheSquirrel) {
    // Energy below the maximum with a refill begun 100 s ago: the clock is running, and the press
    // must leave its time alone.
    setProfile({.level = 1, .energy = 5, .maxEnergy = 10, .sinceRefill = 100});
    // Set beforehand so that the last check can show the way into the round clearing it. That
    // check reads with default true, so a missing key fails too.
    Storage::write(Lobby::kLastSceneWasShopKey, true);
    Lobby* lobby = showLobby();
    const int refillBefore = User::getLastEnergyTime();
    Avatar* avatar = lobby->getAvatar();
    ASSERT_NE(avatar, nullptr);

    ASSERT_TRUE(game.tap("_navi/_gameNode"));
    EXPECT_TRUE(lobby->isSwitchingToGame());
    // savedInt opens the store again before reading, so this sees the saved value: 5 - 1 = 4.
    EXPECT_EQ(savedInt(User::kEnergyKey), 4) << "the berry is spent in the save file at once";
    EXPECT_EQ(User::getLastEnergyTime(), refillBefore) << "the refill clock was already running";
    EXPECT_NE(lobby->getChildByName(Lobby::kBerryName), nullptr);
    EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLockedBy(Lobby::kLockId));

    game.advance(1.2);
    EXPECT_EQ(game.runningScene(), lobby) << "the berry is still on its way";
    // The rest of the road: 2.0 - 1.2 = 0.8 s covers the end of the flight, the walk and the scene
    // change.
    game.advance(kRoadSeconds - 1.2);
    ASSERT_EQ(game.runningSceneType(), GameBase::kSceneName);
    EXPECT_EQ(avatar->getScene(), game.runningScene()) << "the squirrel walked into the round";
    EXPECT_FALSE(Storage::read(Lobby::kLastSceneWasShopKey, true));
}

TEST_F(LobbyPlayTest, APressAtFullEnergyStartsTheRefillClock) {
    // The last refill lies 5000 s back, so the time can match now() below only if the press writes
    // it anew.
    setProfile({.level = 1, .energy = 10, .maxEnergy = 10, .sinceRefill = 5000});
    showLobby();
    ASSERT_TRUE(game.tap("_navi/_gameNode"));
    EXPECT_EQ(User::getEnergy(), 9);
    EXPECT_EQ(User::getLastEnergyTime(), now());
}

TEST_F(LobbyPlayTest, WithoutEnergyThePressOpensTheEnergyPopupAndSpendsNothing) {
    setProfile({.level = 3, .energy = 0, .maxEnergy = 10});
    // At this level the shop bubble could otherwise show and lock the play button, and the tap
    // would not reach the energy check.
    quietEntry();
    Lobby* lobby = showLobby();
    game.advance(0.3);
    EXPECT_EQ(lobby->getAvatar()->getMood(), Avatar::MOOD_SLEEPY);
    ASSERT_TRUE(game.tap("_navi/_gameNode"));
    game.advance(0.3);
    EXPECT_TRUE(lobby->getNavi()->isEnergyPopupActive());
    EXPECT_EQ(savedInt(User::kEnergyKey), 0);
    EXPECT_EQ(lobby->getChildByName(Lobby::kBerryName), nullptr);
    EXPECT_FALSE(lobby->isSwitchingToGame()) << "an aborted press leaves the lobby as it was";
    // Longer than the 2.0 s of kRoadSeconds, so a road begun by mistake would have left the lobby
    // by now.
    game.advance(3.0);
    EXPECT_EQ(game.runningScene(), lobby);
}

TEST_F(LobbyPlayTest, ThePressWhileTheQuestListIsOpenLeadsToTheLevelUpSceneForFree) {
    setProfile({.level = 3, .energy = 5, .maxEnergy = 10});
    Lobby* lobby = showLobby();
    game.advance(0.5);
    lobby->getQuestView()->slideIn();
    game.advance(0.5);
    ASSERT_TRUE(lobby->getQuestView()->isActive());
    // Called directly, since the subject is the branch for an open quest list and not the button.
    lobby->startSwitchingToGame();
    EXPECT_EQ(User::getEnergy(), 5);
    EXPECT_EQ(lobby->getChildByName(Lobby::kBerryName), nullptr);
    // Stops about 1.17 s after the call, just before the change is due. The six frames that follow
    // add 0.1 s and must bring the new scene.
    game.advance(1.1 + 0.1 - 2 * kFrame);
    EXPECT_EQ(game.runningScene(), lobby);
    game.advance(6 * kFrame);
    EXPECT_EQ(game.runningSceneType(), "LevelupScene");
}

TEST_F(LobbyPlayTest, LevelOneAlwaysPlaysTopAnswerHigherLevelsTossTheSeededCoin) {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Lobby::chooseMode(1), Lobby::Mode::TopAnswer);

    // The tosses are recorded first and the seed is set again, so chooseMode has to draw the same
    // row, one number per call. An extra draw inside it would shift the later results.
    engine::Random::seed(77);
    std::vector<int> tosses;
    for (int i = 0; i < 40; ++i) tosses.push_back(engine::Random::randomInt(0, 1));
    engine::Random::seed(77);
    std::map<Lobby::Mode, int> seen;
    for (int i = 0; i < 40; ++i) {
        const Lobby::Mode mode = Lobby::chooseMode(5);
        EXPECT_EQ(mode, tosses[static_cast<size_t>(i)] == 0 ? Lobby::Mode::Quiz : Lobby::Mode::TopAnswer) << i;
        ++seen[mode];
    }
    // Guards the comparison above: a row of equal tosses would prove just one of the two modes.
    EXPECT_GT(seen[Lobby::Mode::Quiz], 0);
    EXPECT_GT(seen[Lobby::Mode::TopAnswer], 0);
}

TEST_F(LobbyPlayTest, TheShopButtonOpensTheShopDialogAtLevelOneAndTheShopAbove) {
    {
        SCOPED_TRACE("level 1");
        setProfile({.level = 1});
        Lobby* lobby = showLobby();
        ASSERT_NE(lobby->getNoShopDialog(), nullptr);
        EXPECT_FALSE(lobby->getNoShopDialog()->isVisible());
        ASSERT_TRUE(game.tap("_navi/_shopNode"));
        game.advance(0.2);
        EXPECT_TRUE(lobby->getNoShopDialog()->isVisible());
        // The key is written although the dialog opens in place of the shop and the scene stays.
        EXPECT_TRUE(Storage::read(Lobby::kLastSceneWasShopKey, false));
        lobby->getNoShopDialog()->close();
        game.advance(0.3);
        lobby->switchToShop();
        game.advance(0.2);
        EXPECT_TRUE(lobby->getNoShopDialog()->isVisible()) << "each press opens it again";
        EXPECT_EQ(game.runningScene(), lobby);
    }
    {
        SCOPED_TRACE("level 2");
        setProfile({.level = 2});
        Lobby* lobby = showLobby();
        // The dialog exists at level 1 only as far as these two blocks go: here there is none, and
        // the same call changes the scene.
        EXPECT_EQ(lobby->getNoShopDialog(), nullptr);
        lobby->switchToShop();
        game.advance(0.1 + 2 * kFrame);
        EXPECT_EQ(game.runningSceneType(), "Shop");
    }
}

TEST_F(LobbyPlayTest, ATapOnTheSquirrelCheersItUpOnceUntilTheCheerEnds) {
    setProfile({.level = 3, .energy = 5, .maxEnergy = 10});
    quietEntry();
    Lobby* lobby = showLobby();
    game.advance(0.5);
    Avatar* avatar = lobby->getAvatar();
    game.tap(onAvatar(avatar));
    EXPECT_EQ(avatar->getMood(), Avatar::MOOD_POSITIVE);
    EXPECT_FALSE(lobby->isAvatarTouchable());
    game.advance(0.2);
    // Comes 0.2 s into the cheer, while the squirrel is untouchable, and must change nothing.
    game.tap(onAvatar(avatar));
    EXPECT_EQ(avatar->getMood(), Avatar::MOOD_POSITIVE);
    game.advance(5.0);
    EXPECT_TRUE(lobby->isAvatarTouchable());
    EXPECT_EQ(avatar->getMood(), Avatar::MOOD_DEFAULT);

    // One full avatar width to the side of its position. Staying touchable is the sign that no
    // cheer began.
    game.tap(engine::Vec2(avatar->getPositionX() + avatar->getAvatarSize().width, avatar->getPositionY()));
    EXPECT_TRUE(lobby->isAvatarTouchable()) << "beside the squirrel nothing happens";
}

TEST_F(LobbyPlayTest, ATapOnTheSquirrelDoesNothingWhileADialogIsOpen) {
    // Level 1, because there switchToShop opens a dialog over the lobby and does not leave it.
    setProfile({.level = 1, .energy = 5, .maxEnergy = 10});
    quietEntry();
    Lobby* lobby = showLobby();
    game.advance(0.5);
    Avatar* avatar = lobby->getAvatar();
    lobby->switchToShop();
    game.advance(0.3);
    ASSERT_TRUE(lobby->getNoShopDialog()->isVisible());
    game.tap(onAvatar(avatar));
    EXPECT_TRUE(lobby->isAvatarTouchable());
    EXPECT_EQ(avatar->getMood(), Avatar::MOOD_DEFAULT);
}

TEST_F(LobbyPlayTest, WakeUpReplacesTheSquirrelButNotOnTheWayToARound) {
    setProfile({.level = 3, .energy = 0, .maxEnergy = 10});
    Lobby* lobby = showLobby();
    Avatar* sleeping = lobby->getAvatar();
    const engine::Vec2 place = sleeping->getPosition();
    // One berry is needed twice: to wake the squirrel and to pay for the round started further
    // down.
    User::setEnergy(1);
    lobby->wakeUpAvatar();
    Avatar* awake = lobby->getAvatar();
    ASSERT_NE(awake, sleeping);
    EXPECT_EQ(awake->getParent(), lobby);
    EXPECT_EQ(awake->getName(), Lobby::kAvatarName);
    EXPECT_EQ(awake->getPosition(), place);
    EXPECT_EQ(awake->getMood(), Avatar::MOOD_DEFAULT);
    EXPECT_TRUE(awake->hasIdleSounds());
    EXPECT_EQ(sleeping->getParent(), nullptr);

    lobby->startSwitchingToGame();
    // 1.5 s lies after the berry's 1.35 s and before the walk ends at 1.90 s, so the call below
    // falls into the walk. One more second makes 2.5 s, past the whole road.
    game.advance(1.5);
    lobby->wakeUpAvatar();
    EXPECT_EQ(lobby->getAvatar(), awake) << "the walk to the round is not cut";
    game.advance(1.0);
    EXPECT_EQ(game.runningSceneType(), GameBase::kSceneName);
}

}  // namespace
}  // namespace lobbytest
