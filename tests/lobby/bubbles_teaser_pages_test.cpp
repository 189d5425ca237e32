// The teaser pages that are only words and pictures: each shows its text at
// its scale and height, the continue sign on all but the last page, and its
// pictures one frame later.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "lobby/TeaserBubble.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// One test walks through a list of pages and builds a fresh teaser for each, directly in the
// running scene and without a lobby. It turns pages by calling the teaser itself until the wanted
// step is reached, lets the late pictures arrive, and compares label and content with the row. The
// teaser is removed at the end of each row so that the next one starts alone.
struct PlainPageCase {
    int level;
    int step;
    std::string text;
    float scale;
    bool next;
    float labelY;
    size_t pictures;
};

class TeaserPagesTest : public LobbyTest {};

TEST_F(TeaserPagesTest, PlainPagesShowTheirTextSignAndPictures) {
    const std::vector<PlainPageCase> cases = {
        {2, 1, "Spiel weiter und erreiche\nStufe 3!", 1.f, false, 0.5f, 0},
        {18, 0, "Erreiche Stufe 19 und\nschalte die Lupe frei!", 1.f, false, 0.7f, 1},
        {23, 0, "Wohlig eingekuschelt rätselt es sich viel entspannter!", 0.75f, true, 0.7f, 1},
        {23, 1, "Zeit-Bonus für jede richtige Antwort!", 1.f, false, 0.7f, 4},
        {32, 0, "Trete dem legendären Club rund um Katzen-Hai, Granny Smith und Löwenzahn bei!", 0.85f, true, 0.5f,
         0},
        {36, 1, "Ab Stufe 37 winkt dieser schicke Abschlusshut!", 0.85f, true, 0.7f, 1},
        {42, 2, "Erreiche dafür Stufe 43!", 1.f, false, 0.5f, 0},
    };
    for (const PlainPageCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " page " + std::to_string(c.step));
        setProfile({.level = c.level, .energy = 5});
        engine::RefPtr<TeaserBubble> teaser(TeaserBubble::createBubble());
        game.director()->getRunningScene()->addChild(teaser.get());
        for (int step = 0; step < c.step; ++step) {
            // Turning a page normally waits for a pause; enabling the close by hand skips it, and
            // it has to be done again for each page.
            teaser->enableClose();
            ASSERT_NE(teaser->updateStep(), nullptr);
        }
        game.frames(2);
        ASSERT_EQ(teaser->getCurrentStep(), c.step);
        engine::Label* label = teaser->getLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_FLOAT_EQ(label->getScale(), c.scale);
        EXPECT_FLOAT_EQ(label->getPosition().y, c.labelY * teaser->getContentSize().height);
        engine::Node* content = teaser->getContent();
        EXPECT_EQ(content->getChildByName(TeaserBubble::kNextIconName) != nullptr, c.next);
        // The continue sign sits among the pictures and is counted with them: level 23 expects 1 +
        // 1 = 2 children on page 0 and 4 + 0 = 4 on page 1.
        EXPECT_EQ(content->getChildrenCount(), c.pictures + (c.next ? 1u : 0u));
        teaser->removeFromParent();
    }
}

}  // namespace
}  // namespace lobbytest
