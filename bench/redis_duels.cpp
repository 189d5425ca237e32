// Many players at once on one Redis, each a real redis game-services backend
// (its worker and inbox-reader threads, its two connections): they log in,
// search at random all together, and every pair then plays a whole duel's
// message exchange, both sides at once, paced like a duel in fast motion:
// initMP, initMPOkay, decideRoll, sendAvatar, the host's setupGameMode and
// setup, five progress and keepalives, 40 messages a side.
//
// Reported: matches paired per second (all searches sent at once, until every
// player heard of its room), and the relay latency of the duel messages, send
// (the game's "sendMessage" reaching the backend) to delivery (the other
// backend handing "onReceivedMessage" to the host), median and 99th percentile,
// beside the Redis round trip (PING on a connection of its own) measured during
// the same exchange as the floor. Checked: every player in exactly one room,
// shared with the opponent it was paired with; no message lost, duplicated or
// reordered. The exit status is 1 when a check fails.
//
//   build/bench_redis_duels [--matches N] [--messages N] [--interval-ms MS] [--redis redis://HOST:PORT]
//
// Without --redis it starts a redis-server of its own through scripts/redis-local.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "host/HostService.h"
#include "host/RedisConnection.h"
#include "host/RedisGameServices.h"
#include "tests/support/RedisServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using vqhost::RedisGameServices;

constexpr double kLoginWaitSeconds = 120.0;
constexpr double kPairWaitSeconds = 120.0;
constexpr double kDeliveryWaitSeconds = 60.0;
constexpr int kPingGapMicroseconds = 500;

long long microsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Settings {
    int matches = 1000;
    int messages = 40;
    // Four times a real duel's pace (about a message a second a side).
    double intervalMs = 250.0;
    std::string redis;
};

/// One simulated player: its backend, what reached its "game", and its checks.
class BenchPlayer : public vqhost::HostContext {
public:
    BenchPlayer(const std::string& name, const std::string& folder, const vqhost::RedisAddress& address)
        : _folder(folder) {
        _config.services = address.str();
        _config.playerName = name;
        _services = std::make_unique<RedisGameServices>(*this, address);
    }
    ~BenchPlayer() override { _services.reset(); }

    void command(const std::string& method, const std::string& data = "") {
        for (const vqhost::CommandSchema& schema : _services->commands()) {
            if (method != schema.method) continue;
            vqhost::ParsedCommand parsed(schema, data);
            if (parsed.ok()) _services->handle(method, parsed);
            return;
        }
    }

    RedisGameServices& services() { return *_services; }
    bool loggedIn() const { return _loggedIn.load(); }
    int rooms() const { return _rooms.load(); }
    int failures() const { return _failures.load(); }
    std::string room() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _room;
    }
    std::string opponent() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _opponent;
    }
    int received() const { return _received.load(); }

    struct Tally {
        long lost = 0;
        long duplicated = 0;
        long reordered = 0;
        long foreign = 0;
    };
    /// After the exchange: what did not arrive as sent (expected messages from the opponent).
    Tally tally(int expected) const {
        std::lock_guard<std::mutex> lock(_mutex);
        Tally t = _tally;
        t.lost = std::max(0, expected - _next);
        return t;
    }
    std::vector<long long> latencies() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _latencies;
    }

    // HostContext: called on the backend's threads.
    void sendEvent(const std::string&, const std::string& event, const std::string& data, double) override {
        if (event == "onReceivedLoginState") {
            _loggedIn = data.find("\"success\"") != std::string::npos;
        } else if (event == "onReceivedMpConnectionState") {
            if (data.find("\"success\"") == std::string::npos) {
                ++_failures;
                return;
            }
            std::lock_guard<std::mutex> lock(_mutex);
            _room = _services->roomId();
            _opponent = _services->opponentId();
            ++_rooms;
        } else if (event == "onReceivedMessage") {
            _onMessage(data, microsNow());
        }
    }
    void note(const std::string&, const std::string&, const std::string&) override {}
    void showNotice(const std::string&, const std::string&) override {}
    const vqhost::HostConfig& config() const override { return _config; }
    const std::string& writablePath() const override { return _folder; }
    bool isWindowed() const override { return false; }

