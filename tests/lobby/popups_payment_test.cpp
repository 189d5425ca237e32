// The energy popup as the bars open it: the energy page at and below the cap,
// each outcome of a rewarded video against the save file, the shown texts and
// the close button's lock, videos the popup did not ask for, the back key, and
// a duel screen's avatars.

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/LayerColor.h"
#include "foundation/Avatar.h"
#include "foundation/Storage.h"
#include "lobby/PaymentPopup.h"
#include "multiplayer/MultiplayerGame.h"
#include "tests/lobby/popups_fixture.h"

namespace popups_test {
namespace {

using engine::Vec2;

constexpr const char* kCompleted = R"({"state":"completed"})";

// The opening helpers fill navi, and openPopup() taps through it, so a test that shows its own
// bars has to assign navi before calling openPopup(). Energy is set before the tap because the
// page shown depends on it: 9 of 10 gives the video tile, 10 of 10 only the text.
class PaymentPopupTest : public PopupsTest {
protected:
    /// The lobby's bars with energy of 10 at most, the popup opened from the
    /// energy counter and its pop-in over.
    PaymentPopup* openFromBars(int energy, const std::string& type = Navi::kTypeDefault,
                               engine::Scene* scene = nullptr) {
        setEnergy(energy);
        navi = showBars(type, scene);
        return openPopup();
    }
    PaymentPopup* openInLobby(int energy) {
        setEnergy(energy);
        navi = showBarsInLobby();
        return openPopup();
    }
    // Opens the popup the way a player does, with a tap on the energy counter, then lets 0.2 s
    // pass for the pop-in. A missing popup is reported with EXPECT and returned as null, since
    // gtest's ASSERT macros cannot be used in a function that returns a value; callers therefore
    // check the pointer themselves before going on.
    PaymentPopup* openPopup() {
        harness.tap(touchCentreOf(navi->getEnergyButton()));
        harness.advance(0.2);
        auto* popup = dynamic_cast<PaymentPopup*>(navi->getEnergyPopup());
        EXPECT_NE(popup, nullptr) << "the bars did not make the energy popup";
        if (popup) {
            EXPECT_TRUE(popup->popupActive());
            // Counting starts anew here, so closeCallbacks holds the closes since this opening.
            closeCallbacks = 0;
            popup->setCloseCallback([this] { ++closeCallbacks; });
        }
        return popup;
    }

    // Null when the page has no video tile, as at the energy cap, so tests also use it to tell the
    // two pages apart.
    Button* tile(PaymentPopup* popup) const { return popup->getChildByName<Button>(PaymentPopup::kVideoButtonName); }

    // Plays the host's part: videoState("ended") delivers {"state":"ended"} and runs one frame.
    // The state is pasted into the JSON unescaped, so pass plain words only. A closing animation
    // needs more time than that frame, which the caller has to add with advance().
    void videoState(const std::string& state) {
        host.sendEvent("ads", "onReceivedVideoState", R"({"state":")" + state + R"("})");
        harness.frames(1);
    }

    // Reloads the store before reading, so the result is what reached the save file rather than
    // what is in memory. Check User::getEnergy() first where both matter, because after this call
    // it too reads the reloaded store.
    static int savedEnergy() {
        reopenStore();
        return User::getEnergy();
    }

