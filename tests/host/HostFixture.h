/*
 * Gives tests a DesktopHost that answers on simulated time and collects its events in delivered. A
 * test sends commands through host, advances harness and then compares delivered, the journal or
 * the written files. Events wait inside the host until initAds has been called, so a test that
 * expects them calls it first.
 */
#pragma once
// A desktop host on the engine's virtual clock (answers from a scheduler
// update), writing into the harness's temporary folder, with a native entry
// that records what reaches the game.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/DesktopHost.h"
#include "host/HostJournal.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace vqhost::testing {

struct Delivered {
    std::string module;
    std::string event;
    std::string data;
    bool operator==(const Delivered& other) const = default;
};

// Lets GoogleTest print readable events when a comparison of delivered fails.
inline std::ostream& operator<<(std::ostream& out, const Delivered& d) {
    return out << d.module << "/" << d.event << " " << d.data;
}

class HostFixture : public ::testing::Test {
protected:
    static constexpr double kLatency = 0.5;

    void SetUp() override { makeHost(); }
    void TearDown() override { host.reset(); }

    DesktopHost::Options options() const {
        DesktopHost::Options o;
        o.writablePath = harness.writablePath();
        o.answerMode = DesktopHost::AnswerMode::EngineClock;
        o.printToConsole = false;
        o.config.latencySeconds = kLatency;
        return o;
    }

    void makeHost(const DesktopHost::Options& o) {
        // The old host goes before the new one is built, so the two do not share the folder at the
        // same time. Entries already in delivered stay.
        host.reset();
        host = std::make_unique<DesktopHost>(o, [this](const std::string& m, const std::string& e,
                                                       const std::string& d) { delivered.push_back({m, e, d}); });
    }
    void makeHost() { makeHost(options()); }

    void initAds() {
        host->handleCommand("ads", "init",
                            R"({"adUnitId":"ca-app-pub-0000000000000000/0000000000","bannerList":[{"id":"ersterBanner","format":1}],"videoAdId":"5f3c0a9e7b21d4c68e0f1a2b"})");
    }

    std::string file(const std::string& name) const { return harness.writablePath() + name; }

    // Declared before host and therefore destroyed after it, because the host works on this
    // harness's clock and folder.
    engine::testing::EngineHarness harness;
    std::vector<Delivered> delivered;
    std::unique_ptr<DesktopHost> host;
};

}  // namespace vqhost::testing
