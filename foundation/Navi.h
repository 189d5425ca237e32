#pragma once
// The bars most scenes embed as their child "_navi": the top bar (experience
// bar, coin counter, energy counter with its "+" and the "mm:ss" refill
// countdown) and the bottom bar (play, shop and, in the lobby, settings).
//
// A Navi is a node of the screen's size at the origin. Set the type first,
// then build the bars with createTopNavi and createBotNavi, then add it to the
// scene. Types: "Default" (lobby, with settings and the experience preview
// from level 2 on), "Game" (single-player and duel screens), "Shop" (shop:
// the play button shows the squirrel, the shop button the shirt) and
// "LevelUp" (level-up scene: the energy popup is not offered).
//
// Tree: "fader" (z 25, hidden), "_xpContainer" (z 50, the ExpBar),
// "_coinsEnergyBG" (z 40), "_coinsContainer" and "_energyContainer" (z 50;
// the latter holds "_energyTimer" at z -1), "naviAchTitle" (widescreen only),
// "_bottomBG" (z -3), "_gameNode", "_shopNode" and "_settingsButton" (z -2).
// The coin counter is a Button without press feedback or click, so that the
// path "_coinsContainer/_container/_content/coinsIcon" exists.
//
// Locks: lockNavi/unlockNavi use the screen lock id -1. Entering the scene
// locks the bars with their own id kEntryLockId and frees that id 0.2 s later,
// leaving a screen's -1 lock alone.
//
// Energy: while the stored energy is below the cap the countdown ticks once a
// second on the engine's clock and refills one point each GAME_TIME_PER_ENERGY
// seconds; on returning to the foreground the offline refill runs again.
//
// The energy popup and the settings dialog come with the lobby; until they
// exist, the bars make them through the hooks below (none set: the buttons
// only play their sound and log once).

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "foundation/LockIds.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
class LayerColor;
class Sprite;
}  // namespace engine

class Button;
class DialogBase;
class ExpBar;

class Navi : public engine::Node {
public:
    static constexpr const char* kTypeDefault = "Default";
    static constexpr const char* kTypeGame = "Game";
    static constexpr const char* kTypeShop = "Shop";
    static constexpr const char* kTypeLevelUp = "LevelUp";

    /// Name scenes give their Navi.
    static constexpr const char* kNaviName = "_navi";
    /// Lock id of the screens; the bars' own entry lock.
    static constexpr int kScreenLockId = LockIds::kScreen;
    static constexpr int kEntryLockId = LockIds::kNaviEntry;
    /// Seconds after entering until the entry lock is freed.
    static constexpr float kEntryUnlockDelay = 0.2f;
    /// Scheduler keys.
    static constexpr const char* kUnlockKey = "unlockNaviButtons";
    static constexpr const char* kTimerKey = "updateTimer";
    static constexpr const char* kEnablePreviewKey = "enablePreview";
    static constexpr const char* kSettingsShowKey = "settingsShow";
    /// Store flag: the next bottom bar slides in.
    static constexpr const char* kNaviBackKey = "naviBack";
    /// Energy page of the energy popup.
    static constexpr int kEnergyPage = 1;
    /// Text colour of the counters and the timer.
    static constexpr engine::Color3B kCounterTextColor{105, 46, 32};
    /// Child names of the parts other screens look up.
    static constexpr const char* kGameDoneScreenName = "_gameDoneScreen";
    static constexpr const char* kResultScreenName = "_resultScreen";

    /// How the bars reach the dialogs that are built with the lobby. The
    /// factories return a hidden, unsized dialog the bars adopt; a missing
    /// factory (or a null result) leaves the button without a dialog.
    struct Hooks {
        /// Makes the energy popup (a PaymentPopup).
        std::function<DialogBase*()> makeEnergyPopup;
        /// Opens it on its energy page; unset: DialogBase::start.
        std::function<void(DialogBase*, int page)> openEnergyPopup;
        /// Makes the settings dialog.
        std::function<DialogBase*()> makeSettingsDialog;
        /// The avatar title for the widescreen top bar (empty until the
        /// player has more than nine right answers); unset: empty.
        std::function<std::string()> avatarTitle;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& getHooks();

    static Navi* create();
    bool init() override;

    std::string getTypeName() const override { return "Navi"; }

    /// Set before building the bars; default "Default".
    void setType(const std::string& type) { _type = type; }
    const std::string& getType() const { return _type; }

    void createTopNavi();
    void createBotNavi();

    /// The Navi of the running scene, as its NaviHost names it: "_navi" of a
    /// lobby, shop or single-player game scene, or "_navi" in the duel
    /// scene's "_resultScreen"; null when the scene is no NaviHost.
    static Navi* getNavi();

