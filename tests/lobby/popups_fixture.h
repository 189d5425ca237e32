#pragma once
// Shared set-up of the energy popup, house-ad screen and settings dialog tests:
// the game's harness, not launched, on the test clock with a phone's screen
// globals (720 × 1280 at 320 dpi), the baked asset pack, the game font and level table, a
// fresh store, the sound engine on the recording null audio backend, a
// recording host with the platform and ads modules registered, and the
// lobby's dialogs handed to the bars.

#include <gtest/gtest.h>

#include <string>

#include "engine/actions/Action.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyDialogHooks.h"
#include "platform/AdsModule.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"
#include "platform/SoundEngineImpl.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/engine/EngineHarness.h"

namespace popups_test {

inline constexpr const char* kStoreName = "varnokQuiz";

/// A lobby that counts how often its avatar is woken.
class CountingLobby : public Lobby {
public:
    static CountingLobby* create() { return engine::createAutoreleased<CountingLobby>(); }
    /// Only the scene and its duel hub: the test puts in its own bars and panels.
    bool init() override { return initHubOnly(); }
    void wakeUpAvatar() override { ++wakeUps; }
    int wakeUps = 0;

protected:
    VQ_CREATABLE;
    CountingLobby() = default;
};

class PopupsTest : public ::testing::Test {
protected:
    explicit PopupsTest(const GameHarness::Options& options = unlaunchedHarness()) : game(options) {}

    void SetUp() override {
        setUpGameGlobals(kPhoneWidth, kPhoneHeight, kPhoneDpi);
        engine::AudioEngine::reset();
        vn::SoundEngine::init();
        // Per-effect volumes reach the recorded mixer through the host's helper, as in the program.
        engine::AudioEngine::registerHostAudioHelper(vn::SoundEngineImpl::HOST_CLASS_NAME);
        vn::PlatformBridge::clearCallbacks();
        vn::AdsModule::reset();
        vn::PlatformModule::init();
        vn::AdsModule::init(vn::AdsModule::gameInitializer());
        installLobbyDialogHooks();
        host.clear();
    }

    void TearDown() override {
        Navi::setHooks(Navi::Hooks{});
        vn::AdsModule::reset();
        vn::PlatformBridge::clearCallbacks();
        vn::SoundEngine::deinit();
        engine::AudioEngine::reset();
    }

    static int now() { return static_cast<int>(engine::Clock::wallTimeSeconds()); }

    static void setEnergy(int energy, int maxEnergy = 10) {
        User::setMaxEnergy(maxEnergy);
        User::setEnergy(energy);
        User::setCoins(20);
        User::setXP(0);
        User::setLastEnergyTime(now());
    }

    /// A Navi of that type with both bars as "_navi" of scene (a plain scene
    /// unless given; a scene that builds its own bars keeps them), made the
    /// running scene, after the bars' entry lock.
    Navi* showBars(const std::string& type = Navi::kTypeDefault, engine::Scene* scene = nullptr) {
        if (!scene) scene = engine::Scene::create();
        Navi* navi = scene->getChildByName<Navi>(Navi::kNaviName);
        if (!navi) {
            navi = Navi::create();
            navi->setType(type);
            navi->createTopNavi();
            navi->createBotNavi();
            scene->addChild(navi, 75, Navi::kNaviName);
        }
        harness.runWithScene(scene);
        harness.advance(0.3);
        return navi;
    }

    /// showBars in a lobby that counts its avatar's wake-ups.
    Navi* showBarsInLobby() {
        lobby = CountingLobby::create();
        return showBars(Navi::kTypeDefault, lobby);
    }

    /// Reads the save file again, as the next start of the game would.
    static void reopenStore() { Storage::init(kStoreName); }

    static engine::NullAudioBackend& audio() { return *engine::AudioEngine::getNullBackend(); }

    static std::string textOf(const engine::Node* node) {
        const auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }
    static std::string pictureOf(const engine::Node* node) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        return engine::testing::EngineHarness::worldCenter(node);
    }
    /// Where a button's touch zone is centred on screen.
    static engine::Vec2 touchCentreOf(const Button* button) { return button->convertToWorldSpace(engine::Vec2::ZERO); }

    /// The data texts of one host command, in order.
    std::vector<std::string> sent(const std::string& module, const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& command : host.commands(module, method)) out.push_back(command.data);
        return out;
    }

    GameHarness game;
    engine::testing::EngineHarness& harness = game.engineHarness();
    vn::testing::RecordingHost& host = game.host();
    CountingLobby* lobby = nullptr;
};

}  // namespace popups_test
