// Pictures: decoding, saving, texture sizes without a GPU, and the placeholder
// that stands in for a missing or damaged picture.

#include <gtest/gtest.h>

#include <fstream>
#include <stb_image_write.h>

#include "engine/io/FileUtils.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

// TextureCache is one instance for the whole process, so each test empties it on the way out.
// Otherwise a texture cached under a path could outlive the test that wrote the file.
class TextureTest : public EngineTest {
protected:
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }
    std::string folder() const { return harness.writablePath(); }
};

TEST_F(TextureTest, PngRoundTripKeepsSizePixelsAndAlpha) {
    // Red follows x and green follows y, so swapped axes or flipped rows change the pixels checked
    // below. At the last pixel (4, 2) this gives 4 * 50 = 200, 2 * 100 = 200 and 255 - 4 * 60 =
    // 15, so no channel wraps in its byte.
    const std::string path = writeFixturePng(folder(), "grad.png", 5, 3, [](int x, int y) {
        return Image::rgba(uint8_t(x * 50), uint8_t(y * 100), 7, uint8_t(255 - x * 60));
    });
    RefPtr<Image> image = Image::createWithFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 5);
    EXPECT_EQ(image->getHeight(), 3);
    EXPECT_EQ(image->getPixel(0, 0), Image::rgba(0, 0, 7, 255));
    EXPECT_EQ(image->getPixel(4, 2), Image::rgba(200, 200, 7, 15));
    // x = 5 is the first column past the width. It must read as 0, not as the first pixel of the
    // next row.
    EXPECT_EQ(image->getPixel(5, 0), 0u) << "outside the picture";
}

TEST_F(TextureTest, JpegDecodes) {
    std::vector<uint8_t> px(16 * 8 * 3, 0);
    // Three bytes per pixel, with no alpha: the decoded picture is expected to come back opaque.
    for (size_t i = 0; i < px.size(); i += 3) px[i] = 250;  // red
    const std::string path = folder() + "photo.jpg";
    ASSERT_TRUE(stbi_write_jpg(path.c_str(), 16, 8, 3, px.data(), 95));
    RefPtr<Image> image = Image::createWithFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 16);
    EXPECT_EQ(image->getHeight(), 8);
    // JPEG is lossy, so the tolerance is 8 per channel instead of colorNear's default of 3.
    EXPECT_TRUE(colorNear(image->getPixel(3, 3), Image::rgba(250, 0, 0, 255), 8));
}

TEST_F(TextureTest, TextureKnowsItsSizeAndPremultipliesWithoutAGpu) {
    const std::string path = writeSolidPng(folder(), "half.png", 30, 20, Image::rgba(200, 100, 50, 128));
    Texture2D* texture = TextureCache::getInstance().addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 30);
    EXPECT_EQ(texture->getPixelsHigh(), 20);
    ASSERT_NE(texture->getCpuPixels(), nullptr);
    const std::vector<uint8_t>& px = *texture->getCpuPixels();
    // Each colour is scaled by alpha / 255: 200 * 128 / 255 is about 100.4, stored as 100, and
    // likewise 100 becomes 50 and 50 becomes 25. Alpha itself stays 128.
    EXPECT_EQ(px[0], 100);
    EXPECT_EQ(px[1], 50);
    EXPECT_EQ(px[2], 25);
    EXPECT_EQ(px[3], 128);
    EXPECT_EQ(TextureCache::getInstance().addImage(path), texture) << "cached by path";

    Sprite* sprite = Sprite::create(path);
    EXPECT_EQ(sprite->getContentSize(), Size(30.f, 20.f));
}

