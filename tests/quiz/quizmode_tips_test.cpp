// The quiz mode's tips walk-through, from the first early wrong answer
// through the tips dialog to the round going on.

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "platform/AdsModule.h"
#include "quiz/Nutbar.h"
#include "quiz/TimerNode.h"
#include "quiz/TipsDialog.h"
#include "tests/quiz/quizmode_fixture.h"

namespace quizmode {
namespace {

// Follows the tips walk-through, which a player at level 3 gets once, after a wrong answer. The
// scene's hint step is the thread through the tests: the landed lock shows the first bubble, a tap
// points to the slot, the slot opens the tips dialog, and the dialog's own events lead to the end.
// While it runs the next question is held, and the end stores kTipsTutorialKey and frees it. SetUp
// prepares that player with one tip, an unseen walk-through and the combo hint out of the way, and
// tests that need another start overwrite these values.
class TipsTest : public QuizTest {
protected:
    void SetUp() override {
        User::setXP(User::getXPForLevel(3));
        ASSERT_GT(User::getLevel(), 2);
        Storage::write("tutorial_combo", true);
        Storage::write(Nutbar::kTipsTutorialKey, false);
        Storage::write(Nutbar::kTipsKey, 1);
    }
    // Taps the world position of the button's local origin, so no size is needed.
    void press(engine::Node* button) { game.tap(button->convertToWorldSpace(engine::Vec2())); }
    std::string hintText(Game1OutOf4* scene) const {
        Speechbubble* bubble = scene->getHintBubble();
        return bubble && bubble->getLabel() ? bubble->getLabel()->getString() : "<none>";
    }
};

TEST_F(TipsTest, WalkThroughFromTheWrongAnswerToTheFreeTipsThenTheRoundGoesOn) {
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    Nutbar* bar = scene->getNutbar();
    ASSERT_TRUE(bar->isEnabled()) << "tips from level 3";
    tapTile(scene, wrongTag(scene));
    game.advance(1.5);
    ASSERT_TRUE(scene->isHintTutorialRunning());
    ASSERT_NE(scene->getHintBubble(), nullptr);
    EXPECT_FALSE(scene->getHintBubble()->isVisible()) << "waits for the flying lock";
    EXPECT_NE(game.findNode(Game1OutOf4::kTipsFadeName), nullptr);
    EXPECT_TRUE(scene->hintTutorialActive());

    // The lock lands in its slot: step 0, the bubble pops in.
    game.advance(3.6);
    EXPECT_TRUE(scene->getHintBubble()->isVisible());
    EXPECT_EQ(hintText(scene), "Hm, was wohl die richtige Antwort gewesen wäre?!");
    // The counter already names the step that comes next: while the bubble of step 0 shows, it
    // reads 1.
    EXPECT_EQ(scene->getHintStep(), 1);
    EXPECT_EQ(scene->getQuestionIndex(), 1) << "the next question is there";
    EXPECT_TRUE(scene->actionsRunning()) << "but held while the walk-through runs";
    // Exactly 0 and not merely small: the held question's countdown has not begun, so the player
    // loses no time to the walk-through.
    EXPECT_FLOAT_EQ(scene->getTimer()->getCurrentTime(), 0.f);

    // A tap on the scene: the slot pulses.
    game.tap(engine::Vec2(360.f, 640.f));
    EXPECT_EQ(scene->getHintStep(), 2);
    EXPECT_EQ(hintText(scene), "Klick auf das        \n in der Nuss-Leiste!");
    EXPECT_NE(scene->getHintBubble()->getChildByName(Game1OutOf4::kTipsIconName), nullptr);
    EXPECT_TRUE(bar->isEnabled());
    // Further taps on the scene only sound; the dialog moves the steps on.
    game.advance(0.3);
    game.tap(engine::Vec2(360.f, 640.f));
    EXPECT_EQ(scene->getHintStep(), 2);

    // Pressing the slot opens the dialog and spends the one tip from SetUp at once; the checks
    // below run without any time passing.
    press(bar->getSlotButtons().at(0));
    ASSERT_TRUE(bar->dialogVisible());
    EXPECT_EQ(scene->getHintStep(), 3);
    EXPECT_EQ(hintText(scene), "Der Nuss-Tipp gibt dir die Antwort auf eine ungelöste Frage.");
    EXPECT_EQ(scene->getHintBubble()->getChildByName(Game1OutOf4::kTipsIconName), nullptr);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, -1), 0) << "the tip was spent";
    auto* answerLabel = bar->getDialog()->part(TipsDialog::kAnswerName)->getChildByName<engine::Label>("label");
    ASSERT_NE(answerLabel, nullptr);
    // Slot 0 stands for the question answered wrong, so the dialog shows the answer to question 0
    // although question 1 is already loaded. Only the first two bytes are compared.
    EXPECT_NE(answerLabel->getString().find(scene->getAnswer(0).substr(0, 2)), std::string::npos);

