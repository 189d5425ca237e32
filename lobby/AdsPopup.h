#pragma once
// The house-ad screen: a full-screen scene shown between rounds that
// advertises the maker's other apps. One of six banners (never the one shown
// last in this run), a store strip at the bottom, and an exit button in the top
// right corner that appears after a five-second countdown and leads to a new
// lobby. The banner and the store strip open the maker's apps page.
//
// Tree: "background" (black), "exitButton" (z 2, hidden and locked with
// kExitLockId until the countdown ends), "countdownLabel" (z 5; its tag holds
// the seconds left), "spinner" (z 4), "storeButton" (z 10, priority -2),
// "banner" (z 1) and "bannerButton" (z 1, priority 2).
//
// Timing: the repeating callback kCountdownKey ticks once a second on the
// scene's scheduler; the exit's one-shot kExitKey replaces the scene 0.05 s
// after the click. Main thread.

#include <string>

#include "engine/core/Scene.h"
#include "foundation/LockIds.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class Button;

class AdsPopup : public engine::Scene {
public:
    static constexpr int kBannerCount = 6;
    static constexpr int kCountdownSeconds = 5;
    static constexpr int kExitLockId = LockIds::kAdsExit;
    static constexpr const char* kCountdownKey = "countdown";
    static constexpr const char* kExitKey = "exitAds";
    static constexpr float kExitDelay = 0.05f;
    static constexpr const char* kExitSound = "button_negative";
    /// Used when the device's language cannot be read or is not two letters.
    static constexpr const char* kFallbackLanguage = "de";

    static AdsPopup* create();
    bool init() override;

    std::string getTypeName() const override { return "AdsPopup"; }

    /// "https://" + the maker's mobile web host + "/" + language + "/apps"; the
    /// language is the first two characters of languageCode in lower case, or
    /// kFallbackLanguage when they are not two ASCII letters.
    static std::string makeAppsPageUrl(const std::string& languageCode);
    /// The device's language code from the locale environment (LC_ALL,
    /// LC_MESSAGES, LANG, first set one); empty when none is set.
    static std::string deviceLanguageCode();

    /// Index of the banner shown last in this run of the game, -1 before the first.
    static int getLastBannerIndex() { return _varnokFallbackBannerIndex; }
    /// Forgets the last banner (tests; a new run starts with -1).
    static void resetLastBannerIndex() { _varnokFallbackBannerIndex = -1; }

    const std::string& getLink() const { return _link; }
    int getBannerIndex() const { return _bannerIndex; }
    bool isCountdownDone() const { return _countdownDone; }
    Button* getExitButton() const { return _exitButton; }
    Button* getBannerButton() const { return _bannerButton; }
    Button* getStoreButton() const { return _storeButton; }
    engine::Label* getCountdownLabel() const { return _countdownLabel; }
    engine::Sprite* getSpinner() const { return _spinner; }

protected:
    VQ_CREATABLE;
    AdsPopup() = default;

private:
    void _buildExitButton();
    void _buildStoreStrip();
    void _buildBanner();
    void _countdown(float dt);
    void _openLink();
    void _exitClicked();

    Button* _exitButton = nullptr;            // child
    engine::Sprite* _exitPicture = nullptr;   // inside the exit button
    engine::Label* _countdownLabel = nullptr;  // child
    engine::Sprite* _spinner = nullptr;        // child
    engine::Sprite* _banner = nullptr;         // child
    Button* _bannerButton = nullptr;           // child
    Button* _storeButton = nullptr;            // child
    std::string _link;
    bool _countdownDone = false;
    int _bannerIndex = -1;

    static inline int _varnokFallbackBannerIndex = -1;
};