TEST_F(TextureTest, APreloadedPictureIsTheSameTextureAsOneLoadedOnFirstUse) {
    // Alpha runs from 30 to 30 + 5 * 3 = 45, so every pixel is translucent and premultiplying
    // changes its colours. A loading route that left that step out would fail the byte comparison
    // below.
    const auto pattern = [](int x, int y) {
        return Image::rgba(uint8_t(x * 40), uint8_t(y * 60), 90, uint8_t(30 + x * y));
    };
    const std::string loaded = writeFixturePng(folder(), "loaded.png", 6, 4, pattern);
    const std::string preloaded = writeFixturePng(folder(), "preloaded.png", 6, 4, pattern);
    const std::string unused = writeFixturePng(folder(), "unused.png", 6, 4, pattern);
    TextureCache& cache = TextureCache::getInstance();

    // Four entries leave two preloads: the repeated path counts once and the absent file not at
    // all.
    cache.preload({preloaded, unused, preloaded, folder() + "not-there.png"});
    EXPECT_EQ(cache.getPreloadCount(), 2u) << "each picture once, a missing one left to addImage";
    Texture2D* fromPreload = cache.addImage(preloaded);
    Texture2D* fromFile = cache.addImage(loaded);
    // Rules out a false match: if both loads had failed, both would be the placeholder and the
    // comparisons below would still hold.
    ASSERT_NE(fromPreload, cache.getPlaceholderTexture());
    EXPECT_EQ(fromPreload->getContentSize(), fromFile->getContentSize());
    ASSERT_NE(fromPreload->getCpuPixels(), nullptr);
    EXPECT_EQ(*fromPreload->getCpuPixels(), *fromFile->getCpuPixels()) << "premultiplied alike";
    EXPECT_EQ(fromPreload->getPath(), preloaded);
    // addImage used up the preload it turned into a texture, so only the unused picture is still
    // waiting.
    EXPECT_EQ(cache.getPreloadCount(), 1u);

    // This path is already a texture by now, so the count of 1 is still the unused picture alone.
    cache.preload({preloaded});
    EXPECT_EQ(cache.getPreloadCount(), 1u) << "a cached picture is not decoded again";
    cache.discardPreloads();
    EXPECT_EQ(cache.getPreloadCount(), 0u);
    EXPECT_EQ(cache.getTextureForKey(unused), nullptr) << "a discarded preload is no texture";
    EXPECT_EQ(*cache.addImage(unused)->getCpuPixels(), *fromFile->getCpuPixels()) << "and still loads";
}

TEST_F(TextureTest, SavedImageHasAlphaAndReplacesTheFile) {
    RefPtr<Image> image = Image::create(4, 4, Image::rgba(10, 20, 30, 40));
    const std::string path = folder() + "out.png";
    { std::ofstream(path) << "old content"; }
    // The braces above close the stream first, so the old text is already on disk and the save has
    // a real file to replace.
    ASSERT_TRUE(image->saveToFile(path));
    RefPtr<Image> back = Image::createWithFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel(3, 3), Image::rgba(10, 20, 30, 40));
}

// One damaged or absent picture. The part of the name before the dot also becomes the test's
// suffix, so it must be unique in the list.
struct BadPicture {
    const char* name;
    const char* content;  // null: the file is not there
};

class BadPictureTest : public TextureTest, public ::testing::WithParamInterface<BadPicture> {
protected:
    static void expectOneWarningAndThePlaceholder(const std::string& path, const LogCapture& log);
};

TEST_P(BadPictureTest, GivesOneWarningWithThePathAndThePlaceholder) {
    const BadPicture& bad = GetParam();
    const std::string path = folder() + bad.name;
    // The choice rests on the pointer, not the length, so a string without characters still makes
    // a file. The temporary stream closes at the end of the statement, before anything loads the
    // path.
    if (bad.content) std::ofstream(path, std::ios::binary) << bad.content;

    for (const bool preloaded : {false, true}) {
        SCOPED_TRACE(preloaded ? "preloaded" : "loaded on first use");
        // The second pass uses the same path, so the failure remembered from the first must go or
        // no new warning would come. The capture is created before preload, so a warning from
        // either preloading or first use is counted.
        TextureCache::getInstance().removeAllTextures();
        LogCapture log;
        if (preloaded) TextureCache::getInstance().preload({path});
        expectOneWarningAndThePlaceholder(path, log);
    }
}

