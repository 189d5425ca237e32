// The squirrel drawn through the headless GL renderer: each stage bare and
// dressed, side by side in one picture written to the build folder
// ("avatar_shots/avatar_stages.png") for looking at. The checks make sure that
// every figure draws, that clothes and companion change the adult's picture,
// the teen's too, and that the baby's stays the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::Image;
using engine::RefPtr;
using engine::testing::LogCapture;

constexpr int kCell = 256;
constexpr int kColumns = 3;  // baby, teen, adult
constexpr int kRows = 2;     // top: dressed, bottom: bare
/// Figure height inside a cell.
constexpr float kFigureHeight = 200.f;
constexpr float kFeetHeight = 24.f;
/// Channel difference that counts a pixel as changed.
constexpr int kChangeThreshold = 24;
/// A figure covers more than this share of its cell.
constexpr int kFigureShare = 10;
const engine::Color4B kBackdrop(200, 228, 240, 255);

struct Outfit {
    int hat, face, body, other;
};

/// Sheets of figures drawn through the game harness's headless GL (the
/// process's one context for game tests), without launching the game.
class AvatarPixelsTest : public ScreenshotTest<HarnessTest> {
protected:
    AvatarPixelsTest() : ScreenshotTest(unlaunchedHarness(), Screenshots::inBuildFolder("avatar_shots/")) {}

    void SetUp() override {
        ScreenshotTest::SetUp();
        if (IsSkipped()) return;
        setScreenGlobals(720.f, 1280.f, 320);
        if (!SHOP) SHOP = ShopConfig::create();
        Storage::init("varnokQuiz");
        game.engineHarness().runWithScene(engine::Scene::create());
    }
    void TearDown() override { engine::TextureCache::getInstance().removeAllTextures(); }

    /// A sheet of columns × rows cells on the backdrop.
    static engine::Node* sheet(int columns, int rows) {
        engine::Node* node = engine::Node::create();
        node->addChild(engine::LayerColor::create(kBackdrop, float(kCell * columns), float(kCell * rows)), -1);
        return node;
    }

    /// The figure of a level in an outfit, standing in a cell of the sheet
    /// (rows count from the bottom).
    static Avatar* addFigure(engine::Node* sheet, int level, int column, int row, const Outfit* outfit = nullptr,
                             bool companion = false) {
        Avatar* avatar = Avatar::createForLevel(level);
        EXPECT_NE(avatar, nullptr);
        if (!avatar) return nullptr;
        if (outfit) {
            avatar->hat = outfit->hat;
            avatar->face = outfit->face;
            avatar->body = outfit->body;
            avatar->other = outfit->other;
            avatar->companion = companion;
            avatar->reloadAvatar();
        }
        avatar->setScale(kFigureHeight / avatar->getSkeletonHeight());
        avatar->setPosition(float(column * kCell + kCell / 2), float(row * kCell) + kFeetHeight);
        sheet->addChild(avatar);
        return avatar;
    }

    /// Draws the sheet into a picture of its size, saved as file in the shots' folder.
    RefPtr<Image> draw(engine::Node* sheet, int columns, int rows, const std::string& file) {
        engine::RenderTexture* target = engine::RenderTexture::create(kCell * columns, kCell * rows);
        EXPECT_NE(target, nullptr);
        if (!target) return {};
        target->beginWithClear(0.f, 0.f, 0.f, 0.f);
        target->visit(sheet);
        target->end();
        std::filesystem::create_directories(shots.folder());
        EXPECT_TRUE(target->saveToFile(shots.pathOf(file)));
        return RefPtr<Image>(target->newImage());
    }

    /// Pixels of one cell that differ between two pictures.
    static int changedPixels(const Image& a, const Image& b, int column, int rowFromTop, int otherRowFromTop) {
        int changed = 0;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const uint32_t p = a.getPixel(column * kCell + x, rowFromTop * kCell + y);
                const uint32_t q = b.getPixel(column * kCell + x, otherRowFromTop * kCell + y);
                if (!engine::testing::colorNear(p, q, kChangeThreshold)) ++changed;
            }
        }
        return changed;
    }

    /// Pixels of a cell that are not the backdrop.
    static int figurePixels(const Image& image, int column, int rowFromTop) {
        const uint32_t background = pixels::of(kBackdrop);
        int n = 0;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                n += !engine::testing::colorNear(image.getPixel(column * kCell + x, rowFromTop * kCell + y), background,
                                                 kChangeThreshold);
            }
        }
        return n;
    }
};

TEST_F(AvatarPixelsTest, EachStageBareAndDressed) {
    const int levels[kColumns] = {1, 2, 4};
    const Outfit dressed{5, 8, 16, 24};
    engine::Node* figures = sheet(kColumns, kRows);
    for (int column = 0; column < kColumns; ++column) {
        // The sheet's rows count from the bottom; the dressed ones are on top.
        for (int row = 0; row < kRows; ++row) {
            Avatar* avatar = addFigure(figures, levels[column], column, row, row == 1 ? &dressed : nullptr, true);
            ASSERT_NE(avatar, nullptr);
            ASSERT_TRUE(avatar->isValid());
        }
    }
    RefPtr<Image> image = draw(figures, kColumns, kRows, "avatar_stages.png");
    ASSERT_TRUE(image);

    // Image rows run from the top: row 0 of the picture is the dressed row.
    constexpr int kDressedRow = 0;
    constexpr int kBareRow = 1;
    for (int column = 0; column < kColumns; ++column) {
        SCOPED_TRACE("level " + std::to_string(levels[column]));
        EXPECT_GT(figurePixels(*image, column, kBareRow), kCell * kCell / kFigureShare) << "the bare figure draws";
        EXPECT_GT(figurePixels(*image, column, kDressedRow), kCell * kCell / kFigureShare);
    }
    EXPECT_EQ(changedPixels(*image, *image, 0, kDressedRow, kBareRow), 0) << "the baby wears nothing";
    EXPECT_GT(changedPixels(*image, *image, 1, kDressedRow, kBareRow), 400) << "cap, shirt and glasses on the teen";
    EXPECT_GT(changedPixels(*image, *image, 2, kDressedRow, kBareRow), 1500) << "clothes and the bird on the adult";
}

TEST_F(AvatarPixelsTest, AdultOutfits) {
    // Brows with glasses, a crossed duel-reward shirt, the tail coat, the crown.
    const Outfit outfits[] = {{4, 10, 17, 26}, {0, 7, 27, 19}, {36, 38, 40, 37}, {1, 9, 35, 23}};
    constexpr int kOutfits = sizeof(outfits) / sizeof(outfits[0]);
    engine::Node* figures = sheet(kOutfits, 1);
    for (int i = 0; i < kOutfits; ++i) {
        LogCapture log;
        ASSERT_NE(addFigure(figures, 4, i, 0, &outfits[i]), nullptr);
        EXPECT_EQ(log.warnings(), 0u) << log.joined();
    }
    RefPtr<Image> image = draw(figures, kOutfits, 1, "avatar_adult_outfits.png");
    ASSERT_TRUE(image);
    for (int i = 0; i < kOutfits; ++i) EXPECT_GT(figurePixels(*image, i, 0), kCell * kCell / kFigureShare) << i;
}

}  // namespace
