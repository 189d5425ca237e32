// The progress bar: slots, combo, success, and the tips dialog with its
// reveal, purchase and video, in a game scene that answers the bar's tips
// questions the way the quiz mode does.

#include <string>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "platform/AdsModule.h"
#include "quiz/Nutbar.h"
#include "quiz/TimerNode.h"
#include "quiz/TipsDialog.h"
#include "tests/quiz/result_fixture.h"
#include "tests/support/KillSteps.h"

namespace resulttest {
namespace {

/// From a tap on a slot until the tips dialog's buttons take taps, and from its close until it is gone.
constexpr double kDialogOpenSeconds = 0.2;
constexpr double kDialogCloseSeconds = 0.3;

// The helpers build on start(): bar, scene and keep stay null until it has run, so each test calls
// it before it taps a slot or opens a dialog.
class NutbarTest : public gametest::GameRoundTest {
protected:
    /// A scene past its overlay, the pair open; the tips tutorial counted as done.
    TipsScene* start(bool featureOn = true) {
        Storage::write("tutorial_app_0", true);
        // With this flag unset, an early wrong answer starts the tips tutorial, which switches the
        // feature off. Tests that want that tutorial set the flag back to false after start().
        Storage::write(Nutbar::kTipsTutorialKey, true);
        scene = TipsScene::create();
        // create() returns an autoreleased scene. The reference in keep lets the raw scene pointer
        // outlive a replaceScene, and a second start() in the same test drops the previous scene
        // here.
        keep = scene;
        game.director()->replaceScene(scene);
        game.frames(2);
        game.advance(gametest::kOverlaySeconds + 0.1);
        bar = scene->getNutbar();
        bar->setFeatureEnabled(featureOn);
        return scene;
    }

    /// Taps a button at the centre of its touch zone.
    void press(engine::Node* button) { game.tap(button->convertToWorldSpace(engine::Vec2())); }
    // Slots count from 0. at() throws when the bar has no button for the slot yet, so the answer
    // for that slot has to be recorded with updateProgress first.
    void pressSlot(int slot) { press(bar->getSlotButtons().at(static_cast<size_t>(slot))); }

    /// A wrong answer in the first slot with tips in the store, and its dialog
    /// opened by a tap and settled.
    void openFirstSlotWithTips(int tips) {
        // The balance is set before the tap because opening the dialog spends a tip at once if
        // there is one. With tips = 0 the dialog opens on its offers and nothing is revealed.
        Storage::write(Nutbar::kTipsKey, tips);
        bar->updateProgress(false);
        pressSlot(0);
        game.advance(kDialogOpenSeconds);
    }

    // Closing leaves the dialog object in place: dialog() and its parts can still be queried
    // afterwards, and only bar->dialogVisible() tells that it is gone.
    void closeDialog() {
        dialog()->close();
        game.advance(kDialogCloseSeconds);
    }

    TipsDialog* dialog() const { return bar->getDialog(); }
    // This reads the part's own visibility, which can be true while the dialog itself is closed.
    // part() gives null for a part that does not exist, such as the free offer once it is used, so
    // ask only for parts that are there.
    bool shows(const char* part) const { return dialog()->part(part)->isVisible(); }
    std::string labelOf(const char* part) const {
        return dialog()->part(part)->getChildByName<engine::Label>("label")->getString();
    }

