// The duel hub in the lobby and in the shop, pressed the way a finger
// presses it: what each tile sends the game services at which level, login
// and network state, the energy checks, the inbox, a connected room, the
// achievements fallback and the cloud saves (the warning, the load, and
// snapshots that must change nothing).

#include <gtest/gtest.h>

#include "engine/io/FileUtils.h"
#include "engine/net/FakeHttpTransport.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "lobby/AchievementView.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/PlatformModule.h"
#include "tests/multiplayer/HubFixture.h"

namespace hubtest {
namespace {

using engine::FakeHttpTransport;

/// The commands a duel tile can send: none of them may go out from a hub that must not duel.
const char* const kDuelCommands[] = {"connectMp", "startWithInvitation", "randomEnemy"};

// The player has energy and a login here, so the level is the one thing that holds the duel back.
// lobbyAt takes level, energy and login in that order.
TEST_F(HubTest, AtLevelThreeTheHubSaysSoAndNoDuelTileSendsAnything) {
    Lobby* lobby = lobbyAt(3, 5, true);
    MPPopup* hub = openHub(lobby);
    EXPECT_FALSE(hub->isLevelOk());
    EXPECT_EQ(hub->getStatusLabel()->getString(), MPPopup::kLevelText);
    EXPECT_FALSE(hub->getRandomTile()->isVisible()) << "no random opponent below level 4";
    press(hub->getInviteTile());
    press(hub->getInvitationsTile());
    // Duel commands leave a moment after the press, about 0.25 s for the random search, so
    // checking at once would pass even if one were on its way.
    game.advance(1.0);
    for (const char* method : kDuelCommands) EXPECT_TRUE(mp(method).empty()) << method;
    EXPECT_TRUE(mp("login").empty());
    EXPECT_EQ(hub->getPopupMode(), MPPopup::HUB);
    EXPECT_EQ(hub->getStatusLabel()->getString(), MPPopup::kLevelText) << "online does not change it";
}

// Walks one hub through the change of state without reopening it: the same tiles are checked
// before and after login(), so the hub has to refresh itself when the login arrives.
TEST_F(HubTest, LoggedOutTheLoginTilePulsesAndLogsInThenTheHubShowsTheDuelTiles) {
    Lobby* lobby = lobbyAt(5);
    MPPopup* hub = openHub(lobby);
    Button* loginTile = hub->getLoginTile();
    EXPECT_EQ(hub->getLoginLabel()->getString(), MPPopup::kLoginText);
    EXPECT_EQ(hub->getStatusLabel()->getString(), MPPopup::kLoggedOutText);
    EXPECT_GT(loginTile->getNumberOfRunningActions(), 0u) << "it pulses";
    EXPECT_FALSE(hub->getRandomTile()->isVisible());
    // Feature tiles are judged by opacity, because a faded tile may still count as visible; the
    // random tile is judged by visibility.
    EXPECT_LT(hub->getInviteTile()->getOpacity(), MPPopup::kTileThereOpacity) << "feature tiles fade out";
    EXPECT_FALSE(platform("isConnected").empty()) << "the hub asked for the network state";

    // Uploads may already be recorded before the login, so the test compares the count with this
    // one instead of expecting a fixed number.
    const size_t uploadsBefore = mp("uploadAchievement").size();
    press(loginTile);
    EXPECT_EQ(mp("login").size(), 1u);
    login();
    game.advance(kSettle);
    EXPECT_TRUE(hub->isConnected());
    EXPECT_EQ(hub->getLoginLabel()->getString(), MPPopup::kLogoutText);
    // The sign reports visible although the tile that holds it is hidden, as the next check shows:
    // isVisible() tells a node's own flag, not whether its parents are shown.
    EXPECT_TRUE(loginTile->getContent()->getChildByName(MPPopup::kActiveSignName)->isVisible());
    EXPECT_FALSE(loginTile->isVisible());
    EXPECT_TRUE(hub->getRandomTile()->isVisible());
    EXPECT_EQ(hub->getRandomTile()->getOpacity(), 255);
    EXPECT_EQ(hub->getInviteTile()->getOpacity(), 255);
    EXPECT_EQ(hub->getStatusLabel()->getString(), MPPopup::kLoggedInText);
    EXPECT_GT(mp("uploadAchievement").size(), uploadsBefore) << "the login uploads the achievements";
    EXPECT_FALSE(mp("uploadScore").empty());
    // The duel button shows the mail badge now.
    EXPECT_TRUE(lobby->getMPButton()->getContent()->getChildByName("icon")->isVisible());
}

// Login and network are separate states. Losing the network gives the logged-out look, but the
// login itself is kept, so online(true) alone brings the duel tiles back with no second login().
TEST_F(HubTest, WithoutNetworkTheHubSaysSoAndShowsTheLoggedOutLook) {
    Lobby* lobby = lobbyAt(5, 5, true);
    MPPopup* hub = openHub(lobby);
    ASSERT_TRUE(hub->getRandomTile()->isVisible());
    online(false);
    game.advance(kSettle);
    EXPECT_EQ(hub->getStatusLabel()->getString(), MPPopup::kOfflineText);
    EXPECT_TRUE(hub->getLoginTile()->isVisible());
    // Here the random tile is measured by its opacity, since going offline fades it out after it
    // was shown.
    EXPECT_LT(hub->getRandomTile()->getOpacity(), MPPopup::kTileThereOpacity);
    press(hub->getLoginTile());
    EXPECT_TRUE(mp("login").empty()) << "no login attempt while offline";

    // Back online while the game services kept the login: the duel tiles are back.
    online(true);
    game.advance(kSettle);
    EXPECT_EQ(hub->getStatusLabel()->getString(), MPPopup::kLoggedInText);
    EXPECT_EQ(hub->getRandomTile()->getOpacity(), 255);
}

// Three presses on one hub with running totals of the commands: a search that starts, one closed
// before it starts, and one without energy. The counts build on each other, so an added press or a
// changed order shifts the later expectations.
TEST_F(HubTest, TheRandomTileSearchesWithEnergyAndOpensTheEnergyPopupWithout) {
    Lobby* lobby = lobbyAt(5, 5, true);
    MPPopup* hub = openHub(lobby);
    press(hub->getRandomTile());
    MPBlockscreen* overlay = lobby->getBlockscreen();
    EXPECT_TRUE(overlay->isVisible()) << "the overlay at once";
    EXPECT_EQ(overlay->getType(), MPBlockscreen::RANDOM_SEARCH);
    // Still nothing sent: the overlay comes first and the command follows after the delay, which
    // leaves room to cancel.
    EXPECT_TRUE(mp("randomEnemy").empty());
    game.advance(0.3);
    EXPECT_EQ(mp("randomEnemy").size(), 1u) << "the search 0.25 s later";
    EXPECT_TRUE(hub->getCloseButton()->isLocked()) << "the hub waits under the overlay";

    game.tap(touchCentreOf(overlay->getCloseButton()));
    EXPECT_FALSE(overlay->isVisible());
    // Closing the overlay has to tell the services that the search is over, and it must unlock the
    // hub's close button again.
    EXPECT_EQ(mp("resetRandomEnemyFlag").size(), 1u);
    EXPECT_FALSE(hub->getCloseButton()->isLocked()) << "the hub is usable again";

    // Closed at once: the search it waited for never starts.
    press(hub->getRandomTile());
    game.tap(touchCentreOf(overlay->getCloseButton()));
    game.advance(0.5);
    // Half a second is twice the 0.25 s delay, so a search that survived the close would have
    // raised the count to 2. The reset still goes out, although no search was started this time.
    EXPECT_EQ(mp("randomEnemy").size(), 1u);
    EXPECT_EQ(mp("resetRandomEnemyFlag").size(), 2u);

    // Energy is taken away while the hub is open, so the tile has to look at the current value and
    // not at one remembered from opening.
    User::setEnergy(0);
    press(hub->getRandomTile());
    // 0.2 s lies before the 0.33 s delay and 0.2 + 0.3 = 0.5 s after it, so the two checks enclose
    // the moment the popup opens.
    game.advance(0.2);
    EXPECT_FALSE(lobby->getNavi()->isEnergyPopupActive());
    game.advance(0.3);
    EXPECT_TRUE(lobby->getNavi()->isEnergyPopupActive()) << "the energy popup 0.33 s later";
    EXPECT_EQ(mp("randomEnemy").size(), 1u) << "no second search";
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(HubTest, InviteTileInvitesWithEnergyAndWaits) {
    Lobby* lobby = lobbyAt(5, 5, true);
    MPPopup* hub = openHub(lobby);
    press(hub->getInviteTile());
    EXPECT_TRUE(lobby->getBlockscreen()->isVisible());
    EXPECT_EQ(lobby->getBlockscreen()->getType(), MPBlockscreen::WAIT_FOR_MATCH);
    game.advance(0.3);
    // The same command also opens the services' inbox; the flag tells the two apart, false for
    // inviting and true from the view button. Comparing the whole vector also proves that it was
    // sent once.
    EXPECT_EQ(mp("connectMp"), std::vector<std::string>{"{\"openInvitations\":false}"});
}

TEST_F(HubTest, TheInboxWithoutInvitationsAndItsWayBack) {
    Lobby* lobby = lobbyAt(5);
    MPPopup* hub = openHub(lobby);
    // Logged out the invitations tile does nothing.
    press(hub->getInvitationsTile());
    game.advance(kSettle);
    EXPECT_EQ(hub->getPopupMode(), MPPopup::HUB);

    login();
    // A count of 0 is reported before the tile is pressed, so the inbox opens on a known empty
    // state.
    invitations(0);
    game.advance(kSettle);
    press(hub->getInvitationsTile());
    game.advance(kSettle);
    ASSERT_EQ(hub->getPopupMode(), MPPopup::INBOX);
    // The label that otherwise names the sender carries the empty message. With nobody to accept,
    // the button is hidden and the card locked, so neither way of accepting is open.
    EXPECT_EQ(hub->getNameLabel()->getString(), MPPopup::kNoInvitationText);
    EXPECT_FALSE(hub->getAcceptButton()->isVisible());
    EXPECT_TRUE(hub->getInvitationTile()->isLocked());
    EXPECT_FALSE(hub->getRandomTile()->isVisible()) << "the hub's tiles make way";

    // One button with two meanings, chosen by the popup mode: in the inbox it returns to the hub,
    // in the hub it closes the popup. The login tile must not reappear on the way back.
    game.tap(touchCentreOf(hub->getCloseButton()));
    game.advance(kSettle);
    EXPECT_TRUE(hub->isVisible()) << "the close button leads back to the hub";
    EXPECT_EQ(hub->getPopupMode(), MPPopup::HUB);
    EXPECT_TRUE(hub->getRandomTile()->isVisible());
    EXPECT_FALSE(hub->getLoginTile()->isVisible()) << "logged in, the login tile stays away";
    game.tap(touchCentreOf(hub->getCloseButton()));
    game.advance(kSettle);
    EXPECT_FALSE(hub->isVisible()) << "and from the hub it closes";
}

// Tests both sides of the boundary: "ab" has two characters and is refused, "abc" has three and is
// accepted. The second invitation arrives while the inbox is open, so the card must also update in
// place.
TEST_F(HubTest, AnInvitationIsAcceptedOnlyWithAnIdLongerThanTwoCharacters) {
    Lobby* lobby = lobbyAt(5, 5, true);
    MPPopup* hub = openHub(lobby);
    invitations(1);
    // Two characters: no accept button that would do nothing.
    newInvitation("ab", "", "Emil");
    game.advance(kSettle);
    EXPECT_NE(lobby->getMPButton()->getActionByTag(MPPopup::kPulseTag), nullptr) << "the duel button pulses";
    EXPECT_NE(hub->getInvitationsTile()->getActionByTag(MPPopup::kPulseTag), nullptr);
    // The short id still counts as an invitation and still makes the buttons pulse; only accepting
    // it is blocked.
    EXPECT_EQ(hub->getInvitationCount(), 1);
    press(hub->getInvitationsTile());
    game.advance(kSettle);
    ASSERT_EQ(hub->getPopupMode(), MPPopup::INBOX);
    EXPECT_FALSE(hub->getAcceptButton()->isVisible());
    EXPECT_TRUE(hub->getInvitationTile()->isLocked());
    // Pressed in spite of the lock: the card is a second way to accept and must refuse the same
    // ids as the button.
    press(hub->getInvitationTile());
    game.advance(0.5);
    EXPECT_TRUE(mp("startWithInvitation").empty());

    newInvitation("abc", "", "Emil");
    game.advance(kSettle);
    EXPECT_TRUE(hub->getAcceptButton()->isVisible());
    EXPECT_FALSE(hub->getInvitationTile()->isLocked());
    press(hub->getAcceptButton());
    EXPECT_TRUE(lobby->getBlockscreen()->isVisible());
    game.advance(0.3);
    EXPECT_EQ(mp("startWithInvitation"), std::vector<std::string>{"{\"invitationId\":\"abc\"}"});
}

// The view button depends on energy like the duel tiles do. The first press has none and must stop
// at the energy popup, the second has 4 and must send the command.
TEST_F(HubTest, TheViewButtonOpensTheServicesInboxWithEnergyAndTheEnergyPopupWithout) {
    Lobby* lobby = lobbyAt(5, 0, true);
    MPPopup* hub = openHub(lobby);
    invitations(3);
    newInvitation("inv-9", "", "Emil");
    press(hub->getInvitationsTile());
    game.advance(kSettle);
    ASSERT_EQ(hub->getPopupMode(), MPPopup::INBOX);
    press(hub->getViewButton());
    game.advance(0.4);
    EXPECT_TRUE(lobby->getNavi()->isEnergyPopupActive());
    EXPECT_TRUE(mp("connectMp").empty());
    // The flag for a new invitation has to be down by now, even though no inbox command went out.
    EXPECT_FALSE(vn::MultiplayerModule::getNewInvitation());

    // The popup is closed and given time to settle first, so that it does not cover the view
    // button at the next press.
    lobby->getNavi()->getEnergyPopup()->close();
    User::setEnergy(4);
    game.advance(kSettle);
    press(hub->getViewButton());
    EXPECT_TRUE(lobby->getBlockscreen()->isVisible());
    game.advance(0.3);
    EXPECT_EQ(mp("connectMp"), std::vector<std::string>{"{\"openInvitations\":true}"});
}

TEST_F(HubTest, ARealIconUrlLeavesTheInvitationUsableAndPaintsThePictureOnlyOnStatus200) {
    // A real picture from the game's own files, so the answer with status 200 holds data that can
    // be decoded. The assertion keeps a missing file from looking like a failed download.
    const std::vector<uint8_t> png = engine::FileUtils::getInstance()->getDataFromFile("mp/icon_mulitplayer_solo.png");
    ASSERT_FALSE(png.empty());
    game.http().setAnswer("https://players.example/emil.png",
                          FakeHttpTransport::Answer::reply(200, std::string(png.begin(), png.end()), 0.5));
    game.http().setAnswer("https://players.example/gone.png", FakeHttpTransport::Answer::reply(404));

    Lobby* lobby = lobbyAt(5, 5, true);
    MPPopup* hub = openHub(lobby);
    invitations(1);
    newInvitation("inv-1", "https://players.example/emil.png", "Emil");
    press(hub->getInvitationsTile());
    // The picture is answered after 0.5 s, so at 0.1 s the placeholder must still be there, and
    // the invitation must already be usable without waiting for it.
    game.advance(0.1);
    engine::Node* card = hub->getInvitationTile()->getContent();
    engine::Node* placeholder = card->getChildByName(MPPopup::kPlayerIconName);
    ASSERT_NE(placeholder, nullptr) << "the placeholder while the picture comes";
    EXPECT_TRUE(hub->getAcceptButton()->isVisible());
    EXPECT_FALSE(hub->getInvitationTile()->isLocked());
    game.advance(1.0);
    engine::Node* picture = card->getChildByName(MPPopup::kPlayerIconName);
    ASSERT_NE(picture, nullptr);
    // Placeholder and picture carry the same child name, so only comparing the nodes shows that
    // one took the other's place.
    EXPECT_NE(picture, placeholder) << "the sender's picture replaced it";
    // Whatever the size of the file, the picture is scaled to 70 percent of the card's height,
    // with one unit of tolerance.
    EXPECT_NEAR(Utils::getScaledSizeOfNode(picture).height, 0.7f * card->getContentSize().height, 1.f);

    // Another sender whose picture is gone: back to the placeholder, not Emil's face.
    newInvitation("inv-2", "https://players.example/gone.png", "Fritz");
    game.advance(1.0);
    engine::Node* after = card->getChildByName(MPPopup::kPlayerIconName);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, picture);
    press(hub->getInvitationTile());
    game.advance(0.3);
    // The card sends the id of the latest invitation, and the failed download does not hinder
    // accepting it.
    EXPECT_EQ(mp("startWithInvitation"), std::vector<std::string>{"{\"invitationId\":\"inv-2\"}"});
}

// The same event is sent once to the lobby and once to the shop, because each of them has to react
// to a connected room. In the lobby the hub is open at that time, in the shop it is not.
TEST_F(HubTest, AConnectedRoomReplacesTheLobbyOrTheShopWithANetworkedDuel) {
    Lobby* lobby = lobbyAt(5, 5, true);
    openHub(lobby);
    game.sendHostEvent("mp", "onReceivedMpConnectionState",
                       R"({"state":"success","self":"https://p.example/me.png","opponent":"https://p.example/you.png"})");
    // The scene change is not finished within the event itself, so a couple of frames have to run
    // before the running scene is read.
    game.frames(2);
    auto* duel = game.runningSceneAs<MultiplayerGame>();
    ASSERT_NE(duel, nullptr);
    // The opponent is a real player, and the picture address from the event must reach the match.
    EXPECT_FALSE(duel->isNPCMatch());
    EXPECT_EQ(duel->getIconUrlOpponent(), "https://p.example/you.png");

    game.director()->replaceScene(Shop::create());
    game.frames(2);
    ASSERT_NE(game.runningSceneAs<Shop>(), nullptr);
    game.sendHostEvent("mp", "onReceivedMpConnectionState", R"({"state":"success","self":"","opponent":"x"})");
    game.frames(2);
    ASSERT_NE(game.runningSceneAs<MultiplayerGame>(), nullptr);
}

// Reaches the hub the long way, through a locked reward and its dialog, since the shop owns a hub,
// a navigation bar and a blockscreen of its own that need the same wiring as the lobby's.
TEST_F(HubTest, TheShopsLockedDuelRewardOpensItsHubWhichHearsTheNetworkSoItsLoginTileLogsIn) {
    setProfile({.level = 5, .energy = 5});
    lobbytest::quietEntry();
    Shop* shop = Shop::create();
    game.director()->replaceScene(shop);
    game.advance(1.0);
    // The first duel reward, locked with no duel played; scrolled to where a finger reaches it.
    ShopItem* row = nullptr;
    for (ShopItem* candidate : shop->getRows()) {
        // selectItem() moves the shared shop configuration to the candidate, and bonusType then
        // describes that item. The order of the two conditions matters: swapped, the type would
        // belong to the row before.
        if (SHOP->selectItem(candidate->getId()) && SHOP->bonusType == ShopConfig::BONUS_DUEL) {
            row = candidate;
            break;
        }
    }
    ASSERT_NE(row, nullptr);
    // Y grows upwards. The upper limit is the screen height less the top bar and half a row, so
    // that a row centred below it is not cut by the bar.
    const float visibleTop = DISPLAY_HEIGHT - shop->getNavi()->getTopHeight() - 0.5f * shop->getRowHeight();
    // Scrolls until the row's centre stands at least half a row above the bottom bar. Each drag
    // moves the finger up by 0.3 of the screen height, and the cap of 20 ends the loop if the row
    // never gets there.
    for (int i = 0; i < 20 && touchCentreOf(row).y < shop->getNavi()->getBotHeight() + 0.5f * shop->getRowHeight(); ++i) {
        game.drag(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.35f * DISPLAY_HEIGHT),
                  engine::Vec2(0.5f * DISPLAY_WIDTH, 0.65f * DISPLAY_HEIGHT));
        game.advance(1.0);
    }
    // The loop checks only the lower edge; this catches a drag that carried the row too far, under
    // the top bar.
    ASSERT_LT(touchCentreOf(row).y, visibleTop);
    game.tap(touchCentreOf(row));
    game.advance(1.0);
    ASSERT_TRUE(shop->getDialog()->isVisible());
    ASSERT_TRUE(game.tap(std::string(Shop::kDialogName) + "/" + ShopDialog::kBuyButtonName));
    // The network is reported only after the hub was opened, so the login below works only if the
    // event reaches the shop's hub.
    online();
    game.advance(kSettle);
    MPPopup* hub = shop->getMPPopup();
    ASSERT_TRUE(hub->isVisible());
    EXPECT_TRUE(hub->hasNetwork());
    press(hub->getLoginTile());
    EXPECT_EQ(mp("login").size(), 1u);

    login();
    game.advance(kSettle);
    press(hub->getRandomTile());
    EXPECT_TRUE(shop->getBlockscreen()->isVisible());
    EXPECT_TRUE(hub->getCloseButton()->isLocked());
}

// One tile with two targets, chosen by the login: the lobby's own panel when logged out, the
// services when logged in. The first target needs the hub out of the way, the second leaves it
// open.
TEST_F(HubTest, LoggedOutErfolgeClosesTheHubForTheLobbysOwnPanelLoggedInItOpensTheServices) {
    Lobby* lobby = lobbyAt(5);
    MPPopup* hub = openHub(lobby);
    press(hub->getAchievementsTile());
    game.advance(1.0);
    EXPECT_FALSE(hub->isVisible());
    EXPECT_TRUE(lobby->getAchievementView()->isActive());
    EXPECT_TRUE(mp("showAchievements").empty());

    Lobby* again = lobbyAt(5, 5, true);
    MPPopup* second = openHub(again);
    press(second->getAchievementsTile());
    press(second->getHighscoresTile());
    game.advance(kSettle);
    // The count of 1 covers the whole test, as the logged-out press before sent nothing.
    EXPECT_EQ(mp("showAchievements").size(), 1u);
    EXPECT_EQ(mp("showLeaderboard").size(), 1u);
    EXPECT_TRUE(second->isVisible());
}

// --- cloud saves ---------------------------------------------------------------------------------------

std::vector<std::string> fieldsOf(const std::string& text) {
    // A field counts only once its bar has come: "5|7|" gives "5" and "7", while "5|7" gives just
    // "5". Empty fields are kept, so positions stay comparable.
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        out.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

// Fields the lobby writes on every entry ("leader_level", "ach_points").
constexpr size_t kLevelField = 7;
// Positions count from zero, so these are the eighth and the fourteenth field.
constexpr size_t kPointsField = 13;

// Adds what the cloud tests share: sending a snapshot the way the services do, finding the
// warning's load button, and a believable foreign save.
class HubCloudTest : public HubTest {
protected:
    // The text goes into the JSON unescaped, so it must hold no quotes or backslashes. The wait
    // lets the warning finish opening.
    void snapshot(const std::string& text) {
        game.sendHostEvent("mp", "onLoadedSnapshot", "{\"data\":\"" + text + "\"}");
        game.advance(kSettle);
    }
    // Null while there is no warning, so a test that may not get one has to check before pressing.
    Button* loadButton(MPPopup* hub) {
        DialogBase* warning = hub->getWarningDialog();
        return warning ? warning->getChildByName<Button>("button") : nullptr;
    }
    /// What a cloud save from another phone holds: this profile with other coins, xp and a cap.
    static std::string otherPhone() {
        // Built from the store at the time of the call. The nested searches find the third bar,
        // and the text is kept from that bar on: "20|0|10|7|" becomes "1234|5678|12|7|". Only the
        // first three fields change, so the number of fields stays right.
        std::string text = Storage::getForSavegame();
        const size_t third = text.find('|', text.find('|', text.find('|') + 1) + 1);
        return "1234|5678|12" + text.substr(third);
    }
};

TEST_F(HubCloudTest, TheCloudTileSendsTheProfileWithItsLeadingBlank) {
    Lobby* lobby = lobbyAt(6, 5, true);
    MPPopup* hub = openHub(lobby);
    press(hub->getCloudTile());
    // The blank belongs to the value and stands right before the first field; the next test sends
    // it back in the same place.
    const std::string expected =
        "{\"level\":\"6\", \"dataToSave\":\" " + Storage::getForSavegame() + "\"}";
    EXPECT_EQ(mp("openSnapshots"), std::vector<std::string>{expected});
}

// Follows a load from the question to the new scene. The values are checked in memory, as a whole
// text and in the save file, because a load that reaches only one of them would be lost or half
// done.
TEST_F(HubCloudTest, ALoadedSnapshotAsksThenOverwritesSaysSoAndStartsAFreshLobby) {
    Lobby* lobby = lobbyAt(6, 5, true);
    MPPopup* hub = openHub(lobby);
    const std::string cloud = otherPhone();
    // The blank that leads the value the game sent comes back with it.
    snapshot(" " + cloud);
    DialogBase* warning = hub->getWarningDialog();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->getChildByName<engine::Label>("bodytext")->getString(), MPPopup::kWarningText);

    press(loadButton(hub));
    game.frames(2);
    EXPECT_EQ(User::getCoins(), 1234);
    EXPECT_EQ(User::getXP(), 5678);
    EXPECT_EQ(User::getMaxEnergy(), 12);
    // Every field of the text; the fresh lobby then writes the level and the points as always.
    std::vector<std::string> loaded = fieldsOf(Storage::getForSavegame());
    std::vector<std::string> expected = fieldsOf(cloud);
    // Both sides are blanked at the two positions the fresh lobby rewrites, so that the comparison
    // covers the remaining fields without failing on them.
    for (const size_t own : {kLevelField, kPointsField}) loaded[own] = expected[own] = "";
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(savedInt("coins"), 1234) << "in the save file";
    EXPECT_EQ(platform("showPopupMessage"),
              std::vector<std::string>{"{\"title\":\"Erfolgreich!\", \"message\":\"Dein Spielstand wurde erfolgreich "
                                       "geladen.\"}"});
    auto* fresh = game.runningSceneAs<Lobby>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, lobby);
}

TEST_F(HubCloudTest, TheWarningsCloseButtonLeavesTheStoreAsItWasAndASecondSnapshotStacksNothing) {
    Lobby* lobby = lobbyAt(6, 5, true);
    MPPopup* hub = openHub(lobby);
    const std::string before = Storage::getForSavegame();
    snapshot(otherPhone());
    // Arrives while the first warning is still open and must not add a second dialog on top.
    snapshot(otherPhone());
    int warnings = 0;
    // Each comparison adds 0 or 1, which counts the hub's direct children with the warning's name,
    // hidden ones included.
    for (engine::Node* child : hub->getChildren()) warnings += child->getName() == MPPopup::kWarningDialogName;
    EXPECT_EQ(warnings, 1) << "one warning for two snapshots";

    game.tap(touchCentreOf(hub->getWarningDialog()->getCloseButton()));
    game.advance(kSettle);
    // The closed dialog is still reachable through its getter and merely hidden, so a null check
    // would not tell whether a warning is showing.
    EXPECT_FALSE(hub->getWarningDialog()->isVisible());
    EXPECT_EQ(Storage::getForSavegame(), before);
    // The same scene object is still running, so declining did not reload the lobby.
    EXPECT_EQ(game.runningScene(), lobby);
    EXPECT_TRUE(platform("showPopupMessage").empty());
    press(hub->getRandomTile());
    EXPECT_TRUE(lobby->getBlockscreen()->isVisible()) << "the hub is usable after the warning";
}

// The hub exists here but was never opened. A warning in it could not be seen or answered, so none
// may be created, and the game button must not stay locked behind it.
TEST_F(HubCloudTest, ASnapshotOverAClosedHubIsDroppedAndTheLobbyStaysUsable) {
    Lobby* lobby = lobbyAt(6, 5, true);
    snapshot(otherPhone());
    EXPECT_EQ(lobby->getMPPopup()->getWarningDialog(), nullptr);
    EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLocked());
}

