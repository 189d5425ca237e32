// The host's own files when someone put something else under their names: a
// FIFO (which once hung the start), a link to /dev/zero (read until memory ran
// out), a file too large to be a setting, and links out of the writable folder
// (which once took the journal, the shares and the record of opened pages
// elsewhere). And the journal's bounds in a long session.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/io/FileUtils.h"
#include "host/HostFiles.h"
#include "host/LocalGameServices.h"
#include "host/NotificationStore.h"
#include "host/PlatformService.h"
#include "tests/host/HostFixture.h"

namespace vqhost::testing {
namespace {

namespace fs = std::filesystem;

// Returns the whole file as text. A file that cannot be opened gives "", so a comparison with
// "mine\n" also fails when the file is gone.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Opening a FIFO to read blocks until a writer opens it, and /dev/zero never reaches an end, so a
// plain open and read to the end returns from neither.
enum class Stand { Fifo, DevZero };

struct StrangeFile {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Relative to the writable folder; the test looks for its full path in the log.
    const char* file;
    Stand stand;
    /// Makes the host read the file (the host is made afresh before).
    std::function<void(DesktopHost&)> read;
};

class HostFilesTest : public HostFixture, public ::testing::WithParamInterface<StrangeFile> {
protected:
    /// Puts the stand-in at name in the writable folder (its folder made first).
    void place(const std::string& name, Stand stand) {
        const fs::path path = file(name);
        fs::create_directories(path.parent_path());
        // Both mkfifo and create_symlink fail on a name already taken. Removing a name that does
        // not exist is no error.
        fs::remove(path);
        if (stand == Stand::Fifo) {
            // A failure here leaves only place(); the calling test still runs on.
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        } else {
            fs::create_symlink("/dev/zero", path);
        }
    }
};

TEST_P(HostFilesTest, AFifoOrALinkToDevZeroIsRefusedWithALineAndTheHostGoesOn) {
    const StrangeFile& strange = GetParam();
    host.reset();
    place(strange.file, strange.stand);
    engine::testing::LogCapture log;
    DesktopHost::Options o = DesktopHost::optionsFromConfig(harness.writablePath(), {});
    o.answerMode = DesktopHost::AnswerMode::EngineClock;
    o.printToConsole = false;
    makeHost(o);
    initAds();
    strange.read(*host);
    harness.advance(2.0);
    EXPECT_TRUE(log.contains(file(strange.file))) << log.joined();
    EXPECT_EQ(o.config.latencySeconds, HostConfig().latencySeconds) << "defaults stay";
}

// Each row must lead to a log line with its file's path, or the test fails. The two config rows
// have an empty action because their file was read with the options. The journal row counts one
// command: the ads init, sent before the action runs.
const StrangeFile kStrangeFiles[] = {
    {"ConfigFifo", HostConfig::FILE_NAME, Stand::Fifo, [](DesktopHost&) {}},
    {"ConfigDevZero", HostConfig::FILE_NAME, Stand::DevZero, [](DesktopHost&) {}},
    {"NotificationsFifo", NotificationStore::FILE_NAME, Stand::Fifo,
     [](DesktopHost& h) { EXPECT_TRUE(h.platform().notifications().all().empty()); }},
    {"NotificationsDevZero", NotificationStore::FILE_NAME, Stand::DevZero,
     [](DesktopHost& h) { EXPECT_TRUE(h.platform().notifications().all().empty()); }},
    {"InstallRecordDevZero", PlatformService::INSTALL_FILE, Stand::DevZero,
     [](DesktopHost& h) {
         h.handleCommand("platform", "initTuneTracking", R"({"userId":"7", "isExistingUser":"false"})");
     }},
    {"LeaderboardFifo", LocalGameServices::LEADERBOARD_FILE, Stand::Fifo,
     [](DesktopHost& h) { h.handleCommand("mp", "uploadScore", R"({"score":"5", "leaderboardtype":"1"})"); }},
    {"AchievementsDevZero", LocalGameServices::ACHIEVEMENT_FILE, Stand::DevZero,
     [](DesktopHost& h) { h.handleCommand("mp", "showAchievements", ""); }},
    {"SnapshotDevZero", LocalGameServices::SNAPSHOT_FILE, Stand::DevZero,
     [](DesktopHost& h) {
         // Set before the command, so that openSnapshots reads the snapshot file.
         h.mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
         h.handleCommand("mp", "openSnapshots", R"({"level":"1", "dataToSave":" 1|"})");
     }},
    {"SharePictureFifo", PlatformService::SHARE_IMAGE, Stand::Fifo,
     [](DesktopHost& h) { h.handleCommand("platform", "share", R"({"text":"Hallo"})"); }},
    {"JournalFifo", HostJournal::FILE_NAME, Stand::Fifo,
     [](DesktopHost& h) { EXPECT_EQ(h.journal().entries(HostJournal::COMMAND).size(), 1u) << "kept in memory"; }},
};

// The generator ends the test name with the row's name, such as "/ConfigFifo", in place of an
// index such as "/0".
INSTANTIATE_TEST_SUITE_P(Files, HostFilesTest, ::testing::ValuesIn(kStrangeFiles),
                         [](const ::testing::TestParamInfo<StrangeFile>& info) { return std::string(info.param.name); });

TEST_F(HostFixture, AHostFileLargerThanItsCapIsIgnored) {
    // Eleven bytes over the cap: ten for the latency line and one for the last line break. The
    // latency line comes first, so a reader that merely cut the file at the cap would give 2
    // instead of the default. The temporary stream closes at the end of the statement, so the file
    // is complete before it is read.
    std::ofstream(file(HostConfig::FILE_NAME)) << "latency=2\n" << std::string(kMaxSmallHostFileBytes, '#') << "\n";
    engine::testing::LogCapture log;
    const DesktopHost::Options o = DesktopHost::optionsFromConfig(harness.writablePath(), {});
    EXPECT_DOUBLE_EQ(o.config.latencySeconds, HostConfig().latencySeconds);
    EXPECT_TRUE(log.contains("larger than")) << log.joined();

    std::string text;
    // The cap itself is still allowed: a file of exactly that size is read whole.
    std::ofstream(file("exact.txt")) << std::string(kMaxSmallHostFileBytes, 'x');
    EXPECT_TRUE(readHostFile(file("exact.txt"), kMaxSmallHostFileBytes, text));
    EXPECT_EQ(text.size(), kMaxSmallHostFileBytes);
    EXPECT_FALSE(readHostFile(file("missing.txt"), kMaxSmallHostFileBytes, text));
}

class HostLinksTest : public HostFixture {
protected:
    void SetUp() override {
        // The writable path ends in a slash, so the first parent_path only drops that and the
        // second goes up: "/a/b/" becomes "/a/b", then "/a". The process id keeps test processes
        // running side by side apart.
        _outside = fs::path(harness.writablePath()).parent_path().parent_path() /
                   ("outside_" + std::to_string(::getpid()));
        fs::remove_all(_outside);
        fs::create_directories(_outside);
        HostFixture::SetUp();
    }
    void TearDown() override {
        // The fixture ends first, while the folder its links point to still exists.
        HostFixture::TearDown();
        fs::remove_all(_outside);
    }
    /// A file outside the writable folder, with content, linked from name inside it.
    fs::path linkToOutsideFile(const std::string& name, const std::string& content) {
        // Only the last part of the name is used, so two names ending alike would share one
        // target.
        const fs::path target = _outside / ("target_" + fs::path(name).filename().string());
        std::ofstream(target) << content;
        fs::remove(file(name));
        fs::create_symlink(target, file(name));
        return target;
    }
    fs::path _outside;
};

TEST_F(HostLinksTest, NothingTheHostWritesGoesThroughALinkOutOfTheWritableFolder) {
    host.reset();
    const fs::path journal = linkToOutsideFile(HostJournal::FILE_NAME, "mine\n");
    const fs::path urls = linkToOutsideFile(PlatformService::URL_FILE, "mine\n");
    const fs::path notifications = linkToOutsideFile(NotificationStore::FILE_NAME, "mine\n");
    // Both folder links lead straight to _outside, so a share or snapshot written through them
    // would show up there as an extra entry.
    fs::create_directory_symlink(_outside, file(PlatformService::SHARE_FOLDER));
    fs::create_directory_symlink(_outside, file("snapshots"));
    engine::testing::LogCapture log;
    makeHost();
    initAds();
    host->handleCommand("platform", "openUrl", R"({"url":"https://a.example/"})");
    host->handleCommand("platform", "share", R"({"text":"Hallo"})");
    host->handleCommand("platform", "pushNotification", R"({"message":"m", "interval":"60", "notification_tag":"1"})");
    host->handleCommand("mp", "openSnapshots", R"({"level":"3", "dataToSave":" 1|2|"})");
    harness.advance(1.0);

    EXPECT_EQ(readText(journal), "mine\n");
    EXPECT_EQ(readText(urls), "mine\n");
    EXPECT_EQ(readText(notifications), "mine\n");
    // The three entries are the targets of the journal, URL and notification links.
    EXPECT_EQ(std::distance(fs::directory_iterator(_outside), fs::directory_iterator()), 3)
        << "no share and no snapshot landed outside";
    EXPECT_TRUE(log.contains(file(HostJournal::FILE_NAME) + "' is a link")) << log.joined();
    EXPECT_TRUE(log.contains(file(PlatformService::SHARE_FOLDER))) << log.joined();
    // The journal lives on in memory, and the notification in a file of its own.
    EXPECT_EQ(host->journal().entries(HostJournal::COMMAND).size(), 5u);
    // This would also hold if nothing stood under the name; the next check shows that a file with
    // the notification is there.
    EXPECT_FALSE(fs::is_symlink(file(NotificationStore::FILE_NAME)));
    EXPECT_NE(readText(file(NotificationStore::FILE_NAME)).find("\"tag\":1"), std::string::npos);
}

TEST(HostJournalBounds, TheFileIsSetAsideWhenFullAndMemoryKeepsTheLatestEntries) {
    engine::testing::EngineHarness harness;
    const std::string path = harness.writablePath() + HostJournal::FILE_NAME;
    const std::string older = harness.writablePath() + HostJournal::OLDER_FILE_NAME;
    engine::testing::LogCapture log(engine::LogLevel::Info);
    {
        // The journals are destroyed at the end of this block, before their files are examined.
        HostJournal journal(path, {.fileBytes = 4000, .memoryEntries = 10, .memoryBytes = 1 << 20});
        for (int i = 1; i <= 200; ++i) journal.add(HostJournal::NOTE, "platform", "n", std::to_string(i));
        // Counts every entry ever added, while entries() returns only the ten still in memory, 191
        // to 200.
        EXPECT_EQ(journal.count(), 200u);
        const auto kept = journal.entries();
        ASSERT_EQ(kept.size(), 10u);
        EXPECT_EQ(kept.front().data, "191");
        EXPECT_EQ(kept.back().data, "200");

        // With room for 100 entries, only the byte bound can drop any: two texts of 400 make 800,
        // and a third would make 1200, over 1000.
        HostJournal big("", {.fileBytes = 4000, .memoryEntries = 100, .memoryBytes = 1000});
        for (int i = 0; i < 5; ++i) big.add(HostJournal::EVENT, "mp", "e", std::string(400, 'x'));
        EXPECT_EQ(big.entries().size(), 2u) << "no more text than the bound";
        big.add(HostJournal::EVENT, "mp", "e", std::string(5000, 'y'));
        ASSERT_EQ(big.entries().size(), 1u) << "the latest entry stays, however large";
    }
    EXPECT_LE(fs::file_size(path), 4000u);
    // file_size throws when the file is missing, so this also proves that a full file was set
    // aside.
    EXPECT_LE(fs::file_size(older), 4000u);
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    rapidjson::Document entry;
    entry.Parse(last.c_str());
    // Must stop the test here, since looking up a member needs an object.
    ASSERT_TRUE(entry.IsObject()) << last;
    EXPECT_EQ(entry["seq"].GetInt(), 200) << "numbering goes on across files";
    EXPECT_STREQ(entry["data"].GetString(), "200");
    EXPECT_TRUE(log.contains("host_journal.1.jsonl")) << log.joined();
    EXPECT_TRUE(log.contains("oldest entries leave memory")) << log.joined();
}

}  // namespace
}  // namespace vqhost::testing
