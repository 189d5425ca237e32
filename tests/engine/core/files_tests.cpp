/*
 * Checks reading, writing and name lookup in the file layer against real files in the harness's
 * writable folder. Set-up and checks go through the standard library where possible, so a fault in
 * the code under test cannot hide itself. Refused or failed calls return false or an empty value
 * and leave a log entry, and captured logs are counted alongside the results. The tests cover
 * replacing files, links, a pipe, and plist maps written out and read back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::EngineTest {
protected:
    FileUtils* files() { return FileUtils::getInstance(); }
    // The name is appended as it is, so this relies on the writable path ending in a separator.
    std::string path(const std::string& name) { return harness.writablePath() + name; }
    // Reads the bytes straight from disk, without going through FileUtils. A missing file gives an
    // empty string.
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FilesTest, AssetNamesResolveUnderTheRootAndMayNotLeaveIt) {
    testing::LogCapture log;
    files()->setSearchRoot("/assets/root/");
    EXPECT_EQ(files()->fullPathForFilename("ui/a.png"), "/assets/root/ui/a.png");
    EXPECT_EQ(files()->fullPathForFilename("/abs/b.png"), "/abs/b.png");
    EXPECT_EQ(files()->fullPathForFilename("ui/../../etc/passwd"), "");
    EXPECT_EQ(files()->fullPathForFilename("../x"), "");
    // Only a whole ".." between separators counts as a step upwards; a name that merely begins
    // with two dots is ordinary. An absolute path is returned unchanged, so the two warnings
    // belong to the two names that climb out of the root.
    EXPECT_EQ(files()->fullPathForFilename("ui/..hidden/ok.png"), "/assets/root/ui/..hidden/ok.png");
    EXPECT_EQ(log.warnings(), 2u);
}

TEST_F(FilesTest, WritesReplaceAtomicallyAndReadBack) {
    ASSERT_TRUE(files()->writeStringToFile("first", path("save.txt")));
    // The relative name resolves to the same file as the full path above, so this write replaces
    // the first.
    ASSERT_TRUE(files()->writeStringToFile("second, longer", "save.txt")) << "relative: under the writable folder";
    EXPECT_EQ(files()->getStringFromFile(path("save.txt")), "second, longer");
    int entries = 0;
    for (const auto& e : fs::directory_iterator(harness.writablePath())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
    // Includes a zero byte, which must not end the data early.
    const std::vector<uint8_t> bytes{0, 1, 2, 255};
    ASSERT_TRUE(files()->writeDataToFile(bytes, path("blob")));
    EXPECT_EQ(files()->getDataFromFile(path("blob")), bytes);
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileAndLogs) {
    testing::LogCapture log(LogLevel::Error);
    // A directory standing where the file should go.
    fs::create_directories(path("blocked/inner"));
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // next line runs.
    std::ofstream(path("blocked/inner/keep")) << "player data";
    EXPECT_FALSE(files()->writeStringToFile("new", path("blocked")));
    EXPECT_EQ(slurp(path("blocked/inner/keep")), "player data");
    // A folder that does not exist.
    EXPECT_FALSE(files()->writeStringToFile("new", path("missing/save.txt")));
    // The temporary file cannot be created next to the target.
    std::ofstream(path("save.plist")) << "old";
    // Only the folder loses its write permission; the old file itself could still be opened for
    // writing. The write has to fail all the same, because it begins with a new temporary file in
    // that folder.
    fs::permissions(harness.writablePath(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool wroteWithoutPermission = files()->writeStringToFile("new", path("save.plist"));
    // Restored before anything is checked, so that later steps can change the folder again.
    fs::permissions(harness.writablePath(), fs::perms::owner_all);
    if (wroteWithoutPermission) {
        GTEST_LOG_(INFO) << "running with privileges that ignore folder permissions";
    } else {
        EXPECT_EQ(slurp(path("save.plist")), "old");
    }
    // Two failures are certain, the directory in the way and the missing folder. The third depends
    // on the privileges the test runs with.
    EXPECT_GE(log.errors(), 2u);
    for (const auto& e : fs::directory_iterator(harness.writablePath())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
    }
}

TEST_F(FilesTest, MissingFileReadsEmptyWithExactlyOneWarning) {
    testing::LogCapture log;
    EXPECT_EQ(files()->getStringFromFile(path("nope.txt")), "");
    ASSERT_EQ(log.warnings(), 1u);
    EXPECT_TRUE(log.contains(path("nope.txt")));
    EXPECT_FALSE(files()->isFileExist(path("nope.txt")));
    EXPECT_TRUE(files()->getDataFromFile(path("nope.txt")).empty());
}

TEST_F(FilesTest, DirectoriesAndRemoval) {
    EXPECT_TRUE(files()->createDirectory("a/b/c"));
    EXPECT_TRUE(files()->isDirectoryExist(path("a/b/c")));
    // An existing directory counts as success.
    EXPECT_TRUE(files()->createDirectory(path("a/b/c")));
    ASSERT_TRUE(files()->writeStringToFile("x", "a/b/c/f"));
    EXPECT_TRUE(files()->removeFile("a/b/c/f"));
    // The file is already gone, and removing nothing reports false.
    EXPECT_FALSE(files()->removeFile("a/b/c/f"));
}

TEST_F(FilesTest, NothingIsWrittenThroughALinkInTheWritableFolder) {
    // A folder elsewhere that the player's own files must never reach.
    const fs::path outside = fs::path(harness.writablePath()).parent_path().string() + "_outside";
    // The folder lies beside the writable one, so leftovers of an aborted run have to be cleared
    // here.
    fs::remove_all(outside);
    fs::create_directories(outside / "deeper");
    std::ofstream(outside / "save.plist") << "not the game's";
    fs::create_directory_symlink(outside, path("shares"));
    fs::create_symlink(outside / "save.plist", path("save.plist"));
    testing::LogCapture log;

    EXPECT_FALSE(files()->writeStringToFile("picture", path("shares/share_1.png")));
    EXPECT_FALSE(files()->writeStringToFile("picture", "shares/deeper/share_1.png")) << "relative names too";
    // Refused although the link leads to an existing directory, which would otherwise count as
    // success.
    EXPECT_FALSE(files()->createDirectory(path("shares")));
    EXPECT_FALSE(files()->createDirectory("shares/new"));
    EXPECT_FALSE(files()->removeFile(path("shares/save.plist")));
    EXPECT_TRUE(log.contains(path("shares") + "' is a link")) << log.joined();

    // A link at the name itself: the file takes the link's place.
    ASSERT_TRUE(files()->writeStringToFile("progress", path("save.plist")));
    EXPECT_FALSE(fs::is_symlink(path("save.plist")));
    EXPECT_EQ(slurp(path("save.plist")), "progress");
    EXPECT_EQ(slurp((outside / "save.plist").string()), "not the game's");
    // The two entries are "deeper" and "save.plist", exactly what was put there at the start.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_empty(outside / "deeper"));

    // The writable folder itself may be a link (a player's data moved to another disk).
    const std::string linkedFolder = fs::path(harness.writablePath()).parent_path().string() + "_linked";
    fs::remove(linkedFolder);
    fs::create_directory_symlink(outside, linkedFolder);
    files()->setWritablePath(linkedFolder);
    // Resolves through the linked root into the real folder. Links are refused only below the
    // writable folder, not at the folder itself.
    EXPECT_TRUE(files()->writeStringToFile("fine", "deeper/own.txt"));
    EXPECT_TRUE(files()->createDirectory("deeper/more"));
    // Put back before the link is removed, so the file layer is not left pointing at a path that
    // is gone.
    files()->setWritablePath(harness.writablePath());
    fs::remove(linkedFolder);
    fs::remove_all(outside);
}

TEST_F(FilesTest, AFifoUnderAFileNameReadsEmptyInsteadOfWaiting) {
    // Opening a pipe for reading normally blocks until something opens it for writing. Nothing
    // does so here, so a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    testing::LogCapture log;
    EXPECT_EQ(files()->getStringFromFile(path("pipe")), "");
    EXPECT_EQ(log.warnings(), 1u);
}

TEST_F(FilesTest, PlistRoundTripKeepsEveryByte) {
    ValueMap map;
    // Holds the characters XML reserves and a carriage return, which an XML parser turns into a
    // plain line feed unless it was written as a character reference.
    map["text"] = std::string("Quote \" apostrophe ' less < greater > amp & acute \xC2\xB4 line\nbreak\r\nend");
    map["Schl\xC3\xBCssel <&>"] = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xF0\x9F\x90\xBF";
    map["negative"] = -42;
    // Too large for 32 bits, so it must stay a 64-bit integer in both directions.
    map["big"] = int64_t{-9000000000};
    map["coins"] = 1500;
    map["ratio"] = 0.1;
    map["on"] = true;
    map["off"] = false;
    map["empty"] = "";
    map["nested"] = ValueMap{{"list", ValueVector{1, "two", ValueMap{{"deep", 3.5}}}}};

    ASSERT_TRUE(files()->writeValueMapToFile(map, path("save.plist")));
    const ValueMap back = files()->getValueMapFromFile(path("save.plist"));
    EXPECT_EQ(back, map);
    // Stops here if the key is missing, as at() would throw.
    ASSERT_TRUE(back.count("text"));
    EXPECT_EQ(back.at("text").asString(), map.at("text").asString());
    EXPECT_EQ(back.at("negative").asInt(), -42);
    EXPECT_EQ(back.at("big").asInt64(), int64_t{-9000000000});
    EXPECT_EQ(Plist::toXml(back), Plist::toXml(map)) << "writing is deterministic";
}

TEST_F(FilesTest, BadPlistsReadAsEmptyMapsWithAWarning) {
    // In order: nothing at all, plain text, XML cut off before its closing tags, a valid plist
    // whose root is an array instead of a dictionary, and a binary header. The last has control
    // bytes, so its length is given: 8 + 2 + 7 = 17.
    const std::string cases[] = {
        "",
        "this is not a plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>",
        std::string("bplist00\x01\x02garbage", 17),
    };
    for (const std::string& text : cases) {
        // A new capture in each round starts the count at zero, so every case must give exactly
        // one warning of its own.
        testing::LogCapture log;
        std::ofstream(path("bad.plist"), std::ios::binary) << text;
        EXPECT_TRUE(files()->getValueMapFromFile(path("bad.plist")).empty()) << text;
        EXPECT_EQ(log.warnings(), 1u) << text << "\n" << log.joined();
    }
    testing::LogCapture log;
    EXPECT_TRUE(files()->getValueMapFromFile(path("absent.plist")).empty());
    EXPECT_EQ(log.warnings(), 1u);
}

}  // namespace
}  // namespace engine
