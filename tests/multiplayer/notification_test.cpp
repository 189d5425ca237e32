// The lobby's invitation notice, as a player meets it: a new invitation pops
// it up with the sender (from level 4 on, not over the duel hub), "Mitspielen!"
// accepts with energy and opens the energy popup without, the sender's
// picture arrives over HTTP only on status 200, and an invitation that came
// while no lobby ran opens the notice half a second into the next lobby.

#include <gtest/gtest.h>

#include "engine/io/FileUtils.h"
#include "engine/net/FakeHttpTransport.h"
#include "engine/nodes/Label.h"
#include "foundation/Navi.h"
#include "multiplayer/MPNotification.h"
#include "tests/multiplayer/HubFixture.h"

namespace hubtest {
namespace {

using engine::FakeHttpTransport;

class NotificationTest : public HubTest {
protected:
    /// A new invitation as the game services announce it: one more open, then the invitation.
    void invite(const std::string& id, const std::string& icon, const std::string& name) {
        invitations(++_open);
        newInvitation(id, icon, name);
        game.advance(kSettle);
    }

private:
    int _open = 0;
};

TEST_F(NotificationTest, ANewInvitationShowsItsSenderAndMitspielenAcceptsItBehindTheWaitOverlay) {
    Lobby* lobby = lobbyAt(5, 5, true);
    // The id as the host sends it, with a quote in it: it goes back out escaped.
    invite("inv\\\"42", "", "Eichhorn Emil");
    MPNotification* notice = lobby->getMPNotification();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->getHeadline()->getString(), "Pfotenduell-Einladung");
    EXPECT_EQ(notice->getNameLabel()->getString(), "Eichhorn Emil");
    EXPECT_TRUE(notice->getChildByName(MPNotification::kVsName)->isVisible());
    EXPECT_TRUE(notice->getMysteryPicture()->isVisible());
    EXPECT_TRUE(notice->getAvatar()->isVisible());
    EXPECT_TRUE(notice->getPlayButton()->isVisible());
    const float boxHeight = notice->getSenderBox()->getContentSize().height;
    EXPECT_NEAR(notice->getFriendLabel()->getPositionY(), 0.66f * boxHeight, 0.5f);

