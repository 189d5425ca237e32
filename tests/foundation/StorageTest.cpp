/*
 * Drives the key-value store through a real save file and checks both sides: what Storage reads
 * from its cache and what the bytes on disk say. The usual path is to write, call Storage::init
 * with the same store name, which drops the cache and loads the file again, then read back.
 * Damaged files, a simulated full disk, batches and the text export each get their own tests. The
 * log gathered in _log is shared evidence, so tests that count its lines clear it just before the
 * step they measure.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/Plist.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "FoundationFixture.h"

namespace {

using engine::Value;
using engine::ValueMap;

// Binary mode keeps the bytes as they are, so two results can be compared for an untouched file. A
// file that cannot be opened gives an empty string, not an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. The stream closes at the end of the function, so the bytes are on
// their way to the file before the store is asked to load it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class StorageTest : public FoundationFixture {
protected:
    // Has to return void because ASSERT_TRUE leaves the function with a plain return. That return
    // ends only this helper: if the profile is not fresh, the defaults are not written and the
    // calling test goes on.
    void firstRun() {
        ASSERT_TRUE(User::isFirstRun());
        User::writeFirstRunDefaults();
    }
    // Parses the file itself and so bypasses the cache. This is how a test sees what was really
    // saved.
    ValueMap fileMap() const { return engine::Plist::readFile(savePath()); }
};

// The exact content a first start leaves on disk; the digest is pinned so a
// change to the digest text (which would orphan every player's save) shows up.
TEST_F(StorageTest, FirstRunWritesTheStartProfileWithAValidDigest) {
    firstRun();
    // Comparing the whole map makes an extra key fail as well as a missing one. The digest depends
    // on the entries, so the pinned text holds only while last_energy is kStartTime and the other
    // values stay as listed.
    const ValueMap expected = {
        {"background", Value(0)},        {"play_services", Value(0)}, {"booster5050", Value(3)},
        {"boosterTime", Value(2)},       {"tutorial", Value(0)},      {"levelUp", Value(0)},
        {"showbooster", Value(1)},       {"music_muted", Value(0)},   {"sound_muted", Value(0)},
        {"shop_buyable_check", Value(0)}, {"coins", Value(20)},       {"maxEnergy", Value(10)},
        {"energy", Value(10)},           {"xp", Value(0)},            {"last_energy", Value(kStartTime)},
        {"__hash", Value("24e881044dfdf95feed8ed71314155a8")},
    };
    EXPECT_EQ(fileMap(), expected);
    const std::string xml = readText(savePath());
    EXPECT_NE(xml.find("<key>coins</key>"), std::string::npos);
    EXPECT_NE(xml.find("<integer>1767225600</integer>"), std::string::npos);

    // Loads the file just written. The zero problem count below shows that the store accepts the
    // digest it produced itself.
    Storage::init(kStoreName);
    EXPECT_FALSE(User::isFirstRun());
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_EQ(User::getLastEnergyTime(), kStartTime);
    EXPECT_EQ(problemCount(), 0);
}

TEST_F(StorageTest, DigestIsMd5OfSortedEntriesAndTheConstant) {
    // The keys are written in reverse order, so a digest taken in the order of writing would not
    // match the pinned text. The pair also covers a string and a negative number.
    Storage::write("b", "xyz");
    Storage::write("a", -5);
    EXPECT_EQ(fileMap().at("__hash").asString(), "47ed6b46c78a4dc392eb638f3b92099f");
}

TEST_F(StorageTest, TheDigestConstantComesFromTheSettings) {
    Storage::write("coins", 5);
    // From here on digests are computed with another constant, so the file saved one line above no
    // longer verifies and the next init starts with an empty store.
    ASSERT_TRUE(Settings::loadFromText(R"({"saveDigestConstant": "0123456789"})"));
    Storage::init(kStoreName);
    EXPECT_EQ(Storage::size(), 0u) << "a save of a build with another constant is foreign";
    // Saved and loaded under the same new constant, this value is accepted. The refusal above
    // therefore comes from the mismatch and not from the custom constant as such.
    Storage::write("coins", 6);
    Storage::init(kStoreName);
    EXPECT_EQ(Storage::read("coins", 0), 6);
    // Puts the built-in constant back, since the digests pinned in other tests depend on it.
    Settings::reset();
}

TEST_F(StorageTest, ReadsGiveTheDefaultForAbsentKeysAndOtherKinds) {
    EXPECT_EQ(Storage::read("coins", 7), 7);
    Storage::write("coins", 12);
    Storage::write("name", "Nuss");
    Storage::write("flag", true);
    EXPECT_EQ(Storage::read("coins", 7), 12);
    // The kind of the default decides the kind that is asked for. A number does not turn into text
    // here and text does not turn into a number or a bool: the caller gets its default back.
    EXPECT_EQ(Storage::read("coins", std::string("x")), "x");
    EXPECT_EQ(Storage::read("name", 3), 3);
    EXPECT_FALSE(Storage::read("name", false));
    EXPECT_EQ(Storage::read("name", "none"), "Nuss");
    // Numbers and bools do convert into each other: true reads as 1, and the 12 under coins reads
    // as true further down.
    EXPECT_EQ(Storage::read("flag", 0), 1);
    EXPECT_TRUE(Storage::read("flag", false));
    EXPECT_EQ(Storage::read("__hash", 0), 0);
    EXPECT_TRUE(Storage::read("coins", false));

    // As text, whatever kind the key holds.
    EXPECT_EQ(Storage::readAsText("coins"), std::optional<std::string>("12"));
    EXPECT_EQ(Storage::readAsText("name"), std::optional<std::string>("Nuss"));
    EXPECT_EQ(Storage::readAsText("flag"), std::optional<std::string>("1"));
    // An absent key gives no value at all, which a caller can tell apart from a key that holds
    // empty text.
    EXPECT_EQ(Storage::readAsText("absent"), std::nullopt);
}

TEST_F(StorageTest, CacheOnlyValuesReachTheFileWithTheNextWrite) {
    // An ordinary write first, so that a file exists whose bytes can be compared before and after
    // the cache-only change.
    Storage::write("z", 1);
    const std::string before = readText(savePath());
    Storage::writeToCacheOnly("x", 5);
    EXPECT_EQ(Storage::read("x", 0), 5);
    EXPECT_EQ(readText(savePath()), before);

    // Any saving write puts the whole cache into the file, so x goes along although only y was
    // written here.
    Storage::write("y", 1);
    const ValueMap file = fileMap();
    EXPECT_EQ(file.at("x").asInt(), 5);
    EXPECT_EQ(file.at("y").asInt(), 1);
    Storage::init(kStoreName);
    EXPECT_EQ(Storage::read("x", 0), 5);
    EXPECT_EQ(problemCount(), 0);
}

TEST_F(StorageTest, CacheOnlyValuesWithoutALaterWriteAreLost) {
    Storage::write("z", 1);
    Storage::writeToCacheOnly("x", 5);
    // Init throws the cache away. z was saved and comes back as 1; x was only in the cache, so its
    // default 0 is returned.
    Storage::init(kStoreName);
    EXPECT_EQ(Storage::read("x", 0), 0);
    EXPECT_EQ(Storage::read("z", 0), 1);
}

// One way to spoil a save. The function gets the XML of a good file and returns the text to put in
// its place; rows without captures can be plain lambdas, since those convert to a function
// pointer.
struct BadFile {
    const char* name;
    std::string (*damage)(const std::string& goodXml);
};

// Works on its own copy and changes the first match only. Without a match the text comes back
// unchanged; a row that no longer fits the file format then leaves a valid save, and the test
// fails on its check for an empty store.
std::string replaceFirst(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Rows that contain a NUL pass an explicit length, because the constructor taking only a pointer
// would stop at the first NUL: the 9 in the first such row is eight characters of tag plus the
// NUL. In reference_past_unicode the number is 2 to the power of 32, which would become 0 if cut
// to 32 bits. The start profile's only string is the digest, so rows that patch the first string
// tag hit that entry.
const BadFile kBadFiles[] = {
    {"tampered", [](const std::string& xml) { return replaceFirst(xml, "<integer>20</integer>", "<integer>9999</integer>"); }},
    {"without_digest",
     [](const std::string& xml) {
         // Cuts from the digest's key to the end of its string value. Key and value go together,
         // so what remains is still a well-formed plist that merely lacks its digest.
         const size_t key = xml.find("<key>__hash</key>");
         const size_t end = xml.find("</string>", key) + std::string("</string>").size();
         return xml.substr(0, key) + xml.substr(end);
     }},
    {"truncated", [](const std::string& xml) { return xml.substr(0, xml.size() / 2); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"foreign_text", [](const std::string&) { return std::string("coins=1000000\nxp=99999\n"); }},
    {"foreign_kinds", [](const std::string& xml) { return replaceFirst(xml, "<integer>20</integer>", "<real>20.5</real>"); }},
    {"root_array",
     [](const std::string&) {
         return std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>");
     }},
    {"binary_junk", [](const std::string&) { return std::string("\x00\xff\xfe<plist>\x01", 12); }},
    // A NUL inside a value stops libplist (an assertion) unless the file is refused first.
    {"nul_byte_in_a_string", [](const std::string& xml) { return replaceFirst(xml, "<string>", std::string("<string>\0", 9)); }},
    {"nul_byte_in_cdata",
     [](const std::string& xml) { return replaceFirst(xml, "<string>", std::string("<string><![CDATA[x\0]]>", 23)); }},
    {"nul_byte_in_a_key", [](const std::string& xml) { return replaceFirst(xml, "<key>coins", std::string("<key>co\0ins", 11)); }},
    {"reference_to_nul", [](const std::string& xml) { return replaceFirst(xml, "<string>", "<string>&#0;"); }},
    {"hex_reference_to_nul", [](const std::string& xml) { return replaceFirst(xml, "<string>", "<string>&#x00;"); }},
    {"padded_reference_to_nul", [](const std::string& xml) { return replaceFirst(xml, "<string>", "<string>&#0000;"); }},
    {"reference_past_unicode", [](const std::string& xml) { return replaceFirst(xml, "<string>", "<string>&#4294967296;"); }},
    {"reference_to_nul_in_a_key", [](const std::string& xml) { return replaceFirst(xml, "<key>coins", "<key>co&#x0;ins"); }},
};

// Joins the helpers of StorageTest with a parameter, so each row of kBadFiles runs as a test of
// its own with a fresh fixture.
class StorageBadFileTest : public StorageTest, public ::testing::WithParamInterface<BadFile> {};

// A damaged or foreign save file never crashes: the store starts empty (the
// first-run values follow), the problem is logged, and the old bytes are kept
// beside the new save for recovery.
TEST_P(StorageBadFileTest, StartsEmptyThenTakesTheFirstRunValues) {
    firstRun();
    // This key is not among the first-run values. Its absence at the end proves that nothing of
    // the refused file was mixed into the new profile.
    Storage::write("shopitem_3", true);
    const std::string damaged = GetParam().damage(readText(savePath()));
    writeText(savePath(), damaged);
    // Drops what the setup logged, so the counts below cover only the load of the damaged file.
    _log.clear();

    Storage::init(kStoreName);
    EXPECT_EQ(Storage::size(), 0u);
    // The default is -1 because no profile here stores that for coins, so getting it back can only
    // mean the key is absent.
    EXPECT_EQ(Storage::read("coins", -1), -1);
    EXPECT_TRUE(User::isFirstRun());
    EXPECT_GE(problemCount(), 1);
    EXPECT_LE(problemCount(), 2);
    EXPECT_EQ(readText(savePath()), damaged) << "the file stays until the next write";
    // An empty file has no bytes worth keeping, so the test asks for a copy only when there is
    // content.
    if (!damaged.empty()) {
        EXPECT_EQ(readText(savePath() + ".rejected"), damaged);
    }

    // The first write after the refusal replaces the damaged file. The init that follows must then
    // find a save with a valid digest.
    User::writeFirstRunDefaults();
    Storage::init(kStoreName);
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_FALSE(Storage::read("shopitem_3", false));
}

// The row names become part of the test names, where only letters, digits and underscores are
// allowed.
INSTANTIATE_TEST_SUITE_P(Files, StorageBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, FirstRunOverwritesOnlyItsOwnKeys) {
    firstRun();
    Storage::write("coins", 500);
    Storage::write("quest_points", 4);
    // A cap of 0 is enough to make isFirstRun true again, even with other values present. That
    // lets the defaults be written over a used profile: coins fall from 500 back to 20, while
    // quest_points, which the defaults do not contain, keeps its 4.
    Storage::write("maxEnergy", 0);
    ASSERT_TRUE(User::isFirstRun());
    User::writeFirstRunDefaults();
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_EQ(User::getQuestPoints(), 4);
}

// A full disk: the file size limit makes every write of the new file fail
// half-way, as running out of space would.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so every file grown past it in this scope fails, not
    // only the save. SIGXFSZ must be ignored before the limit is set: its default action ends the
    // process, while an ignored signal lets the write return an error. Only the soft limit is
    // lowered, because raising a hard limit again needs privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: while the small limit is still in force the signal stays
    // ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

// Counts log entries, not occurrences: an entry that holds the text twice counts once.
int linesWith(const std::vector<std::pair<engine::LogLevel, std::string>>& log, const std::string& text) {
    int n = 0;
    for (const auto& entry : log)
        if (entry.second.find(text) != std::string::npos) ++n;
    return n;
}

// Narrower than linesWith: an entry must be a save failure and also hold the text, for example the
// path of the file concerned.
int linesMentioning(const std::vector<std::pair<engine::LogLevel, std::string>>& log, const std::string& text) {
    int n = 0;
    for (const auto& entry : log)
        if (entry.second.find("Could not save") != std::string::npos && entry.second.find(text) != std::string::npos) ++n;
    return n;
}

TEST_F(StorageTest, AFailedWriteKeepsThePreviousFileAndTheCache) {
    firstRun();
    const std::string before = readText(savePath());
    // Makes sure the file is well over the 100 bytes allowed below. A smaller save would fit under
    // the limit and the writes would succeed.
    ASSERT_GT(before.size(), 200u);
    _log.clear();
    {
        // Both writes fail while this object lives. The inner scope lifts the limit before the
        // file and the folder are examined.
        FileSizeLimit limit(100);
        EXPECT_FALSE(Storage::write("coins", 1));
        EXPECT_FALSE(Storage::write("coins", 2));
    }
    EXPECT_EQ(readText(savePath()), before);
    EXPECT_EQ(Storage::read("coins", 0), 2) << "the cache keeps the new value";
    EXPECT_EQ(linesMentioning(_log, savePath()), 1) << "the whole story once; later failures get a short line each";
    EXPECT_EQ(linesWith(_log, "still not written (2 failures in a row)"), 1);
    for (const auto& entry : std::filesystem::directory_iterator(_dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file left";

    EXPECT_TRUE(Storage::write("xp", 3));  // the next write saves everything
    Storage::init(kStoreName);
    EXPECT_EQ(User::getCoins(), 2);
    EXPECT_EQ(User::getXP(), 3);
}

// Moves the engine's scheduler forward in one step, so the store's retry timer comes due without
// any real waiting.
void runStoreTimers(float seconds) { engine::Director::getInstance()->getScheduler()->update(seconds); }

// A purchase made while the disk is full stays in memory; every failed try is
// logged; the save is tried again by itself, and once there is room again the
// whole purchase reaches the file without any further write.
TEST_F(StorageTest, APurchaseOnAFullDiskIsKeptAndSavedWhenThereIsRoomAgain) {
    firstRun();
    const std::string before = readText(savePath());
    _log.clear();
    {
        FileSizeLimit limit(100);
        {
            // The batch turns the coins and the item into one save, tried when the scope closes.
            // That is why a single failure is logged and why the file can never hold the price
            // without the item.
            Storage::Batch purchase;
            User::setCoins(5);
            Storage::write("shopitem_3", true);
        }
        EXPECT_EQ(readText(savePath()), before) << "the old file is intact";
        EXPECT_EQ(User::getCoins(), 5);
        EXPECT_TRUE(Storage::read("shopitem_3", false));
        EXPECT_EQ(linesWith(_log, "Could not save"), 1);
        runStoreTimers(Storage::kRetryFirstSeconds + 0.5f);
        EXPECT_EQ(linesWith(_log, "still not written (2 failures in a row)"), 1) << "the retry failed and said so";
        EXPECT_FALSE(Storage::flush()) << "the game going to the background tries once more";
        EXPECT_EQ(linesWith(_log, "still not written (3 failures in a row)"), 1);
    }
    // The limit is gone by now. A step of kRetryMostSeconds must bring on the next try, whatever
    // wait the earlier failures have led to. The count of 3 is the batch's save, the timed retry
    // and the flush.
    runStoreTimers(Storage::kRetryMostSeconds);
    EXPECT_EQ(linesWith(_log, "written again after 3 failed save(s)"), 1);
    // Nothing is owed any more, and flush reports that as success.
    EXPECT_TRUE(Storage::flush());
    Storage::init(kStoreName);
    EXPECT_EQ(User::getCoins(), 5);
    EXPECT_TRUE(Storage::read("shopitem_3", false));
}

TEST_F(StorageTest, FlushSavesOnlyWhatAFailedSaveOwes) {
    firstRun();
    const uint64_t start = Storage::getSaveCount();
    // The first run stored this key as 0, so the change exists only in the cache. Flush must not
    // save it, and the reload at the end gets the false from the file.
    Storage::writeToCacheOnly("shop_buyable_check", true);
    EXPECT_TRUE(Storage::flush());
    EXPECT_EQ(Storage::getSaveCount(), start) << "per-run flags stay out of the file";
    Storage::init(kStoreName);
    EXPECT_FALSE(Storage::read("shop_buyable_check", false));
}

TEST_F(StorageTest, AnUnreachableFolderKeepsValuesInMemory) {
    // A regular file stands where a folder would be needed, so the folder cannot be created.
    // Unlike missing permissions, this also stops root.
    writeText(_dir + "/blocker", "x");
    engine::FileUtils::getInstance()->setWritablePath(_dir + "/blocker/sub");
    Storage::init(kStoreName);
    EXPECT_EQ(Storage::size(), 0u);
    EXPECT_FALSE(Storage::write("coins", 1));
    EXPECT_EQ(Storage::read("coins", 0), 1);
}

// What a start does with a save file it cannot even read: the file goes
// aside before the first-run values take its place. The store runs as a user
// who may not read the file (root reads everything, so the check drops to
// "nobody" there).
TEST_F(StorageTest, AnUnreadableSaveFileIsKeptAsideBeforeTheFirstRunValues) {
    firstRun();
    Storage::write("shopitem_3", true);
    const std::string original = readText(savePath());
    ASSERT_FALSE(original.empty());
    // Renaming and creating files depends on the rights of the folder, not of the file. The
    // unprivileged child process needs them to move the save aside and write a new one.
    std::filesystem::permissions(_dir, std::filesystem::perms::all);
    std::filesystem::permissions(savePath(), std::filesystem::perms::none);
    // The statement runs in a child process because giving up root cannot be undone. The group is
    // changed first, as that is no longer allowed once the user has changed. Each exit code names
    // a step: 2 privileges not dropped, 3 file still readable, 4 no first run detected, 5 wrong
    // coins. _Exit skips destructors and exit handlers, so the child does not clean up the
    // parent's fixture.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
            if (std::ifstream(savePath()).peek() != EOF) std::_Exit(3);  // still readable: nothing to show
            Storage::init(kStoreName);
            if (!User::isFirstRun()) std::_Exit(4);
            User::writeFirstRunDefaults();
            std::_Exit(Storage::read("coins", 0) == 20 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
    // The file was moved with its mode unchanged, so reading has to be allowed again before its
    // content can be compared.
    std::filesystem::permissions(savePath() + ".rejected", std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
    EXPECT_EQ(readText(savePath() + ".rejected"), original) << "the player's old save is kept, byte for byte";
    // The child changed only its own memory. The parent has to load the new file to see the values
    // written there.
    Storage::init(kStoreName);
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_FALSE(Storage::read("shopitem_3", false));
}

TEST_F(StorageTest, TemporaryFilesOfKilledSavesAreRemovedAtStart) {
    firstRun();
    // Both names begin with the path of this save followed by .tmp., which marks them as leftovers
    // of this store.
    const std::string stale[] = {savePath() + ".tmp.a1B2c3", savePath() + ".tmp.XyZ789"};
    // Near misses that must survive: the copy kept aside, an unrelated file, and a temporary file
    // that belongs to another store.
    const std::string others[] = {savePath() + ".rejected", _dir + "/host.conf", _dir + "/other.gamedata.tmp.abc"};
    for (const std::string& path : stale) writeText(path, "half a save");
    for (const std::string& path : others) writeText(path, "kept");
    Storage::init(kStoreName);
    for (const std::string& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : others) EXPECT_EQ(readText(path), "kept") << path;
    EXPECT_EQ(User::getCoins(), 20) << "the save itself is untouched";
}

TEST_F(StorageTest, ABatchSavesOnceWhenItsOutermostScopeEnds) {
    firstRun();
    const uint64_t start = Storage::getSaveCount();
    const std::string before = readText(savePath());
    {
        Storage::Batch outer;
        // Inside a batch a write returns true although nothing has reached the disk yet.
        EXPECT_TRUE(Storage::write("coins", 30));
        {
            Storage::Batch inner;
            Storage::write("xp", 5);
            Storage::writeToCacheOnly("seen", true);
        }
        EXPECT_EQ(Storage::getSaveCount(), start) << "an inner batch saves nothing of its own";
        EXPECT_EQ(readText(savePath()), before);
        EXPECT_EQ(Storage::read("coins", 0), 30) << "reads see the batch's values at once";
        Storage::write("energy", 3);
    }
    // Two ordinary writes in the outer scope and one in the inner scope add up to one save.
    EXPECT_EQ(Storage::getSaveCount(), start + 1);
    Storage::init(kStoreName);
    EXPECT_EQ(User::getCoins(), 30);
    EXPECT_EQ(User::getXP(), 5);
    EXPECT_EQ(User::getEnergy(), 3);
    EXPECT_TRUE(Storage::read("seen", false)) << "cache-only values go with the batch's save";

    // Nothing changed, nothing saved; only cache-only changes, nothing saved either.
    { Storage::Batch idle; Storage::write("coins", 30); }
    // xp already holds 5. Outside a batch, too, an unchanged value causes no save as long as no
    // cache-only value is waiting.
    Storage::write("xp", 5);
    { Storage::Batch cacheOnly; Storage::writeToCacheOnly("seen", false); }
    EXPECT_EQ(Storage::getSaveCount(), start + 1);
    // The next ordinary write that changes nothing still flushes what waits in the cache.
    Storage::write("coins", 30);
    EXPECT_EQ(Storage::getSaveCount(), start + 2);
    Storage::init(kStoreName);
    // The default is true, so false can only come from the file.
    EXPECT_FALSE(Storage::read("seen", true));
}

TEST_F(StorageTest, ExportOfAFreshProfile) {
    firstRun();
    // Every field is closed by a separator, the last one included. The leading values are coins,
    // xp, cap and energy, then last_energy and the two boosters with 3 and 2. The text has 7 + 14
    // + 5 + 43 = 69 fields; the closing 43 match shopitem_0 to shopitem_42.
    std::string expected = "20|0|10|10|1767225600|3|2|";
    for (int i = 0; i < 14; ++i) expected += "0|";
    expected += "1|-1|-1|-1|-1|";
    for (int i = 0; i < 43; ++i) expected += "0|";
    EXPECT_EQ(Storage::getForSavegame(), expected);
}

TEST_F(StorageTest, ImportOfAnExportRestoresTheProfile) {
    firstRun();
    Storage::write("coins", 1234);
    Storage::write("ach_points", 77);
    Storage::write("av_hat", 3);
    Storage::write("av_other", 21);
    // The first and the last shop item, so a field list that is shifted or too short shows up.
    Storage::write("shopitem_0", true);
    Storage::write("shopitem_42", true);
    const std::string exported = Storage::getForSavegame();

    // Without its file the store loads empty. Everything the second export shows must therefore
    // come from the defaults and the import.
    std::filesystem::remove(savePath());
    Storage::init(kStoreName);
    firstRun();
    EXPECT_TRUE(Storage::setFromSavegame(exported));
    EXPECT_EQ(Storage::getForSavegame(), exported);

    Storage::init(kStoreName);  // applied values were saved under a valid digest
    EXPECT_EQ(Storage::getForSavegame(), exported);
    EXPECT_TRUE(Storage::read("shopitem_42", false));
    EXPECT_EQ(problemCount(), 0);
}

TEST_F(StorageTest, ImportAppliesOnlyTheFieldsItHolds) {
    firstRun();
    Storage::write("energy", 4);
    // The separator ends a field. 5 and 7 are complete and go to coins and xp, while the 9 at the
    // cap's position could be a number cut short and is left out. Energy is not in the text and
    // keeps its 4.
    EXPECT_TRUE(Storage::setFromSavegame("5|7|9"));
    EXPECT_EQ(User::getCoins(), 5);
    EXPECT_EQ(User::getXP(), 7);
    EXPECT_EQ(User::getMaxEnergy(), 10) << "a value without separator is ignored";
    EXPECT_EQ(User::getEnergy(), 4);
}

// The last member is the expected return value: true as soon as one field was taken over.
struct ImportCase {
    const char* name;
    std::string text;
    int coins;      // expected after import of a fresh profile (20 coins, 0 xp, cap 10)
    int xp;
    int maxEnergy;
    bool applied;
};

// A field that cannot be used is skipped alone and keeps its place, so the next one still goes to
// the right key. In the overflow row 99999999999 does not fit an int and coins stay 20, while
// 2147483647 just fits and becomes xp. Blanks are accepted before a number but not after or inside
// it. A cap of 0 or less is refused.
const ImportCase kImports[] = {
    {"letters", "abc|def|", 20, 0, 10, false},
    {"empty_fields", "||||", 20, 0, 10, false},
    {"trailing_junk", "12abc|7|", 20, 7, 10, true},
    {"overflow", "99999999999|2147483647|", 20, 2147483647, 10, true},
    {"below_int_min", "-2147483649|-2147483648|", 20, INT_MIN, 10, true},
    {"huge_digit_run", std::string(100000, '9') + "|3|", 20, 3, 10, true},
    {"zero_cap_ignored", "1|2|0|", 1, 2, 10, true},
    {"negative_cap_ignored", "1|2|-4|", 1, 2, 10, true},
    {"cap_applied", "1|2|15|", 1, 2, 15, true},
    {"sign_only", "-|+|", 20, 0, 10, false},
    {"plus_sign", "+8|", 8, 0, 10, true},
    {"control_bytes", std::string("3\0|\x01\x02|", 6), 20, 0, 10, false},
    {"no_separator", "5", 20, 0, 10, false},
    {"leading_blanks", " 5|  7|\t12|", 5, 7, 12, true},
    {"blank_after_the_number", "5 |7|", 20, 7, 10, true},
    {"blank_inside_the_number", "1 2|7|", 20, 7, 10, true},
    {"blanks_only", "   |7|", 20, 7, 10, true},
    {"nothing", "", 20, 0, 10, false},
};

class StorageImportTest : public StorageTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(StorageImportTest, HostileCloudTextKeepsWhatItCannotParse) {
    firstRun();
    const ImportCase& c = GetParam();
    EXPECT_EQ(Storage::setFromSavegame(c.text), c.applied);
    EXPECT_EQ(User::getCoins(), c.coins);
    EXPECT_EQ(User::getXP(), c.xp);
    EXPECT_EQ(User::getMaxEnergy(), c.maxEnergy);
    // This is why such caps are refused: with maxEnergy at 0 the profile would count as new and
    // the defaults would overwrite it.
    EXPECT_FALSE(User::isFirstRun());
    EXPECT_LE(problemCount(), 1) << "one line per import at most";
}

INSTANTIATE_TEST_SUITE_P(Texts, StorageImportTest, ::testing::ValuesIn(kImports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StorageTest, ImportReadsNoMoreFieldsThanTheExportHas) {
    firstRun();
    std::string text;
    // 10000 fields against the 69 of an export. The rest must be ignored, since otherwise the text
    // could create any number of shopitem keys.
    for (int i = 0; i < 10000; ++i) text += "1|";
    _log.clear();
    EXPECT_TRUE(Storage::setFromSavegame(text));
    EXPECT_TRUE(Storage::read("shopitem_42", false));
    EXPECT_EQ(Storage::read("shopitem_43", -1), -1);
    EXPECT_EQ(Storage::read("shopitem_9000", -1), -1);
    // The surplus is reported once for the whole text, not once per field.
    EXPECT_EQ(problemCount(), 1);
    Storage::init(kStoreName);
    EXPECT_EQ(User::getCoins(), 1);
    EXPECT_TRUE(Storage::read("shopitem_42", false));
}

}  // namespace
