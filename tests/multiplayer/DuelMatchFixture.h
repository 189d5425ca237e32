#pragma once
// The duel match tests' fixture: the real game launched headless, a duel
// scene made as the hub (or the wait overlay, or a rematch) makes it, and the
// scripted peer behind the recording host for a networked match. Helpers play
// the match by tapping what a finger could reach.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "multiplayer/MultiplayerAnswerBox.h"
#include "multiplayer/MultiplayerGame.h"
#include "multiplayer/MultiplayerNutbar.h"
#include "multiplayer/MultiplayerQuestion.h"
#include "multiplayer/MultiplayerResultscreen.h"
#include "multiplayer/MultiplayerStartscreen.h"
#include "multiplayer/MultiplayerTimer.h"
#include "tests/support/DuelPeer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/EngineHarness.h"

namespace dueltest {

/// Seconds of a computer match from its creation until the rounds run (first poll 1 s,
/// animation 4.7 s, tiles open 0.33 s later), with a frame to spare.
inline constexpr double kComputerStart = 1.0 + 4.7 + 0.33 + 0.05;
/// From a pick until the next question's tiles have landed (2.41 s + the slowest flight 0.6 + 0.5 s).
inline constexpr double kRoundSeconds = 2.41 + 0.6 + 0.5 + 0.05;

class DuelMatchTest : public ::testing::Test {
protected:
    explicit DuelMatchTest(GameHarness::Options options = {}) : game(options) {}

    /// The start screen's moment: its splash gone and the modules listening to the host.
    void SetUp() override { game.advance(kModulesStarted); }
    static constexpr double kModulesStarted = 1.2;

    /// A networked match against the scripted peer; the scene runs, the peer's scene starts with it.
    MultiplayerGame* startNetworked(DuelPeer::Options peer, const std::string& opponentIcon = "") {
        link = std::make_unique<DuelPeerLink>(game.host(), std::move(peer));
        MultiplayerGame* scene = MultiplayerGame::create("", opponentIcon, false);
        EXPECT_NE(scene, nullptr);
        game.director()->replaceScene(scene);
        game.frames(1);
        link->start();
        game.frames(1);
        EXPECT_EQ(game.runningScene(), scene);
        return scene;
    }

    /// A match against the computer, as the wait overlay starts it.
    MultiplayerGame* startComputer() {
        MultiplayerGame* scene = MultiplayerGame::create("", "", true);
        EXPECT_NE(scene, nullptr);
        game.director()->replaceScene(scene);
        game.frames(2);
        EXPECT_EQ(game.runningScene(), scene);
        return scene;
    }

    MultiplayerGame* running() const { return game.runningSceneAs<MultiplayerGame>(); }

    static MultiplayerAnswerBox* tile(MultiplayerGame* scene, int i) {
        return scene->getAnswerBoxes().at(static_cast<size_t>(i));
    }
    /// The index of the right tile (or of a wrong one), -1 when there is none.
    static int rightTile(MultiplayerGame* scene, bool right = true) {
        const auto& boxes = scene->getAnswerBoxes();
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->isAnswerRight() == right && boxes[i]->isVisible()) return static_cast<int>(i);
        }
        return -1;
    }
    void tapTile(MultiplayerGame* scene, int i) { game.tap(tile(scene, i)->convertToWorldSpace(engine::Vec2::ZERO)); }
    void tapButton(Button* button) {
        ASSERT_NE(button, nullptr);
        game.tap(button->convertToWorldSpace(engine::Vec2::ZERO));
    }
    /// Answers the question on screen right (or wrong) and waits for the next one.
    void answer(MultiplayerGame* scene, bool right) {
        const int i = rightTile(scene, right);
        ASSERT_GE(i, 0);
        tapTile(scene, i);
        game.advance(kRoundSeconds);
    }

    static std::string labelText(const engine::Label* label) { return label ? label->getString() : std::string(); }
    std::string panelText(MultiplayerGame* scene) const { return labelText(scene->getQuestion()->getLabel()); }

    /// "sendMessage" commands of the journal with this message name.
    size_t sent(const std::string& msg) {
        size_t n = 0;
        for (const auto& command : game.host().commands("mp", "sendMessage")) {
            const auto wire = DuelPeer::parseWire(command.data);
            n += wire && wire->first == msg ? 1 : 0;
        }
        return n;
    }
    /// The data of every "progress" the game sent.
    std::vector<std::string> progressSent() {
        std::vector<std::string> out;
        for (const auto& command : game.host().commands("mp", "sendMessage")) {
            const auto wire = DuelPeer::parseWire(command.data);
            if (wire && wire->first == "progress") out.push_back(wire->second);
        }
        return out;
    }

    /// Runs the game until the rounds are open (tiles free), at most limit seconds; false if they never open.
    bool waitForRounds(MultiplayerGame* scene, double limit = 20.0) {
        for (double t = 0.0; t < limit; t += 0.05) {
            if (!scene->getAnswerBoxes().empty() && !scene->getStartscreen()->isVisible() &&
                !tile(scene, 0)->isLocked()) {
                return true;
            }
            game.advance(0.05);
        }
        return false;
    }
    /// Runs the game until the result screen shows, at most limit seconds.
    bool waitForResult(MultiplayerGame* scene, double limit = 60.0) {
        for (double t = 0.0; t < limit; t += 0.1) {
            if (scene->getResultscreen()->isVisible()) return true;
            game.advance(0.1);
        }
        return false;
    }

    /// Effects played whose name is sound, with their volumes.
    std::vector<float> played(const std::string& sound) const {
        std::vector<float> volumes;
        for (const auto& entry : game.audio()->entriesOf(engine::AudioRecordEntry::Kind::PlayEffect)) {
            if (entry.name.find("/" + sound + ".") != std::string::npos) volumes.push_back(entry.volume);
        }
        return volumes;
    }

    /// A duel message from the opponent, delivered by the host.
    void deliver(const std::string& msg, const std::string& data = "") {
        game.sendHostEvent("mp", "onReceivedMessage", DuelPeer::eventData(msg, data));
    }

    static void setEnergy(int energy, int max = 10) {
        User::setMaxEnergy(max);
        User::setEnergy(energy);
    }

    GameHarness game;
    std::unique_ptr<DuelPeerLink> link;
};

}  // namespace dueltest
