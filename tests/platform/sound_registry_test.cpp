/*
 * Checks how SoundEngine turns the two metadata.csv files into its registry. The table test calls
 * parseRegistry directly on text; the fixture tests run init on files and look at the registry,
 * the preloads and the listeners it leaves. Files have to be written before init, which reads
 * them. The last test uses the baked asset pack and is skipped where its registry file does not
 * exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "platform/SoundEngine.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace vn {
namespace {

using engine::testing::LogCapture;
using Rows = std::vector<std::vector<std::string>>;

struct ParseCase {
    const char* label;
    std::string text;
    Rows rows;
    size_t warnings;
};

TEST(SoundRegistryParse, RowsAndFieldsFollowTheFileRules) {
    // Control bytes are dropped outside quotes and kept inside them, so a tab between a and b
    // vanishes in one case and stays in the other. A row without a name is skipped with a warning
    // and reading goes on. An open quote swallows the rest of the text: a;1 survives, but the
    // later row c;3 is lost.
    const ParseCase cases[] = {
        {"plain rows, no final newline", "a;100\nb;200", {{"a", "100"}, {"b", "200"}}, 0},
        {"CR LF", "a;100\r\nb;200\r\n", {{"a", "100"}, {"b", "200"}}, 0},
        {"blank lines", "\n\na;100\n\n\r\nb;5\n\n", {{"a", "100"}, {"b", "5"}}, 0},
        {"trimmed ends", " \t a;1 \n \n", {{"a", "1"}}, 0},
        {"quoted separator", "\"x;y\";100\n", {{"x;y", "100"}}, 0},
        {"quoted newline", "\"two\nlines\";7", {{"two\nlines", "7"}}, 0},
        {"doubled quote", "\"a\"\"b\";1", {{"a\"b", "1"}}, 0},
        {"control bytes outside quotes", "a\tb\x01;1\x1f\n", {{"ab", "1"}}, 0},
        {"control bytes inside quotes kept", "\"a\tb\";1", {{"a\tb", "1"}}, 0},
        {"more fields kept", "a;100;extra", {{"a", "100", "extra"}}, 0},
        {"no duration field", "a\nb;2", {{"a"}, {"b", "2"}}, 0},
        {"no name", ";100\nb;2", {{"b", "2"}}, 1},
        {"unterminated quote", "a;1\n\"open;2\nc;3", {{"a", "1"}}, 1},
        {"empty text", "", {}, 0},
        {"only blanks", " \r\n\t\n", {}, 0},
    };
    for (const ParseCase& c : cases) {
        LogCapture log;
        EXPECT_EQ(SoundEngine::parseRegistry(c.text, "test.csv"), c.rows) << c.label;
        EXPECT_EQ(log.warnings(), c.warnings) << c.label << "\n" << log.joined();
    }
}

/// Registry files in the harness's temporary folder, which is also the asset root.
class SoundRegistryTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine::AudioEngine::reset();
        engine::FileUtils::getInstance()->setSearchRoot(harness.writablePath());
    }
    void TearDown() override {
        SoundEngine::deinit();
        engine::AudioEngine::reset();
    }

    // The path needs a folder part, as the text before the first slash is created as a directory:
    // sounds/a.ogg makes sounds. A failed write marks the test as failed but ends just this
    // helper, so the caller runs on.
    void write(const std::string& path, const std::string& text) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->createDirectory(path.substr(0, path.find('/')));
        ASSERT_TRUE(files->writeStringToFile(text, path));
    }
};

TEST_F(SoundRegistryTest, DurationsAndKindsComeFromBothFiles) {
    write("music/metadata.csv", "game_loop;28800\nshared;100\n");
    // The name shared stands in both files and the row here wins: it becomes an effect of 0.25 s,
    // not music of 0.1 s.
    write("sounds/metadata.csv",
          "popup_open;170\r\n"
          "shared;250\r\n"
          "no_duration\r\n"
          "not_a_number;abc\r\n"
          "negative;-40\r\n"
          "huge;99999999999999999999\r\n"
          "padded; 300 ;x\r\n");
    LogCapture log;
    SoundEngine::init();
    size_t rowWarnings = 0;
    // Counts just the lines that name this file followed by a colon. No sound files exist in this
    // test, and reports about them must not be mixed in.
    for (const auto& line : log.lines()) rowWarnings += line.text.find("sounds/metadata.csv:") != std::string::npos;
    EXPECT_EQ(rowWarnings, 3u) << log.joined();

    struct Expect {
        const char* name;
        bool isMusic;
        float duration;
    };
    // A duration that cannot be read still leaves the sound registered, with length 0. For padded,
    // the blanks around 300 and the third field are ignored, which gives 0.3 s.
    const Expect expected[] = {
        {"game_loop", true, 28.8f},   {"popup_open", false, 0.17f}, {"shared", false, 0.25f},
        {"no_duration", false, 0.f},  {"not_a_number", false, 0.f}, {"negative", false, 0.f},
        {"padded", false, 0.3f},
    };
    const auto& registry = SoundEngine::getRegisteredSounds();
    for (const Expect& e : expected) {
        auto it = registry.find(e.name);
        ASSERT_NE(it, registry.end()) << e.name;
        EXPECT_EQ(it->second.isMusic, e.isMusic) << e.name;
        EXPECT_FLOAT_EQ(SoundEngine::getDuration(e.name), e.duration) << e.name;
    }
    EXPECT_GT(SoundEngine::getDuration("huge"), 0.f) << "an overlong number is clamped, not undefined";
    EXPECT_EQ(SoundEngine::getDuration("unknown"), 0.f);
    // Nine rows were written, and shared takes two of them.
    EXPECT_EQ(registry.size(), 8u);
}

TEST_F(SoundRegistryTest, EffectsArePreloadedAndMusicIsNot) {
    write("music/metadata.csv", "game_loop;28800");
    write("sounds/metadata.csv", "a;100\nb;100");
    for (const char* file : {"music/game_loop.ogg", "sounds/a.ogg", "sounds/b.ogg"}) write(file, "ogg");
    SoundEngine::init();
    engine::NullAudioBackend* audio = engine::AudioEngine::getNullBackend();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->isPreloaded("sounds/a.ogg"));
    EXPECT_TRUE(audio->isPreloaded("sounds/b.ogg"));
    // Two entries for three registered sounds: the music adds none.
    EXPECT_EQ(audio->entriesOf(engine::AudioRecordEntry::Kind::PreloadEffect).size(), 2u);
}

TEST_F(SoundRegistryTest, MissingRegistryFilesRegisterNothing) {
    SoundEngine::init();
    EXPECT_TRUE(SoundEngine::getRegisteredSounds().empty());
    EXPECT_EQ(SoundEngine::play("game_loop", true, 0.25f), SoundEngine::INVALID_ID);
}

TEST_F(SoundRegistryTest, ASecondInitStartsOverWithOneSetOfListeners) {
    write("sounds/metadata.csv", "a;100");
    SoundEngine::init();
    write("sounds/metadata.csv", "b;100");
    // There is no deinit in between, so init has to drop the old registry and listeners itself, or
    // a would remain and the listener count would be 2.
    SoundEngine::init();
    EXPECT_EQ(SoundEngine::getRegisteredSounds().count("a"), 0u);
    EXPECT_EQ(SoundEngine::getRegisteredSounds().count("b"), 1u);
    auto* dispatcher = harness.director()->getEventDispatcher();
    EXPECT_EQ(dispatcher->getListenerCount(SoundEngine::EVENT_APPLICATION), 1u);
    SoundEngine::deinit();
    EXPECT_EQ(dispatcher->getListenerCount(SoundEngine::EVENT_APPLICATION), 0u);
}

TEST_F(SoundRegistryTest, TheBakedPackRegistersEverySoundItShips) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchRoot(VQ_ASSET_DIR);
    if (!files->isFileExist("sounds/metadata.csv")) GTEST_SKIP() << "no baked asset pack at " << VQ_ASSET_DIR;
    LogCapture log;
    SoundEngine::init();
    // An effect whose file is missing is reported at preload, so this also checks that the
    // registered effects have their files.
    EXPECT_EQ(log.warnings(), 0u) << log.joined();
    const auto& registry = SoundEngine::getRegisteredSounds();
    ASSERT_EQ(registry.count("game_loop"), 1u);
    EXPECT_TRUE(registry.at("game_loop").isMusic);
    for (const char* effect : {"button_positive", "popup_open", "game_nut", "speechbubble", "booster_touch",
                               "settings_button", "timer_app_0", "tutorial_sleep"}) {
        ASSERT_EQ(registry.count(effect), 1u) << effect;
        EXPECT_FALSE(registry.at(effect).isMusic) << effect;
        // Unreadable durations are registered as 0, so this finds a bad number in the pack.
        EXPECT_GT(registry.at(effect).duration, 0.f) << effect;
    }
}

}  // namespace
}  // namespace vn
