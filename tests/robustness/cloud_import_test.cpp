// A cloud save that comes back with junk. The game's export of one profile
// goes to the desktop host's local game services ("openSnapshots", kept in
// snapshots/snapshot.json), the stored snapshot is damaged, and the host's
// answer with snapshot=load ("onLoadedSnapshot") is read the way the game
// reads host events and imported into the store of another profile. Intact
// fields must arrive, a junk field must leave the local value alone, and junk
// at the JSON level must not reach the game at all.
//
// The duel hub, which shows the cloud-save warning and calls the import, is
// not built yet, so the program cannot be driven down this road; the pieces
// on both sides of it are the real ones.

#include <functional>

#include <rapidjson/document.h>

#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "host/JsonText.h"
#include "platform/HostEventData.h"
#include "platform/MultiplayerModule.h"
#include "tests/host/HostFixture.h"
#include "tests/robustness/RobustRun.h"
#include "tests/support/RecordingHost.h"

namespace robust {
namespace {

constexpr const char* kSnapshotFile = "snapshots/snapshot.json";
// Field positions of the export: the profile, the worn items, the catalogue.
constexpr size_t kCoinsField = 0;
constexpr size_t kXpField = 1;
constexpr size_t kMaxEnergyField = 2;
constexpr size_t kEnergyField = 3;
constexpr size_t kHatField = 22;
constexpr size_t kFirstItemField = 26;

std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        fields.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return fields;
}

std::string textOf(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& field : fields) text += field + "|";
    return text;
}

Profile profileInStore() {
    Profile p;
    p.coins = User::getCoins();
    p.xp = User::getXP();
    p.energy = User::getEnergy();
    p.maxEnergy = User::getMaxEnergy();
    for (int id = 0; id < ShopConfig::kItemCount; ++id) {
        const int value = Storage::read(User::shopItemKey(id), INT32_MIN);
        if (value != INT32_MIN) p.items[id] = value;
    }
    p.hat = Storage::read("av_hat", -1);
    p.face = Storage::read("av_face", -1);
    p.body = Storage::read("av_body", -1);
    p.other = Storage::read("av_other", -1);
    return p;
}

void putInStore(const Profile& p) {
    Storage::init(kStoreName);
    Storage::write("coins", p.coins);
    Storage::write("xp", p.xp);
    Storage::write("energy", p.energy);
    Storage::write("maxEnergy", p.maxEnergy);
    for (int id = 0; id < ShopConfig::kItemCount; ++id) Storage::write(User::shopItemKey(id), 0);
    for (const auto& [id, value] : p.items) Storage::write(User::shopItemKey(id), value);
    Storage::write("av_hat", p.hat);
    Storage::write("av_face", p.face);
    Storage::write("av_body", p.body);
    Storage::write("av_other", p.other);
}

// The player on this phone, and the one whose cloud save comes back.
Profile localProfile() {
    Profile p = veteranProfile();
    for (int id = 0; id < ShopConfig::kItemCount; ++id) p.items.emplace(id, 0);
    return p;
}
Profile cloudProfile() {
    Profile p = localProfile();
    p.coins = 900;
    p.xp = 800;
    p.energy = 9;
    p.maxEnergy = 12;
    p.items[5] = 1;
    p.hat = 5;
    return p;
}

struct Junk {
    const char* name;
    size_t field;
    std::string text;
    /// What the import keeps from the local profile instead of the cloud's.
    std::function<void(Profile& expected, const Profile& local)> keepsLocal;
};

const Junk kJunk[] = {
    {"coins_beyond_int", kCoinsField, "99999999999", [](Profile& e, const Profile& l) { e.coins = l.coins; }},
    {"xp_in_words", kXpField, "viel", [](Profile& e, const Profile& l) { e.xp = l.xp; }},
    {"cap_of_zero", kMaxEnergyField, "0", [](Profile& e, const Profile& l) { e.maxEnergy = l.maxEnergy; }},
    {"energy_with_a_fraction", kEnergyField, "9.5", [](Profile& e, const Profile& l) { e.energy = l.energy; }},
    {"hat_sign_only", kHatField, "-", [](Profile& e, const Profile& l) { e.hat = l.hat; }},
    {"item_a_million_digits", kFirstItemField + 5, std::string(1000000, '1'),
     [](Profile& e, const Profile& l) { e.items[5] = l.items.at(5); }},
    {"item_with_control_bytes", kFirstItemField + 5, std::string("1\0\x01", 3),
     [](Profile& e, const Profile& l) { e.items[5] = l.items.at(5); }},
};