    Navi* navi = nullptr;
    int closeCallbacks = 0;
};

TEST_F(PaymentPopupTest, BelowTheCapTheVideoTileOffersOneBerry) {
    PaymentPopup* popup = openFromBars(9);
    ASSERT_NE(popup, nullptr);
    Button* video = tile(popup);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(popup->getChildByName(PaymentPopup::kFullTextName), nullptr);
    EXPECT_EQ(textOf(popup->getHeadline()), "");
    EXPECT_EQ(popup->getLockId(), 2);
    ASSERT_NE(popup->getCloseButton(), nullptr);
    EXPECT_EQ(popup->getCloseButton()->getTouchPriority(), -3);
    EXPECT_EQ(video->getTouchPriority(), -6);

    // The tile's texts and pictures.
    engine::Node* content = video->getContent();
    std::vector<std::string> texts;
    // Only the labels directly under the content are collected, in child order, so the comparison
    // below fixes their order and number as well as their wording.
    for (engine::Node* child : content->getChildren())
        if (dynamic_cast<engine::Label*>(child)) texts.push_back(textOf(child));
    EXPECT_EQ(texts, (std::vector<std::string>{"1 Beere", "GRATIS"}));

    // The avatar stands in the upper part at 0.35 of the dialog's height.
    Avatar* avatar = popup->getAvatar();
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(avatar->isVisible());
    EXPECT_EQ(avatar->getParent(), popup);
    const float dialogHeight = popup->getDialogSize().height;
    // Skeleton height times vertical scale is the height the avatar takes up in the dialog, so the
    // check holds whatever size the skeleton has: a dialog 1000 high would need 350, give or take
    // 0.5.
    EXPECT_NEAR(avatar->getSkeletonHeight() * avatar->getScaleY(), 0.35f * dialogHeight, 0.5f);
    EXPECT_NEAR(avatar->getPositionY(), 0.55f * dialogHeight, 0.5f);
    EXPECT_NE(avatar->getMood(), Avatar::MOOD_SLEEPY);

    // The dialog lies between the bars and its fader covers the whole display.
    EXPECT_NEAR(popup->getDialogSize().width, DISPLAY_WIDTH, 0.5f);
    EXPECT_NEAR(dialogHeight, DISPLAY_HEIGHT - navi->getTopHeight() - navi->getBotHeight(), 0.5f);
    engine::LayerColor* fader = popup->getFader();
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->getParent(), popup);
    // The fader is a child of a popup that lies between the bars, so its own position says little.
    // Converted to world space, its corner has to land on the display's lower left.
    const Vec2 lowerLeft = fader->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(lowerLeft.x, 0.f, 0.5f);
    EXPECT_NEAR(lowerLeft.y, 0.f, 0.5f);
    EXPECT_EQ(fader->getOpacity(), 120);
}

TEST_F(PaymentPopupTest, AtTheCapOnlyTheTextShows) {
    PaymentPopup* popup = openFromBars(10);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(tile(popup), nullptr);
    EXPECT_EQ(textOf(popup->getChildByName(PaymentPopup::kFullTextName)),
              "Mehr Beeren-Energie ist nicht möglich!\nLeg los und löse die Rätsel!");
    EXPECT_EQ(popup->getAvatar()->getMood(), Avatar::MOOD_DEFAULT);
}

// Needs the counting lobby as the running scene, since the wake-up is seen only through its
// wakeUps counter.
TEST_F(PaymentPopupTest, AtZeroEnergyThePopupsAvatarSleepsAndACompletedVideoWakesTheLobby) {
    PaymentPopup* popup = openInLobby(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getAvatar()->getMood(), Avatar::MOOD_SLEEPY);
    harness.tap(touchCentreOf(tile(popup)));
    videoState("completed");
    EXPECT_EQ(lobby->wakeUps, 1);
    EXPECT_EQ(User::getEnergy(), 1);
    // Just one frame has run since the report, so the counter in the bars must follow the reward
    // without being rebuilt.
    EXPECT_EQ(textOf(navi->getEnergyButton()->getContent()->getChildByName("energyLabel")), "1");

}

TEST_F(PaymentPopupTest, TheSleepyLookDoesNotOutlastARefill) {
    PaymentPopup* popup = openFromBars(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getAvatar()->getMood(), Avatar::MOOD_SLEEPY);
    harness.tap(touchCentreOf(popup->getCloseButton()));
    harness.advance(0.3);
    ASSERT_FALSE(popup->popupActive());

    // Raises the energy without a video while the popup is closed. 2 is still below the cap, so
    // only the mood is expected to differ when the same popup object opens again.
    User::setEnergy(2);  // the refill clock, meanwhile
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.2);
    ASSERT_TRUE(popup->popupActive());
    EXPECT_EQ(popup->getAvatar()->getMood(), Avatar::MOOD_DEFAULT);
}

