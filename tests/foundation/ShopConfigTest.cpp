/*
 * Compares the shop catalogue item by item with a second, hand-written copy. A ShopConfig works
 * like a cursor: selectItem(id) loads one item into public fields, which hold until the next call.
 * The tests therefore cover both what a selection sets and what it leaves behind from the one
 * before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/ShopConfig.h"

namespace {

// One expected item. The id is not stored: it is the row's index in kCatalogue, so inserting or
// moving a row renumbers the items after it.
struct Row {
    const char* category;
    int price;
    int bonusType;
    int quizCategory;
    int threshold;
    // Three slot and attachment pairs laid flat: [0] and [1] are the first pair, [2] and [3] the
    // second, [4] and [5] the third. Unused pairs hold "none".
    const char* pairs[6];
    float previewScale;
};

// Slot names are compared exactly, including case. The table holds both "AllAccessoires" and
// "Allaccessoires", so do not unify them here alone.
constexpr const char* H = "Allheadaccessoires";
constexpr const char* E = "AllEyes";
constexpr const char* B = "AllBody";
constexpr const char* AR = "AllArmR";
constexpr const char* AL = "AllarmL";
constexpr const char* N = "none";
// Fills both halves of the first pair for the background and companion rows, which name no slot or
// attachment of their own.
constexpr const char* SP = "SPECIAL_ITEM";

// The catalogue as the shop, the avatar and the level-up screen expect it.
const Row kCatalogue[ShopConfig::kItemCount] = {
    {"hat", 90, 4, 1, 3, {H, "capadult", N, N, N, N}, 1.0f},
    {"hat", 200, 4, 2, 9, {H, "hatwalter", N, N, N, N}, 0.75f},
    {"hat", 300, 4, 3, 17, {H, "hairnerd", N, N, N, N}, 1.0f},
    {"hat", 800, 4, 7, 43, {H, "hatindie", N, N, N, N}, 1.0f},
    {"hat", 500, 4, 5, 33, {H, "hairprofessor", E, "eyebrowprofessor", N, N}, 1.0f},
    {"hat", 600, 4, 6, 37, {H, "hatdoctor", N, N, N, N}, 1.0f},
    {"hat", 400, 4, 4, 25, {H, "cylinder", N, N, N, N}, 0.75f},
    {"face", 70, 2, 0, 3, {E, "glassesadult", N, N, N, N}, 1.0f},
    {"face", 300, 2, 0, 13, {E, "glassesnerd", N, N, N, N}, 1.0f},
    {"face", 400, 2, 0, 21, {E, "glasseswalter", N, N, N, N}, 1.0f},
    {"face", 450, 2, 0, 29, {E, "monocle", N, N, N, N}, 0.7f},
    {"body", 0, 3, 0, 2, {B, "bodyred", AR, "armrred", AL, "armlred"}, 1.0f},
    {"body", 100, 3, 1, 7, {B, "bodywalter", AR, "armrwalter", AL, "armlwalter"}, 1.0f},
    {"body", 250, 3, 2, 15, {B, "bodycat", AR, "armrcat", AL, "armlcat"}, 1.0f},
    {"body", 300, 3, 3, 23, {B, "bodyblue", AR, "armrblue", AL, "armlblue"}, 1.0f},
    {"body", 450, 3, 4, 31, {B, "bodyhose", N, N, N, N}, 1.0f},
    {"body", 500, 3, 5, 39, {B, "bodypullunder", AR, "armrpullunder", AL, "armlpullunder"}, 1.0f},
    {"body", 900, 3, 6, 49, {B, "bodyprofessor", AR, "armrprofessor", AL, "armlprofessor"}, 1.0f},
    {"body", 1000, 3, 7, 51, {B, "bodydoctor", AR, "armrdoctor", AL, "armldoctor"}, 1.0f},
    {"other", 150, 1, 1, 5, {"AllAccessoires", "tablet", N, N, N, N}, 0.7f},
    {"other", 250, 1, 0, 11, {"Neckaccessoires", "fernglas", N, N, N, N}, 0.9f},
    {"other", 325, 1, 2, 19, {"AllAccessoires", "lupe", N, N, N, N}, 0.75f},
    {"other", 450, 1, 3, 27, {"Allaccessoires", "books", N, N, N, N}, 0.8f},
    {"other", 500, 1, 4, 35, {"mustache", "mustache", N, N, N, N}, 0.8f},
    {"other", 750, 1, 5, 45, {"AllAccessoires", "flaskprofessor", N, N, N, N}, 0.7f},
    {"other", 900, 1, 6, 41, {"AllAccessoires", "Abakus", N, N, N, N}, 0.7f},
    {"other", 800, 1, 7, 47, {"Allaccessoires", "globus", N, N, N, N}, 0.7f},
    {"body", 0, 5, 8, 10, {AL, "10_R", AR, "10_L", B, "10_T"}, 1.0f},
    {"body", 0, 5, 8, 50, {AL, "50_R", AR, "50_L", B, "50_T"}, 1.0f},
    {"body", 0, 5, 8, 100, {AL, "100_R", AR, "100_L", B, "100_T"}, 1.0f},
    {"body", 0, 5, 8, 150, {AL, "150_R", AR, "150_L", B, "150_T"}, 1.0f},
    {"body", 0, 5, 8, 200, {AL, "200_R", AR, "200_L", B, "200_T"}, 1.0f},
    {"body", 0, 5, 8, 300, {AL, "300_R", AR, "300_L", B, "300_T"}, 1.0f},
    {"body", 0, 5, 8, 400, {AL, "400_R", AR, "400_L", B, "400_T"}, 1.0f},
    {"body", 0, 5, 8, 500, {AL, "500_R", AR, "500_L", B, "500_T"}, 1.0f},
    {"body", 0, 5, 8, 1000, {AL, "1000_R", AR, "1000_L", B, "1000_T"}, 1.0f},
    {"hat", 0, 7, 8, 0, {H, "krone", N, N, N, N}, 1.0f},
    {"other", 0, 6, 8, 5, {"AllAccessoires", "blumenstrauss", N, N, N, N}, 1.0f},
    {"face", 0, 6, 8, 10, {E, "sommembrille", N, N, N, N}, 1.0f},
    {"background", 0, 6, 8, 20, {SP, SP, N, N, N, N}, 0.8f},
    {"body", 0, 6, 8, 30, {AL, "armlfrack", AR, "armrfrack", B, "frack"}, 1.0f},
    {"background", 0, 6, 8, 40, {SP, SP, N, N, N, N}, 0.8f},
    {"companion", 0, 6, 8, 50, {SP, SP, N, N, N, N}, 0.8f},
};

// create() returns a raw pointer that the caller owns, so it is wrapped at once and each test gets
// its own cursor.
std::unique_ptr<ShopConfig> makeShop() { return std::unique_ptr<ShopConfig>(ShopConfig::create()); }

TEST(ShopConfig, CreateGivesFortyThreeItems) {
    auto shop = makeShop();
    ASSERT_TRUE(shop);
    // The literal pins the number itself. kCatalogue is sized by kItemCount, so a larger constant
    // would still compile and pad the table with zeroed rows.
    EXPECT_EQ(shop->count, 43);
    EXPECT_EQ(shop->price, 0);
    EXPECT_EQ(shop->category, "");
}

TEST(ShopConfig, EveryItemMatchesTheCatalogue) {
    auto shop = makeShop();
    for (int id = 0; id < shop->count; ++id) {
        // Adds the id to each failure message, since the field checks alone would not tell which
        // row differs.
        SCOPED_TRACE("item " + std::to_string(id));
        const Row& row = kCatalogue[id];
        // Stops at a failed selection, because the fields would then hold a mixture that is not
        // worth comparing.
        ASSERT_TRUE(shop->selectItem(id));
        EXPECT_EQ(shop->category, row.category);
        EXPECT_EQ(shop->price, row.price);
        EXPECT_EQ(shop->bonusType, row.bonusType);
        EXPECT_EQ(shop->quizCategory, row.quizCategory);
        EXPECT_EQ(shop->unlockThreshold, row.threshold);
        EXPECT_EQ(shop->firstSlot, row.pairs[0]);
        EXPECT_EQ(shop->firstAttachment, row.pairs[1]);
        EXPECT_EQ(shop->secondSlot, row.pairs[2]);
        EXPECT_EQ(shop->secondAttachment, row.pairs[3]);
        EXPECT_EQ(shop->thirdSlot, row.pairs[4]);
        EXPECT_EQ(shop->thirdAttachment, row.pairs[5]);
        EXPECT_FLOAT_EQ(shop->previewScale, row.previewScale);
    }
}

// Item 17 (bodyprofessor) fills all three pairs and item 15 (bodyhose) only the first. Without a
// reset, the arms of 17 would still be attached to the body of 15.
TEST(ShopConfig, SelectingResetsTheUnusedPairs) {
    auto shop = makeShop();
    shop->selectItem(17);
    shop->selectItem(15);
    EXPECT_EQ(shop->firstAttachment, "bodyhose");
    EXPECT_EQ(shop->secondSlot, "none");
    EXPECT_EQ(shop->secondAttachment, "none");
    EXPECT_EQ(shop->thirdSlot, "none");
    EXPECT_EQ(shop->thirdAttachment, "none");
}

TEST(ShopConfig, AnUnknownIdKeepsThePreviousItemsKindButResetsTheRest) {
    auto shop = makeShop();
    // The last valid id is 42, so 43 is the first one past the end.
    for (const int bad : {43, -1, 1000}) {
        // Selected again in each round, because the failed call below changes the fields too.
        shop->selectItem(4);
        EXPECT_FALSE(shop->selectItem(bad));
        // Category, threshold, quiz category and bonus type are still those of item 4, so callers
        // must go by the return value and not by the fields.
        EXPECT_EQ(shop->category, "hat");
        EXPECT_EQ(shop->unlockThreshold, 33);
        EXPECT_EQ(shop->quizCategory, 5);
        EXPECT_EQ(shop->bonusType, 4);
        // Not the 500 of item 4: a failed selection replaces the price as well.
        EXPECT_EQ(shop->price, 5);
        // Item 4 had real names in both its first and second pair, so "none" here shows that the
        // pairs were cleared.
        EXPECT_EQ(shop->firstSlot, "none");
        EXPECT_EQ(shop->secondAttachment, "none");
        EXPECT_FLOAT_EQ(shop->previewScale, 1.0f);
    }
}

// Special are 5, 6 and 7, and the loop also tries the neighbours on both sides. A price of 0 does
// not decide it: "bodyred" is free too but has type 3.
TEST(ShopConfig, SpecialBonusTypes) {
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(ShopConfig::isSpecialBonus(type), type >= 5 && type <= 7) << type;
}

}  // namespace