// A bad save text with the name its test case gets. The text is a std::string because several
// cases are put together at run time.
struct HostileSnapshot {
    const char* name;
    std::string text;
};

class HostileSnapshotTest : public HubCloudTest, public ::testing::WithParamInterface<HostileSnapshot> {};

// The warning appears for a bad text too, since the text is judged only when the load button is
// pressed. The load must then refuse as a whole: no field taken over, no new scene, and one
// message that does not claim success.
TEST_P(HostileSnapshotTest, ChangesNothingAndSaysSo) {
    Lobby* lobby = lobbyAt(6, 5, true);
    MPPopup* hub = openHub(lobby);
    const std::string before = Storage::getForSavegame();
    const int coinsSaved = savedInt("coins");
    snapshot(GetParam().text);
    ASSERT_NE(loadButton(hub), nullptr);
    press(loadButton(hub));
    game.advance(kSettle);
    EXPECT_EQ(Storage::getForSavegame(), before);
    // Checked apart from the text above, since the save file could be written even if the values
    // in memory were put back.
    EXPECT_EQ(savedInt("coins"), coinsSaved);
    EXPECT_EQ(game.runningScene(), lobby) << "no fresh lobby";
    const auto popups = platform("showPopupMessage");
    ASSERT_EQ(popups.size(), 1u);
    // Only the success word is ruled out, which leaves the wording of the refusal free.
    EXPECT_EQ(popups.front().find("Erfolgreich"), std::string::npos) << popups.front();
    EXPECT_FALSE(hub->getWarningDialog()->isVisible());
}