/// What each video outcome leaves behind, starting from 9 of 10.
struct Outcome {
    const char* name;
    /// Host state sent, or null: the host never answers.
    const char* state;
    // Energy expected afterwards, both in memory and in the save file.
    int energy;
    // Whether the popup is still open afterwards; if not, exactly one close callback is expected.
    bool popupOpen;
    bool unavailableMessage;
};

class VideoOutcomeTest : public PaymentPopupTest, public ::testing::WithParamInterface<Outcome> {};

// Runs once per row. For "completed", 9 becomes 10, the popup closes with one callback and no
// message is sent; for "unavailable", energy stays 9, the popup stays open and the message goes
// out.
TEST_P(VideoOutcomeTest, EnergyTextsAndCloseLock) {
    const Outcome& outcome = GetParam();
    PaymentPopup* popup = openFromBars(9);
    ASSERT_NE(popup, nullptr);
    Button* close = popup->getCloseButton();
    // Must be unlocked before the tap, or the lock seen below could not be put down to the video
    // request.
    ASSERT_FALSE(close->isLocked());

    harness.tap(touchCentreOf(tile(popup)));
    EXPECT_EQ(sent("ads", "playVideo"), (std::vector<std::string>{R"({"withSound":true})"}));
    EXPECT_TRUE(popup->isWaitingForVideo());
    EXPECT_TRUE(close->isLockedBy(PaymentPopup::kVideoLockId)) << "locked while the video is out";
    // A second tap while the video is out sends nothing more.
    harness.tap(touchCentreOf(tile(popup)));
    EXPECT_EQ(host.count("ads", "playVideo"), 1u);

    if (outcome.state) {
        videoState("started");
        EXPECT_TRUE(close->isLockedBy(PaymentPopup::kVideoLockId)) << "a start is no outcome";
        videoState(outcome.state);
    } else {
        // One second past the limit, so that the give-up has run when the results are checked.
        harness.advance(vn::AdsModule::VIDEO_GIVE_UP_SECONDS + 1.0);
    }
    harness.advance(0.3);

    EXPECT_EQ(User::getEnergy(), outcome.energy);
    EXPECT_EQ(savedEnergy(), outcome.energy) << "in the save file";
    EXPECT_EQ(popup->popupActive(), outcome.popupOpen);
    EXPECT_EQ(closeCallbacks, outcome.popupOpen ? 0 : 1);
    const std::vector<std::string> messages = sent("platform", "showMessage");
    if (outcome.unavailableMessage) {
        EXPECT_EQ(messages, (std::vector<std::string>{R"({"message":"Im Moment sind leider keine Videos verfügbar."})"}));
    } else {
        EXPECT_TRUE(messages.empty());
    }
    if (outcome.popupOpen) {
        EXPECT_FALSE(close->isLocked()) << "the player can leave again";
        harness.tap(touchCentreOf(close));
        harness.advance(0.2);
        EXPECT_FALSE(popup->popupActive());
    }
}

