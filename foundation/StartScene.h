#pragma once
// The first scene of every start. Its set-up builds the process-wide state in
// a fixed order (level table, store, first-run profile, mute flags, question
// content, text colour, catalogue, energy refill) and shows the start screen:
// background, the player's avatar, the logo, the pulsing "Spielen" button and
// the three legal links. A splash covers it for the first second; the
// screen's buttons take no taps while it shows.
//
// 0.2 s after the set-up the one-shot "initAll" starts the platform,
// game-services and ads modules and install tracking (initAllModules). It is
// kept by the director's scheduler, not by the scene, so it runs exactly once
// per start even when the player leaves the start screen before it is due.
//
// "Spielen" leads to the lobby when the tutorial was finished ("tutorial"
// non-zero), else to the level-up scene when one is owed ("levelUp"), else to
// the first-start tutorial.
//
// The question content and those three scenes belong to the game's higher
// folders; the start scene reaches them through its Hooks, which the program
// installs before the launch (installGameHooks). Without them no question is
// loaded (logged) and "Spielen" stays on the start screen with an error.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "foundation/LockIds.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class Avatar;
class Button;

class StartScene : public engine::Scene {
public:
    /// Store the start scene opens.
    static constexpr const char* kStoreName = "varnokQuiz";
    /// Key and delay of the one-shot module start.
    static constexpr const char* kInitAllKey = "initAll";
    static constexpr float kInitAllDelay = 0.2f;
    /// Seconds the splash covers the start screen.
    static constexpr float kSplashSeconds = 1.f;
    /// Music of the start screen (and the lobby), its volume.
    static constexpr const char* kMusic = "game_loop";
    static constexpr float kMusicVolume = 0.25f;
    /// Lock id the start screen holds on its buttons while the splash shows.
    static constexpr int kSplashLock = LockIds::kScreen;

    // Names of the start screen's nodes.
    static constexpr const char* kSplashName = "_splashScreen";
    static constexpr const char* kBackgroundName = "background";
    static constexpr const char* kAvatarName = "avatar";
    static constexpr const char* kLogoName = "logo";
    static constexpr const char* kPlayButtonName = "realbutton";
    static constexpr const char* kPrivacyName = "privacy";
    static constexpr const char* kImprintName = "imprint";
    static constexpr const char* kTermsName = "terms";
    /// Name of the label inside every button's content.
    static constexpr const char* kLabelName = "label";

    // Paths of the legal pages on the legal-pages host (a setting).
    static constexpr const char* kPrivacyPath = "/privacy";
    static constexpr const char* kImprintPath = "/imprint";
    static constexpr const char* kTermsPath = "/terms";

    /// What the start scene makes and loads from the higher folders.
    struct Hooks {
        /// Fills the question content maps from nothing (a start scene is
        /// made once per start, several starts share a test process).
        std::function<void()> loadContent;
        /// The scenes "Spielen" leads to; each returns null when it fails.
        std::function<engine::Scene*()> makeLobby;
        std::function<engine::Scene*()> makeLevelUp;
        std::function<engine::Scene*()> makeTutorial;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& getHooks();

    /// Allocates and runs init (the whole set-up); null when it fails.
    static StartScene* create();
    /// The pictures of the start screen as a new player sees it (the default
    /// background, the first-stage avatar): the program preloads them while its
    /// window opens. The set-up preloads the stored background and the player's
    /// avatar itself once the store is open.
    static std::vector<std::string> getPreloadPictures();

    std::string getTypeName() const override { return "StartScene"; }

    /// The play button's click: leaves for the next scene (lobby, level-up
    /// scene or tutorial) without a transition.
    void startGame();

    /// Whether the one-shot module start has run in this start of the game.
    static bool haveModulesStarted();
    /// Forgets the module start (a new launch layer starts the game anew).
    static void resetModuleStart();

    engine::Sprite* getSplash() const { return _splash; }
    engine::Node* getBackground() const { return _background; }
    engine::Node* getLogo() const { return _logo; }
    Avatar* getAvatar() const { return _avatar; }

protected:
    VQ_CREATABLE;
    StartScene() = default;
    bool init() override;

private:
    /// Builds the start screen (called once, from init).
    void _initContent();
    void _addBackground();
    void _addAvatar();
    void _addLogo();
    void _addPlayButton();
    void _addLegalLinks();
    /// Every button of the screen gets or drops the splash lock.
    void _setButtonsLocked(bool locked);

    static void _scheduleModuleStart();

    // Children of the scene, not owned.
    engine::Sprite* _splash = nullptr;
    engine::Node* _background = nullptr;
    engine::Node* _logo = nullptr;
    Avatar* _avatar = nullptr;
};

/// The delayed start of the platform, game-services and ads modules and the
/// install-tracking report; "tune_existing_user" is written true afterwards.
void initAllModules();