    TipsScene* scene = nullptr;
    engine::RefPtr<TipsScene> keep;
    Nutbar* bar = nullptr;
};

TEST_F(NutbarTest, FiveRightAnswersKeepTheComboAndCelebrate) {
    start(false);
    for (int i = 0; i < Nutbar::kSlots; ++i) {
        bar->updateProgress(true);
        // The count is read only after the answer's animation has had its time, so one slot is
        // finished before the next answer goes in.
        game.advance(2.3);
        EXPECT_EQ(bar->getCount(), i + 1);
    }
    EXPECT_TRUE(bar->getComboIcon()->isVisible());
    EXPECT_TRUE(bar->isSuccess());
    game.advance(0.5);
    // The return value is the length of the celebration in seconds. It is 0 when the round holds a
    // wrong answer, as the next test checks.
    EXPECT_FLOAT_EQ(bar->checkSuccessAnimation(), Nutbar::kSuccessSeconds);
    EXPECT_LT(game.findNode("_topNode")->getScaleX(), 0.01f) << "the celebration folds the board";
    bar->updateProgress(false);
    EXPECT_EQ(bar->getResults().size(), 5u) << "a sixth answer is not recorded";
}

TEST_F(NutbarTest, AWrongAnswerSendsTheComboAwayUntilReset) {
    start(false);
    bar->updateProgress(true);
    // One wrong answer is enough: the right one before it does not keep the icon, and
    // checkSuccessAnimation reports no celebration. Only reset() brings the icon back, and it
    // empties the recorded results and slot buttons as well.
    bar->updateProgress(false);
    game.advance(2.0);
    EXPECT_FALSE(bar->getComboIcon()->isVisible());
    EXPECT_FLOAT_EQ(bar->checkSuccessAnimation(), 0.f);
    bar->reset();
    EXPECT_TRUE(bar->getComboIcon()->isVisible());
    EXPECT_EQ(bar->getComboIcon()->getOpacity(), 175);
    EXPECT_TRUE(bar->getResults().empty());
    EXPECT_TRUE(bar->getSlotButtons().empty());
}

TEST_F(NutbarTest, WrongSlotsAreTappableOnlyWithTheFeature) {
    start(false);
    // The first wrong answer falls while the feature is off, so slot 0 gets neither lock icon nor
    // pulse, and a tap on it opens nothing. The second one, after the switch, lands in slot 1 and
    // gets both.
    bar->updateProgress(false);
    EXPECT_EQ(bar->getLockIcons()[0], nullptr);
    EXPECT_EQ(bar->getSlotButtons()[0]->getActionByTag(Nutbar::kPulseTag), nullptr);
    pressSlot(0);
    EXPECT_FALSE(bar->dialogVisible());

    bar->setFeatureEnabled(true);
    bar->updateProgress(false);
    ASSERT_NE(bar->getLockIcons()[1], nullptr);
    EXPECT_NE(bar->getSlotButtons()[1]->getActionByTag(Nutbar::kPulseTag), nullptr) << "it pulses until used";
}

TEST_F(NutbarTest, ATipRevealsTheQuestionAndItsAnswerOnce) {
    start();
    // One tip for two wrong slots: the first dialog spends it (1 to 0) and reveals slot 0, so slot
    // 1 must find the store empty.
    Storage::write(Nutbar::kTipsKey, 1);
    bar->updateProgress(false);
    bar->updateProgress(false);
    pressSlot(0);
    ASSERT_TRUE(bar->dialogVisible());
    // The default of -1 keeps a missing key from passing as a balance of 0.
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, -1), 0);
    EXPECT_TRUE(bar->getRevealed()[0]);
    EXPECT_TRUE(shows(TipsDialog::kQuestionName));
    EXPECT_TRUE(shows(TipsDialog::kAnswerName));
    EXPECT_FALSE(shows(TipsDialog::kBuyName));
    EXPECT_EQ(labelOf(TipsDialog::kQuestionName), "Frage 0");
    EXPECT_EQ(labelOf(TipsDialog::kAnswerName), "Antwort 0");
    EXPECT_TRUE(scene->actionsRunning()) << "the countdown waits while the dialog is open";
    closeDialog();

    // No tips left: the other slot shows the offers...
    pressSlot(1);
    EXPECT_TRUE(shows(TipsDialog::kBuyName));
    EXPECT_TRUE(shows(TipsDialog::kVideoName));
    EXPECT_FALSE(shows(TipsDialog::kAnswerName));
    closeDialog();
    // ...and the revealed one still its question and answer, for free.
    pressSlot(0);
    EXPECT_TRUE(shows(TipsDialog::kQuestionName));
    EXPECT_TRUE(shows(TipsDialog::kAnswerName));
    EXPECT_FALSE(shows(TipsDialog::kBuyName));
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, -1), 0);
}

TEST_F(NutbarTest, ClosingPutsTheCountdownBackAsItWas) {
    start();
    Storage::write(Nutbar::kTipsKey, 3);
    bar->updateProgress(false);
    TimerNode* timer = scene->getTimer();
    // This is the state closeDialog() has to restore. Without the check, a countdown already held
    // before the tap would make the next expectation pass for the wrong reason.
    ASSERT_FALSE(scene->actionsRunning());
    pressSlot(0);
    EXPECT_TRUE(scene->actionsRunning());
    closeDialog();
    EXPECT_FALSE(scene->actionsRunning()) << "an open pair runs again";
    EXPECT_FALSE(timer->isPaused());

    // Opened while the board is busy (a pair judged, its countdown held): the
    // dialog must not start the countdown, or the task times out a second time.
    scene->pauseTimer();
    // The timer has two separate holds: resume() clears the one isPaused() reports, and
    // pauseTimer() sets the one isTimerPaused() reports. Opening and closing the dialog must leave
    // this mix untouched, one hold off and the other on.
    timer->resume();
    timer->pauseTimer();
    pressSlot(0);
    closeDialog();
    EXPECT_TRUE(scene->actionsRunning());
    EXPECT_TRUE(timer->isTimerPaused());
    EXPECT_FALSE(timer->isPaused());
}

