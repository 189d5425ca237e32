// The category board: ratings, plate states for owned hats and answer
// counts, sliding, the first explanation and the purchase feedback.

#include "lobby/CategoryPopup.h"
#include "lobby/CategoryProgress.h"
#include "tests/lobby/share_fixture.h"

namespace sharetest {
namespace {

// Each step needs a ratio above its bound: exactly 80 % is still "nussig",
// exactly a half "muffig", exactly 30 % "schwach" (whole numbers, so no
// rounding error decides).
TEST(ShareRatingTest, RatingStepsLieStrictlyAboveTheirBounds) {
    // The row 31/69 gives 0.31 and just clears the 30 % bound, while 3/7 gives 0.3 and does not.
    // In the last row a plain division would give -4 / -5 = 0.8 and rate as "nussig", so expecting
    // "schwach" pins down that negative counts fall to the lowest step.
    const struct {
        int right;
        int wrong;
        const char* word;
        const char* arc;
    } cases[] = {
        {0, 0, "schwach", "categoryprogress/Progress_red.png"},
        {0, 5, "schwach", "categoryprogress/Progress_red.png"},
        {2, 8, "schwach", "categoryprogress/Progress_red.png"},
        {3, 7, "schwach", "categoryprogress/Progress_red.png"},
        {31, 69, "muffig", "categoryprogress/Progress_yellow.png"},
        {1, 1, "muffig", "categoryprogress/Progress_yellow.png"},
        {51, 49, "nussig", "categoryprogress/Progress_blue.png"},
        {79, 21, "nussig", "categoryprogress/Progress_blue.png"},
        {4, 1, "nussig", "categoryprogress/Progress_blue.png"},
        {8, 2, "nussig", "categoryprogress/Progress_blue.png"},
        {81, 19, "nusstastisch", "categoryprogress/Progress_green.png"},
        {5, 0, "nusstastisch", "categoryprogress/Progress_green.png"},
        {-4, -1, "schwach", "categoryprogress/Progress_red.png"},
    };
    for (const auto& c : cases) {
        const CategoryProgress::Rating rating = CategoryProgress::getRating(c.right, c.wrong);
        EXPECT_EQ(rating.word, c.word) << c.right << "/" << c.wrong;
        EXPECT_EQ(rating.arcPicture, c.arc) << c.right << "/" << c.wrong;
    }
    EXPECT_EQ(CategoryProgress::getRating(4, 1).color, engine::Color3B(73, 186, 217));
    EXPECT_EQ(CategoryProgress::getRating(5, 0).color, engine::Color3B(37, 158, 51));
    // With no answers the sum is zero, so the ratio has to be set to 0 instead of being divided
    // out.
    EXPECT_FLOAT_EQ(CategoryProgress::getRatio(0, 0), 0.f);
    EXPECT_FLOAT_EQ(CategoryProgress::getRatio(4, 1), 0.8f);
}

// Puts a board into a running lobby and looks up plate parts by name. The tests read the node tree
// and the store, so a renamed part or key breaks them even if the screen looks the same.
class ShareBoardTest : public ShareTest {
protected:
    // The board is returned without sliding in, so its plates are still parked. The null check is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    CategoryProgress* addBoard(Lobby* lobby) {
        CategoryProgress* board = CategoryProgress::create();
        EXPECT_NE(board, nullptr);
        // The name is the first segment of tap paths such as "categoryBoard/plate2".
        lobby->addChild(board, Lobby::kAvatarZ + 1, "categoryBoard");
        return board;
    }