    ExpBar* getExpBar() const { return _expBar; }
    /// The play button; the scene sets its click callback.
    Button* getGameButton() const { return _playButton; }
    Button* getShopButton() const { return _shopButton; }
    Button* getSettingsButton() const { return _settingsButton; }
    Button* getEnergyButton() const { return _energyButton; }
    Button* getEnergyAddButton() const { return _energyAddButton; }
    engine::Node* getCoinsContainer() const { return _coinsNode; }
    engine::Node* getEnergyTimer() const { return _energyTimer; }
    /// The coin icon, target of flying coins (null before createTopNavi).
    engine::Node* getCoinsNode() const;
    /// The shop button's child "newBatch", or null.
    engine::Node* getShopNewIcon() const;
    int getCoinsDisplayAmount() const { return _coinsShown; }
    int getSecondsLeft() const { return _secondsLeft; }

    /// updateGUI(User::getEnergy(), User::getCoins()).
    void updateGUI();
    /// Shows both numbers and remembers the coins. At or above the stored cap:
    /// "last_energy" := now, the avatar's energy comments may come again, and a
    /// running countdown stops and hides.
    void updateGUI(int energy, int coins);

    /// Scaled heights of the experience bar plus the green bar, or down to the
    /// energy countdown below the green bar when that reaches further (0 before
    /// createTopNavi), and of the play button plus the bottom margin (0 before
    /// createBotNavi). Dialogs size themselves to the space between.
    float getTopHeight() const;
    float getBotHeight() const;

    /// out: the top parts move up out of the screen; !out: they come down into
    /// place. 0.1 s delay, 0.3 s move.
    void slideInTop(bool out);
    /// out: the bottom parts move down out of the screen; !out: they come up.
    void slideInBottom(bool out);
    /// Stops the bottom parts' moves and puts them back at once.
    void setBotDefaultPosition();
    /// setBotDefaultPosition, then moves the top parts down by the top height + 1.
    void setTopBotDefaultPosition();
    void setBottomVisible(bool visible);
    void setFaderVisible(bool visible);

    /// Lock or free the play, shop and settings buttons, the energy counter and its "+" with id -1.
    void lockNavi();
    void unlockNavi();

    /// (Re)starts the countdown from "last_energy" and shows the timer.
    void startEnergyTimer();

    /// Replaces the play button's icon "_icon" by icon (same scale, centred).
    void changePlayIcon(engine::Sprite* icon);

    /// Opens the energy popup (not in the level-up scene).
    void addEnergy();
    /// Run when the energy popup has closed.
    void paymentPopupCloseCallback();

    /// The energy popup / settings dialog is open (visible).
    bool isEnergyPopupActive() const;
    bool isSettingsActive() const;
    DialogBase* getEnergyPopup() const { return _paymentPopup; }
    DialogBase* getSettingsDialog() const { return _settingsDialog; }

    void onEnter() override;
    ~Navi() override;

protected:
    VQ_CREATABLE;
    Navi() = default;

private:
    void _buildEnergyTimer();
    /// Width the avatar title may take, centred, between the energy and coin counters' icons.
    float _titleRoom(const engine::Node* energy, const engine::Node* coins, float margin) const;
    engine::Node* _buildCounter(const std::string& prefix, const std::string& amount, const std::string& iconFile,
                                bool iconLeft, float scale);
    engine::Node* getCoinsContainerContent() const;
    Button* _buildBottomButton(const std::string& picture, const std::string& icon, const engine::Size& size);
    void _startTimerTicks();
    /// Starts or stops the "+" pulse (running while energy is below the cap).
    void _setAddPulse(bool on);
    void _updateTimer(float dt);
    void _showTimerText();
    void _onApplicationEvent(engine::EventCustom* event);
    void _toggleSettings();
    void _checkMPGame();
    void _lockWith(int id, bool lock);
    engine::Size _dialogSize() const;
    engine::Vec2 _dialogPosition() const;
    std::vector<engine::Node*> _topParts() const;
    std::vector<engine::Node*> _bottomParts() const;

    DialogBase* _paymentPopup = nullptr;   // child, made on first use
    DialogBase* _settingsDialog = nullptr;  // child, made on first use
    engine::LayerColor* _fader = nullptr;   // child
    int _coinsShown = 0;
    engine::RefPtr<engine::EventListenerCustom> _applicationListener;
    std::string _type = kTypeDefault;
    float _counterFontSize = 0.f;
    float _bottomIconScale = 1.f;
    float _bottomMargin = 0.f;
    engine::Node* _bottomBackground = nullptr;  // child
    Button* _shopButton = nullptr;              // child
    Button* _playButton = nullptr;              // child
    Button* _settingsButton = nullptr;          // child
    ExpBar* _expBar = nullptr;                  // child
    engine::Node* _greenBackground = nullptr;   // child
    engine::Node* _coinsNode = nullptr;         // child (a Button without click)
    Button* _energyButton = nullptr;            // child
    Button* _energyAddButton = nullptr;         // child of the energy counter
    engine::Node* _energyTimer = nullptr;       // child of the energy counter
    engine::Node* _achievementTitle = nullptr;  // child, widescreen only
    int _secondsLeft = 0;
};