TEST_F(NutbarTest, BuyingTipsCostsFiveCoins) {
    start();
    // 7 coins minus the price of 5 leave 2. Save file and coin display must both show 2 right
    // after the press, before any time is advanced.
    User::setCoins(7);
    openFirstSlotWithTips(0);
    press(dialog()->getBuyButton());
    EXPECT_EQ(User::getCoins(), 2);
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), TipsDialog::kPurchaseTips);
    EXPECT_EQ(scene->getNavi()->getCoinsDisplayAmount(), 2);
    EXPECT_TRUE(dialog()->getBuyButton()->isLocked());
    // The dialog closes by itself in this time. The purchase only fills the store; the slot stays
    // unrevealed until it is tapped again, which takes one tip off the bought amount.
    game.advance(3.0);
    EXPECT_FALSE(bar->dialogVisible());
    EXPECT_TRUE(shows(TipsDialog::kCounterName));
    EXPECT_FALSE(bar->getRevealed()[0]) << "bought tips are spent on the next tap";

    pressSlot(0);
    game.advance(kDialogOpenSeconds);
    EXPECT_TRUE(bar->getRevealed()[0]);
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), TipsDialog::kPurchaseTips - 1);
}

TEST_F(NutbarTest, BoughtTipsAndTheirPriceAreOneSave) {
    start();
    User::setCoins(7);
    openFirstSlotWithTips(0);
    // Tips and coins are two values of one purchase. Were they saved separately, an app killed in
    // between would keep the coins spent without the tips, or the tips without the payment.
    killtest::KillSteps kill({Nutbar::kTipsKey, "coins"});
    press(dialog()->getBuyButton());
    kill.step("at the press");
    EXPECT_EQ(kill.saves(), 1);
    // The second step comes after the animation, so a late write of either value would show up
    // here as well.
    game.advance(3.0);
    kill.step("after the lights flew");
    EXPECT_TRUE(kill.neverSplit({{Nutbar::kTipsKey, TipsDialog::kPurchaseTips}, {"coins", 2}}));
}

TEST_F(NutbarTest, TooFewCoinsBuyNothing) {
    start();
    // One coin short of the price of 5. The press changes neither balance, and the button stays
    // unlocked because no purchase has begun.
    User::setCoins(4);
    openFirstSlotWithTips(0);
    press(dialog()->getBuyButton());
    EXPECT_EQ(User::getCoins(), 4);
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), 0);
    EXPECT_FALSE(dialog()->getBuyButton()->isLocked());
}

TEST_F(NutbarTest, ACompletedVideoRevealsTheAnswerAtOnce) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted);
        start();
        // The second pass of the loop must not inherit a video request from the first, since an
        // open request keeps the dialog from sending its own.
        vn::AdsModule::reset();
        Storage::write("sound_muted", muted);
        game.host().clear();
        openFirstSlotWithTips(0);
        press(dialog()->getVideoButton());
        const auto sent = game.host().commands("ads", "playVideo");
        ASSERT_EQ(sent.size(), 1u);
        // withSound is the opposite of the stored mute flag, so both passes are needed to catch a
        // fixed value.
        EXPECT_EQ(sent[0].data, muted ? "{\"withSound\":false}" : "{\"withSound\":true}");
        EXPECT_TRUE(dialog()->getBuyButton()->isLocked());
        game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"started\"}");
        game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"completed\"}");
        EXPECT_TRUE(bar->getRevealed()[0]);
        // The video credits kVideoTips and the open slot uses one of them immediately, without
        // another tap. That is the difference from a purchase, which waits for the next tap.
        EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), TipsDialog::kVideoTips - 1);
        EXPECT_TRUE(shows(TipsDialog::kAnswerName));
        EXPECT_FALSE(dialog()->getCloseButton()->isLockedBy(dialog()->getLockId()));
    }
}

TEST_F(NutbarTest, AnUnavailableVideoUnlocksAndGivesNothing) {
    start();
    vn::AdsModule::reset();
    openFirstSlotWithTips(0);
    press(dialog()->getVideoButton());
    // The host's log is emptied after the press, so the message counted below can only come from
    // the answer to the request.
    game.host().clear();
    game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"unavailable\"}");
    EXPECT_EQ(game.host().count("platform", "showMessage"), 1u);
    EXPECT_FALSE(dialog()->getBuyButton()->isLocked());
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), 0);
    // The request has to be dropped along with the lock, or the bar would go on treating a video
    // as its own.
    EXPECT_FALSE(bar->isVideoRequested());
}

