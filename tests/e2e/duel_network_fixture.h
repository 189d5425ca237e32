#pragma once
// Duels across processes: copies of the built program (headless) and the
// duel peer program (tools/duel_peer) meet through one redis-server that the
// test starts through scripts/redis-local. Each test has one folder,
// <build>/test-screenshots/e2e/<test name>/, with a run folder per copy or
// peer and the shared "signals" folder the scripts and the peer leave their
// milestones in (wait-file / touch, --signal-dir).
//
// A script template (tests/e2e/scripts/*.script) names the copy as {me} and
// the other side as {other}; the fixture writes the filled-in script into the
// copy's folder. Copies that duel each other run on real time from the start
// (their clocks and journals must agree); a copy against the peer runs fast
// until its script says "pace real".

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/RedisServer.h"

namespace e2e {

using app::testing::RunningProgram;

/// A player at level 4 (duels open) who has seen the lobby's first bubbles, with
/// 5 of 10 berries, so a charge and a refund both show; the berry clock starts
/// at wallTime (a run on real time must not find a year of refills waiting).
inline engine::ValueMap duelPlayerSave(bool remembersLogin, int wallTime) {
    engine::ValueMap save = returningPlayerSave();
    const engine::ValueMap changes = {
        {"xp", 150},        {"ach_points", 150}, {"leader_level", 4}, {"coins", 60},    {"teaser_2", 1},
        {"teaser_3", 1},    {"teaser_4", 1},     {"tut_cat_tut", 1},  {"tut_back_first", 1},
        {"energy", 5},      {"play_services", remembersLogin ? 1 : 0}, {"last_energy", wallTime},
    };
    for (const auto& [key, value] : changes) save[key] = value;
    return save;
}

struct JournalMessage {
    double time = 0.0;
    std::string data;
    std::string msg;
};
/// The duel messages named msg (any name when msg is empty) in a copy's host journal, of
/// one kind ("command": sent, "event": received), in order, with their journal time.
inline std::vector<JournalMessage> messages(const ProgramRun& run, const std::string& kind, const std::string& msg) {
    std::vector<JournalMessage> found;
    const std::string log = app::testing::readTextFile(run.writableDir() / "host_journal.jsonl");
    size_t begin = 0;
    while (begin < log.size()) {
        size_t end = log.find('\n', begin);
        if (end == std::string::npos) end = log.size();
        rapidjson::Document line;
        line.Parse(log.c_str() + begin, end - begin);
        begin = end + 1;
        if (line.HasParseError() || !line.IsObject() || !line.HasMember("kind") || !line["kind"].IsString() ||
            kind != line["kind"].GetString() || !line.HasMember("data") || !line["data"].IsString() ||
            !line.HasMember("time") || !line["time"].IsNumber()) {
            continue;
        }
        rapidjson::Document data;
        data.Parse(line["data"].GetString());
        if (data.HasParseError() || !data.IsObject() || !data.HasMember("msg") || !data["msg"].IsString() ||
            (!msg.empty() && msg != data["msg"].GetString())) {
            continue;
        }
        const auto value = data.FindMember("data");
        found.push_back({line["time"].GetDouble(),
                         value != data.MemberEnd() && value->value.IsString() ? value->value.GetString() : "",
                         data["msg"].GetString()});
    }
    return found;
}

class DuelNetworkTest : public PlayThroughTest {
protected:
    /// Every process here ends by itself within this (a copy's script has its own limits).
    static constexpr double kRunLimitSeconds = 420.0;

    void SetUp() override {
        PlayThroughTest::SetUp();
        ASSERT_FALSE(app::testing::toolBinary("duel_peer").empty()) << "build the duel_peer target first";
        ASSERT_TRUE(redis.running()) << redis.error();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = app::testing::freshScreenshotFolder(std::string("e2e/") + info->name());
        fs::create_directories(root / "signals");
    }

    std::string servicesUrl() const { return redis.url("duel"); }

    /// A copy named name in root/name with a duel player's save.
    ProgramRun copy(const std::string& name, uint32_t seed, bool realTime, bool remembersLogin = false) {
        ProgramRun run(root / name);
        run.setLeakCheck(false).setSeed(seed).setRealTime(realTime);
        const int wallTime = realTime ? static_cast<int>(std::time(nullptr)) : kStartWallTime;
        EXPECT_TRUE(app::testing::writeSave(run.writableDir(), duelPlayerSave(remembersLogin, wallTime)));
        return run;
    }

