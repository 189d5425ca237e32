#pragma once
// The bars' test fixture: the game's harness, not launched, on the test clock
// with the screen globals of a phone (720 × 1280 at 320 dpi) or a tablet, the
// real asset pack, the game font and level table, a fresh store, and a profile
// set per test. Stand-in screens that count what the bars ask of them.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/EventData.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Lobby.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/engine/EngineHarness.h"

namespace navi_test {

/// A lobby that counts the calls the bars make on it.
class CountingLobby : public Lobby {
public:
    static CountingLobby* create() { return engine::createAutoreleased<CountingLobby>(); }
    /// Only the scene and its duel hub: the test puts in its own bars and panels.
    bool init() override { return initHubOnly(); }
    void wakeUpAvatar() override { ++wakeUps; }
    void toggleSocial(bool hide) override { (hide ? hides : shows) += 1; }
    bool isPanelBusy() const override { return panelBusy; }

    int wakeUps = 0;
    int hides = 0;
    int shows = 0;
    bool panelBusy = false;

protected:
    VQ_CREATABLE;
    CountingLobby() = default;
};

struct Profile {
    int energy = 10;
    int maxEnergy = 10;
    int coins = 20;
    int xp = 0;
    /// Seconds since the last refill.
    int sinceRefill = 0;
};

class NaviTest : public ::testing::Test {
protected:
    explicit NaviTest(const GameHarness::Options& options = unlaunchedHarness()) : game(options) {}

    void SetUp() override { useScreen(kPhoneWidth, kPhoneHeight, kPhoneDpi); }

    void TearDown() override { Navi::setHooks(Navi::Hooks{}); }

    void useScreen(float width, float height, int dpi) {
        harness.setFrameSize(engine::Size(width, height));
        setUpGameGlobals(width, height, dpi);
    }

    static int now() { return static_cast<int>(engine::Clock::wallTimeSeconds()); }

    static void setProfile(const Profile& p) {
        User::setMaxEnergy(p.maxEnergy);
        User::setEnergy(p.energy);
        User::setCoins(p.coins);
        User::setXP(p.xp);
        User::setLastEnergyTime(now() - p.sinceRefill);
    }

    /// Total XP that puts the player at level with inside XP into it.
    static int xpAt(int level, int inside = 0) { return User::getXPForLevel(level - 1) + inside; }

    /// A Navi of that type with both bars, in a running scene of its own
    /// (a counting lobby unless a scene is given), after one frame.
    Navi* showBars(const std::string& type, engine::Scene* scene = nullptr) {
        if (!scene) {
            lobby = CountingLobby::create();
            scene = lobby;
        }
        Navi* navi = Navi::create();
        navi->setType(type);
        navi->createTopNavi();
        navi->createBotNavi();
        scene->addChild(navi, 75, Navi::kNaviName);
        harness.director()->replaceScene(scene);
        harness.frames(1);
        return navi;
    }

    /// Dispatches the launch layer's "application" event.
    static void sendApplicationEvent(const std::string& name) {
        EventData data(name, "{}");
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("application", &data);
    }

    /// The file a sprite shows.
    static std::string pictureOf(const engine::Node* node) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
    }

    static std::string textOf(const engine::Node* node) {
        const auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }

    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    /// Where a node shows its middle on screen: a button's content is centred
    /// on the button's own origin, any other node's on its content rectangle.
    static engine::Vec2 centreOf(const engine::Node* node) {
        if (dynamic_cast<const Button*>(node)) return node->convertToWorldSpace(engine::Vec2::ZERO);
        return engine::testing::EngineHarness::worldCenter(node);
    }

    GameHarness game;
    engine::testing::EngineHarness& harness = game.engineHarness();
    CountingLobby* lobby = nullptr;
};

}  // namespace navi_test
