#pragma once
// Desktop hosts on the redis game services, each with its own writable folder
// (its own device key), all against one redis-server of the suite's own,
// started through scripts/redis-local. Every test takes a key prefix of its
// own, so tests never see each other's players.
//
// The hosts answer on the engine's virtual clock (frames), while Redis and the
// backends' threads run on real time: until() runs frames until a condition
// holds or a real-time limit passes.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "engine/io/FileUtils.h"
#include "host/RedisConnection.h"
#include "host/RedisGameServices.h"
#include "tests/host/HostFixture.h"
#include "tests/support/RedisServer.h"

namespace vqhost::testing {

/// One JSON field of an event's data ("" when absent or not text).
inline std::string field(const std::string& json, const char* key) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (!document.IsObject() || !document.HasMember(key)) return "";
    const rapidjson::Value& value = document[key];
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    if (value.IsInt64()) return std::to_string(value.GetInt64());
    return "";
}

struct Player {
    std::string name;
    std::string dir;
    std::unique_ptr<DesktopHost> host;
    std::vector<Delivered> delivered;

    RedisGameServices& services() { return dynamic_cast<RedisGameServices&>(host->gameServices()); }
    void command(const std::string& method, const std::string& data = "") { host->handleCommand("mp", method, data); }
    std::vector<Delivered> events(const std::string& event) const {
        std::vector<Delivered> found;
        for (const Delivered& d : delivered) {
            if (d.event == event) found.push_back(d);
        }
        return found;
    }
    /// The data of the last event of that name ("" when none came).
    std::string last(const std::string& event) const {
        const std::vector<Delivered> found = events(event);
        return found.empty() ? "" : found.back().data;
    }
    size_t count(const std::string& event) const { return events(event).size(); }
    /// "success" or "failed" as last reported ("" before any report).
    std::string loginState() const { return field(last("onReceivedLoginState"), "state"); }
    bool noted(const std::string& what) const {
        for (const HostJournal::Entry& entry : host->journal().entries(HostJournal::NOTE)) {
            if (entry.data.find(what) != std::string::npos) return true;
        }
        return false;
    }
    /// The duel messages that reached the game, as "msg:data".
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Delivered& d : events("onReceivedMessage")) out.push_back(field(d.data, "msg") + ":" + field(d.data, "data"));
        return out;
    }
};

class RedisHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new RedisServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->running()) << server->error();
        static int tests = 0;
        prefix = "t" + std::to_string(++tests);
    }
    void TearDown() override { players.clear(); }

    /// A host logged out, with the ads init already sent (so its answers go out).
    Player& join(const std::string& name, const std::string& invite = "", const std::string& services = "") {
        players.emplace_back();
        Player& player = players.back();
        player.name = name;
        player.dir = harness.writablePath() + "device" + std::to_string(players.size()) + "/";
        engine::FileUtils::getInstance()->createDirectory(player.dir);
        DesktopHost::Options o;
        o.writablePath = player.dir;
        o.answerMode = DesktopHost::AnswerMode::EngineClock;
        o.printToConsole = false;
        o.config.latencySeconds = 0.0;
        o.config.services = services.empty() ? server->url(prefix) : services;
        o.config.playerName = name;
        o.config.inviteName = invite;
        Player* target = &player;
        player.host = std::make_unique<DesktopHost>(
            o, [target](const std::string& m, const std::string& e, const std::string& d) {
                target->delivered.push_back({m, e, d});
            });
        player.host->handleCommand("ads", "init", R"({"adUnitId":"a","bannerList":[],"videoAdId":"v"})");
        return player;
    }

    /// Logs every player in that has not been; true once all report success.
    bool loginAll() {
        for (Player& player : players) {
            if (player.count("onReceivedLoginState") == 0) player.command("login");
        }
        return everyLoginIs("success");
    }
    /// True once every player's last login report is state.
    bool everyLoginIs(const std::string& state, double seconds = 10.0) {
        return until([&] {
            for (const Player& player : players) {
                if (player.loginState() != state) return false;
            }
            return true;
        }, seconds);
    }

    /// Runs frames until done() holds or seconds of real time pass.
    bool until(const std::function<bool()>& done, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            harness.frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        harness.frames(1);
        return done();
    }
    /// Runs frames for seconds of real time, and until every backend has done its commands.
    void settle(double seconds) {
        until([] { return false; }, seconds);
        until([this] {
            for (Player& player : players) {
                if (!player.services().isIdle()) return false;
            }
            return true;
        });
    }
    /// Both search at random; true once they share a room.
    bool meet(Player& a, Player& b) {
        a.command("randomEnemy");
        b.command("randomEnemy");
        return paired(a, b);
    }
    bool paired(Player& a, Player& b) {
        return until([&] {
            return a.count("onReceivedMpConnectionState") > 0 && b.count("onReceivedMpConnectionState") > 0 &&
                   !a.services().roomId().empty() && a.services().roomId() == b.services().roomId();
        });
    }

    /// A connection of the test's own, to look into Redis or write what a hostile client would.
    std::unique_ptr<redis::RedisConnection> direct(const RedisServer& on) const {
        std::string error;
        auto link = redis::RedisConnection::open(on.host(), on.port(), {}, error);
        EXPECT_TRUE(link) << error;
        return link;
    }
    std::unique_ptr<redis::RedisConnection> direct() const { return direct(*server); }
    redis::RedisKeys keys() const { return redis::RedisKeys(prefix); }

    static inline RedisServer* server = nullptr;
    engine::testing::EngineHarness harness;
    std::string prefix;
    std::deque<Player> players;
};

}  // namespace vqhost::testing