    // Gives null both for a plate without content and for a missing part, so a caller has to check
    // before it goes on to a child.
    static engine::Node* part(CategoryProgress* board, int c, const char* name) {
        engine::Node* content = board->getPlateContent(c);
        return content ? content->getChildByName(name) : nullptr;
    }
    // False means either absent or hidden. Where the difference matters, the tests compare part()
    // with null instead.
    static bool shows(CategoryProgress* board, int c, const char* name) {
        engine::Node* node = part(board, c, name);
        return node && node->isVisible();
    }
};

TEST_F(ShareBoardTest, PlateStatesForHatsAndAnswers) {
    // level, owned items, (category, right, wrong): plate 1's hat is item 0
    // (level 3), its time item 12, its cloth item 19.
    struct Case {
        int level;
        std::vector<int> owned;
        int right1;
        int wrong1;
        bool open1;
        bool newBadge1;
        bool cloth1;
        bool time1;
    };
    // Level 1 is below the hat's level 3, so the plate is locked. Level 3 without the hat shows
    // the new badge, and owning item 0 opens the plate. The last two rows add the cloth and then
    // the time item.
    const Case cases[] = {
        {1, {}, 0, 0, false, false, false, false},
        {3, {}, 0, 0, false, true, false, false},
        {3, {0}, 4, 1, true, false, false, false},
        {9, {0, 19}, 100, 0, true, false, true, false},
        {9, {0, 12, 19}, 1, 0, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.owned.size()) + " items");
        // setProfile only writes true for owned items and never clears one, so ownership from an
        // earlier row would stay in the store. The sets happen to grow from row to row; without
        // this reset, reordering the rows would change the results.
        for (int id : {0, 12, 19}) Storage::write(User::shopItemKey(id), false);
        setProfile(c.level, 0, c.owned);
        // Stored before the board is created, because nothing in this loop refreshes the board
        // afterwards. Category 0 gets no answers, which is why plate 0 is expected to show 0.
        setAnswers(1, c.right1, c.wrong1);
        Lobby* lobby = showLobby();
        CategoryProgress* board = addBoard(lobby);
        ASSERT_EQ(board->getPlates().size(), 8u);

        // Plate 0 is always open, here with no answers: a red, empty arc and 0.
        EXPECT_NE(part(board, 0, CategoryProgress::kProgressBgName), nullptr);
        EXPECT_EQ(textOf(part(board, 0, CategoryProgress::kPlateName)->getChildByName("label")), "0");

        EXPECT_EQ(part(board, 1, CategoryProgress::kProgressNodeName) != nullptr, c.open1);
        EXPECT_EQ(part(board, 1, CategoryProgress::kNewBadgeName) != nullptr, c.newBadge1);
        engine::Node* sign = part(board, 1, CategoryProgress::kPlateName);
        // The sign is missing exactly when the new badge is shown. This stops the test before a
        // null sign is used below; in the badge row both following blocks are skipped.
        ASSERT_EQ(sign == nullptr, c.newBadge1);
        if (!c.open1 && !c.newBadge1) {
            EXPECT_EQ(textOf(sign->getChildByName("label")), "Ab Stufe: 3");
        }
        if (c.open1) {
            auto* count = dynamic_cast<engine::Label*>(sign->getChildByName("label"));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->getString(), std::to_string(c.right1 + c.wrong1));
            // The font follows the badge height and shrinks from three digits on: 4 + 1 = 5
            // answers use 0.65 of the height, 100 + 0 use 0.45.
            const float badge = sign->getContentSize().height;
            EXPECT_NEAR(count->getFontSize(), badge * (c.right1 + c.wrong1 > 99 ? 0.45f : 0.65f), 0.01f);
        }
        EXPECT_EQ(shows(board, 1, CategoryProgress::kClothActiveName), c.cloth1);
        // A locked plate shows neither icon, so the inactive one needs an open plate as well as an
        // unowned item.
        EXPECT_EQ(shows(board, 1, CategoryProgress::kClothInactiveName), c.open1 && !c.cloth1);
        EXPECT_EQ(shows(board, 1, CategoryProgress::kTimeActiveName), c.time1);
        EXPECT_EQ(shows(board, 1, CategoryProgress::kTimeInactiveName), c.open1 && !c.time1);
        // Plates wait off screen for the slide-in.
        EXPECT_LT(board->getPlates()[1]->getPositionX(), 0.f);
        // Plate 5 comes in from the right and plate 1 from the left, hence the opposite bounds.
        EXPECT_GT(board->getPlates()[5]->getPositionX(), DISPLAY_WIDTH);
    }
}

TEST_F(ShareBoardTest, ImportedZeroIsNotOwned) {
    setProfile(5, 0);
    // The key now exists but holds the number 0. Ownership has to go by the value and not by the
    // key's presence. Level 5 is above the hat's level 3, so the category is available yet not
    // open.
    Storage::write(User::shopItemKey(0), 0);
    EXPECT_FALSE(CategoryProgress::isItemOwned(0));
    EXPECT_FALSE(CategoryProgress::isCategoryOpen(1));
    EXPECT_TRUE(CategoryProgress::isCategoryAvailable(1));
    // A stored number 1 counts as owned, just like the true that setProfile writes.
    Storage::write(User::shopItemKey(0), 1);
    EXPECT_TRUE(CategoryProgress::isCategoryOpen(1));
    EXPECT_TRUE(CategoryProgress::isCategoryOpen(0));
    // With eight plates the valid categories are 0 to 7; the neighbours on both sides must answer
    // false.
    EXPECT_FALSE(CategoryProgress::isCategoryOpen(8));
    EXPECT_FALSE(CategoryProgress::isCategoryOpen(-1));
}

