#include "tests/robustness/RobustRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/io/FileUtils.h"
#include "foundation/Settings.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"

namespace robust {

namespace {

// What the sanitizers print when they find something; none may appear.
constexpr const char* kSanitizerMarks[] = {"runtime error", "AddressSanitizer", "LeakSanitizer"};

// Levels whose teasers a quiet lobby has seen.
constexpr int kQuietLevels = 10;

constexpr const char* kWornKeys[] = {"av_hat", "av_face", "av_body", "av_other"};

fs::path sourceScripts() { return fs::path(VQ_SOURCE_DIR) / "tests" / "robustness" / "scripts"; }

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

int firstItemOf(const std::string& category, int after = -1) {
    ShopConfig* shop = ShopConfig::create();
    int found = -1;
    for (int id = after + 1; shop && id < shop->count; ++id) {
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
    files->setSearchRoot(VQ_ASSET_DIR);
    Settings::load();
    std::string path = folder.string();
    if (path.back() != '/') path += '/';
    files->setWritablePath(path);
    Storage::init(kStoreName);
}

void SaveFile::write(const fs::path& folder, const Profile& profile, const std::map<std::string, int>& extra) {
    fs::create_directories(folder);
    fs::remove(folder / kSaveFileName);
    _open(folder);
    // The first-run keys, so the game does not take the save for a new store.
    Storage::writeToCacheOnly("background", 0);
    Storage::writeToCacheOnly("play_services", false);
    Storage::writeToCacheOnly("booster5050", 3);
    Storage::writeToCacheOnly("boosterTime", 2);
    Storage::writeToCacheOnly("levelUp", false);
    Storage::writeToCacheOnly("showbooster", 1);
    Storage::writeToCacheOnly("music_muted", false);
    Storage::writeToCacheOnly("sound_muted", false);
    Storage::writeToCacheOnly("last_energy", static_cast<int>(engine::Clock::DEFAULT_VIRTUAL_WALL_TIME));
    Storage::writeToCacheOnly("coins", profile.coins);
    Storage::writeToCacheOnly("xp", profile.xp);
    Storage::writeToCacheOnly("energy", profile.energy);
    Storage::writeToCacheOnly("maxEnergy", profile.maxEnergy);
    for (const auto& [id, value] : profile.items) Storage::writeToCacheOnly("shopitem_" + std::to_string(id), value);
    const int worn[] = {profile.hat, profile.face, profile.body, profile.other};
    for (size_t i = 0; i < std::size(kWornKeys); ++i) Storage::writeToCacheOnly(kWornKeys[i], worn[i]);
    for (const auto& [key, value] : extra) Storage::writeToCacheOnly(key, value);
    // One ordinary write saves the whole map under a fresh digest.
    ASSERT_TRUE(Storage::write("tutorial", extra.count("tutorial") ? extra.at("tutorial") : 1))
        << "the save file could not be written in " << folder;
}

bool SaveFile::read(const fs::path& folder, Profile& profile) {
    if (!fs::exists(folder / kSaveFileName)) return false;
    _open(folder);
    if (Storage::size() == 0) return false;
    profile = Profile{};
    profile.coins = Storage::read("coins", 0);
    profile.xp = Storage::read("xp", 0);
    profile.energy = Storage::read("energy", 0);
    profile.maxEnergy = Storage::read("maxEnergy", 0);
    for (int id = 0; id < ShopConfig::kItemCount; ++id) {
        const std::string key = "shopitem_" + std::to_string(id);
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
    _open(folder);
    if (Storage::size() == 0) return out;
    // The store offers no listing; the trusted file's entries are the store's.
    for (const auto& [key, value] :
         engine::FileUtils::getInstance()->getValueMapFromFile((folder / kSaveFileName).string())) {
        out.push_back(key);
    }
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
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    _dir = fs::path(VQ_BINARY_DIR) / "test-output" / "robustness" / name;
    fs::remove_all(_dir);
    fs::create_directories(data());
    _assets = VQ_ASSET_DIR;
    ASSERT_TRUE(fs::exists(fs::path(VQ_BINARY_DIR) / "varnokquiz")) << "build the varnokquiz target first";
    ASSERT_TRUE(fs::is_directory(_assets)) << "no baked asset folder at " << _assets;
}

fs::path RobustRunTest::copyAssets() {
    const fs::path copy = _dir / "assets";
    if (!fs::exists(copy)) fs::copy(VQ_ASSET_DIR, copy, fs::copy_options::recursive);
    _assets = copy;
    return copy;
}

void RobustRunTest::writeHostConfig(const std::string& text) { writeFile(data() / "host.conf", text); }

void RobustRunTest::writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string RobustRunTest::readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RunResult RobustRunTest::play(const std::string& script, unsigned seed) {
    const fs::path source = sourceScripts() / script;
    EXPECT_TRUE(fs::exists(source)) << source;
    const fs::path out = _dir / (script + ".stdout.txt");
    const fs::path err = _dir / (script + ".stderr.txt");
    const std::string command =
        "cd " + shellQuote(_dir.string()) + " && " + shellQuote((fs::path(VQ_BINARY_DIR) / "varnokquiz").string()) +
        " --headless --fast --size " + std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight) +
        " --dpi " + std::to_string(kFrameDpi) + " --seed " + std::to_string(seed) +
        " --assets " + shellQuote(_assets.string()) + " --writable " + shellQuote(data().string()) +
        " --script " + shellQuote(source.string()) + " > " + shellQuote(out.string()) + " 2> " +
        shellQuote(err.string());
    const int raw = std::system(command.c_str());
    RunResult run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = readFile(out);
    run.errors = readFile(err);
    return run;
}

void RobustRunTest::expectCleanRun(const RunResult& run) {
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* mark : kSanitizerMarks)
        EXPECT_EQ(run.errors.find(mark), std::string::npos) << "sanitizer report:\n" << run.errors;
}

void RobustRunTest::expectLogLine(const RunResult& run, std::initializer_list<std::string> parts) {
    std::istringstream lines(run.errors);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return;
    }
    std::string wanted;
    for (const std::string& part : parts) wanted += " [" + part + "]";
    ADD_FAILURE() << "no log line with" << wanted << " in:\n" << run.errors;
}

}  // namespace robust
