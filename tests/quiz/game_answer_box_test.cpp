// The answer tile: its three backgrounds, its answer and right flag, line
// breaks for display only, and its home position.

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Globals.h"
#include "quiz/AnswerBox.h"
#include "tests/support/GameHarness.h"

namespace {

// Exercises the answer tile alone, with no scene or parent around it. Each test starts from a
// newly created tile that the fixture's reference keeps, drives it through its setters and
// compares what the getters, the label and the tagged background children then report.
class AnswerBoxTest : public GameTest {
protected:
    void SetUp() override {
        box = AnswerBox::create();
        ASSERT_NE(box, nullptr);
        // The tile never gets a parent here, so this reference is what holds it for the length of
        // a test.
        holder = engine::RefPtr<AnswerBox>(box);
    }

    // The state constants double as the child tags of the backgrounds. The child is used
    // unchecked, so the tag must exist.
    bool shown(int tag) const { return box->getChildByTag(tag)->isVisible(); }

    AnswerBox* box = nullptr;
    engine::RefPtr<AnswerBox> holder;
};

TEST_F(AnswerBoxTest, ShowsOnlyTheBackgroundOfItsState) {
    EXPECT_EQ(box->getContentSize(), engine::Size(0.45f * DISPLAY_WIDTH, 0.225f * DISPLAY_HEIGHT));
    struct Case {
        int state;
        bool normal, wrong, right;
    };
    // Normal comes first and last, so the way back from right (2) to normal (0) is covered too.
    for (const Case& c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
                          Case{0, true, false, false}}) {
        SCOPED_TRACE(c.state);
        box->switchState(c.state);
        EXPECT_EQ(box->getState(), c.state);
        EXPECT_EQ(shown(AnswerBox::STATE_NORMAL), c.normal);
        EXPECT_EQ(shown(AnswerBox::STATE_WRONG), c.wrong);
        EXPECT_EQ(shown(AnswerBox::STATE_RIGHT), c.right);
    }
}

TEST_F(AnswerBoxTest, AnswerWithoutFlagClearsAnEarlierRightFlag) {
    box->setAnswer("Salami", true);
    EXPECT_TRUE(box->getAnswerRight());
    EXPECT_EQ(box->getAnswer(), std::make_pair(std::string("Salami"), true));
    box->setAnswer("Pilze");
    // Leaving out the second argument means false, not "keep the old flag".
    EXPECT_FALSE(box->getAnswerRight());
    EXPECT_EQ(box->getAnswer().first, "Pilze");
}

TEST_F(AnswerBoxTest, LineBreaksAreForDisplayOnly) {
    const std::string text = "Sehr lange Ant- wort mit Trenn- stellen";
    box->setAnswer(text);
    EXPECT_EQ(box->getAnswer().first, text);
    // A break follows a hyphen plus space, and that space stays: "Ant- wort" becomes "Ant-
    // \nwort". The plain spaces in "Sehr lange" cause none.
    EXPECT_EQ(box->getLabel()->getString(), "Sehr lange Ant- \nwort mit Trenn- \nstellen");
}

TEST_F(AnswerBoxTest, InitialPositionMovesTheTile) {
    box->setInitialPosition(engine::Vec2(120.f, 340.f));
    EXPECT_EQ(box->getInitialPosition(), engine::Vec2(120.f, 340.f));
    EXPECT_EQ(box->getPosition(), engine::Vec2(120.f, 340.f));
    // Moving the tile afterwards must leave its home position alone.
    box->setPosition(engine::Vec2(0.f, 0.f));
    EXPECT_EQ(box->getInitialPosition(), engine::Vec2(120.f, 340.f));
}

}  // namespace
