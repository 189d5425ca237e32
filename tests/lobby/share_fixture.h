#pragma once
// The share card and category tests' fixture: the real game launched headless,
// a profile in the store, and a lobby or a plain scene to put the parts into.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyDialogHooks.h"
#include "tests/support/GameHarness.h"

namespace sharetest {

class ShareTest : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit ShareTest(GameHarness::Options options = {}) : game(options) {}

    void SetUp() override { installLobbyDialogHooks(); }
    void TearDown() override {
        Lobby::setHooks(Lobby::Hooks{});
        Navi::setHooks(Navi::Hooks{});
    }

    static void setLevel(int level) { User::setXP(level <= 1 ? 0 : User::getXPForLevel(level - 1)); }

    static void setProfile(int level, int coins, const std::vector<int>& owned = {}) {
        setLevel(level);
        User::setCoins(coins);
        User::setMaxEnergy(10);
        User::setEnergy(5);
        // No entry bubble or tutorial in the lobbies of these tests.
        Storage::write("tut_back_first", true);
        Storage::write("quest_first_back", true);
        for (int id : owned) Storage::write(User::shopItemKey(id), true);
    }

    static void setAnswers(int category, int right, int wrong) {
        Storage::write("cp_right_" + std::to_string(category), right);
        Storage::write("cp_false_" + std::to_string(category), wrong);
    }

    /// A new lobby as the running scene, after the bars' entry lock.
    Lobby* showLobby() {
        Lobby* lobby = Lobby::create();
        EXPECT_NE(lobby, nullptr);
        game.director()->replaceScene(lobby);
        game.frames(2);
        game.advance(Navi::kEntryUnlockDelay + kFrame);
        EXPECT_EQ(game.runningScene(), lobby);
        return lobby;
    }

    /// An empty scene as the running scene.
    engine::Scene* showEmptyScene() {
        engine::Scene* scene = engine::Scene::create();
        game.director()->replaceScene(scene);
        game.frames(2);
        EXPECT_EQ(game.runningScene(), scene);
        return scene;
    }

    static std::string textOf(const engine::Node* node) {
        const auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }

    static std::vector<uint8_t> readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    GameHarness game;
};

}  // namespace sharetest