private:
    void _onMessage(const std::string& json, long long deliveredAt) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        if (!document.IsObject() || !document.HasMember("data") || !document["data"].IsString()) return;
        // data ends with "-<sequence>-<send time in microseconds>".
        const std::string data = document["data"].GetString();
        const size_t last = data.rfind('-');
        const size_t middle = last == std::string::npos || last == 0 ? std::string::npos : data.rfind('-', last - 1);
        std::lock_guard<std::mutex> lock(_mutex);
        if (middle == std::string::npos) {
            ++_tally.foreign;
            return;
        }
        const int sequence = std::atoi(data.c_str() + middle + 1);
        const long long sentAt = std::atoll(data.c_str() + last + 1);
        if (sequence == _next) {
            ++_next;
        } else if (sequence < _next) {
            ++_tally.duplicated;
        } else {
            ++_tally.reordered;
            _next = sequence + 1;
        }
        _latencies.push_back(deliveredAt - sentAt);
        ++_received;
    }

    std::string _folder;
    vqhost::HostConfig _config;
    std::unique_ptr<RedisGameServices> _services;
    std::atomic<bool> _loggedIn{false};
    std::atomic<int> _rooms{0};
    std::atomic<int> _failures{0};
    std::atomic<int> _received{0};
    mutable std::mutex _mutex;
    std::string _room;
    std::string _opponent;
    int _next = 0;
    Tally _tally;
    std::vector<long long> _latencies;
};

/// The messages one side sends, in order; the host side also sends the game's setup.
std::vector<std::pair<std::string, std::string>> duelScript(int count, bool host) {
    std::vector<std::pair<std::string, std::string>> script = {
        {"initMP", ""}, {"initMPOkay", ""}, {"decideRoll", "1804289383"},
        {"sendAvatar", "MTJ8M3wtMXw0fDd8MXwwfDF8MnwzfDR8NXw2fDd8OHw5fDEwfDExfDEyfDEzfDE0fDE1fDE2fDE3fDE4fDE5"}};
    if (host) {
        script.push_back({"setupGameMode", "1"});
        script.push_back({"setup", "MTIzLDQ1Niw3ODksMTAxMSwxMjEzLDE0MTUsMTYxNywxODE5LDIwMjEsMjIyMw=="});
    }
    for (int progress = 0; progress < 5; ++progress) script.push_back({"progress", progress % 2 ? "0" : "1"});
    int timeLeft = 12;
    while (static_cast<int>(script.size()) < count) script.push_back({"keepalive", std::to_string(timeLeft-- % 13)});
    script.resize(count);
    return script;
}

std::string sendMessageData(const std::string& msg, const std::string& data, int sequence) {
    // The payload keeps its shape; the tail "-<sequence>-<send time>" is read from the end.
    return "{\"msg\":\"" + msg + "\", \"data\":\"" + data + "-" + std::to_string(sequence) + "-" +
           std::to_string(microsNow()) + "\"}";
}

/// Seconds of CPU the Redis server has used (its INFO), or a negative number.
double redisCpuSeconds(vqhost::redis::RedisConnection& link) {
    vqhost::redis::RedisReply info = link.command({"INFO", "cpu"});
    const std::optional<std::string_view> text = info.text();
    if (!text) return -1.0;
    double total = 0.0;
    for (const char* field : {"used_cpu_sys:", "used_cpu_user:"}) {
        const size_t at = text->find(field);
        if (at == std::string_view::npos) return -1.0;
        total += std::atof(std::string(text->substr(at + std::strlen(field), 24)).c_str());
    }
    return total;
}