    press(notice->getPlayButton());
    EXPECT_EQ(mp("startWithInvitation"), std::vector<std::string>{"{\"invitationId\":\"inv\\u002242\"}"});
    MPBlockscreen* overlay = lobby->getBlockscreen();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->getType(), MPBlockscreen::WAIT_FOR_MATCH);
    game.advance(kSettle);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(NotificationTest, WithoutEnergyMitspielenOpensTheEnergyPopupAndClosesWithoutARequest) {
    Lobby* lobby = lobbyAt(5, 0, true);
    invite("inv-7", "", "Emil");
    MPNotification* notice = lobby->getMPNotification();
    ASSERT_TRUE(notice->isVisible());
    press(notice->getPlayButton());
    game.advance(kSettle);
    EXPECT_TRUE(lobby->getNavi()->isEnergyPopupActive());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(mp("startWithInvitation").empty());
    EXPECT_FALSE(lobby->getBlockscreen()->isVisible());
}

TEST_F(NotificationTest, ItWaitsForLevelFourAndNeverCoversAnOpenHubButItsBackKeyClosesIt) {
    Lobby* young = lobbyAt(3, 5, true);
    invite("inv-1", "", "Emil");
    EXPECT_FALSE(young->getMPNotification()->isVisible()) << "no duels below level 4";
    vn::MultiplayerModule::reset();

    Lobby* lobby = lobbyAt(5, 5, true);
    openHub(lobby);
    invite("inv-2", "", "Fritz");
    MPNotification* notice = lobby->getMPNotification();
    EXPECT_FALSE(notice->isVisible()) << "the hub shows the invitation itself";
    EXPECT_EQ(notice->getNameLabel()->getString(), "Fritz") << "the sender is kept for later";
    game.tap(touchCentreOf(lobby->getMPPopup()->getCloseButton()));
    game.advance(kSettle);

    invite("inv-3", "", "Karla");
    ASSERT_TRUE(notice->isVisible());
    game.backKey();
    game.advance(kSettle);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(lobby->getChildByName(Lobby::kLeaveDialogName)->isVisible()) << "the back key only closed the notice";
}

TEST_F(NotificationTest, TheSendersPictureComesOnlyWithStatus200AndANamelessSenderIsCentred) {
    const std::vector<uint8_t> png = engine::FileUtils::getInstance()->getDataFromFile("mp/icon_mulitplayer_solo.png");
    ASSERT_FALSE(png.empty());
    game.http().setAnswer("https://players.example/emil.png",
                          FakeHttpTransport::Answer::reply(200, std::string(png.begin(), png.end()), 0.3));
    game.http().setAnswer("https://players.example/gone.png", FakeHttpTransport::Answer::reply(404));

    Lobby* lobby = lobbyAt(5, 5, true);
    MPNotification* notice = lobby->getMPNotification();
    engine::Node* holder = notice->getPictureHolder();
    engine::Node* placeholder = holder->getChildByName("placeholder");
    ASSERT_NE(placeholder, nullptr);

    invite("inv-1", "https://players.example/emil.png", "");
    const float boxHeight = notice->getSenderBox()->getContentSize().height;
    EXPECT_NEAR(notice->getFriendLabel()->getPositionY(), 0.5f * boxHeight, 0.5f) << "alone, in the middle";
    engine::Node* picture = holder->getChildByName(MPNotification::kPlayerIconName);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_NEAR(Utils::getScaledSizeOfNode(picture).width, holder->getContentSize().width, 0.5f);

    // The next sender's picture is gone: the placeholder again, not the last sender's face.
    notice->setEnemyData("Fritz", "https://players.example/gone.png");
    game.advance(0.5);
    EXPECT_EQ(holder->getChildByName(MPNotification::kPlayerIconName), nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_NEAR(notice->getFriendLabel()->getPositionY(), 0.66f * boxHeight, 0.5f);

    // A long name: two lines broken between its words, inside the box, under "Pfotenfreund".
    notice->setEnemyData("Frau Haselnuss von Baumkronenhausen", "");
    engine::Label* name = notice->getNameLabel();
    EXPECT_EQ(name->getLineCount(), 2);
    const engine::Rect nameBox = name->getBoundingBox();
    const engine::Rect friendBox = notice->getFriendLabel()->getBoundingBox();
    EXPECT_GE(nameBox.getMinX(), holder->getBoundingBox().getMaxX());
    EXPECT_LE(nameBox.getMaxX(), notice->getSenderBox()->getContentSize().width);
    EXPECT_GE(nameBox.getMinY(), 0.f);
    EXPECT_LE(nameBox.getMaxY(), friendBox.getMinY());

    // Too short to be an address: nothing is fetched.
    const size_t asked = game.http().getRequestedUrls().size();
    notice->setEnemyData("Karla", "x:/");
    game.advance(0.5);
    EXPECT_EQ(game.http().getRequestedUrls().size(), asked);
    EXPECT_TRUE(placeholder->isVisible());
}

TEST_F(NotificationTest, AnInvitationThatCameBeforeTheLobbyOpensTheNoticeHalfASecondInAndIsRead) {
    setProfile({.level = 5, .energy = 5});
    lobbytest::quietEntry();
    vn::MultiplayerModule::onPlatformEvent("onReceivedLoginState", "{\"state\":\"success\"}");
    vn::MultiplayerModule::onPlatformEvent("onReceivedInvitationCount", "{\"count\":2}");
    vn::MultiplayerModule::onPlatformEvent("onReceivedNewInvitation",
                                           "{\"id\":\"inv-5\",\"icon\":\"\",\"name\":\"Emil\"}");
    ASSERT_TRUE(vn::MultiplayerModule::getNewInvitation());

    Lobby* lobby = Lobby::create();
    game.director()->replaceScene(lobby);
    game.frames(2);
    game.advance(0.4);
    MPNotification* notice = lobby->getMPNotification();
    EXPECT_FALSE(notice->isVisible());
    game.advance(0.2);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(vn::MultiplayerModule::getNewInvitation()) << "the invitation is read";
    EXPECT_EQ(notice->getNameLabel()->getString(), "Emil");
}

}  // namespace
}  // namespace hubtest
