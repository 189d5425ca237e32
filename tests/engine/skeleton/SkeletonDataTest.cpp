/*
 * Feeds the skeleton loader good, odd and damaged JSON and atlas text and checks the tables it
 * builds. JSON gives bones, slots, attachments and animations, atlas text gives pages and regions,
 * and the loader ties the two together by looking up a region for an attachment. Entries refer to
 * each other by index, with -1 for none. Damage to the bones or to the JSON itself leaves an empty
 * skeleton and an error, while smaller faults drop one piece with a warning. An object comes back
 * in both cases, so callers test isValid instead of null.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/skeleton/SkeletonData.h"
#include "tests/engine/skeleton/SkeletonTestSupport.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::skeletonFixturePath;

// A file that cannot be opened gives an empty string and no error here, so a bad path shows up
// only in what the loader makes of it.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RefPtr<SkeletonData> fixtureData() {
    return SkeletonData::loadFiles(skeletonFixturePath("Fixture.json"), skeletonFixturePath("Fixture.atlas"));
}

TEST(SkeletonData, ReadsBonesSlotsAndDefaults) {
    LogCapture log;
    auto data = fixtureData();
    ASSERT_TRUE(data->isValid());
    EXPECT_EQ(log.warnings() + log.errors(), 0u) << log.joined();
    EXPECT_EQ(data->getSize(), Size(80.f, 100.f));

    const auto& bones = data->getBones();
    ASSERT_EQ(bones.size(), 2u);
    // Parents are indices into the same list and come before their children; -1 marks the root.
    EXPECT_EQ(bones[0].parent, -1);
    EXPECT_EQ(bones[0].scaleX, 1.f);
    EXPECT_EQ(bones[1].parent, 0);
    EXPECT_EQ(bones[1].x, 10.f);
    EXPECT_EQ(bones[1].y, 20.f);
    EXPECT_EQ(bones[1].length, 30.f);

    const auto& slots = data->getSlots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].name, "body");
    EXPECT_EQ(slots[1].name, "arm");
    EXPECT_EQ(slots[2].name, "eye");
    EXPECT_EQ(slots[1].bone, 1);
    EXPECT_EQ(slots[1].color, Color4B(255, 128, 0, 128));
    EXPECT_EQ(slots[0].color, Color4B::WHITE);
    EXPECT_EQ(data->getAttachments()[size_t(slots[2].attachment)].name, "eye_open");

    ASSERT_NE(data->findAnimation("wave"), nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("wave")->duration, 1.f);
    EXPECT_FLOAT_EQ(data->findAnimation("jump")->duration, 0.8f);
    EXPECT_EQ(data->findAnimation("Wave"), nullptr);
}

TEST(SkeletonData, FindsRegionsByPathOrNameOnTheirPages) {
    auto data = fixtureData();
    const auto& atlas = data->getAtlas();
    ASSERT_EQ(atlas.getPages().size(), 2u);
    EXPECT_EQ(atlas.getPages()[1].path, skeletonFixturePath("fixture_b.png"));
    ASSERT_TRUE(atlas.getPages()[1].texture);
    EXPECT_EQ(atlas.getPages()[1].texture->getPixelsWide(), 64);

    const int arm = data->findSlot("arm");
    // The attachment is called sleeve but its picture is the region sleeve_region, so a region
    // need not carry the attachment's name.
    const auto& sleeve = data->getAttachments()[size_t(data->findAttachment(arm, "sleeve"))];
    EXPECT_EQ(atlas.getRegions()[size_t(sleeve.region)].name, "sleeve_region");
    EXPECT_EQ(sleeve.page, 1);
    const auto& body = data->getAttachments()[size_t(data->findAttachment(data->findSlot("body"), "body"))];
    EXPECT_EQ(body.page, 0);
    EXPECT_EQ(data->findAttachment(arm, "eye_open"), -1) << "attachments belong to their slot";
}

TEST(SkeletonData, BuildsQuadsFromStrippedAndRotatedRegions) {
    auto data = fixtureData();
    const int eye = data->findSlot("eye");
    // eye_closed: 10 × 6 box, packed 8 × 4 at offset (1, 1), stored turned at (8, 20) on a 64² page.
    const auto& closed = data->getAttachments()[size_t(data->findAttachment(eye, "eye_closed"))];
    // The full 10 × 6 box starts at (-5, 47). The trimmed margin of 1 moves the drawn corner in to
    // (-4, 48), and the packed 8 × 4 puts the opposite one at (4, 52).
    EXPECT_FLOAT_EQ(closed.corners[0].x, -4.f);
    EXPECT_FLOAT_EQ(closed.corners[0].y, 48.f);
    EXPECT_FLOAT_EQ(closed.corners[3].x, 4.f);
    EXPECT_FLOAT_EQ(closed.corners[3].y, 52.f);
    // The picture's top-left corner is stored at the stored rectangle's bottom-left.
    EXPECT_FLOAT_EQ(closed.uvs[2].x, 8.f / 64.f);
    // Turned, the 8 × 4 picture takes up 4 × 8 on the page: x 8 to 12, y 20 to 28. Going right
    // along its top edge means going up the page at x = 8, from 28 to 20, and its bottom edge runs
    // along x = 12.
    EXPECT_FLOAT_EQ(closed.uvs[2].y, 28.f / 64.f);
    EXPECT_FLOAT_EQ(closed.uvs[3].x, 8.f / 64.f);
    EXPECT_FLOAT_EQ(closed.uvs[3].y, 20.f / 64.f);
    EXPECT_FLOAT_EQ(closed.uvs[0].x, 12.f / 64.f);
    EXPECT_FLOAT_EQ(closed.uvs[0].y, 28.f / 64.f);

    // Unrotated: v = 0 is the top row, so the bottom corners take the larger v.
    const auto& open = data->getAttachments()[size_t(data->findAttachment(eye, "eye_open"))];
    EXPECT_FLOAT_EQ(open.uvs[0].y, 28.f / 64.f);
    EXPECT_FLOAT_EQ(open.uvs[2].y, 20.f / 64.f);
    EXPECT_FLOAT_EQ(open.corners[0].x, -4.f);
    EXPECT_FLOAT_EQ(open.corners[1].x, 4.f);
}

TEST(SkeletonData, AcceptsTheObjectFormOfSkins) {
    const std::string json = R"({"skeleton": {"width": 10, "height": 20},
        "bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
        "skins": {"default": {"s": {"a": {"width": 8, "height": 8, "path": "eye_open"}, "b": {"type": "mesh"}}}}})";
    LogCapture log;
    auto data = SkeletonData::loadText(json, readFile(skeletonFixturePath("Fixture.atlas")), "", "inline", false);
    ASSERT_TRUE(data->isValid());
    // Only a is stored, at index 0; the mesh b is left out of the list and of the slot's lookup.
    ASSERT_EQ(data->getSlots()[0].attachment, 0);
    EXPECT_EQ(data->getAttachments()[0].region, data->getAtlas().findRegion("eye_open"));
    EXPECT_EQ(data->findAttachment(0, "b"), -1);
    EXPECT_TRUE(log.contains("not regions")) << "the skipped mesh is reported";
}

TEST(SkeletonData, MalformedFilesGiveAnEmptyLoggedSkeleton) {
    const struct {
        const char* what;
        const char* json;
    } cases[] = {
        {"empty text", ""},
        {"not JSON", "{\"bones\": [ {\"name\": \"root\"} "},
        {"not an object", "[1, 2, 3]"},
        {"no bones", "{\"skeleton\": {\"width\": 5, \"height\": 5}}"},
        {"bones not an array", "{\"bones\": {\"root\": {}}}"},
        {"parent after child", "{\"bones\": [{\"name\": \"a\", \"parent\": \"b\"}, {\"name\": \"b\"}]}"},
        {"bone without name", "{\"bones\": [{\"x\": 1}]}"},
        {"duplicate bone", "{\"bones\": [{\"name\": \"a\"}, {\"name\": \"a\"}]}"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        auto data = SkeletonData::loadText(c.json, "", "", c.what, false);
        EXPECT_FALSE(data->isValid()) << c.what;
        EXPECT_EQ(data->getSize(), Size::ZERO) << c.what;
        // The duplicate case has already read a valid first bone when it fails, so the loader must
        // throw away what it has gathered.
        EXPECT_TRUE(data->getBones().empty()) << c.what;
        EXPECT_TRUE(data->getSlots().empty()) << c.what;
        EXPECT_GE(log.errors(), 1u) << c.what;
    }
}

TEST(SkeletonData, DeepNestingNeitherCrashesNorCounts) {
    // Deep enough to exhaust the stack if parsing, skipping or freeing the values recursed once
    // per level.
    constexpr int kDepth = 100000;
    const std::string deep = std::string(kDepth, '[') + "{\"time\": 9}" + std::string(kDepth, ']');
    auto data = SkeletonData::loadText(
        "{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"junk\": " + deep + "}}}", "", "", "deep", false);
    ASSERT_TRUE(data->isValid());
    // The buried time of 9 is not a key of a known timeline, so it adds nothing to the length.
    EXPECT_FLOAT_EQ(data->findAnimation("a")->duration, 0.f);

    LogCapture log;
    auto unclosed = SkeletonData::loadText(std::string(kDepth, '['), "", "", "unclosed", false);
    EXPECT_FALSE(unclosed->isValid());
}

TEST(SkeletonData, SkipsBrokenPiecesWithAWarning) {
    const std::string json = R"({"skeleton": {"width": 10, "height": 20},
        "bones": [{"name": "root"}],
        "slots": [{"name": "ghost", "bone": "nobody"}, {"name": "s", "bone": "root", "attachment": "missing",
                   "color": "zzzzzzzz"}],
        "skins": [{"name": "default", "attachments": {"s": {"a": {"width": 4, "height": 4}}, "nope": {}}}],
        "animations": {"run": {"bones": {"nobody": {"rotate": [{"time": 2}]}, "root": {"rotate": [{"time": 1, "angle": 3}]}},
                               "slots": {"s": {"attachment": [{"time": 0.5, "name": "unknown"}]}}}}})";
    LogCapture log;
    auto data = SkeletonData::loadText(json, "", "", "broken", false);
    ASSERT_TRUE(data->isValid());
    ASSERT_EQ(data->getSlots().size(), 1u);
    EXPECT_EQ(data->getSlots()[0].attachment, -1);
    EXPECT_EQ(data->getSlots()[0].color, Color4B::WHITE);
    EXPECT_EQ(data->getAttachments()[0].region, -1) << "no atlas: the attachment draws nothing";
    const AnimationData* run = data->findAnimation("run");
    ASSERT_NE(run, nullptr);
    EXPECT_FLOAT_EQ(run->duration, 2.f) << "the skipped timeline still counts for the length";
    // The timeline of nobody is dropped and only the one of root is kept, yet the dropped key at 2
    // still outlasts root's key at 1 in the duration.
    ASSERT_EQ(run->bones.size(), 1u);
    ASSERT_EQ(run->attachments.size(), 1u);
    // A key with an unknown name stays in the timeline and holds -1, so its time is not lost.
    EXPECT_EQ(run->attachments[0].keys[0].attachment, -1);
    // Six causes at least: the bone of ghost, the missing attachment, the colour, the slot nope,
    // the timeline of nobody and the key name unknown.
    EXPECT_GE(log.warnings(), 6u) << log.joined();
    EXPECT_EQ(log.errors(), 0u) << log.joined();
}

TEST(SkeletonData, SharesDataPerFilePairWhileSomeoneHoldsIt) {
    const size_t before = SkeletonData::getCachedCount();
    {
        auto a = fixtureData();
        auto b = fixtureData();
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(SkeletonData::getCachedCount(), before + 1);
        // Just a and b: the cache itself adds no counted reference, which is why the entry can go
        // when both leave the scope.
        EXPECT_EQ(a->getReferenceCount(), 2u);
    }
    EXPECT_EQ(SkeletonData::getCachedCount(), before);
}

TEST(SkeletonData, MissingFilesAreLoggedAndEmpty) {
    LogCapture log;
    auto data = SkeletonData::loadFiles(skeletonFixturePath("Nothing.json"), skeletonFixturePath("Nothing.atlas"));
    EXPECT_FALSE(data->isValid());
    EXPECT_EQ(data->getSize(), Size::ZERO);
    EXPECT_TRUE(log.contains("Nothing.json")) << log.joined();
}

TEST(SkeletonAtlas, ReadsPagesRegionsAndSkipsNonsense) {
    const std::string text =
        "one.png\nsize: 128,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "a\n  rotate: false\n  xy: 1, 2\n  size: 3, 4\n  index: -1\n"
        "b\n  bounds: 5, 6, 7, 8\n  offsets: 1, 1, 9, 10\n  xy: what\n"
        "\n"
        "two.png\nsize: 32,32\n"
        "c\n  rotate: 90\n  xy: 0, 0\n  size: 2, 2\n";
    LogCapture log;
    SkeletonAtlas atlas;
    ASSERT_TRUE(atlas.parse(text, "folder", "test"));
    ASSERT_EQ(atlas.getPages().size(), 2u);
    EXPECT_EQ(atlas.getPages()[0].path, "folder/one.png");
    EXPECT_EQ(atlas.getPageWidth(0), 128.f);
    EXPECT_EQ(atlas.getPageHeight(0), 64.f);
    ASSERT_EQ(atlas.getRegions().size(), 3u);
    const AtlasRegion& a = atlas.getRegions()[size_t(atlas.findRegion("a"))];
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.originalWidth, 3) << "orig defaults to size";
    // Region b gives x, y, width and height in one bounds line and its margins and original size
    // in offsets, while a uses separate xy and size lines; both end up in the same fields.
    const AtlasRegion& b = atlas.getRegions()[size_t(atlas.findRegion("b"))];
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.originalHeight, 10);
    EXPECT_EQ(b.x, 5) << "an unreadable line changes nothing";
    const AtlasRegion& c = atlas.getRegions()[size_t(atlas.findRegion("c"))];
    EXPECT_EQ(c.page, 1);
    // rotate is kept as a flag, which a value of 90 sets.
    EXPECT_TRUE(c.rotate);
    // The one warning is for the xy line of b; the format, filter, repeat and index lines pass
    // without one.
    EXPECT_EQ(log.warnings(), 1u) << log.joined();
}

}  // namespace
}  // namespace engine
