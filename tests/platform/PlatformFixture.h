/*
 * A test chooses the running scene with runScene(), sends a host event with deliver() and reads
 * calls() to see what reached the scene or its hub. The recording classes override the methods
 * such events end in and write a line instead of doing the work, and their scenes skip the real
 * build-up. The log, the module states and the bridge's callbacks outlive a single fixture object,
 * so SetUp() has to clear them before it registers anything.
 */
#pragma once
// Shared set-up of the platform module tests: a headless engine, a recording
// host, a fresh store, the modules back at their start state and registered,
// and recording stand-ins of the scenes host events reach. Every call a scene
// or hub receives lands in CallLog as one line ("hub.setNetworkState(1)").

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "foundation/Storage.h"
#include "lobby/Lobby.h"
#include "lobby/Shop.h"
#include "multiplayer/MPPopup.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/AdsModule.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformModule.h"
#include "quiz/GameBase.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace vn::testing {

struct CallLog {
    // A static local of an inline member is one object for all files that include this header, so
    // scenes and tests share the same list.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> log;
        return log;
    }
    static void add(const std::string& line) { lines().push_back(line); }
};

class RecordingPopup : public MPPopup {
public:
    static RecordingPopup* create() { return engine::createAutoreleased<RecordingPopup>(); }
    // std::to_string turns a bool into an int first, so the log shows 1 or 0, not true or false.
    void setNetworkState(bool online) override { CallLog::add("hub.setNetworkState(" + std::to_string(online) + ")"); }
    void setPlayServicesState(bool connected) override {
        CallLog::add("hub.setPlayServicesState(" + std::to_string(connected) + ")");
    }
    void startMultiplayerMatch(const std::string& self, const std::string& opponent) override {
        CallLog::add("hub.startMultiplayerMatch(" + self + "," + opponent + ")");
    }
    void updateInvitationInfo() override { CallLog::add("hub.updateInvitationInfo()"); }
    void updateInvitations(int open) override { CallLog::add("hub.updateInvitations(" + std::to_string(open) + ")"); }
    void setSavegameData(const std::string& data) override { CallLog::add("hub.setSavegameData(" + data + ")"); }
    void triggerSavegameWarning() override { CallLog::add("hub.triggerSavegameWarning()"); }

protected:
    VQ_CREATABLE;
    RecordingPopup() = default;
};

class RecordingLobby : public Lobby {
public:
    static RecordingLobby* create() { return engine::createAutoreleased<RecordingLobby>(); }
    bool init() override {
        // Calls Scene::init() directly and passes over Lobby::init(), so none of the real lobby's
        // content is built; the hub below is the only child added here.
        if (!engine::Scene::init()) return false;
        _hub = RecordingPopup::create();
        addChild(_hub, 101, "_recordingHub");
        return true;
    }
    // Host events that ask the lobby for its hub get the recording one through this override.
    MPPopup* getMPPopup() const override { return _hub; }
    void triggerMPNotification(const std::string& name, const std::string& icon) override {
        CallLog::add("lobby.triggerMPNotification(" + name + "," + icon + ")");
    }

protected:
    VQ_CREATABLE;
    RecordingLobby();

private:
    // A plain pointer for getMPPopup(); this class never deletes the hub, which is held as a child
    // of the scene.
    RecordingPopup* _hub = nullptr;
};

class RecordingShop : public Shop {
public:
    static RecordingShop* create() { return engine::createAutoreleased<RecordingShop>(); }
    bool init() override {
        if (!engine::Scene::init()) return false;
        // Unlike the lobby, this class overrides no getter for the hub, so the child's name is
        // what a lookup has to go by. Renaming it would cut the shop off from hub calls.
        addChild(RecordingPopup::create(), 100, "_mpPopup");
        return true;
    }

protected:
    VQ_CREATABLE;
    RecordingShop();
};

class RecordingGame : public GameBase {
public:
    static RecordingGame* create() { return engine::createAutoreleased<RecordingGame>(); }
    // Again only the base scene is set up, so the test needs no quiz content.
    bool init() override { return engine::Scene::init(); }
    void saveRating(int rating) override { CallLog::add("game.saveRating(" + std::to_string(rating) + ")"); }

protected:
    VQ_CREATABLE;
    RecordingGame();
};

// Shares some method names with the hub, such as setPlayServicesState; the "match." prefix tells
// in the log which of the two was called.
class RecordingMatch : public MultiplayerGame {
public:
    static RecordingMatch* create() { return engine::createAutoreleased<RecordingMatch>(); }
    bool init() override { return engine::Scene::init(); }
    void setPlayServicesState(bool connected) override {
        CallLog::add("match.setPlayServicesState(" + std::to_string(connected) + ")");
    }
    void setIconUrls(const std::string& self, const std::string& opponent) override {
        CallLog::add("match.setIconUrls(" + self + "," + opponent + ")");
    }
    void setRestart(bool restart) override { CallLog::add("match.setRestart(" + std::to_string(restart) + ")"); }
    void getResponse(const std::string& msg, const std::string& data) override {
        CallLog::add("match.getResponse(" + msg + "," + data + ")");
    }
    void updateInvitations(int open) override { CallLog::add("match.updateInvitations(" + std::to_string(open) + ")"); }

protected:
    VQ_CREATABLE;
    RecordingMatch();
};

enum class SceneKind { Plain, Lobby, Shop, Game, Match };

inline const char* sceneKindName(SceneKind kind) {
    switch (kind) {
        case SceneKind::Plain: return "Plain";
        case SceneKind::Lobby: return "Lobby";
        case SceneKind::Shop: return "Shop";
        case SceneKind::Game: return "Game";
        case SceneKind::Match: return "Match";
    }
    // Reached only by a value outside the enumerators, since each of them returns in the switch.
    return "?";
}

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Old log lines, callbacks and module states go first; clearing the callbacks after the
        // init calls below would remove the registrations they make.
        CallLog::lines().clear();
        PlatformBridge::clearCallbacks();
        MultiplayerModule::reset();
        AdsModule::reset();
        Storage::init("platformTest");
        // AdsModule is reset but not initialised here, because its init sends a host command.
        // Tests about ads call it themselves, and the others start with no command recorded.
        PlatformModule::init();
        MultiplayerModule::init();
    }
    // Runs before the members are destroyed, so the engine and the host still exist while the
    // modules are reset.
    void TearDown() override {
        AdsModule::reset();
        MultiplayerModule::reset();
        PlatformBridge::clearCallbacks();
    }

    void runScene(SceneKind kind) {
        engine::Scene* scene = nullptr;
        switch (kind) {
            case SceneKind::Plain: scene = engine::Scene::create(); break;
            case SceneKind::Lobby: scene = RecordingLobby::create(); break;
            case SceneKind::Shop: scene = RecordingShop::create(); break;
            case SceneKind::Game: scene = RecordingGame::create(); break;
            case SceneKind::Match: scene = RecordingMatch::create(); break;
        }
        harness.runWithScene(scene);
        // One frame lets the new scene take over before the test sends events to it.
        harness.frames(1);
    }

    /// Sends an event through the native entry and runs the frame that delivers it.
    void deliver(const std::string& module, const std::string& event, const std::string& data) {
        host.sendEvent(module, event, data);
        harness.frames(1);
    }

    // Returns the live list, not a copy: a reference kept by a test grows with later events.
    const std::vector<std::string>& calls() const { return CallLog::lines(); }

    // Declared before the host, so the engine is built first and destroyed last.
    engine::testing::EngineHarness harness;
    RecordingHost host;
};

}  // namespace vn::testing