    // Closing at this step doesn't end the walk-through: the dialog comes back by itself with the
    // free offer, and the question stays held.
    bar->getDialog()->close();
    game.advance(0.3);
    EXPECT_EQ(scene->getHintStep(), 4);
    EXPECT_EQ(hintText(scene), "Schnapp dir 5 Gratis-Tipps!");
    ASSERT_TRUE(bar->dialogVisible()) << "opened again with the free offer";
    engine::Node* free = bar->getDialog()->part(TipsDialog::kFreeName);
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(scene->actionsRunning());

    press(free);
    game.advance(2.0);
    EXPECT_TRUE(Storage::read(Nutbar::kTipsTutorialKey, false));
    // The only tip was spent above, so the stored number is the gift alone: 0 + kFreeTips.
    EXPECT_EQ(Storage::read(Nutbar::kTipsKey, -1), TipsDialog::kFreeTips);
    EXPECT_EQ(scene->getHintBubble(), nullptr);
    EXPECT_FALSE(scene->isHintTutorialRunning());
    EXPECT_FALSE(bar->dialogVisible());
    EXPECT_EQ(game.findNode(Game1OutOf4::kTipsFadeName), nullptr);

    // The held question is free now and its countdown runs.
    EXPECT_FALSE(scene->actionsRunning());
    const float before = scene->getTimer()->getCurrentTime();
    game.advance(1.0);
    EXPECT_GT(scene->getTimer()->getCurrentTime(), before + 0.5f);
    // This answers question 1, the one that was held. It is the first right answer, so the count
    // is 1 and the index moves to 2.
    answer(scene, true);
    EXPECT_EQ(scene->getQuestionIndex(), 2);
    EXPECT_EQ(scene->getCorrect(), 1);

    // Once per player: the next wrong answer gives a tappable slot, no walk-through.
    tapTile(scene, wrongTag(scene));
    game.advance(1.5);
    EXPECT_FALSE(scene->isHintTutorialRunning());
    EXPECT_EQ(scene->getHintBubble(), nullptr);
}

