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
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "tests/engine/render/render_test_support.h"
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

class AvatarPixelsTest : public engine::testing::GLPixelTest {
protected:
    void SetUp() override {
        GLPixelTest::SetUp();
        if (IsSkipped()) return;
        setScreenGlobals(720.f, 1280.f, 320);
        if (!SHOP) SHOP = ShopConfig::create();
        Storage::init("varnokQuiz");
    }
    void TearDown() override { engine::TextureCache::getInstance().removeAllTextures(); }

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

    /// Pixels of a cell that are not the background.
    static int figurePixels(const Image& image, int column, int rowFromTop, uint32_t background) {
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
    engine::Node* sheet = engine::Node::create();
    engine::LayerColor* backdrop =
        engine::LayerColor::create(engine::Color4B(200, 228, 240, 255), float(kCell * kColumns), float(kCell * kRows));
    sheet->addChild(backdrop, -1);
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            const bool dressed = row == 1;
            Avatar* avatar = Avatar::createForLevel(levels[column]);
            ASSERT_NE(avatar, nullptr);
            ASSERT_TRUE(avatar->isValid());
            if (dressed) {
                avatar->hat = 5;
                avatar->face = 8;
                avatar->body = 16;
                avatar->other = 24;
                avatar->companion = true;
                avatar->reloadAvatar();
            }
            avatar->setScale(kFigureHeight / avatar->getSkeletonHeight());
            // The sheet's rows count from the bottom; the dressed ones are on top.
            avatar->setPosition(float(column * kCell + kCell / 2), float(row * kCell) + kFeetHeight);
            sheet->addChild(avatar);
        }
    }

    engine::RenderTexture* target = engine::RenderTexture::create(kCell * kColumns, kCell * kRows);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0.f, 0.f, 0.f, 0.f);
    target->visit(sheet);
    target->end();
    RefPtr<Image> image = target->newImage();
    ASSERT_TRUE(image);

    const std::string folder = std::string(VQ_BINARY_DIR) + "/avatar_shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(target->saveToFile(folder + "/avatar_stages.png"));

    // Image rows run from the top: row 0 of the picture is the dressed row.
    constexpr int kDressedRow = 0;
    constexpr int kBareRow = 1;
    const uint32_t background = Image::rgba(200, 228, 240, 255);
    for (int column = 0; column < kColumns; ++column) {
        SCOPED_TRACE("level " + std::to_string(levels[column]));
        EXPECT_GT(figurePixels(*image, column, kBareRow, background), kCell * kCell / 10) << "the bare figure draws";
        EXPECT_GT(figurePixels(*image, column, kDressedRow, background), kCell * kCell / 10);
    }
    EXPECT_EQ(changedPixels(*image, *image, 0, kDressedRow, kBareRow), 0) << "the baby wears nothing";
    EXPECT_GT(changedPixels(*image, *image, 1, kDressedRow, kBareRow), 400) << "cap, shirt and glasses on the teen";
    EXPECT_GT(changedPixels(*image, *image, 2, kDressedRow, kBareRow), 1500) << "clothes and the bird on the adult";
}

TEST_F(AvatarPixelsTest, AdultOutfits) {
    // Brows with glasses, a crossed duel-reward shirt, the tail coat, the crown.
    struct Outfit {
        int hat, face, body, other;
    };
    const Outfit outfits[] = {{4, 10, 17, 26}, {0, 7, 27, 19}, {36, 38, 40, 37}, {1, 9, 35, 23}};
    constexpr int kOutfits = sizeof(outfits) / sizeof(outfits[0]);
    engine::Node* sheet = engine::Node::create();
    sheet->addChild(
        engine::LayerColor::create(engine::Color4B(200, 228, 240, 255), float(kCell * kOutfits), float(kCell)), -1);
    for (int i = 0; i < kOutfits; ++i) {
        LogCapture log;
        Avatar* avatar = Avatar::createForLevel(4);
        ASSERT_NE(avatar, nullptr);
        avatar->hat = outfits[i].hat;
        avatar->face = outfits[i].face;
        avatar->body = outfits[i].body;
        avatar->other = outfits[i].other;
        avatar->reloadAvatar();
        EXPECT_EQ(log.warnings(), 0u) << log.joined();
        avatar->setScale(kFigureHeight / avatar->getSkeletonHeight());
        avatar->setPosition(float(i * kCell + kCell / 2), kFeetHeight);
        sheet->addChild(avatar);
    }
    engine::RenderTexture* target = engine::RenderTexture::create(kCell * kOutfits, kCell);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0.f, 0.f, 0.f, 0.f);
    target->visit(sheet);
    target->end();
    RefPtr<Image> image = target->newImage();
    ASSERT_TRUE(image);
    const std::string folder = std::string(VQ_BINARY_DIR) + "/avatar_shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(target->saveToFile(folder + "/avatar_adult_outfits.png"));
    const uint32_t background = Image::rgba(200, 228, 240, 255);
    for (int i = 0; i < kOutfits; ++i) EXPECT_GT(figurePixels(*image, i, 0, background), kCell * kCell / 10) << i;
}

}  // namespace
