// Starts on a save file that cannot be trusted: flipped bytes, a wrong or
// missing digest, text that is no property list, property lists nested
// thousands deep, half a file, a NUL inside a string, no bytes at all. The store trusts nothing of a
// file whose digest fails, so the game must start as on a first start, say
// which file it refused and why, keep the refused bytes aside as
// "varnokQuiz.gamedata.rejected", and not crash.

#include <cstdint>
#include <functional>

#include "tests/robustness/RobustRun.h"

namespace robust {
namespace {

// Deep enough to run any recursive reader out of stack.
constexpr int kHostileDepth = 200000;

std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string deeplyNestedXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>coins</key>\n";
    for (int i = 0; i < kHostileDepth; ++i) xml += "<array>";
    for (int i = 0; i < kHostileDepth; ++i) xml += "</array>";
    return xml + "\n</dict>\n</plist>\n";
}

// A binary property list: a dictionary {"coins": [[[...]]]} nested kHostileDepth deep.
std::string deeplyNestedBinary() {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    auto be64 = [&](std::string& out, uint64_t v) {
        be32(out, static_cast<uint32_t>(v >> 32));
        be32(out, static_cast<uint32_t>(v));
    };
    std::string data = "bplist00";
    std::vector<uint32_t> offsets;
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data += '\xD1';  // dictionary of one entry: key object 1, value object 2
    be32(data, 1);
    be32(data, 2);
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data += "\x55" "coins";
    for (uint32_t i = 0; i < kHostileDepth; ++i) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        if (i + 1 == kHostileDepth) {
            data += '\xA0';
        } else {
            data += '\xA1';  // array of one: the next object
            be32(data, 3 + i);
        }
    }
    const uint32_t table = static_cast<uint32_t>(data.size());
    for (const uint32_t offset : offsets) be32(data, offset);
    data += std::string(6, '\0');
    data += '\x04';  // offset size
    data += '\x04';  // reference size
    be64(data, offsets.size());
    be64(data, 0);
    be64(data, table);
    return data;
}

constexpr char kJunk[] = "coins=999999\n\x01\xFF\xFE junk \0 bytes";

struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
    /// Part of the log line that says why the file was refused.
    const char* why;
};

const Damage kDamages[] = {
    {"a_changed_value", [](const std::string& s) { return replaceFirst(s, "<integer>523</integer>", "<integer>923</integer>"); },
     "failed its digest check"},
    {"flipped_bytes",
     [](const std::string& s) {
         std::string out = s;
         for (size_t i = out.size() / 2; i < out.size() / 2 + 8; ++i) out[i] = static_cast<char>(out[i] ^ 0x5A);
         return out;
     },
     "starting with an empty store"},
    {"a_wrong_digest",
     [](const std::string& s) {
         const size_t at = s.find("<string>");
         return s.substr(0, at) + "<string>" + std::string(32, '0') + s.substr(at + 8 + 32);
     },
     "failed its digest check"},
    {"no_digest", [](const std::string& s) { return replaceFirst(s, "<key>__hash</key>", "<key>__hush</key>"); },
     "has no digest"},
    {"junk", [](const std::string&) { return std::string(kJunk, sizeof kJunk - 1); },
     "is empty or unreadable"},
    {"an_array_at_the_root",
     [](const std::string& s) { return replaceFirst(replaceFirst(s, "<dict>", "<array>"), "</dict>", "</array>"); },
     "is empty or unreadable"},
    {"nested_thousands_deep", [](const std::string&) { return deeplyNestedXml(); }, "is empty or unreadable"},
    {"binary_nested_thousands_deep", [](const std::string&) { return deeplyNestedBinary(); },
     "is empty or unreadable"},
    {"half_a_file", [](const std::string& s) { return s.substr(0, s.size() / 2); }, "is empty or unreadable"},
    // libplist stops the whole program on a string holding a NUL.
    {"a_nul_in_a_string", [](const std::string& s) { return replaceFirst(s, "<string>", std::string("<string>\0", 9)); },
     "is empty or unreadable"},
    {"zero_bytes", [](const std::string&) { return std::string(); }, "is empty or unreadable"},
};

// Test names in listings show the damage, not the bytes of the case.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedSaveTest : public RobustRunTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSaveTest, StartsLikeAFirstStartAndKeepsTheDamagedFileAside) {
    SaveFile::write(data(), veteranProfile(), quietLobbyKeys());
    const std::string damaged = GetParam().apply(app::testing::readTextFile(savePath()));
    app::testing::writeTextFile(savePath(), damaged);

    // The script checks the road (start screen, then the first-start
    // tutorial) and the first-run coins and energy in the live store.
    const RunResult run = play("first_start.script");
    expectCleanRun(run);
    expectLogLine(run, {kSaveFileName, GetParam().why});

    if (damaged.empty()) {
        EXPECT_FALSE(fs::exists(data() / kRejectedFileName)) << "nothing to keep";
    } else {
        EXPECT_EQ(app::testing::readTextFile(data() / kRejectedFileName), damaged)
            << "the refused bytes are kept as they were";
    }
    Profile after;
    ASSERT_TRUE(SaveFile::read(data(), after)) << "the first start writes a save the game trusts again";
    EXPECT_EQ(after.coins, 20);
    EXPECT_EQ(after.energy, 10);
    EXPECT_EQ(after.maxEnergy, 10);
    EXPECT_EQ(after.xp, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSaveTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

class IntactSaveTest : public RobustRunTest {};

TEST_F(IntactSaveTest, StartsInTheLobbyWithEverythingThePlayerOwns) {
    const Profile veteran = veteranProfile();
    SaveFile::write(data(), veteran, quietLobbyKeys());
    const RunResult run = play("lobby_start.script");
    expectCleanRun(run);
    EXPECT_FALSE(fs::exists(data() / kRejectedFileName));
    Profile after;
    ASSERT_TRUE(SaveFile::read(data(), after));
    EXPECT_EQ(after, veteran);
}

}  // namespace
}  // namespace robust