// Without a tip to spend the slot's first opening offers only the purchase
// and the video; tips got there, or later, must still take the walk-through
// through each of its steps once to its end.
TEST_F(TipsTest, WithNoTipsLeftEachStepRunsOnceWhereverTheTipsComeFrom) {
    enum class Road { BoughtAtStepTwoThenTheSlotAgain, BoughtAtStepThree, VideoAtStepThree };
    // All three roads run in one game, one after another. Tips, flag, coins and the ads module are
    // therefore set back at the start of each pass, or the first pass would leave the walk-through
    // done and the later ones without it.
    for (const Road road : {Road::BoughtAtStepTwoThenTheSlotAgain, Road::BoughtAtStepThree, Road::VideoAtStepThree}) {
        SCOPED_TRACE(static_cast<int>(road));
        Storage::write(Nutbar::kTipsKey, 0);
        Storage::write(Nutbar::kTipsTutorialKey, false);
        User::setCoins(20);
        vn::AdsModule::reset();
        Game1OutOf4* scene = startOpenRound();
        ASSERT_NE(scene, nullptr);
        Nutbar* bar = scene->getNutbar();
        TipsDialog* dialog = bar->getDialog();
        tapTile(scene, wrongTag(scene));
        game.advance(5.1);
        game.tap(engine::Vec2(360.f, 640.f));
        ASSERT_EQ(scene->getHintStep(), 2) << "the slot pulses";
        game.advance(0.3);

        press(bar->getSlotButtons().at(0));
        game.advance(0.5);
        ASSERT_TRUE(bar->dialogVisible());
        // With no tips stored, the slot's first opening can reveal nothing and shows the offers
        // instead, and the walk-through has to cope with that detour.
        EXPECT_TRUE(dialog->getBuyButton()->isVisible()) << "nothing to spend: the offers";
        if (road == Road::BoughtAtStepTwoThenTheSlotAgain) {
            // Bought at the first opening, the tips close the dialog and the step goes to 3. The
            // answer is revealed only when the slot is pressed again.
            press(dialog->getBuyButton());
            game.advance(3.0);
            ASSERT_FALSE(bar->dialogVisible());
            EXPECT_EQ(scene->getHintStep(), 3);
            press(bar->getSlotButtons().at(0));
        } else {
            // The other two roads leave the first opening empty-handed. Closing it also moves the
            // step to 3, and the tips are then got in the second opening, which stays open and
            // shows the answer straight away.
            press(dialog->getCloseButton());
            game.advance(0.5);
            EXPECT_EQ(scene->getHintStep(), 3);
            press(bar->getSlotButtons().at(0));
            game.advance(0.5);
            ASSERT_TRUE(bar->dialogVisible());
            if (road == Road::BoughtAtStepThree) {
                press(dialog->getBuyButton());
                game.advance(3.0);
            } else {
                press(dialog->getVideoButton());
                // The video is played by the host, so the test sends its two reports itself:
                // started, then completed.
                game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"started\"}");
                game.sendHostEvent("ads", "onReceivedVideoState", "{\"state\":\"completed\"}");
            }
        }
        // The tip shows the answer; closing the dialog ends the walk-through.
        game.advance(0.5);
        ASSERT_TRUE(bar->dialogVisible());
        EXPECT_TRUE(bar->getRevealed().at(0));
        EXPECT_EQ(hintText(scene), "Schnapp dir 5 Gratis-Tipps!");
        // Whichever road was taken, the step is 4 here; a step that ran twice or was left out
        // would show as another number.
        EXPECT_EQ(scene->getHintStep(), 4);
        // Here closing the dialog ends the walk-through, unlike in the test above, where the
        // dialog opened again with the free offer.
        press(dialog->getCloseButton());
        game.advance(0.5);
        EXPECT_FALSE(bar->dialogVisible());
        EXPECT_EQ(scene->getHintBubble(), nullptr);
        EXPECT_FALSE(scene->isHintTutorialRunning());
        EXPECT_TRUE(Storage::read(Nutbar::kTipsTutorialKey, false));
        const int got = road == Road::VideoAtStepThree ? TipsDialog::kVideoTips : TipsDialog::kPurchaseTips;
        // The tips started at 0, so what remains is the amount from the purchase or the video less
        // the one spent on this answer.
        EXPECT_EQ(Storage::read(Nutbar::kTipsKey, -1), got - 1) << "one tip for one answer";
        // The question held behind the walk-through goes on.
        game.advance(0.5);
        EXPECT_FALSE(scene->actionsRunning());
    }
}

TEST_F(TipsTest, NoWalkThroughBelowLevelThree) {
    // SetUp has already raised the player to level 3, so the XP is taken back before the round
    // starts.
    User::setXP(0);
    ASSERT_LE(User::getLevel(), 2);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->getNutbar()->isEnabled());
    // The answer's wait of 3.56 s is long enough to tell: at level 3 the walk-through is already
    // running 1.5 s after the wrong tap.
    answer(scene, false);
    EXPECT_FALSE(scene->isHintTutorialRunning());
    EXPECT_FALSE(scene->actionsRunning());
    // The flag stays false, so the player can still get the walk-through after reaching level 3.
    EXPECT_FALSE(Storage::read(Nutbar::kTipsTutorialKey, false));
}

}  // namespace
}  // namespace quizmode