TEST_F(NutbarTest, OnlyItsOwnVideoCounts) {
    start();
    vn::AdsModule::reset();
    openFirstSlotWithTips(0);
    // Somebody else's request is open: nothing is sent and the dialog stays usable.
    vn::AdsModule::playVideo(true);
    game.host().clear();
    press(dialog()->getVideoButton());
    EXPECT_EQ(game.host().count("ads", "playVideo"), 0u);
    EXPECT_FALSE(dialog()->getBuyButton()->isLocked());
    // This flag separates the bar's own request from another one. The bar hears the completed
    // event below too, but has nothing requested and so credits no tips.
    EXPECT_FALSE(bar->isVideoRequested());
    // Its result pays this bar nothing.
    game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"completed\"}");
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), 0);
    EXPECT_FALSE(bar->getRevealed()[0]);
}

TEST_F(NutbarTest, NoDialogWhileTheRoundSlidesOut) {
    start();
    Storage::write(Nutbar::kTipsKey, 2);
    bar->updateProgress(false);
    // The action stands in for the round's slide-out. No time is advanced after it starts, so it
    // is still running when openDialog is called directly, without a tap.
    engine::Action* slide = engine::MoveBy::create(0.7f, engine::Vec2(0.f, 10.f));
    slide->setTag(GameBase::kNutbarSlideTag);
    bar->runAction(slide);
    scene->markOver();
    bar->openDialog(0);
    EXPECT_FALSE(bar->dialogVisible());
    // A refused dialog must not spend a tip: the balance stays at 2.
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), 2);
}

TEST_F(NutbarTest, TheTipsTutorialStartsOnAnEarlyWrongAnswer) {
    start();
    Storage::write(Nutbar::kTipsTutorialKey, false);
    bar->updateProgress(false);
    EXPECT_EQ(scene->tutorialStarts, 1);
    EXPECT_FALSE(bar->isEnabled()) << "the tutorial switches the feature off";
    game.advance(4.0);
    // The tutorial comes in two steps: it is started together with the wrong answer, and triggered
    // only later, by which time the lock icon is visible.
    EXPECT_EQ(scene->tutorialTriggers, 1);
    EXPECT_TRUE(bar->getLockIcons()[0]->isVisible());
}

TEST_F(NutbarTest, AWrongFifthAnswerBeforeTheTutorialIsNotTappable) {
    start();
    Storage::write(Nutbar::kTipsTutorialKey, false);
    bar->setFeatureEnabled(false);
    // Four right answers fill slots 0 to 3, so the wrong one lands in slot 4, the last. It starts
    // no tutorial and gets no lock icon, although the feature is on again.
    for (int i = 0; i < 4; ++i) bar->updateProgress(true);
    bar->setFeatureEnabled(true);
    bar->updateProgress(false);
    EXPECT_EQ(bar->getLockIcons()[4], nullptr);
    EXPECT_EQ(scene->tutorialStarts, 0);
}

TEST_F(NutbarTest, TheTutorialsFreeOfferGivesFiveTips) {
    start();
    Storage::write(Nutbar::kTipsKey, 1);
    bar->updateProgress(false);
    // This tap spends the only tip and reveals slot 0. The free offer below therefore starts from
    // a balance of 0, and it hides an answer that was already revealed.
    pressSlot(0);
    closeDialog();
    scene->tutorial = true;
    bar->openDialog(0);
    game.advance(kDialogOpenSeconds);
    engine::Node* free = dialog()->part(TipsDialog::kFreeName);
    ASSERT_NE(free, nullptr);
    EXPECT_FALSE(shows(TipsDialog::kAnswerName));
    press(free);
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, 0), TipsDialog::kFreeTips);
    game.advance(2.0);
    EXPECT_FALSE(bar->dialogVisible());
    // The free offer is removed from the dialog, not just hidden, and the revealed answer is shown
    // in its place.
    EXPECT_EQ(dialog()->part(TipsDialog::kFreeName), nullptr);
    EXPECT_TRUE(shows(TipsDialog::kAnswerName));
    EXPECT_TRUE(scene->actionsRunning()) << "the tutorial, not the dialog, restarts the countdown";
}

TEST_F(NutbarTest, LeavingTheSceneRemovesOnlyTheBarsListener) {
    start();
    int heard = 0;
    auto* dispatcher = game.director()->getEventDispatcher();
    // A foreign listener on the same event the bar listens to. If the bar cleared the whole event
    // on leaving, heard would stay at 0.
    engine::EventListenerCustom* other =
        dispatcher->addCustomEventListener(vn::AdsModule::ADS_EVENT, [&heard](engine::EventCustom*) { ++heard; });
    game.director()->replaceScene(GameBase::create());
    game.frames(2);
    vn::AdsModule::playVideo(true);
    game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"ended\"}");
    EXPECT_EQ(heard, 1);
    // The callback holds a reference to the local variable heard, so it must be removed before the
    // test returns.
    dispatcher->removeEventListener(other);
}

}  // namespace
}  // namespace resulttest
