// The top and bottom bars: counters and the energy refill clock on the test
// clock, bar types, slides, locks, and the dialogs they open.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/actions/Actions.h"
#include "foundation/Avatar.h"
#include "lobby/Shop.h"
#include "multiplayer/MultiplayerGame.h"
#include "quiz/GameBase.h"
#include "quiz/LevelupScene.h"
#include "tests/foundation/navi_fixture.h"
#include "tests/support/engine/LogCapture.h"

namespace navi_test {
namespace {

using engine::Node;
using engine::Vec2;

/// A duel scene with the own avatar, as the match scene has once it is built.
class Duel : public MultiplayerGame {
public:
    static Duel* create() { return engine::createAutoreleased<Duel>(); }
    // Calls Scene::init directly and skips MultiplayerGame::init, so the scene holds only the
    // avatar that Navi moves behind its popup and no match is set up.
    bool init() override {
        if (!engine::Scene::init()) return false;
        _playerAvatar = Avatar::createUserAvatar();
        addChild(_playerAvatar);
        return true;
    }

protected:
    VQ_CREATABLE;
    Duel() = default;
};

// Reads the texts off the bars and replaces the dialogs with plain ones. Googletest builds a new
// fixture for each test, so the counters below start at zero every time.
class NaviBarsTest : public NaviTest {
protected:
    // Finds the label by name below the timer node; the cast gives null if that child is no Label.
    engine::Label* timerLabel(const Navi* navi) const {
        return dynamic_cast<engine::Label*>(navi->getEnergyTimer()->getChildByName("label"));
    }
    static std::string energyText(const Navi* navi) {
        return textOf(navi->getEnergyButton()->getContent()->getChildByName("energyLabel"));
    }

    /// Hooks that make plain dialogs and count the openings of the energy page.
    void useFakeDialogs() {
        // The first two hooks capture the fixture, so they may only be called while this test
        // object lives. Tests set them before they build the bars.
        Navi::Hooks hooks;
        hooks.makeEnergyPopup = [this] {
            ++popupsMade;
            return DialogBase::create();
        };
        // Stands in for the real opening: it notes the requested page for the test to check and
        // starts the dialog itself.
        hooks.openEnergyPopup = [this](DialogBase* popup, int page) {
            lastPage = page;
            popup->start();
        };
        hooks.makeSettingsDialog = [] { return DialogBase::create(); };
        hooks.avatarTitle = [] { return std::string("Nussknacker"); };
        Navi::setHooks(hooks);
    }

