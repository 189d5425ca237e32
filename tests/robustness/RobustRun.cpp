/*
 * Prepares a test's folder, writes a save into it, plays the built program there and reads back
 * what the run left. SetUp makes the folder first; saves, host settings and an asset copy go in
 * before play or playText, and the checks on log and save come after. Reading a save goes through
 * the process-wide FileUtils and Storage, which stay pointed at the folder last opened, so each
 * read opens its own folder again.
 */
#include "tests/robustness/RobustRun.h"

#include "engine/core/Clock.h"
#include "engine/io/FileUtils.h"
#include "foundation/Settings.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"

namespace robust {

namespace {

// Levels whose teasers a quiet lobby has seen.
constexpr int kQuietLevels = 10;

// The order is shared with the worn arrays in write and read, which pair key and value by index; a
// change here must be made in both.
constexpr const char* kWornKeys[] = {"av_hat", "av_face", "av_body", "av_other"};

// Lowest id of the category that is no special bonus item, or -1 when there is none. One
// ShopConfig serves as a cursor: selectItem puts each item's fields into it, so category and
// bonusType are read only after it succeeds.
int firstItemOf(const std::string& category) {
    ShopConfig* shop = ShopConfig::create();
    int found = -1;
    for (int id = 0; shop && id < shop->count; ++id) {
        if (shop->selectItem(id) && shop->category == category && !ShopConfig::isSpecialBonus(shop->bonusType)) {
            found = id;
            break;
        }
    }
    delete shop;
    return found;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Profile& p) {
    out << "{coins " << p.coins << ", xp " << p.xp << ", energy " << p.energy << "/" << p.maxEnergy << ", items";
    for (const auto& [id, value] : p.items) out << " " << id << "=" << value;
    return out << ", worn " << p.hat << "/" << p.face << "/" << p.body << "/" << p.other << "}";
}

// --- save files ------------------------------------------------------------------

void SaveFile::_open(const fs::path& folder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The search root comes before Settings::load, which reads the baked settings, and the store
    // is opened last, when both settings and writable path are in place.
    files->setSearchRoot(VQ_ASSET_DIR);
    Settings::load();
    std::string path = folder.string();
    if (path.back() != '/') path += '/';
    files->setWritablePath(path);
    Storage::init(kStoreName);
}

void SaveFile::write(const fs::path& folder, const Profile& profile, const std::map<std::string, int>& extra) {
    engine::ValueMap entries = {
        // The first-run keys, so the game does not take the save for a new store.
        {"background", engine::Value(0)},
        {"play_services", engine::Value(0)},
        {"booster5050", engine::Value(3)},
        {"boosterTime", engine::Value(2)},
        {"levelUp", engine::Value(0)},
        {"showbooster", engine::Value(1)},
        {"music_muted", engine::Value(0)},
        {"sound_muted", engine::Value(0)},
        {"tutorial", engine::Value(1)},
        {"last_energy", engine::Value(static_cast<int>(engine::Clock::DEFAULT_VIRTUAL_WALL_TIME))},
        {"coins", engine::Value(profile.coins)},
        {"xp", engine::Value(profile.xp)},
        {"energy", engine::Value(profile.energy)},
        {"maxEnergy", engine::Value(profile.maxEnergy)},
    };
    for (const auto& [id, value] : profile.items) entries["shopitem_" + std::to_string(id)] = engine::Value(value);
    const int worn[] = {profile.hat, profile.face, profile.body, profile.other};
    // A slot with nothing worn is written as -1, the same value read falls back to, so a profile
    // survives the round trip unchanged.
    for (size_t i = 0; i < std::size(kWornKeys); ++i) entries[kWornKeys[i]] = engine::Value(worn[i]);
    // Extra keys go in last and win over the first-run keys and the profile: an extra "coins"
    // would replace profile.coins.
    for (const auto& [key, value] : extra) entries[key] = engine::Value(value);
    // A failed assertion leaves only this function; the calling test carries on.
    ASSERT_TRUE(app::testing::writeSave(folder, entries)) << "the save file could not be written in " << folder;
}

bool SaveFile::read(const fs::path& folder, Profile& profile) {
    if (!fs::exists(folder / kSaveFileName)) return false;
    _open(folder);
    // A refused file shows up as an empty store. The caller's profile is reset only after this
    // check, so a false result leaves it as it was.
    if (Storage::size() == 0) return false;
    profile = Profile{};
    profile.coins = Storage::read("coins", 0);
    profile.xp = Storage::read("xp", 0);
    profile.energy = Storage::read("energy", 0);
    profile.maxEnergy = Storage::read("maxEnergy", 0);
    for (int id = 0; id < ShopConfig::kItemCount; ++id) {
        const std::string key = "shopitem_" + std::to_string(id);
        // INT32_MIN marks an absent key, which keeps an item stored as 0 apart from one never
        // stored.
        const int value = Storage::read(key, INT32_MIN);
        if (value != INT32_MIN) profile.items[id] = value;
    }
    int* worn[] = {&profile.hat, &profile.face, &profile.body, &profile.other};
    for (size_t i = 0; i < std::size(kWornKeys); ++i) *worn[i] = Storage::read(kWornKeys[i], -1);
    return true;
}

int SaveFile::readInt(const fs::path& folder, const std::string& key, int defaultValue) {
    if (!fs::exists(folder / kSaveFileName)) return defaultValue;
    _open(folder);
    return Storage::read(key, defaultValue);
}

std::vector<std::string> SaveFile::keys(const fs::path& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder / kSaveFileName)) return out;
    // Opening the store first decides whether the file is trusted; only then are its entries
    // listed.
    _open(folder);
    if (Storage::size() == 0) return out;
    // The store offers no listing; the trusted file's entries are the store's.
    for (const auto& [key, value] : app::testing::readSave(folder)) out.push_back(key);
    return out;
}