class CloudFixture : public vqhost::testing::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        initAds();
        harness.advance(kLatency);
    }

    /// The game's export of profile, stored by the host as a snapshot; returns the text.
    std::string storeSnapshotOf(const Profile& profile) {
        putInStore(profile);
        const std::string text = Storage::getForSavegame();
        host->mutableConfig().snapshotMode = vqhost::HostConfig::SnapshotMode::Save;
        // What the game module sends: the level as text, the save text after one blank.
        host->handleCommand(vn::MultiplayerModule::MODULE_KEY, "openSnapshots",
                            "{\"level\":\"5\", \"dataToSave\":\" " + text + "\"}");
        harness.advance(2 * kLatency);
        EXPECT_NE(app::testing::readTextFile(file(kSnapshotFile)).find(text), std::string::npos);
        return text;
    }

    /// Replaces the stored snapshot file with one holding this save text.
    void storeSnapshotText(const std::string& text) {
        ASSERT_TRUE(app::testing::writeTextFile(file(kSnapshotFile),
                                                vqhost::JsonText().add("level", 5LL).add("data", text).str()));
    }

    /// Asks the host for the stored snapshot and imports what it answers the
    /// way the game reads the event. False when nothing reached the game.
    bool loadSnapshot() {
        delivered.clear();
        host->mutableConfig().snapshotMode = vqhost::HostConfig::SnapshotMode::Load;
        host->handleCommand(vn::MultiplayerModule::MODULE_KEY, "openSnapshots",
                            "{\"level\":\"5\", \"dataToSave\":\" \"}");
        harness.advance(2 * kLatency);
        for (const auto& d : delivered) {
            if (d.event != "onLoadedSnapshot") continue;
            vn::HostEventData json(d.module, d.event, d.data);
            std::string text;
            if (!json.getString("data", text)) return false;
            Storage::setFromSavegame(text);
            return true;
        }
        return false;
    }

    engine::testing::LogCapture logged;
};

class CloudImportTest : public CloudFixture, public ::testing::WithParamInterface<Junk> {};

// Test names in listings show the junk, not the bytes of the case.
void PrintTo(const Junk& junk, std::ostream* out) { *out << junk.name; }

TEST_P(CloudImportTest, AJunkFieldKeepsTheLocalValueAndEveryIntactFieldArrives) {
    const Profile local = localProfile();
    const Profile cloud = cloudProfile();
    std::vector<std::string> fields = fieldsOf(storeSnapshotOf(cloud));
    fields.at(GetParam().field) = GetParam().text;
    storeSnapshotText(textOf(fields));
    putInStore(local);
    logged.clear();

    ASSERT_TRUE(loadSnapshot());
    Profile expected = cloud;
    GetParam().keepsLocal(expected, local);
    EXPECT_EQ(profileInStore(), expected);
    EXPECT_TRUE(logged.contains("Cloud save: 1 field(s) rejected")) << logged.joined();
    Storage::init(kStoreName);
    EXPECT_EQ(profileInStore(), expected) << "the import reached the save file";
}

INSTANTIATE_TEST_SUITE_P(Fields, CloudImportTest, ::testing::ValuesIn(kJunk),
                         [](const auto& info) { return std::string(info.param.name); });

// The platform keeps the save text as the game hands it over and gives it
// back the same, with the blank that leads the command's value: the import
// takes exactly that text whole, coins in the first field included.
TEST_F(CloudFixture, TheTextOpenSnapshotsSendsComesBackWhole) {
    const Profile cloud = cloudProfile();
    putInStore(cloud);
    std::string sent;
    {
        vn::testing::RecordingHost phone;
        vn::MultiplayerModule::openSnapshots(5, Storage::getForSavegame());
        const auto commands = phone.commands(vn::MultiplayerModule::MODULE_KEY, "openSnapshots");
        ASSERT_EQ(commands.size(), 1u);
        rapidjson::Document json;
        json.Parse(commands.front().data.c_str());
        ASSERT_TRUE(json.IsObject() && json.HasMember("dataToSave") && json["dataToSave"].IsString());
        sent.assign(json["dataToSave"].GetString(), json["dataToSave"].GetStringLength());
    }
    ASSERT_EQ(sent.rfind(' ' + std::to_string(cloud.coins) + "|", 0), 0u) << sent.substr(0, 20);

    putInStore(localProfile());
    logged.clear();
    EXPECT_TRUE(Storage::setFromSavegame(sent));
    EXPECT_EQ(profileInStore(), cloud);
    EXPECT_FALSE(logged.contains("rejected")) << logged.joined();
    Storage::init(kStoreName);
    EXPECT_EQ(profileInStore(), cloud) << "the import reached the save file";
}

TEST_F(CloudFixture, FieldsBeyondTheCatalogueAreIgnored) {
    const Profile cloud = cloudProfile();
    std::string text = storeSnapshotOf(cloud);
    for (int i = 0; i < 100; ++i) text += "7|";
    storeSnapshotText(text);
    putInStore(localProfile());
    logged.clear();

    ASSERT_TRUE(loadSnapshot());
    EXPECT_EQ(profileInStore(), cloud);
    EXPECT_TRUE(logged.contains("text beyond the last catalogue item ignored")) << logged.joined();
    EXPECT_EQ(Storage::read(User::shopItemKey(ShopConfig::kItemCount), -1), -1);
}

TEST_F(CloudFixture, ASnapshotFileThatIsNoSnapshotReachesNothing) {
    const std::string kFiles[] = {
        "{\"level\":5,\"data\":12345}",
        "{\"level\":5,\"data\":[\"900|800|\"]}",
        "not json",
        std::string(1000000, '[') + std::string(1000000, ']'),
        "{\"data\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}",
    };
    const Profile local = localProfile();
    storeSnapshotOf(cloudProfile());
    for (const std::string& junk : kFiles) {
        SCOPED_TRACE(junk.substr(0, 40));
        ASSERT_TRUE(app::testing::writeTextFile(file(kSnapshotFile), junk));
        putInStore(local);
        EXPECT_FALSE(loadSnapshot());
        EXPECT_EQ(profileInStore(), local);
    }
}

}  // namespace
}  // namespace robust