    // Counts dialogs made, not openings: a popup that is opened twice leaves this at 1.
    int popupsMade = 0;
    int lastPage = 0;
};

TEST_F(NaviBarsTest, TheTimerShowsTheTimeLeftAndRefillsOnePoint) {
    // One point takes 1800 s. With 1700 s gone since the last refill, 100 s are left, shown as
    // 01:40.
    setProfile({.energy = 3, .sinceRefill = 1700});
    Navi* navi = showBars(Navi::kTypeDefault);
    ASSERT_TRUE(navi->getEnergyTimer()->isVisible());
    EXPECT_EQ(timerLabel(navi)->getString(), "01:40");
    EXPECT_EQ(energyText(navi), "3");
    EXPECT_TRUE(navi->isScheduled(Navi::kTimerKey));
    EXPECT_NE(navi->getEnergyAddButton()->getNumberOfRunningActions(), 0u) << "the \"+\" pulses below the cap";

    // Stops one second short of the refill to show that the point is not given early.
    harness.advance(99.0);
    EXPECT_EQ(User::getEnergy(), 3);
    EXPECT_EQ(timerLabel(navi)->getString(), "00:01");

    // The 1800th second gives the point and starts a new full interval, hence 30:00 rather than
    // 00:00.
    harness.advance(1.0);
    EXPECT_EQ(User::getEnergy(), 4);
    EXPECT_EQ(energyText(navi), "4");
    EXPECT_EQ(timerLabel(navi)->getString(), "30:00");
    EXPECT_NEAR(User::getLastEnergyTime(), now(), 1);
    EXPECT_TRUE(navi->getEnergyTimer()->isVisible());
    EXPECT_EQ(lobby->wakeUps, 1) << "the lobby's avatar wakes up with each refilled point";

    // 1800 - 61 = 1739 s, which is 28 minutes and 59 seconds.
    harness.advance(61.0);
    EXPECT_EQ(timerLabel(navi)->getString(), "28:59");
}

TEST_F(NaviBarsTest, ReachingTheCapHidesTheTimerAndStopsTheTicks) {
    // One point below the cap of 10 and 5 s before the refill, so the next point is the one that
    // fills up.
    setProfile({.energy = 9, .sinceRefill = 1795});
    Navi* navi = showBars(Navi::kTypeDefault);
    EXPECT_EQ(timerLabel(navi)->getString(), "00:05");
    // The extra tenth carries the clock safely past the tick at 5 s.
    harness.advance(5.1);
    EXPECT_EQ(User::getEnergy(), 10);
    EXPECT_FALSE(navi->getEnergyTimer()->isVisible());
    EXPECT_FALSE(navi->isScheduled(Navi::kTimerKey));
    EXPECT_EQ(navi->getEnergyAddButton()->getNumberOfRunningActions(), 0u) << "the \"+\" rests when full";
    EXPECT_FLOAT_EQ(navi->getEnergyAddButton()->getScale(), 1.f);
    // A whole further interval passes; a countdown still running would give an eleventh point
    // here.
    harness.advance(1800.0);
    EXPECT_EQ(User::getEnergy(), 10);

    User::setEnergy(9);  // a round was played
    // Setting the energy does not restart the countdown, so whoever spends energy has to call this
    // as well.
    navi->startEnergyTimer();
    EXPECT_TRUE(navi->isScheduled(Navi::kTimerKey));
    // Exactly one action: the pulse starts again and is not stacked on an older one.
    EXPECT_EQ(navi->getEnergyAddButton()->getNumberOfRunningActions(), 1u);
}

TEST_F(NaviBarsTest, NoCountdownAtOrAboveTheCap) {
    // 10 is the cap itself. 11 lies above it and has to stay 11, neither cut down nor refilled.
    for (int energy : {10, 11}) {
        SCOPED_TRACE(energy);
        // 5000 s would be worth two points below the cap, so an unchanged energy shows that the
        // cap holds them back.
        setProfile({.energy = energy, .sinceRefill = 5000});
        Navi* navi = showBars(Navi::kTypeGame);
        EXPECT_FALSE(navi->getEnergyTimer()->isVisible());
        EXPECT_FALSE(navi->isScheduled(Navi::kTimerKey));
        harness.advance(2.0);
        EXPECT_EQ(User::getEnergy(), energy);
        EXPECT_EQ(navi->getEnergyAddButton()->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(NaviBarsTest, ALastRefillInTheFutureNeverMeansMoreThanOneInterval) {
    // Without a limit the time left would be 1800 + 7200 = 9000 s, or 150 minutes. It has to be
    // held to one interval.
    setProfile({.energy = 2, .sinceRefill = -7200});  // the clock was set back two hours
    Navi* navi = showBars(Navi::kTypeDefault);
    EXPECT_EQ(timerLabel(navi)->getString(), "30:00");
}

TEST_F(NaviBarsTest, ComingBackToTheForegroundRunsTheOfflineRefill) {
    // 1800 - 100 = 1700 s left, shown as 28:20.
    setProfile({.energy = 0, .sinceRefill = 100});
    Navi* navi = showBars(Navi::kTypeDefault);
    EXPECT_EQ(timerLabel(navi)->getString(), "28:20");

    // Away for an hour: the frame loop stands still, the wall clock does not.
    engine::Clock::advance(3600.0);
    // 100 + 3600 = 3700 s have passed since the last refill. Two points use up 3600 of them and
    // the remaining 100 s count towards the third, so the label shows 28:20 again.
    sendApplicationEvent("onEnterForeground");
    EXPECT_EQ(User::getEnergy(), 2);
    EXPECT_EQ(energyText(navi), "2");
    // The refill time has to move on by whole intervals and not jump to now, or the 100 s already
    // waited would be lost.
    EXPECT_EQ(navi->getSecondsLeft(), User::getLastEnergyTime() + kTimePerEnergy - now());
    EXPECT_EQ(timerLabel(navi)->getString(), "28:20");
    EXPECT_EQ(lobby->wakeUps, 1) << "energy came back from zero";

    // No time passes between these two events, so neither a point nor a wake-up may come from the
    // event alone.
    sendApplicationEvent("onEnterBackground");
    sendApplicationEvent("onEnterForeground");
    EXPECT_EQ(User::getEnergy(), 2);
    EXPECT_EQ(lobby->wakeUps, 1) << "no wake-up when the energy was not zero";

    // Long enough to fill up: the timer goes away.
    engine::Clock::advance(10.0 * 3600.0);
    // Ten hours are 20 intervals, far more than the 8 points that are missing, so the refill has
    // to stop at 10.
    sendApplicationEvent("onEnterForeground");
    EXPECT_EQ(User::getEnergy(), 10);
    EXPECT_FALSE(navi->getEnergyTimer()->isVisible());
    EXPECT_FALSE(navi->isScheduled(Navi::kTimerKey));
}

TEST_F(NaviBarsTest, TheForegroundCheckWaitsForAVisibleTimer) {
    // The bars are built at full energy, which leaves the timer hidden; the foreground check
    // depends on that.
    setProfile({.energy = 10});
    Navi* navi = showBars(Navi::kTypeDefault);
    User::setEnergy(4);  // spent, but no one restarted the countdown
    const int last = User::getLastEnergyTime();
    engine::Clock::advance(4000.0);
    // 4000 s would be worth two points. Energy and refill time both stay as they were because the
    // check is skipped while the timer is hidden.
    sendApplicationEvent("onEnterForeground");
    EXPECT_EQ(User::getEnergy(), 4);
    EXPECT_EQ(User::getLastEnergyTime(), last);

    // An explicit start still works afterwards and brings back both the timer and its ticks.
    navi->startEnergyTimer();
    EXPECT_TRUE(navi->getEnergyTimer()->isVisible());
    EXPECT_TRUE(navi->isScheduled(Navi::kTimerKey));
}

TEST_F(NaviBarsTest, UpdateGUIShowsTheNumbersAndResetsTheEnergyTalkWhenFull) {
    setProfile({.energy = 5, .coins = 20, .sinceRefill = 10});
    Navi* navi = showBars(Navi::kTypeGame);
    Storage::write("comm_energy_low", true);
    // The arguments change only the numbers shown. The stored energy stays 5, and that is the
    // value that decides about the talk flags and the timer.
    navi->updateGUI(6, 33);
    EXPECT_EQ(energyText(navi), "6");
    // getCoinsNode is the icon; the label is its sibling, so the way leads over the parent.
    EXPECT_EQ(textOf(navi->getCoinsNode()->getParent()->getChildByName("coinsLabel")), "33");
    EXPECT_EQ(navi->getCoinsDisplayAmount(), 33);
    EXPECT_TRUE(Storage::read("comm_energy_low", false)) << "the stored energy is still below the cap";
    EXPECT_TRUE(navi->getEnergyTimer()->isVisible());

    User::setEnergy(10);
    engine::Clock::advance(50.0);
    // Without arguments the stored values are shown. The clock was moved 50 s first, so a refill
    // time equal to now can only have been written by this call.
    navi->updateGUI();
    EXPECT_EQ(energyText(navi), "10");
    EXPECT_EQ(User::getLastEnergyTime(), now());
    // The default is true, so a key that was never written fails as well: each flag has to be
    // stored as false.
    for (const char* key : {"comm_energy_low", "comm_energy_medium_low", "comm_energy_medium_high"})
        EXPECT_FALSE(Storage::read(key, true)) << key;
    EXPECT_FALSE(navi->getEnergyTimer()->isVisible());
    EXPECT_FALSE(navi->isScheduled(Navi::kTimerKey));
}

// A coin count-up at full berries calls updateGUI once a coin: only what it
// changes is saved, at most once a call, nothing when the values stand.
TEST_F(NaviBarsTest, ACountUpAtFullEnergySavesOnlyWhatChanged) {
    setProfile({.energy = 10, .coins = 20});
    Navi* navi = showBars(Navi::kTypeGame);
    // This first call may still save. It settles the refill time and the flags so that the count
    // taken next is a clean base.
    navi->updateGUI();
    const uint64_t saves = Storage::getSaveCount();
    // Ten calls at the same clock time: the refill time is already now and the flags are already
    // false, so there is nothing to write.
    for (int coin = 1; coin <= 10; ++coin) navi->updateGUI(10, 20 + coin);
    EXPECT_EQ(Storage::getSaveCount(), saves) << "the refill time and the energy talk did not change";
    // One second is enough to change the stored refill time, while the three flags keep their
    // values.
    engine::Clock::advance(1.0);
    navi->updateGUI(10, 31);
    EXPECT_EQ(Storage::getSaveCount(), saves + 1) << "the refill time moved: one save for all four values";
    EXPECT_EQ(User::getLastEnergyTime(), now());
}

TEST_F(NaviBarsTest, BarTypesChooseButtonsAndIcons) {
    const struct {
        const char* type;
        const char* playIcon;
        const char* shopIcon;
        bool settings;
    } cases[] = {
        {Navi::kTypeDefault, "icons/play_flat.png", "icons/shop_home.png", true},
        {Navi::kTypeGame, "icons/play_flat.png", "icons/shop_home.png", false},
        {Navi::kTypeShop, "icons/Squirrel.png", "icons/shop_cloth.png", false},
        {Navi::kTypeLevelUp, "icons/play_flat.png", "icons/shop_home.png", false},
    };
    setProfile({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Navi* navi = showBars(c.type);
        // The play button must also be reachable under this child name, not only through its
        // getter.
        EXPECT_EQ(navi->getChildByName("_gameNode"), navi->getGameButton());
        EXPECT_EQ(pictureOf(navi->getGameButton()->getContent()->getChildByName("_icon")), c.playIcon);
        EXPECT_EQ(pictureOf(navi->getShopButton()->getContent()->getChildByName("_icon")), c.shopIcon);
        // Only the default bars have a settings button; for the other types the child must be
        // missing altogether.
        EXPECT_EQ(navi->getChildByName("_settingsButton") != nullptr, c.settings);
        EXPECT_EQ(navi->getGameButton()->getTouchPriority(), -5);
        EXPECT_EQ(navi->getEnergyButton()->getTouchPriority(), -2);
        // Flying coins aim at the coin icon, found by its path as other screens do.
        EXPECT_EQ(harness.findNode("_navi/_coinsContainer/_container/_content/coinsIcon"), navi->getCoinsNode());
        // Needed next to the comparison above, which would also hold if both sides were null.
        EXPECT_NE(navi->getCoinsNode(), nullptr);
    }
}

TEST_F(NaviBarsTest, TheBarsSitAtTheEdgesAndReportTheirHeights) {
    setProfile({});
    Navi* navi = showBars(Navi::kTypeDefault);
    const float W = DISPLAY_WIDTH, H = DISPLAY_HEIGHT;
    ExpBar* bar = navi->getExpBar();
    EXPECT_FLOAT_EQ(bar->getContentSize().width, W);
    // The bar's position is its lower edge, so position plus height has to meet the top of the
    // screen.
    EXPECT_FLOAT_EQ(bar->getPositionY() + bar->getContentSize().height, H);
    EXPECT_LE(bar->getContentSize().height, 0.08f * H + 0.01f);
    Node* green = navi->getChildByName("_coinsEnergyBG");
    EXPECT_GE(navi->getTopHeight(), bar->getContentSize().height + green->getContentSize().height);
    // Down to the energy countdown, which hangs below the green bar.
    const Node* timer = navi->getChildByName("_energyContainer")->getChildByName("_container")
                            ->getChildByName("_content")->getChildByName("_energyTimer");
    ASSERT_NE(timer, nullptr);
    // Turns the timer's own origin into a screen position, since it hangs several containers deep.
    const float timerBottom = timer->convertToWorldSpace(engine::Vec2::ZERO).y;
    EXPECT_NEAR(navi->getTopHeight(), H - timerBottom, 0.5f);

    const float h = 0.135f * H;
    const float margin = 0.00125f * H;
    // The button height plus the margin below it: at a screen height of 1280 that is 172.8 + 1.6 =
    // 174.4.
    EXPECT_FLOAT_EQ(navi->getBotHeight(), h + margin);
    Button* play = navi->getGameButton();
    EXPECT_FLOAT_EQ(play->getContentSize().width, h) << "a phone gets a square play button";
    EXPECT_FLOAT_EQ(play->getPositionX(), W / 2.f);
    EXPECT_FLOAT_EQ(play->getPositionY(), margin + h / 2.f);
    const float end = Lobby::getEndMargin();
    // Buttons are placed by their centre, so half the width comes off to get the outer edge.
    EXPECT_FLOAT_EQ(navi->getShopButton()->getPositionX() - navi->getShopButton()->getContentSize().width / 2.f, end);
    EXPECT_FLOAT_EQ(navi->getSettingsButton()->getPositionX() + navi->getSettingsButton()->getContentSize().width / 2.f,
                    W - end);
    // Counters: energy on the left, coins on the right, both one end margin in.
    EXPECT_FLOAT_EQ(navi->getEnergyButton()->getPositionX() - navi->getEnergyButton()->getContentSize().width / 2.f, end);
    EXPECT_FLOAT_EQ(navi->getCoinsContainer()->getPositionX() + navi->getCoinsContainer()->getContentSize().width / 2.f,
                    W - end);
    EXPECT_EQ(navi->getChildByName("_coinsEnergyBG")->getChildByName("naviAchTitle"), nullptr) << "phones show no title";

    // Bars whose top and bottom were never created report no height instead of failing.
    Navi* empty = Navi::create();
    EXPECT_FLOAT_EQ(empty->getTopHeight(), 0.f);
    EXPECT_FLOAT_EQ(empty->getBotHeight(), 0.f);
}

TEST_F(NaviBarsTest, ATabletGetsAWidePlayButtonAndTheAvatarTitle) {
    // The screen has to change before the bars are built, because their sizes are worked out from
    // it.
    useScreen(1536.f, 2048.f, 264);
    ASSERT_TRUE(Utils::isWidescreen());
    // The title checked at the end comes from the avatarTitle hook, so the hooks too must be in
    // place first.
    useFakeDialogs();
    setProfile({});
    Navi* navi = showBars(Navi::kTypeDefault);
    EXPECT_FLOAT_EQ(navi->getGameButton()->getContentSize().width, 0.4f * DISPLAY_WIDTH);
    EXPECT_FLOAT_EQ(navi->getShopButton()->getContentSize().width, 0.78f * 0.3f * DISPLAY_WIDTH);
    EXPECT_EQ(textOf(navi->getChildByName("_coinsEnergyBG")->getChildByName("naviAchTitle")), "Nussknacker");
}

TEST_F(NaviBarsTest, TheLobbyEnablesThePreviewFromLevelTwo) {
    // Level 5 would be high enough for the preview, so the game and shop rows show that the bar
    // type alone can switch it off.
    const struct {
        const char* type;
        int level;
        bool enabled;
    } cases[] = {
        {Navi::kTypeDefault, 1, false},
        {Navi::kTypeDefault, 2, true},
        {Navi::kTypeGame, 5, false},
        {Navi::kTypeShop, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.level);
        // Three points into the level: the bar has to split the total into the level and the 3
        // points gained within it.
        setProfile({.xp = xpAt(c.level, 3)});
        Navi* navi = showBars(c.type);
        EXPECT_EQ(navi->getExpBar()->getLevel(), c.level);
        EXPECT_FLOAT_EQ(navi->getExpBar()->getXp(), 3.f);
        EXPECT_EQ(navi->getExpBar()->isPreviewEnabled(), c.enabled);
    }
}

TEST_F(NaviBarsTest, TheBottomBarSlidesInAfterARoundAndOnlyThen) {
    setProfile({});
    // Written before the bars are built, because building them reads the flag and clears it.
    Storage::write(Navi::kNaviBackKey, true);
    Navi* navi = showBars(Navi::kTypeDefault);
    EXPECT_FALSE(Storage::read(Navi::kNaviBackKey, true)) << "the flag is used once";
    Button* play = navi->getGameButton();
    // The button's resting centre: the margin below it plus half its height.
    const float rest = 0.00125f * DISPLAY_HEIGHT + play->getContentSize().height / 2.f;
    // Right after building, the button still stands at least nine tenths of the bar's height too
    // low, so the slide has begun but not finished.
    EXPECT_LT(play->getPositionY(), rest - navi->getBotHeight() * 0.9f);
    harness.advance(0.45);
    EXPECT_NEAR(play->getPositionY(), rest, 0.01f);
    EXPECT_NEAR(navi->getChildByName("_bottomBG")->getPositionY(), 0.f, 0.01f);
    EXPECT_NEAR(navi->getSettingsButton()->getPositionY(),
                0.00125f * DISPLAY_HEIGHT + navi->getSettingsButton()->getContentSize().height / 2.f, 0.01f);

    Navi* again = showBars(Navi::kTypeDefault);
    EXPECT_FLOAT_EQ(again->getGameButton()->getPositionY(), rest) << "no flag: the bar stands still";
}

TEST_F(NaviBarsTest, SlidesOutAndBackPutEverythingWhereItWas) {
    setProfile({});
    Navi* navi = showBars(Navi::kTypeDefault);
    Node* bg = navi->getChildByName("_bottomBG");
    const float playY = navi->getGameButton()->getPositionY();
    const float barY = navi->getExpBar()->getPositionY();
    const float coinsY = navi->getCoinsContainer()->getPositionY();

    // Despite the method's name, true slides the bars out of the screen and false slides them in.
    navi->slideInTop(true);
    navi->slideInBottom(true);
    harness.advance(0.45);
    // The position is the bar's lower edge, so at DISPLAY_HEIGHT or above nothing of it shows.
    EXPECT_GE(navi->getExpBar()->getPositionY(), DISPLAY_HEIGHT) << "the top is out of sight";
    EXPECT_NEAR(navi->getGameButton()->getPositionY(), playY - navi->getBotHeight(), 0.01f);
    EXPECT_NEAR(bg->getPositionY(), -navi->getBotHeight(), 0.01f);

    // Puts everything back at once, without an animation; no time is advanced before the checks.
    navi->setTopBotDefaultPosition();
    EXPECT_FLOAT_EQ(navi->getGameButton()->getPositionY(), playY);
    EXPECT_FLOAT_EQ(bg->getPositionY(), 0.f);
    EXPECT_NEAR(navi->getExpBar()->getPositionY(), barY, 0.01f);

    // Sliding in first moves the top above its place, so the position is checked before any time
    // passes and again at the end.
    navi->slideInTop(false);
    EXPECT_GT(navi->getCoinsContainer()->getPositionY(), coinsY) << "starts above and comes down";
    harness.advance(0.45);
    EXPECT_NEAR(navi->getCoinsContainer()->getPositionY(), coinsY, 0.01f);
    EXPECT_NEAR(navi->getExpBar()->getPositionY(), barY, 0.01f);

    navi->setBottomVisible(false);
    EXPECT_FALSE(bg->isVisible());
    EXPECT_FALSE(navi->getShopButton()->isVisible());
    navi->setFaderVisible(true);
    EXPECT_TRUE(navi->getChildByName("fader")->isVisible());
}

// The two locks have different ids and a button can hold both at once. It takes taps again only
// when neither is left.
TEST_F(NaviBarsTest, TheEntryLockLeavesAScreensLockAlone) {
    setProfile({});
    Navi* navi = showBars(Navi::kTypeDefault);
    Button* play = navi->getGameButton();
    int clicks = 0;
    play->setOnClick([&clicks] { ++clicks; });
    EXPECT_TRUE(play->isLockedBy(Navi::kEntryLockId));
    harness.tap(centreOf(play));
    EXPECT_EQ(clicks, 0) << "no taps right after entering";

    navi->lockNavi();  // a screen blocks the bars before the entry lock is over
    // Long enough for the entry lock to run out. Its end may remove only its own id, or a screen
    // that locked the bars early would be open to taps.
    harness.advance(0.25);
    EXPECT_FALSE(play->isLockedBy(Navi::kEntryLockId));
    for (Button* b : {play, navi->getShopButton(), navi->getSettingsButton(), navi->getEnergyButton(),
                      navi->getEnergyAddButton()})
        EXPECT_TRUE(b->isLockedBy(Navi::kScreenLockId));
    harness.tap(centreOf(play));
    EXPECT_EQ(clicks, 0);

    navi->unlockNavi();
    harness.tap(centreOf(play));
    EXPECT_EQ(clicks, 1);
}

TEST_F(NaviBarsTest, ChangePlayIconKeepsScaleAndPlace) {
    setProfile({});
    Navi* navi = showBars(Navi::kTypeDefault);
    Node* content = navi->getGameButton()->getContent();
    const float scale = content->getChildByName("_icon")->getScale();
    engine::Sprite* squirrel = engine::Sprite::create("icons/Squirrel.png");
    navi->changePlayIcon(squirrel);
    EXPECT_EQ(content->getChildByName("_icon"), squirrel);
    EXPECT_FLOAT_EQ(squirrel->getScale(), scale);
    EXPECT_FLOAT_EQ(squirrel->getPositionX(), content->getContentSize().width / 2.f);
    // The lookup by name finds one icon even if the old one is still there, so the children are
    // counted to show that it was replaced.
    int icons = 0;
    for (Node* child : content->getChildren()) icons += child->getName() == "_icon";
    EXPECT_EQ(icons, 1);
}

TEST_F(NaviBarsTest, TheEnergyPopupOpensBetweenTheBarsAndPutsTheResultScreenBack) {
    useFakeDialogs();
    setProfile({.energy = 2});
    engine::Scene* game = engine::Scene::create();
    Node* done = Node::create();
    // The name is what Navi looks for. The order of 80 differs from both 74 and 76, so each later
    // value shows a real move.
    game->addChild(done, 80, Navi::kGameDoneScreenName);
    Navi* navi = showBars(Navi::kTypeGame, game);

    navi->addEnergy();
    ASSERT_NE(navi->getEnergyPopup(), nullptr);
    DialogBase* popup = navi->getEnergyPopup();
    EXPECT_EQ(lastPage, Navi::kEnergyPage);
    EXPECT_TRUE(navi->isEnergyPopupActive());
    EXPECT_EQ(popup->getParent(), navi);
    EXPECT_EQ(popup->getLocalZOrder(), 30);
    EXPECT_FLOAT_EQ(popup->getDialogSize().width, DISPLAY_WIDTH);
    // The dialog fills just the space between the bars, so the counters and the buttons stay in
    // view.
    EXPECT_FLOAT_EQ(popup->getDialogSize().height, DISPLAY_HEIGHT - navi->getTopHeight() - navi->getBotHeight());
    // The dialog is placed by its centre: the height of the bottom bar plus half its own.
    EXPECT_FLOAT_EQ(popup->getPositionY(), navi->getBotHeight() + popup->getDialogSize().height / 2.f);
    EXPECT_EQ(done->getLocalZOrder(), 74) << "the result screen goes under the bars";

    // The popup is kept and used again, so the second round shows that the closing is still
    // noticed after a reopening.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        if (opening == 1) {
            navi->addEnergy();
            EXPECT_EQ(done->getLocalZOrder(), 74);
        }
        popup->close();
        // Closing takes a moment, and the result screen comes back only when it is over.
        harness.advance(0.2);
        EXPECT_FALSE(navi->isEnergyPopupActive());
        EXPECT_EQ(done->getLocalZOrder(), 76) << "each closing brings the result screen back on top";
    }
    EXPECT_EQ(popupsMade, 1) << "made once, opened again";
}

TEST_F(NaviBarsTest, TheEnergyButtonsOpenNothingInTheLevelUpSceneOrWithoutAPopup) {
    setProfile({.energy = 2});
    {
        // The hooks could make a popup here, so a count of 0 shows that the scene is the reason
        // nothing opens.
        useFakeDialogs();
        Navi* navi = showBars(Navi::kTypeLevelUp, LevelupScene::create());
        navi->addEnergy();
        EXPECT_EQ(navi->getEnergyPopup(), nullptr);
        EXPECT_EQ(popupsMade, 0);
    }
    {
        Navi::setHooks(Navi::Hooks{});
        engine::testing::LogCapture log(engine::LogLevel::Warning);
        // A duel screen: no "_gameDoneScreen" and no popup built yet.
        Navi* navi = showBars(Navi::kTypeGame, Duel::create());
        // Waits for the entry lock to end; otherwise the taps would be swallowed and the test
        // would show nothing.
        harness.advance(0.3);
        harness.tap(centreOf(navi->getEnergyAddButton()));
        harness.tap(centreOf(navi->getEnergyButton()));
        EXPECT_EQ(navi->getEnergyPopup(), nullptr);
        EXPECT_EQ(log.errors(), 0u) << log.joined();
    }
}

TEST_F(NaviBarsTest, TheExperiencePreviewBlocksTouchesWhileThePopupIsOpen) {
    useFakeDialogs();
    setProfile({.energy = 2, .xp = xpAt(5)});
    // Level 5 on the default bars has the preview enabled, so only the open popup can keep the tap
    // from opening it.
    Navi* navi = showBars(Navi::kTypeDefault);
    harness.advance(0.3);
    navi->addEnergy();
    harness.advance(0.1);
    ExpBar* bar = navi->getExpBar();
    harness.tap(bar->convertToWorldSpace(Vec2(bar->getContentSize().width / 2.f, bar->getContentSize().height / 2.f)));
    EXPECT_FALSE(bar->isActive());
}

TEST_F(NaviBarsTest, SettingsOpenLaterWhenThePreviewHadToCloseFirst) {
    useFakeDialogs();
    const struct {
        bool previewOpen;
        double openAfter;
    } cases[] = {{false, 0.1}, {true, 0.25}};
    // The delay is 0.1 s with the preview closed and 0.25 s with it open, which gives the preview
    // time to start closing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previewOpen);
        setProfile({.xp = xpAt(5)});
        Navi* navi = showBars(Navi::kTypeDefault);
        harness.advance(0.3);
        if (c.previewOpen) {
            navi->getExpBar()->openPreview();
            harness.advance(0.6);
        }
        harness.tap(centreOf(navi->getSettingsButton()));
        // The dialog is made at the tap but becomes active only after the delay, so it exists here
        // without being open.
        ASSERT_NE(navi->getSettingsDialog(), nullptr);
        EXPECT_EQ(navi->getSettingsDialog()->getLocalZOrder(), 31);
        EXPECT_FALSE(navi->isSettingsActive());
        EXPECT_EQ(navi->getExpBar()->isActive(), c.previewOpen) << "the preview closes over 0.6 s";
        // The two steps close in on the opening: still shut 0.05 s before the expected time, open
        // 0.01 s after it. For 0.25 s that means shut at 0.20 and open at 0.26.
        harness.advance(c.openAfter - 0.05);
        EXPECT_FALSE(navi->isSettingsActive());
        harness.advance(0.06);
        EXPECT_TRUE(navi->isSettingsActive());
    }
}

TEST_F(NaviBarsTest, DuelAvatarsGoBehindThePopupAndComeBack) {
    useFakeDialogs();
    setProfile({.energy = 2});
    Duel* duel = Duel::create();
    Node* result = Node::create();
    duel->addChild(result, 100, Navi::kResultScreenName);
    // Built by hand because in a duel the bars hang below the result screen and not directly below
    // the scene.
    Navi* navi = Navi::create();
    navi->setType(Navi::kTypeGame);
    navi->createTopNavi();
    navi->createBotNavi();
    result->addChild(navi, 1, Navi::kNaviName);
    harness.director()->replaceScene(duel);
    harness.frames(1);
    // Shows that the lookup also reaches bars inside the result screen, which the avatar change
    // below builds on.
    EXPECT_EQ(Navi::getNavi(), navi);

    navi->addEnergy();
    // A global order below zero draws the avatar behind the popup wherever it sits in the tree;
    // closing has to raise it to 2 again.
    EXPECT_FLOAT_EQ(duel->getPlayerAvatar()->getGlobalZOrder(), -1.f);
    navi->getEnergyPopup()->close();
    harness.advance(0.2);
    EXPECT_FLOAT_EQ(duel->getPlayerAvatar()->getGlobalZOrder(), 2.f);
}

TEST_F(NaviBarsTest, GetNaviFindsTheBarsOfScreensThatHaveThem) {
    setProfile({});
    Navi* inLobby = showBars(Navi::kTypeDefault);
    EXPECT_EQ(Navi::getNavi(), inLobby);
    // This scene does have bars, put there by the helper, and still the lookup has to return null.
    showBars(Navi::kTypeLevelUp, LevelupScene::create());
    EXPECT_EQ(Navi::getNavi(), nullptr) << "the level-up scene is not asked";
    // The shop and the game rounds build their own bars.
    const std::function<engine::Scene*()> screens[] = {[] { return Shop::create(); }, [] { return GameBase::create(); }};
    for (const auto& make : screens) {
        engine::Scene* screen = make();
        SCOPED_TRACE(screen->getTypeName());
        harness.director()->replaceScene(screen);
        harness.frames(1);
        // The expected bars are looked up directly below the screen, where the shop and the game
        // rounds add them.
        EXPECT_EQ(Navi::getNavi(), screen->getChildByName<Navi>(Navi::kNaviName));
    }
}

TEST_F(NaviBarsTest, BuildingTheBarsFindsEveryPicture) {
    // Captures before the first bars are built, so that warnings from loading their pictures are
    // counted.
    engine::testing::LogCapture log(engine::LogLevel::Warning);
    setProfile({.energy = 3, .xp = xpAt(3, 5)});
    for (const char* type : {Navi::kTypeDefault, Navi::kTypeShop}) showBars(type);
    // The tablet layout differs from the phone's, so the default bars are built a second time on
    // the larger screen.
    useScreen(1536.f, 2048.f, 264);
    setProfile({.energy = 3, .xp = xpAt(3, 5)});
    showBars(Navi::kTypeDefault);
    EXPECT_EQ(log.warnings(), 0u) << log.joined();
}

}  // namespace
}  // namespace navi_test
