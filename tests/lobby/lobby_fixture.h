#pragma once
// The lobby tests' fixture: the real game launched headless, a profile put
// into the store, and a fresh Lobby made the running scene.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyDialogHooks.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/EngineHarness.h"

namespace lobbytest {

struct Profile {
    int level = 1;
    int energy = 5;
    int maxEnergy = 10;
    /// Seconds since the last refill.
    int sinceRefill = 0;
};

/// Every level's teaser pages as seen.
inline void noTeasers() {
    for (int level = 1; level <= User::kMaxLevel; ++level) Storage::write("teaser_" + std::to_string(level), true);
}

/// The keys of the entry bubbles a fresh profile would see first, set as
/// seen: the next lobby shows no bubble.
inline void quietEntry() {
    noTeasers();
    Storage::write("tut_back_first", true);
    Storage::write("tut_cat_tut", true);
    Storage::write("quest_first_back", true);
}

class LobbyTest : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit LobbyTest(GameHarness::Options options = {}) : game(options) {}

    // The bars' energy popup and settings dialog, as the launch installs them.
    void SetUp() override { installLobbyDialogHooks(); }
    void TearDown() override {
        Lobby::setHooks(Lobby::Hooks{});
        Navi::setHooks(Navi::Hooks{});
    }

    static int now() { return static_cast<int>(engine::Clock::wallTimeSeconds()); }

    static void setProfile(const Profile& p) {
        User::setMaxEnergy(p.maxEnergy);
        User::setEnergy(p.energy);
        User::setXP(p.level <= 1 ? 0 : User::getXPForLevel(p.level - 1));
        User::setLastEnergyTime(now() - p.sinceRefill);
    }

    /// A new lobby as the running scene, after its first frames and the bars'
    /// entry lock.
    Lobby* showLobby() {
        Lobby* lobby = Lobby::create();
        EXPECT_NE(lobby, nullptr);
        game.director()->replaceScene(lobby);
        game.frames(2);
        game.advance(Navi::kEntryUnlockDelay + kFrame);
        EXPECT_EQ(game.runningScene(), lobby);
        return lobby;
    }

    /// The value the save file holds for key, as the next start reads it.
    static int savedInt(const std::string& key) {
        Storage::init(StartScene::kStoreName);
        return Storage::read(key, -12345);
    }

    static std::string textOf(const engine::Node* node) {
        const auto* bubble = dynamic_cast<const Speechbubble*>(node);
        if (bubble && bubble->getLabel()) return bubble->getLabel()->getString();
        const auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : std::string("<no text>");
    }

    /// Where a button takes touches: the middle of its zone.
    static engine::Vec2 touchCentreOf(const engine::Node* button) {
        return button->convertToWorldSpace(engine::Vec2::ZERO);
    }

    /// A point on the squirrel's belly.
    static engine::Vec2 onAvatar(const Avatar* avatar) {
        return avatar->getPosition() + engine::Vec2(0.f, 0.4f * avatar->getAvatarSize().height);
    }

    std::vector<std::string> sent(const std::string& module, const std::string& method) {
        std::vector<std::string> out;
        for (const auto& command : game.host().commands(module, method)) out.push_back(command.data);
        return out;
    }

    GameHarness game;
};

}  // namespace lobbytest