double percentile(std::vector<long long>& values, double share) {
    if (values.empty()) return 0.0;
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * (values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return values[index] / 1000.0;
}

bool waitFor(double seconds, const std::function<bool()>& done) {
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

bool parseArguments(int argc, char** argv, Settings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--matches" && value) settings.matches = std::atoi(argv[++i]);
        else if (arg == "--messages" && value) settings.messages = std::atoi(argv[++i]);
        else if (arg == "--interval-ms" && value) settings.intervalMs = std::atof(argv[++i]);
        else if (arg == "--redis" && value) settings.redis = argv[++i];
        else return false;
    }
    return settings.matches > 0 && settings.messages >= 10 && settings.intervalMs > 0.0;
}

void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, settings)) {
        std::fprintf(stderr,
                     "usage: %s [--matches N] [--messages N (at least 10)] [--interval-ms MS] "
                     "[--redis redis://HOST:PORT]\n",
                     argv[0]);
        return 2;
    }
    raiseOpenFileLimit();
    engine::setLogLevel(engine::LogLevel::Warning);

    std::unique_ptr<vqhost::testing::RedisServer> ownServer;
    std::string url = settings.redis;
    if (url.empty()) {
        ownServer = std::make_unique<vqhost::testing::RedisServer>();
        if (!ownServer->running()) {
            std::fprintf(stderr, "no redis-server: %s\n", ownServer->error().c_str());
            return 1;
        }
        url = ownServer->url();
    }
    vqhost::RedisAddress address;
    std::string error;
    if (!vqhost::RedisAddress::parse(url + (url.find('/', 8) == std::string::npos ? "/bench" + std::to_string(getpid()) : ""),
                                     address, error)) {
        std::fprintf(stderr, "bad Redis address '%s': %s\n", url.c_str(), error.c_str());
        return 2;
    }
    char folderPattern[] = "/tmp/vq_bench_redis_XXXXXX";
    const char* folder = mkdtemp(folderPattern);
    if (!folder) return 1;
    const std::string writable = std::string(folder) + "/";

    const int players = 2 * settings.matches;
    std::printf("%d players (%d matches) on %s, %d messages a side, one every %.0f ms\n", players, settings.matches,
                address.str().c_str(), settings.messages, settings.intervalMs);
    std::vector<std::unique_ptr<BenchPlayer>> everyone;
    everyone.reserve(players);
    for (int i = 0; i < players; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "p%05d", i);
        everyone.push_back(std::make_unique<BenchPlayer>(name, writable, address));
    }

    bool ok = true;
    Clock::time_point start = Clock::now();
    for (auto& p : everyone) p->command("login");
    if (!waitFor(kLoginWaitSeconds, [&] {
            return std::all_of(everyone.begin(), everyone.end(), [](const auto& p) { return p->loggedIn(); });
        })) {
        std::fprintf(stderr, "not every player could log in\n");
        return 1;
    }
    std::printf("logged in:          %.2f s\n", secondsSince(start));

    // All searches at once, in a shuffled order.
    std::vector<int> order(players);
    for (int i = 0; i < players; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    start = Clock::now();
    for (const int i : order) everyone[i]->command("randomEnemy");
    const bool allPaired = waitFor(kPairWaitSeconds, [&] {
        return std::all_of(everyone.begin(), everyone.end(), [](const auto& p) { return p->rooms() >= 1; });
    });
    const double pairing = secondsSince(start);
    std::printf("paired:             %.3f s, %.0f matches a second%s\n", pairing, settings.matches / pairing,
                allPaired ? "" : " (NOT every player was paired)");
    ok = ok && allPaired;

    // Every player in exactly one room, shared with the one it was paired with.
    std::map<std::string, int> byId;
    for (int i = 0; i < players; ++i) byId[everyone[i]->services().playerId()] = i;
    int twice = 0, mismatched = 0;
    for (const auto& p : everyone) {
        if (p->rooms() != 1) ++twice;
        auto other = byId.find(p->opponent());
        if (other == byId.end() || everyone[other->second]->opponent() != p->services().playerId() ||
            everyone[other->second]->room() != p->room() || p->room().empty()) {
            ++mismatched;
        }
    }
    std::printf("rooms:              %d players in more or fewer than one room, %d pairs that do not match\n", twice,
                mismatched);
    ok = ok && twice == 0 && mismatched == 0;

    // The exchange, with PING measured beside it on a connection of its own.
    std::atomic<bool> exchanging{true};
    std::vector<long long> pings;
    std::string why;
    auto monitor = vqhost::redis::RedisConnection::open(address.host, address.port, {}, why);
    if (!monitor) {
        std::fprintf(stderr, "no connection for the PING: %s\n", why.c_str());
        return 1;
    }
    const double cpuBefore = redisCpuSeconds(*monitor);
    std::thread pinger([&] {
        vqhost::redis::RedisConnection::keepBrokenPipesFromEndingTheProgram();
        vqhost::redis::RedisConnection* link = monitor.get();
        while (exchanging.load()) {
            const long long before = microsNow();
            if (!link->command({"PING"}).isStatus()) break;
            pings.push_back(microsNow() - before);
            std::this_thread::sleep_for(std::chrono::microseconds(kPingGapMicroseconds));
        }
    });
    std::vector<std::vector<std::pair<std::string, std::string>>> scripts(players);
    for (int i = 0; i < players; ++i) {
        const auto other = byId.find(everyone[i]->opponent());
        const bool host = other != byId.end() && i < other->second;
        scripts[i] = duelScript(settings.messages, host);
    }
    start = Clock::now();
    const auto interval = std::chrono::duration<double, std::milli>(settings.intervalMs);
    for (int k = 0; k < settings.messages; ++k) {
        for (int i = 0; i < players; ++i) {
            // Each player's messages keep their own phase within the interval.
            const auto due = start + std::chrono::duration_cast<Clock::duration>(interval * (k + double(i) / players));
            std::this_thread::sleep_until(due);
            const auto& [msg, data] = scripts[i][k];
            everyone[i]->command("sendMessage", sendMessageData(msg, data, k));
        }
    }
    const bool allDelivered = waitFor(kDeliveryWaitSeconds, [&] {
        return std::all_of(everyone.begin(), everyone.end(),
                           [&](const auto& p) { return p->received() >= settings.messages; });
    });
    const double exchange = secondsSince(start);
    exchanging = false;
    pinger.join();
    const double redisCpu = redisCpuSeconds(*monitor) - cpuBefore;

    std::vector<long long> relay;
    BenchPlayer::Tally total;
    for (const auto& p : everyone) {
        const std::vector<long long> mine = p->latencies();
        relay.insert(relay.end(), mine.begin(), mine.end());
        const BenchPlayer::Tally t = p->tally(settings.messages);
        total.lost += t.lost;
        total.duplicated += t.duplicated;
        total.reordered += t.reordered;
        total.foreign += t.foreign;
    }
    const double relayMedian = percentile(relay, 0.5);
    const double relayP99 = percentile(relay, 0.99);
    const double pingMedian = percentile(pings, 0.5);
    const double pingP99 = percentile(pings, 0.99);
    std::printf("exchange:           %zu messages in %.2f s (%.0f a second)\n", relay.size(), exchange,
                relay.size() / exchange);
    if (cpuBefore >= 0.0) std::printf("Redis busy:         %.0f %% of one core\n", 100.0 * redisCpu / exchange);
    std::printf("relay latency:      median %.3f ms, p99 %.3f ms\n", relayMedian, relayP99);
    std::printf("PING round trip:    median %.3f ms, p99 %.3f ms (%zu pings)\n", pingMedian, pingP99, pings.size());
    std::printf("relay p99 / PING p99: %.2f (target: at most 5)\n", pingP99 > 0 ? relayP99 / pingP99 : 0.0);
    std::printf("messages:           %ld lost, %ld duplicated, %ld out of order, %ld unreadable\n", total.lost,
                total.duplicated, total.reordered, total.foreign);
    ok = ok && allDelivered && total.lost == 0 && total.duplicated == 0 && total.reordered == 0 && total.foreign == 0;

    start = Clock::now();
    everyone.clear();
    std::printf("left:               %.2f s\n", secondsSince(start));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("%s\n", ok ? "all checks passed" : "CHECKS FAILED");
    return ok ? 0 : 1;
}