// Each value gets its closing bar: fields(3, "0") gives "0|0|0|", and a count of 0 gives an empty
// text.
std::string fields(int n, const std::string& value) {
    std::string text;
    for (int i = 0; i < n; ++i) text += value + "|";
    return text;
}

// The number of fields in a complete save, which grows with the shop's item count. The cases below
// are measured against it, so a new field outside the items has to raise the 26.
const int kFields = 26 + ShopConfig::kItemCount;

// Most cases break one rule and keep the rest right. OneMore has 5 + (kFields - 4) = kFields + 1
// fields, while NegativeCoins and NoBerryCap have 5 + (kFields - 5) = kFields, so only the value
// can be the reason to refuse. NoFinalBar has the last value but not its bar. HugeCoins exceeds
// 2147483647, the largest 32-bit signed number. The names may hold only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, HostileSnapshotTest,
    ::testing::Values(HostileSnapshot{"Empty", ""}, HostileSnapshot{"OnlyBlanks", "   "},
                      HostileSnapshot{"Short", "5|7|"}, HostileSnapshot{"Garbled", "x" + fields(kFields, "1")},
                      HostileSnapshot{"OneMore", "20|0|10|10|0|" + fields(kFields - 4, "0")},
                      HostileSnapshot{"NoFinalBar", fields(kFields - 1, "0") + "0"},
                      HostileSnapshot{"HugeCoins", "99999999999|" + fields(kFields - 1, "0")},
                      HostileSnapshot{"NegativeCoins", "-5|0|10|10|0|" + fields(kFields - 5, "0")},
                      HostileSnapshot{"NoBerryCap", "20|0|0|10|0|" + fields(kFields - 5, "0")},
                      HostileSnapshot{"OverLong", std::string(200000, '7') + "|" + fields(kFields - 1, "0")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hubtest