// The first field of each row becomes part of the test's name through the lambda below, so it must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EachOutcome, VideoOutcomeTest,
                         ::testing::Values(Outcome{"completed", "completed", 10, false, false},
                                           Outcome{"ended", "ended", 9, true, false},
                                           Outcome{"unavailable", "unavailable", 9, true, true},
                                           Outcome{"unknownState", "paused", 9, true, false},
                                           Outcome{"noAnswer", nullptr, 9, true, true}),
                         [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

// An unknown state lifts the close lock but does not end the request: the popup goes on waiting,
// and a later "completed" still pays, 9 + 1 = 10.
TEST_F(PaymentPopupTest, AfterAnUnknownStateTheRealOutcomeStillCounts) {
    PaymentPopup* popup = openFromBars(9);
    ASSERT_NE(popup, nullptr);
    harness.tap(touchCentreOf(tile(popup)));
    videoState("paused");
    EXPECT_FALSE(popup->getCloseButton()->isLocked()) << "no give-up follows, so the player may leave";
    EXPECT_TRUE(popup->isWaitingForVideo());
    videoState("completed");
    EXPECT_EQ(User::getEnergy(), 10);
}

TEST_F(PaymentPopupTest, VideoWithSoundFollowsTheMuteFlag) {
    // Written before the tap, since the request carries the flag inverted: muted true gives
    // withSound false.
    Storage::write("sound_muted", true);
    PaymentPopup* popup = openFromBars(5);
    ASSERT_NE(popup, nullptr);
    harness.tap(touchCentreOf(tile(popup)));
    EXPECT_EQ(sent("ads", "playVideo"), (std::vector<std::string>{R"({"withSound":false})"}));
}

TEST_F(PaymentPopupTest, AVideoAnotherScreenAskedForGivesNoEnergy) {
    PaymentPopup* popup = openFromBars(9);
    ASSERT_NE(popup, nullptr);

    // Another screen's video completes while the popup is open.
    vn::AdsModule::playVideo(true);
    harness.tap(touchCentreOf(tile(popup)));
    // The one request counted is the direct call above; the tap on the tile added none.
    EXPECT_EQ(host.count("ads", "playVideo"), 1u) << "the tile does not pile a request on another one";
    EXPECT_FALSE(popup->getCloseButton()->isLocked());
    videoState("completed");
    harness.advance(0.3);
    EXPECT_EQ(User::getEnergy(), 9);
    EXPECT_TRUE(popup->popupActive());
    EXPECT_EQ(closeCallbacks, 0);

    // A report without any request (a late or forged host event).
    videoState("completed");
    EXPECT_EQ(savedEnergy(), 9);
}

// The request has to fall between showing the bars and opening the popup, so the steps of
// openFromBars() are written out here.
TEST_F(PaymentPopupTest, AVideoAskedForBeforeThePopupOpenedGivesNoEnergy) {
    setEnergy(9);
    navi = showBars();
    vn::AdsModule::playVideo(true);
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.2);
    videoState("completed");
    EXPECT_EQ(User::getEnergy(), 9);
}

TEST_F(PaymentPopupTest, TheBackKeyWaitsForTheVideo) {
    PaymentPopup* popup = openFromBars(9);
    ASSERT_NE(popup, nullptr);
    harness.tap(touchCentreOf(tile(popup)));
    // The return value tells whether the key was used up, not whether the popup closed: here it is
    // true and the popup stays open.
    EXPECT_TRUE(popup->closeByBackKey()) << "the open popup takes the key";
    harness.advance(0.2);
    EXPECT_TRUE(popup->popupActive());

    videoState("ended");
    EXPECT_TRUE(popup->closeByBackKey());
    harness.advance(0.2);
    EXPECT_FALSE(popup->popupActive());
    EXPECT_FALSE(popup->closeByBackKey()) << "a closed popup leaves the key to the lobby";
}

TEST_F(PaymentPopupTest, NoScreenClosesThePopupWhileItsVideoIsOut) {
    PaymentPopup* popup = openFromBars(8);
    ASSERT_NE(popup, nullptr);
    harness.tap(touchCentreOf(tile(popup)));
    // Calls close() directly, past the locked button, to show that the popup itself refuses while
    // it waits.
    popup->close();  // as the lobby's back key does
    harness.advance(0.2);
    EXPECT_TRUE(popup->popupActive());
    EXPECT_EQ(closeCallbacks, 0);

    videoState("completed");
    harness.advance(0.2);
    EXPECT_EQ(savedEnergy(), 9);
    EXPECT_EQ(closeCallbacks, 1) << "closed once, by the reward";
    EXPECT_FALSE(popup->popupActive());
}