TEST_F(ShareBoardTest, SlideInExplainsOnceAndPlatesWaitForTheSlide) {
    setProfile(3, 0);
    setAnswers(0, 4, 1);  // exactly 80 %: "nussig", not yet the top step
    Lobby* lobby = showLobby();
    CategoryProgress* board = addBoard(lobby);
    // Taken before the slide starts, as the reference for the half display width the plate
    // travels.
    const float parked = board->getPlates()[0]->getPositionX();

    // Active and moving must both be set by the call itself, since no frame runs before the
    // checks.
    board->slideIn();
    EXPECT_TRUE(board->isActive());
    EXPECT_TRUE(board->isMoving());
    // Taps while moving open nothing.
    board->categoryInfo(CAT_ALLGEMEIN);
    EXPECT_FALSE(board->isPopupOpen());
    game.advance(0.85);
    EXPECT_FALSE(board->isMoving());
    EXPECT_NEAR(board->getPlates()[0]->getPositionX(), parked + 0.5f * DISPLAY_WIDTH, 1.f);
    // Now 0.85 + 0.25 = 1.1 s after the start: the slide is over and the explanation is running,
    // with its stored flag already set.
    game.advance(0.25);
    EXPECT_NE(board->getPlates()[0]->getActionByTag(CategoryProgress::kPulseTag), nullptr);
    EXPECT_TRUE(Storage::read(CategoryProgress::kExplanationKey, false));
    auto* word = dynamic_cast<engine::Label*>(board->getChildByName("infoLabel0"));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->getString(), "nussig");
    // Nothing is owned in this profile, so category 3 gets a question mark and not "schwach", the
    // word that zero answers would rate.
    auto* unknown = dynamic_cast<engine::Label*>(board->getChildByName("infoLabel3"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getString(), "?");
    game.advance(2.0);
    EXPECT_EQ(board->getChildByName("infoLabel0"), nullptr);

    // A tap on a plate stops the pulse and opens the popup.
    ASSERT_TRUE(game.tap("categoryBoard/plate2"));
    game.frames(2);
    EXPECT_EQ(board->getPlates()[0]->getActionByTag(CategoryProgress::kPulseTag), nullptr);
    EXPECT_TRUE(board->isPopupOpen());
    EXPECT_EQ(board->getPopup()->getCategory(), CAT_SPORT);
    board->closePopup();
    game.advance(0.3);
    EXPECT_FALSE(board->isPopupOpen());

    board->slideOut();
    game.advance(0.5);
    EXPECT_FALSE(board->isActive());
    board->slideIn();
    // Longer than the 1.1 s after which the first slide was already pulsing, so a missing pulse
    // means that the explanation was not repeated.
    game.advance(1.2);
    EXPECT_EQ(board->getPlates()[0]->getActionByTag(CategoryProgress::kPulseTag), nullptr);
}

TEST_F(ShareBoardTest, FeedbackOnlyForItemsWithAPlate) {
    setProfile(9, 0, {0});
    Lobby* lobby = showLobby();
    CategoryProgress* board = addBoard(lobby);
    board->createView(true);
    // The baseline for the loop below. Feedback adds its picture as a child of the board, so an
    // unchanged count shows that none was started.
    const size_t children = board->getChildrenCount();
    // A face (energy), a duel shirt, a quest reward and the premium crown
    // (category 8) have no plate: nothing happens.
    for (int id : {7, 27, 37, 36, -1, 43}) {
        board->showFeedback(id);
        EXPECT_EQ(board->getChildrenCount(), children) << id;
    }
    // One past the last category; the board must ignore it instead of opening a popup.
    board->categoryInfo(static_cast<Categorys>(8));
    EXPECT_FALSE(board->isPopupOpen());

    // Cloth of category 1: the inactive icon shows until the item arrives.
    Storage::write(User::shopItemKey(19), true);
    board->createView(true);
    // The item is already stored as owned and the view rebuilt from that, so showFeedback itself
    // has to put the inactive icon back. The checks follow without a frame in between, so it must
    // do this at once.
    board->showFeedback(19);
    EXPECT_NE(board->getChildByName(CategoryProgress::kFeedbackPictureName), nullptr);
    EXPECT_TRUE(shows(board, 1, CategoryProgress::kClothInactiveName));
    EXPECT_FALSE(shows(board, 1, CategoryProgress::kClothActiveName));
    game.advance(2.3);
    EXPECT_FALSE(shows(board, 1, CategoryProgress::kClothInactiveName));
    EXPECT_TRUE(shows(board, 1, CategoryProgress::kClothActiveName));
    EXPECT_NE(board->getChildByName(CategoryProgress::kExplainTextName), nullptr);
    game.advance(5.0);
    EXPECT_EQ(board->getChildByName(CategoryProgress::kExplainTextName), nullptr);

    // A hat: the plate's parts come back as the plate shows them, one cloth
    // icon and one time icon.
    Storage::write(User::shopItemKey(1), true);
    board->createView(true);
    // Item 1 is the hat of category 2. Its plate has just been built open, and the feedback hides
    // the parts until the hat arrives.
    board->showFeedback(1);
    EXPECT_FALSE(shows(board, 2, CategoryProgress::kProgressBgName));
    game.advance(2.3);
    EXPECT_TRUE(shows(board, 2, CategoryProgress::kProgressBgName));
    // The cloth and time items of this category are not owned, so only the inactive icons may
    // return. Simply showing every hidden part again would put the active and inactive icons on
    // top of each other.
    EXPECT_TRUE(shows(board, 2, CategoryProgress::kClothInactiveName));
    EXPECT_FALSE(shows(board, 2, CategoryProgress::kClothActiveName));
    EXPECT_TRUE(shows(board, 2, CategoryProgress::kTimeInactiveName));
    EXPECT_FALSE(shows(board, 2, CategoryProgress::kTimeActiveName));
    game.advance(5.0);
}

}  // namespace
}  // namespace sharetest