    /// Starts the copy on the template filled in for me and other (and any further {key}s).
    RunningProgram start(const ProgramRun& run, const std::string& scriptTemplate, const std::string& me,
                         const std::string& other, std::vector<std::string> extra = {},
                         std::map<std::string, std::string> fills = {}) {
        std::string text = app::testing::readTextFile(app::testing::sourceScript("e2e", scriptTemplate));
        fills["{me}"] = me;
        fills["{other}"] = other;
        for (const auto& [key, value] : fills) {
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
                text.replace(at, key.size(), value);
            }
        }
        const fs::path script = run.folder() / scriptTemplate;
        EXPECT_TRUE(app::testing::writeTextFile(script, text));
        std::vector<std::string> arguments = {"--services", servicesUrl(), "--player", me};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return run.startScript(script, arguments);
    }

    /// The duel peer named name, its milestones in signals/<name>/.
    RunningProgram startPeer(const std::string& name, std::vector<std::string> arguments) {
        std::vector<std::string> argv = {app::testing::toolBinary("duel_peer").string(),
                                         "--services", servicesUrl(),
                                         "--player", name,
                                         "--writable", (root / name).string(),
                                         "--signal-dir", (root / "signals" / name).string(),
                                         "--assets", VQ_ASSET_DIR,
                                         "--idle-exit", "40",
                                         "--timeout", "400"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunningProgram::start(argv, root, name, false);
    }

    /// Waits for the end of a copy's run and checks it ended cleanly.
    ProgramResult finish(RunningProgram& program, const std::string& what) {
        std::optional<ProgramResult> result = program.waitFor(kRunLimitSeconds);
        if (!result) {
            ADD_FAILURE() << what << " did not end by itself";
            program.stop();
            result = program.wait();
        }
        EXPECT_EQ(result->status, 0) << what << ":\n" << result->stderrText;
        EXPECT_EQ(result->problemLines().size(), 0u) << what << ":\n" << result->describeProblems();
        return *result;
    }

    /// Waits until a milestone file shows in signals/.
    bool signalled(const std::string& name, double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::error_code ec;
        while (!fs::exists(root / "signals" / name, ec)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    /// The text of the first label named name in a tree dump the script wrote ("" when none).
    static std::string dumpedText(const ProgramRun& run, const std::string& dump, const std::string& name) {
        rapidjson::Document document;
        const std::string text = app::testing::readTextFile(run.folder() / dump);
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError()) return "";
        std::vector<const rapidjson::Value*> open = {&document};
        while (!open.empty()) {
            const rapidjson::Value* node = open.back();
            open.pop_back();
            if (!node->IsObject()) continue;
            const auto n = node->FindMember("name");
            const auto t = node->FindMember("text");
            if (n != node->MemberEnd() && n->value.IsString() && name == n->value.GetString() &&
                t != node->MemberEnd() && t->value.IsString()) {
                return t->value.GetString();
            }
            const auto children = node->FindMember("children");
            if (children == node->MemberEnd() || !children->value.IsArray()) continue;
            for (auto it = children->value.End(); it != children->value.Begin();) open.push_back(&*--it);
        }
        return "";
    }

    /// The result screen's title in a dump ("GEWONNEN", "VERLOREN", "GLEICHSTAND", "VERBINDUNG VERLOREN").
    static std::string outcome(const ProgramRun& run, const std::string& dump) {
        return dumpedText(run, dump, "_outcomeLabel");
    }

    /// What the outcome pays: berries and coins, by the result screen's table.
    struct Payout {
        int energy = 0;
        int coins = 0;
    };
    static Payout payoutOf(const std::string& title) {
        if (title == "GEWONNEN") return {1, 3};
        if (title == "GLEICHSTAND") return {0, 1};
        if (title == "VERBINDUNG VERLOREN") return {1, 0};
        return {0, 0};
    }

    vqhost::testing::RedisServer redis;
    fs::path root;
};

}  // namespace e2e