TEST_F(PaymentPopupTest, ReopeningRebuildsThePageForTheNewEnergy) {
    PaymentPopup* popup = openFromBars(9);
    ASSERT_NE(popup, nullptr);
    // The reward lifts 9 to the cap of 10, so the next opening has to swap the tile for the text.
    harness.tap(touchCentreOf(tile(popup)));
    videoState("completed");
    harness.advance(0.5);
    ASSERT_FALSE(popup->popupActive());

    // Opened again, this time from the counter's "+".
    ASSERT_NE(navi->getEnergyAddButton(), nullptr);
    harness.tap(touchCentreOf(navi->getEnergyAddButton()));
    harness.advance(0.2);
    EXPECT_TRUE(popup->popupActive());
    EXPECT_EQ(navi->getEnergyPopup(), popup) << "made once, reused";
    EXPECT_EQ(tile(popup), nullptr);
    EXPECT_NE(popup->getChildByName(PaymentPopup::kFullTextName), nullptr);
    int closeButtons = 0;
    // Each match adds 1. Counting the children catches a second close button left over from the
    // first page, which a lookup by name would not reveal.
    for (engine::Node* child : popup->getChildren()) closeButtons += child->getName() == DialogBase::kCloseButtonName;
    EXPECT_EQ(closeButtons, 1);
    EXPECT_EQ(popup->getChildByName(DialogBase::kFaderName), popup->getFader());
    EXPECT_EQ(popup->getAvatar()->getParent(), popup);
}

/// A duel screen with both avatars, its bars inside the result screen.
class DuelWithAvatars : public MultiplayerGame {
public:
    static DuelWithAvatars* create() { return engine::createAutoreleased<DuelWithAvatars>(); }
    // Calls the plain scene's init instead of the duel's own, so the scene holds just the two
    // avatars. They go into the inherited members behind getPlayerAvatar() and getEnemyAvatar();
    // the bars are added later by showBars().
    bool init() override {
        if (!engine::Scene::init()) return false;
        _playerAvatar = Avatar::createUserAvatar();
        _enemyAvatar = Avatar::createDefaultAvatar();
        addChild(_playerAvatar, 1);
        addChild(_enemyAvatar, 1);
        return true;
    }

protected:
    VQ_CREATABLE;
    DuelWithAvatars() = default;
};

TEST_F(PaymentPopupTest, ACompletedVideoInADuelPutsBothAvatarsInFrontAgain) {
    DuelWithAvatars* duel = DuelWithAvatars::create();
    PaymentPopup* popup = openFromBars(4, Navi::kTypeGame, duel);
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(duel->getPlayerAvatar()->getGlobalZOrder(), -1.f) << "behind the popup while it is open";
    harness.tap(touchCentreOf(tile(popup)));
    videoState("completed");
    // Checked one frame after the report, so the avatars must come forward with the reward itself
    // and not only after a closing animation.
    EXPECT_FLOAT_EQ(duel->getPlayerAvatar()->getGlobalZOrder(), 2.f);
    EXPECT_FLOAT_EQ(duel->getEnemyAvatar()->getGlobalZOrder(), 2.f);
    EXPECT_EQ(User::getEnergy(), 5);
}

TEST_F(PaymentPopupTest, TheLevelUpScreenOffersNoPopup) {
    setEnergy(3);
    navi = showBars(Navi::kTypeLevelUp, engine::Scene::create());
    // Tapped by hand because openPopup() would report a failure when no popup appears, which is
    // the expected result here.
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.2);
    EXPECT_FALSE(navi->isEnergyPopupActive());
}

}  // namespace
}  // namespace popups_test
