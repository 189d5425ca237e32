#pragma once
// Shared set-up of the achievement and quest tests: the game's harness, not
// launched, on the test clock with a phone's screen globals (or the harness's), the game font and level table,
// the catalogue, a fresh store with a first-run profile, and a lobby that
// records what the quest list and dialog ask of it. showLobby/showScene build
// a scene with the bars, the quests button and both panels, as the lobby does.

#include <gtest/gtest.h>

#include <string>

#include "engine/actions/Action.h"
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
#include "foundation/Utils.h"
#include "lobby/AchievementView.h"
#include "lobby/Lobby.h"
#include "lobby/QuestView.h"
#include "lobby/Shop.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/engine/EngineHarness.h"

namespace progress_test {

/// A lobby that answers the quest list's questions as told and counts the calls.
/// Only a scene: the lobby's own screen (avatar, corner buttons, entry
/// checks) stays out of these tests, the panels are added by showScene.
class ProgressLobby : public Lobby {
public:
    static ProgressLobby* create() { return engine::createAutoreleased<ProgressLobby>(); }
    /// Only the scene and its duel hub: the test puts in its own bars and panels.
    bool init() override { return initHubOnly(); }
    void onEnter() override { engine::Scene::onEnter(); }
    void onExit() override { engine::Scene::onExit(); }
    bool isQuestTutActive() const override { return questTutorial; }
    bool questDoneMarkerViable() const override { return markerViable; }
    void resetQuestTutorial() override { ++tutorialResets; }
    void startSwitchingToGame() override { ++switches; }

    bool questTutorial = false;
    bool markerViable = true;
    int tutorialResets = 0;
    int switches = 0;

protected:
    VQ_CREATABLE;
    ProgressLobby() = default;
};

/// The shop's scene without its screen.
class ProgressShop : public Shop {
public:
    static ProgressShop* create() { return engine::createAutoreleased<ProgressShop>(); }
    bool init() override { return engine::Scene::init(); }

protected:
    VQ_CREATABLE;
    ProgressShop() = default;
};

class ProgressTest : public ::testing::Test {
protected:
    static constexpr int kNaviZ = 75;

    /// options: a harness that is not launched; its frame and density are the screen's.
    explicit ProgressTest(const GameHarness::Options& options = unlaunchedHarness())
        : game(options), _screen(options.frameSize), _dpi(static_cast<int>(options.dpi)) {}

    void SetUp() override { useScreen(_screen.width, _screen.height, _dpi); }

    void useScreen(float width, float height, int dpi) {
        harness.setFrameSize(engine::Size(width, height));
        setUpGameGlobals(width, height, dpi);
        User::setMaxEnergy(10);
        User::setEnergy(10);
        User::setCoins(20);
        User::setXP(0);
        User::setLastEnergyTime();
    }

    /// Total experience at the start of level.
    static int xpAt(int level) { return User::getXPForLevel(level - 1); }
    static void setLevel(int level) { User::setXP(xpAt(level)); }

    /// The bars, the quests button with its hidden done sign, and both panels
    /// in scene (a recording lobby unless one is given), running after one frame.
    engine::Scene* showScene(engine::Scene* scene = nullptr) {
        if (!scene) {
            lobby = ProgressLobby::create();
            scene = lobby;
        }
        navi = Navi::create();
        navi->setType(dynamic_cast<Shop*>(scene) ? Navi::kTypeShop : Navi::kTypeDefault);
        navi->createTopNavi();
        navi->createBotNavi();
        scene->addChild(navi, kNaviZ, Navi::kNaviName);

        engine::Node* look = Utils::createNodeWithSprite("ui/Btn_Blank.png", engine::Size(0.15f * DISPLAY_WIDTH, 0.15f * DISPLAY_WIDTH),
                                                         engine::Vec2::ANCHOR_MIDDLE);
        engine::Node* sign = Utils::createNodeWithSprite("icons/new_yellow.png", engine::Size(40.f, 40.f),
                                                         engine::Vec2::ANCHOR_MIDDLE);
        sign->setVisible(false);
        look->addChild(sign, 20, QuestView::kDoneSignName);
        questButton = Button::create(nullptr, look, Button::PressBehaviour{}, -1);
        scene->addChild(questButton, 10, QuestView::kQuestButtonName);

        achievements = AchievementView::create();
        scene->addChild(achievements, kNaviZ - 1, "achievementView");
        quests = QuestView::create();
        scene->addChild(quests, kNaviZ - 1, "questView");
        harness.director()->replaceScene(scene);
        harness.frames(1);
        return scene;
    }

    engine::Node* doneSign() const { return questButton->getContent()->getChildByName(QuestView::kDoneSignName); }

    /// The file a picture container ("nodeContainer" with its "sprite") or a sprite shows.
    static std::string pictureOf(const engine::Node* node) {
        if (!node) return "";
        const engine::Node* sprite = node->getChildByName(Utils::kPictureName);
        const auto* s = dynamic_cast<const engine::Sprite*>(sprite ? sprite : node);
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
    }

    static std::string textOf(const engine::Node* node) {
        const auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }

    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    GameHarness game;
    engine::testing::EngineHarness& harness = game.engineHarness();
    ProgressLobby* lobby = nullptr;
    Navi* navi = nullptr;
    Button* questButton = nullptr;
    AchievementView* achievements = nullptr;
    QuestView* quests = nullptr;

private:
    engine::Size _screen;
    int _dpi;
};

}  // namespace progress_test
