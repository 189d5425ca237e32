#pragma once
// The duel hub's tests: the real game launched headless, a lobby (or shop)
// of a chosen level as the running scene, and the hub opened the way a
// finger opens it, through the duel corner button. The recording host
// answers nothing by itself: the tests send the platform's events (online,
// login, invitations, a match room, a snapshot) when they want them.

#include <string>

#include "foundation/Button.h"
#include "lobby/Lobby.h"
#include "lobby/Shop.h"
#include "multiplayer/MPBlockscreen.h"
#include "multiplayer/MPPopup.h"
#include "platform/MultiplayerModule.h"
#include "tests/lobby/lobby_fixture.h"

namespace hubtest {

class HubTest : public lobbytest::LobbyTest {
public:
    using LobbyTest::LobbyTest;

    /// The duel button's fly-in into its corner, seconds.
    static constexpr double kFlyIn = 0.7;
    /// Long enough for the hub's pop-in and its tiles' fades.
    static constexpr double kSettle = 0.7;

    void TearDown() override {
        vn::MultiplayerModule::reset();
        LobbyTest::TearDown();
    }

    /// What the platform says, delivered to the game within one frame.
    void online(bool connected = true) {
        game.sendHostEvent("platform", "connectionState",
                           std::string("{\"connected\":\"") + (connected ? "connected" : "none") + "\"}");
    }
    void login(bool success = true) {
        game.sendHostEvent("mp", "onReceivedLoginState",
                           std::string("{\"state\":\"") + (success ? "success" : "failed") + "\"}");
    }
    void invitations(int count) {
        game.sendHostEvent("mp", "onReceivedInvitationCount", "{\"count\":" + std::to_string(count) + "}");
    }
    void newInvitation(const std::string& id, const std::string& icon, const std::string& name) {
        game.sendHostEvent("mp", "onReceivedNewInvitation",
                           "{\"id\":\"" + id + "\",\"icon\":\"" + icon + "\",\"name\":\"" + name + "\"}");
    }

    /// A quiet lobby of a player at level (the game services logged in
    /// before it was built when loggedIn), after the duel button flew in.
    Lobby* lobbyAt(int level, int energy = 5, bool loggedIn = false) {
        setProfile({.level = level, .energy = energy});
        lobbytest::quietEntry();
        if (loggedIn) vn::MultiplayerModule::onPlatformEvent("onReceivedLoginState", "{\"state\":\"success\"}");
        Lobby* lobby = showLobby();
        game.advance(kFlyIn);
        return lobby;
    }

    /// Opens the lobby's hub with the duel button; the platform reports online.
    MPPopup* openHub(Lobby* lobby) {
        EXPECT_TRUE(game.tap(Lobby::kDuelButtonName));
        online();
        game.advance(kSettle);
        MPPopup* hub = lobby->getMPPopup();
        EXPECT_TRUE(hub && hub->isVisible());
        return hub;
    }

    /// A tap on a tile or button of the hub, where a finger would put it.
    void press(const Button* button) {
        ASSERT_NE(button, nullptr);
        game.tap(touchCentreOf(button));
    }

    /// The data of every command of the game services' or the platform's method so far.
    std::vector<std::string> mp(const std::string& method) { return sent("mp", method); }
    std::vector<std::string> platform(const std::string& method) { return sent("platform", method); }
};

}  // namespace hubtest