// All three nodes are made before the warnings are counted, so a count of one shows that the
// failure is remembered by path and not reported for each use.
void BadPictureTest::expectOneWarningAndThePlaceholder(const std::string& path, const LogCapture& log) {
    Sprite* first = Sprite::create(path);
    Sprite* second = Sprite::create(path);
    Scale9Sprite* slices = Scale9Sprite::create(path, Rect(10, 10, 20, 20));

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(slices, nullptr);
    EXPECT_EQ(log.warnings(), 1u) << log.joined();
    EXPECT_TRUE(log.contains(path)) << log.joined();
    Texture2D* placeholder = TextureCache::getInstance().getPlaceholderTexture();
    EXPECT_EQ(first->getTexture(), placeholder);
    EXPECT_TRUE(TextureCache::getInstance().isPlaceholder(path));
    const float side = float(TextureCache::PLACEHOLDER_SIZE);
    EXPECT_EQ(first->getContentSize(), Size(side, side));
    // Magenta and white checks, so it is plain to see on screen.
    const std::vector<uint8_t>& px = *placeholder->getCpuPixels();
    EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)), (std::vector<uint8_t>{255, 0, 255, 255}));
    // Offset in bytes of the first pixel of the second check on the top row: one check's width
    // times four bytes per pixel.
    const size_t nextCheck = size_t(TextureCache::PLACEHOLDER_CHECK) * 4;
    EXPECT_EQ((std::vector<uint8_t>(px.begin() + nextCheck, px.begin() + nextCheck + 4)),
              (std::vector<uint8_t>{255, 255, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(Pictures, BadPictureTest,
                         ::testing::Values(BadPicture{"missing.png", nullptr},
                                           BadPicture{"garbage.png", "this is not a picture at all"},
                                           BadPicture{"cut.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"},
                                           BadPicture{"empty.png", ""}),
                         [](const auto& info) {
                             // GoogleTest does not accept a dot in a test name, so "missing.png"
                             // becomes "missing".
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

TEST_F(TextureTest, DecodingRejectsOversizedHeaders) {
    // A header claiming 100000 × 100000 pixels must not make us allocate that.
    const uint8_t header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    LogCapture log;
    EXPECT_EQ(Image::createWithBytes(header, sizeof(header), "huge.png"), nullptr);
    EXPECT_EQ(log.warnings(), 1u);
}

TEST_F(TextureTest, DamagedPngDataChunksDecodeSafelyOrAreRefused) {
    // stb_image copied an empty first data chunk from a null buffer (undefined
    // behaviour that the sanitizer build stops on), and allocated whatever a
    // chunk's length claimed before looking for its bytes. An empty chunk is
    // allowed anywhere, so both pictures show; a chunk claiming a gigabyte of
    // a file of a few hundred bytes is refused.
    const std::string path = writeSolidPng(folder(), "solid.png", 4, 4, Image::rgba(10, 20, 30, 255));
    const std::vector<uint8_t> png = FileUtils::getInstance()->getDataFromFile(path);
    // 33 bytes are the signature (8) and the whole IHDR chunk (12 of framing, 13 of data). The
    // slices below need more than that.
    ASSERT_GT(png.size(), 33u);
    const size_t afterHeader = 8 + 12 + 13;  // signature, then IHDR: the data chunks follow
    // A chunk starts with a four-byte length, so its type sits at offsets 4 to 8. This confirms
    // that the splice point really is the start of the first data chunk.
    ASSERT_EQ(std::string(png.begin() + afterHeader + 4, png.begin() + afterHeader + 8), "IDAT");
    // A complete chunk with no data: length zero, type, then the CRC.
    const std::vector<uint8_t> emptyData = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    // IEND carries no data, so the closing chunk is exactly 12 bytes. Inserting before it keeps it
    // last.
    const size_t iend = png.size() - 12;

    std::vector<uint8_t> emptyFirst(png.begin(), png.begin() + afterHeader);
    emptyFirst.insert(emptyFirst.end(), emptyData.begin(), emptyData.end());
    emptyFirst.insert(emptyFirst.end(), png.begin() + afterHeader, png.end());
    std::vector<uint8_t> emptyLast(png.begin(), png.begin() + iend);
    emptyLast.insert(emptyLast.end(), emptyData.begin(), emptyData.end());
    emptyLast.insert(emptyLast.end(), png.begin() + iend, png.end());
    for (const auto* bytes : {&emptyFirst, &emptyLast}) {
        RefPtr<Image> decoded(Image::createWithBytes(bytes->data(), bytes->size(), "empty-data.png"));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->getPixel(3, 3), Image::rgba(10, 20, 30, 255));
    }

    std::vector<uint8_t> claimsAGigabyte = png;
    // This is the top byte of the big-endian length, so the chunk now claims at least 0x40000000
    // bytes, which is 1 GiB.
    claimsAGigabyte[afterHeader] = 0x40;
    LogCapture log;
    EXPECT_EQ(Image::createWithBytes(claimsAGigabyte.data(), claimsAGigabyte.size(), "huge-chunk.png"), nullptr);
    EXPECT_EQ(log.warnings(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("huge-chunk.png")) << log.joined();
}

TEST_F(TextureTest, AJpegWhoseHuffmanTableCountsMoreThan256CodesIsRefused) {
    // stb_image's decoder wrote every counted code into arrays of 256, far
    // past their end. The same picture with honest tables decodes.
    std::vector<uint8_t> jpeg;
    const std::vector<uint8_t> px(8 * 8 * 3, 200);
    // The writer may hand over its output in several pieces, so the callback appends instead of
    // assigning.
    ASSERT_TRUE(stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, 8, 8, 3, px.data(), 90));
    // The control case: it shows that the later refusal comes from the two changed bytes alone.
    RefPtr<Image> honest(Image::createWithBytes(jpeg.data(), jpeg.size(), "honest.jpg"));
    ASSERT_NE(honest, nullptr);

    size_t table = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc4) {
            table = i + 5;  // marker, length, class and id: the 16 counts follow
            break;
        }
    }
    // Zero means no marker was found; a match gives at least 5.
    ASSERT_NE(table, 0u);
    std::vector<uint8_t> overfull = jpeg;
    // The 16 counts are for code lengths 1 to 16, so these are lengths 15 and 16. Each value fits
    // its byte, but together they claim 400 codes, over the limit of 256.
    overfull[table + 14] = 200;
    overfull[table + 15] = 200;
    LogCapture log;
    EXPECT_EQ(Image::createWithBytes(overfull.data(), overfull.size(), "overfull.jpg"), nullptr);
    EXPECT_EQ(log.warnings(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("overfull.jpg")) << log.joined();
}

TEST_F(TextureTest, TexturesFromBuffersAndTargetsHaveTheirSize) {
    const std::vector<uint8_t> px(3 * 2 * 4, 255);
    Texture2D* buffer = TextureCache::createTextureWithRGBA(px.data(), 3, 2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getContentSize(), Size(3.f, 2.f));
    Texture2D* target = Texture2D::createRenderTarget(64, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isRenderTarget());
    // A render target is drawn by the GPU, so it has no pixel copy on the CPU side.
    EXPECT_EQ(target->getCpuPixels(), nullptr);
    EXPECT_EQ(target->getContentSize(), Size(64.f, 32.f));

    // A zero width and a negative one are each refused with null and one logged error, hence two.
    LogCapture log(LogLevel::Error);
    EXPECT_EQ(TextureCache::createTextureWithRGBA(px.data(), 0, 2), nullptr);
    EXPECT_EQ(Texture2D::createRenderTarget(-1, 5), nullptr);
    EXPECT_EQ(log.errors(), 2u);
}

}  // namespace
}  // namespace engine::testing