Profile veteranProfile() {
    Profile profile;
    profile.coins = 523;
    profile.xp = 400;  // level 5
    profile.energy = 7;
    profile.maxEnergy = 11;
    profile.hat = firstItemOf("hat");
    profile.face = firstItemOf("face");
    // The body item is owned but not put on, so profile.body stays -1.
    const int spareBody = firstItemOf("body");
    profile.items = {{profile.hat, 1}, {profile.face, 1}, {spareBody, 1}};
    return profile;
}

std::map<std::string, int> quietLobbyKeys() {
    std::map<std::string, int> keys = {
        {"tutorial", 1},         // the first-start tutorial is done
        {"tut_back_first", 1},   // the shop tutorial of level 2
        {"tut_cat_tut", 1},      // the grade tutorial
        {"tut_ach_teaser", 1},   // the duel-shirt hints
        {"tut_ach_shirt", 1},
        {"quest_first_back", 1},
        {"quest_ignore_tut", 1},
        {"quest_tutorial_first_reward", 1},
        // Both modes' first-round walk-throughs and the joker and bonus hints.
        {"tutorial_app_0", 1},
        {"tutorial_app_1", 1},
        {"tutorial_booster_5050", 1},
        {"tutorial_booster_time", 1},
        {"tutorial_combo", 1},
        {"tutorial_hintfeature", 1},
        {"tutorial_item_time_bonus", 1},
    };
    // Each level's teaser has been seen.
    for (int level = 1; level <= kQuietLevels; ++level) keys["teaser_" + std::to_string(level)] = 1;
    return keys;
}

// --- runs ------------------------------------------------------------------------

void RobustRunTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would make nested folders:
    // "Saves/DamagedSaveTest.X/junk" becomes "Saves_DamagedSaveTest.X_junk".
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    _dir = fs::path(VQ_BINARY_DIR) / "test-output" / "robustness" / name;
    // Clearing happens at the start, so a finished test's files stay for a look until its next
    // run.
    fs::remove_all(_dir);
    fs::create_directories(data());
    _assets = VQ_ASSET_DIR;
    ASSERT_TRUE(fs::exists(fs::path(VQ_BINARY_DIR) / "varnokquiz")) << "build the varnokquiz target first";
    ASSERT_TRUE(fs::is_directory(_assets)) << "no baked asset folder at " << _assets;
}

fs::path RobustRunTest::copyAssets() {
    const fs::path copy = _dir / "assets";
    // A second call keeps the existing copy, with whatever the test has changed in it. SaveFile
    // still reads its settings from the baked folder.
    if (!fs::exists(copy)) fs::copy(VQ_ASSET_DIR, copy, fs::copy_options::recursive);
    _assets = copy;
    return copy;
}

void RobustRunTest::writeHostConfig(const std::string& text) {
    ASSERT_TRUE(app::testing::writeTextFile(data() / "host.conf", text));
}

namespace {

RunResult playFile(const fs::path& dir, const fs::path& assets, const fs::path& script, unsigned seed) {
    app::testing::ProgramRun run(dir);
    run.setSeed(seed);
    return run.play(script, {"--size", std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight), "--dpi",
                             std::to_string(kFrameDpi), "--assets", assets.string()});
}

}  // namespace

RunResult RobustRunTest::play(const std::string& script, unsigned seed) {
    const fs::path source = app::testing::sourceScript("robustness", script);
    EXPECT_TRUE(fs::exists(source)) << source;
    return playFile(_dir, _assets, source, seed);
}

RunResult RobustRunTest::playText(const std::string& name, const std::string& text, unsigned seed) {
    EXPECT_TRUE(app::testing::writeTextFile(_dir / name, text));
    return playFile(_dir, _assets, _dir / name, seed);
}

void RobustRunTest::expectCleanRun(const RunResult& run) {
    EXPECT_EQ(run.status, 0) << run.stderrText;
    // Checked apart from the status, as a report need not change the exit code.
    EXPECT_TRUE(run.sanitizerLines().empty()) << "sanitizer report:\n" << run.stderrText;
}

void RobustRunTest::expectLogLine(const RunResult& run, std::initializer_list<std::string> parts) {
    for (const std::string& line : run.stderrLines) {
        bool all = true;
        // All parts must be in the same line, in any order: {"varnokQuiz.gamedata", "has no
        // digest"} is not met by two lines holding one each.
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return;
    }
    std::string wanted;
    for (const std::string& part : parts) wanted += " [" + part + "]";
    ADD_FAILURE() << "no log line with" << wanted << " in:\n" << run.stderrText;
}

}  // namespace robust
