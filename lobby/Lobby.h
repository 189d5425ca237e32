#pragma once
// The hub scene ("LobbyScene"): the room, the bars, the player's squirrel and
// the bubbles of the entry checks. Every road comes back here: the start
// screen, the result and level-up scenes, the shop and the ads screen replace
// the running scene with a new Lobby.
//
// Tree: "_bgNode" (z 0, the room "lobby/BG_<background>.png" stretched to the
// screen), "avatar" (z 70), "_navi" (z 75, bars of type "Default"),
// "_dialogNoShop" (z 200, level 1 only), the duel hub "_mpPopup" (z 72),
// the leave dialog "_leaveDialog" (z 74, made on entering), the invitation
// notice "_mpNotification" (z 75) and the duel's wait overlay "_blockscreen"
// (z 1000). Entry bubbles sit at avatar z + 1;
// the tutorial ones are named "tutBubble". A round's start adds the flying
// berry "energyBerry" at navi z + 1.
//
// Play road (startSwitchingToGame): one berry of energy is spent (written at
// once), the berry flies to the play button, the squirrel walks to the middle
// of the screen and shrinks, then the next frame a round replaces the lobby:
// at level 1 always the top-answer game; above it a seeded coin toss between
// the quiz and the top-answer mode. With no energy the energy popup opens
// instead and nothing is spent. While the quest list is open the same button
// closes it, spends nothing and leads to the level-up scene.
//
// Touch: one swallowing listener at fixed priority -5 (before the scene
// graph) routes taps to the entry bubbles first, then to the squirrel. The
// back key walks a chain (bars' dialogs, panels) and ends at the leave dialog.
//
// Entry checks run once in init; at most one bubble shows: EntryChecks.h
// chooses it from the profile, LobbyEntryChecks.cpp builds it. The teaser pages and the avatar's comment are
// bubbles of their own, reached through Hooks: until they are installed the
// lobby shows neither. The corner buttons, the share card and the category
// board come with their own screens; the lobby keeps their slots (null) and
// skips them while they are missing. The duel hub, its wait overlay and the
// invitation notice reach the lobby as their DuelHubHost.
//
// Lifetime: member pointers point at children and are not owned. Main thread only.

#include <functional>
#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Scene.h"
#include "foundation/LockIds.h"
#include "foundation/Metrics.h"
#include "foundation/NaviHost.h"
#include "multiplayer/DuelHubHost.h"
#include "multiplayer/MPBlockscreen.h"
#include "multiplayer/MPNotification.h"
#include "multiplayer/MPPopup.h"
#include "platform/HostEventTargets.h"

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

namespace EntryChecks {
struct Choice;
}  // namespace EntryChecks

class AchievementView;
class Avatar;
class Button;
class CategoryProgress;
class DialogBase;
class LeaveGameDialog;
class Navi;
class QuestView;
class QuizShare;
class Speechbubble;

class Lobby : public engine::Scene, public NaviHost, public vn::LobbyTarget, public DuelHubHost {
public:
    static constexpr const char* kSceneName = "LobbyScene";
    static constexpr const char* kBackgroundKey = "background";
    static constexpr const char* kBackgroundPrefix = "lobby/BG_";
    static constexpr const char* kLastSceneWasShopKey = "lastSceneWasShop";
    static constexpr const char* kCategoryItemKey = "shopitem_11";

    // Names and z orders of the scene's children.
    static constexpr const char* kBackgroundName = "_bgNode";
    static constexpr const char* kAvatarName = "avatar";
    static constexpr const char* kNoShopDialogName = "_dialogNoShop";
    static constexpr const char* kLeaveDialogName = "_leaveDialog";
    static constexpr const char* kDuelHubName = "_mpPopup";
    static constexpr const char* kBlockscreenName = "_blockscreen";
    static constexpr const char* kNotificationName = "_mpNotification";
    /// The pending invitation's notice opens this long after the lobby was built.
    static constexpr const char* kNotificationShowKey = "mpNoteShow";
    static constexpr float kNotificationShowDelay = 0.5f;
    static constexpr const char* kBerryName = "energyBerry";
    static constexpr const char* kTutorialBubbleName = "tutBubble";
    static constexpr const char* kNewBadgeName = "newBatch";
    static constexpr const char* kPlayNodeName = "_gameNode";
    static constexpr const char* kShopNodeName = "_shopNode";
    static constexpr int kAvatarZ = 70;
    static constexpr int kNaviZ = 75;
    static constexpr int kNoShopDialogZ = 200;
    static constexpr int kDuelHubZ = kAvatarZ + 2;
    static constexpr int kLeaveDialogZ = kDuelHubZ + 2;
    static constexpr int kNotificationZ = kDuelHubZ + 3;

    /// Touch priority of the lobby's listener (before the scene graph).
    static constexpr int kTouchPriority = -5;
    /// Lock id the lobby and its tutorials hold on buttons.
    static constexpr int kLockId = LockIds::kScreen;

    // Scheduler keys.
    static constexpr const char* kSwitchToShopKey = "switchToShop";
    static constexpr const char* kLockTutorialKey = "lockTutStuff";
    static constexpr const char* kQuestWobbleKey = "questWobble";
    static constexpr const char* kOverwriteQuestDoneKey = "overwriteQuestDone";
    static constexpr const char* kResetQuestTutorialPreKey = "resetQuestTutPre";
    static constexpr const char* kResetQuestTutorialKey = "resetQuestTut";
    static constexpr const char* kLockTeaserKey = "lockTeaser2";
    static constexpr const char* kCategoryTeaserKey = "catTeaser";
    static constexpr const char* kAvatarTouchableKey = "avatarTouchable";
    static constexpr const char* kCategoryProgressKey = "categoryProgress";

    // Play road timing, seconds.
    static constexpr float kBerryFlightTime = 1.f;
    static constexpr float kWalkTime = 0.45f;
    /// The rest of the avatar's current loop is played in this time.
    static constexpr float kLoopFinishTime = 1.03f;
    static constexpr float kFreeRoadDelay = 1.1f;

    /// The round modes a play press can start.
    enum class Mode { TopAnswer, Quiz };

    /// The entry bubbles that are built with their own screens: the level's
    /// teaser pages and the avatar's comment. The lobby stays usable without
    /// them (no teaser, no comment).
    struct Hooks {
        /// A teaser is due: the level has pages not seen yet. Unset: never.
        std::function<bool()> teaserDue;
        /// The level's teaser, made when teaserDue said so; null when it cannot be made.
        std::function<Speechbubble*()> makeTeaser;
        /// Page shown by a teaser made by makeTeaser (from 0).
        std::function<int(Speechbubble*)> teaserStep;
        /// Advances a teaser by one page; false once its last page was passed
        /// (the teaser then removes itself and remembers the level).
        std::function<bool(Speechbubble*)> advanceTeaser;
        /// The avatar has something to say. Unset: never.
        std::function<bool()> commentDue;
        /// The avatar's comment, made when commentDue said so: its text chosen
        /// and the bubble sized; null when it cannot be made.
        std::function<Speechbubble*()> makeComment;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& getHooks();

    static Lobby* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    ~Lobby() override;
    std::string getTypeName() const override { return "Lobby"; }

    // --- what other screens reach -------------------------------------------------

    Navi* getNavi() const { return _navi; }
    /// The duel hub dialog.
    MPPopup* getMPPopup() const override { return _mpPopup; }
    /// The duel's wait overlay (null in a hub-only lobby).
    MPBlockscreen* getBlockscreen() const override { return _blockscreen; }
    /// The invitation notice.
    MPNotification* getMPNotification() const { return _mpNotification; }
    /// The duel hub as the game-services and platform modules reach it: getMPPopup().
    vn::HubTarget* getDuelHub() const override { return getMPPopup(); }
    /// The bars as Navi::getNavi hands them out: the child "_navi".
    Navi* getHostedNavi() const override { return namedNavi(this); }
    /// The duel hub is visible or a panel is busy (isPanelBusy).
    bool blocksBarTouches() const override;
    Avatar* getAvatar() const { return _avatar; }
    AchievementView* getAchievementView() const { return _achievementView; }
    QuestView* getQuestView() const { return _questView; }
    /// The category board; null during the lobby's first 0.1 s.
    CategoryProgress* getCategoryView() const { return _categoryView; }

    /// Margin of the corner buttons and the bars from the screen edges:
    /// DISPLAY_HEIGHT * 0.125 * 0.1 (Metrics::endMargin).
    static float getEndMargin();

    /// The notice of a new duel invitation gets the sender; it opens from
    /// level 4 on, unless it or the duel hub already shows.
    void triggerMPNotification(const std::string& name, const std::string& iconUrl) override;
    /// A new lobby replaces this one (after a cloud save was loaded).
    void startFreshLobby() override;
    /// What the duel hub and its overlay use of the lobby (DuelHubHost).
    Button* getDuelButton() const override { return _mpButton; }
    bool openAchievementPanel() override;
    bool waitsForInboxMatch() const override { return true; }
    /// The squirrel and the joker tip go behind the wait overlay, or back over the hub.
    void setCoveredByOverlay(bool covered) override;
    /// Replaces the squirrel by a fresh one at its place (idle sounds on; in
    /// its default mood when there is energy again). Nothing while a round is
    /// being started: the walk to the round must not be cut. While a re-dress
    /// or the category board holds the squirrel, the wake-up waits until they
    /// have given it back.
    void wakeUpAvatar() override;
    /// Reads the worn items "av_body", "av_other", "av_hat", "av_face" into the squirrel.
    void reloadAvatar();
    /// The category popup's re-dress: the lobby locked, the squirrel down off
    /// the screen, a wait (longer after a purchase), the new look in its
    /// positive mood, back up; once that mood has run ("resetLobbyAvatar")
    /// the default mood and the lobby free again.
    void redressAvatar(bool afterPurchase);
    bool isRedressingAvatar() const { return _redressing; }
    /// Slides the corner buttons out (hide) or in; nothing while there are none.
    void toggleSocial(bool hide) override;
    /// An achievement, quest or category panel is open or moving, so the
    /// experience bar leaves touches alone.
    virtual bool isPanelBusy() const;

    // --- corner buttons and panels (LobbyCorners.cpp) ------------------------------

    static constexpr const char* kAchievementButtonName = "achievementButton";
    static constexpr const char* kQuestButtonName = "questButton";
    static constexpr const char* kShareButtonName = "shareButton";
    static constexpr const char* kDuelButtonName = "MPButton";
    static constexpr const char* kShareName = "_share";
    static constexpr const char* kBoosterHintName = "boosterHint";
    static constexpr const char* kMailIconName = "icon";
    static constexpr const char* kMailCounterName = "node";
    static constexpr const char* kDoneSignName = "doneBatch";
    static constexpr const char* kShowAchievementsKey = "showAchievements";
    static constexpr const char* kShowQuestsKey = "showQuests";
    static constexpr const char* kHidePanelKey = "hideAchievements";
    static constexpr const char* kReenterFromDuelHubKey = "reenterLobbyFromMPPopup";
    static constexpr int kShareZ = Metrics::kSceneOverlayZ;
    /// Share and duel buttons show from this level on; the mail badge above the next.
    static constexpr int kSocialLevel = 3;
    /// Action tag of the share and duel buttons' fly-in and slides (a pulse may run beside them).
    static constexpr int kSocialSlideTag = 0x50c1;

    /// Slides the achievements (top right) or quests (top left) button in or out.
    void showAchievementButton(bool show);
    void showQuestButton(bool show);
    /// Opens a panel: the squirrel goes down, the corner buttons out, and the
    /// play button becomes the panel's back button until it closes.
    virtual void showAchievements();
    void showQuests();
    /// The joker tip beside the duel hub, with the squirrel small in the corner.
    void showBoosterHint(bool show);
    /// The back key while the share card is open; false when it is not open.
    bool handleShareBackKey();
    /// The corner buttons are out (toggleSocial(true) was the last call).
    bool isSocialHidden() const { return _socialHidden; }
    Button* getAchievementButton() const { return _achievementButton; }
    Button* getQuestButton() const { return _questButton; }
    Button* getShareButton() const { return _shareButton; }
    Button* getMPButton() const { return _mpButton; }
    QuizShare* getShare() const { return _share; }
    Speechbubble* getBoosterHintBubble() const { return _boosterHintBubble; }

    /// The pulse on the play or the shop button on (when it is not already
    /// running) or off (eased back to scale 1). Only the pulse: a slide of
    /// the bottom bar runs on.
    void setButtonWobble(bool on) override;
    /// Starts the lobby's button pulse on target (the play, shop, quests or
    /// duel button), leaving its other actions running.
    static void startButtonPulse(engine::Node* target);
    /// lock: the corner buttons and the bars locked with -1; else all freed.
    void setLocks(bool lock);
    /// Slides the category board in (the squirrel goes small into the middle,
    /// the corner buttons out) or out again.
    void toggleCategoryView(bool open);
    /// Hides the first shown of: a "tutBubble", the avatar's comment, the
    /// teaser, the quest bubble.
    void removeBubbles();

    /// The play button's action (also the quest details' after a level-up claim).
    virtual void startSwitchingToGame();
    /// Replaces the lobby with a round (see above).
    void switchToGame();
    /// The mode a play press starts at level: level 1 always the top-answer
    /// game, else a uniform toss of the engine's random generator.
    static Mode chooseMode(int level);
    /// The shop button's action: at level 1 the "Shop" dialog again, else the shop.
    void switchToShop();

    // --- entry checks (LobbyEntryChecks.cpp) -------------------------------------

    /// The quest tutorial is running: the quest list then hides its preview row.
    virtual bool isQuestTutActive() const { return _questTutorialActive; }
    /// The quest list may show its done sign on the quests button.
    virtual bool questDoneMarkerViable() const { return _questDoneBadgeViable; }
    /// A quest reward was claimed: the quest tutorial moves on (only while it runs).
    virtual void resetQuestTutorial();
    bool isShopRewardTutorialActive() const { return _shopRewardTutorialActive; }

    // --- input ------------------------------------------------------------------

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch*, engine::Event*) {}
    virtual void onTouchMoved(engine::Touch*, engine::Event*) {}
    virtual void onTouchCancelled(engine::Touch*, engine::Event*) {}
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // --- state, for the screens that follow and for tests ---------------------------

    /// Set by the level-up scene right after building: on entering, the
    /// experience bar fills from 0.
    void setAnimateXpOnEnter(bool animate) { _animateXpOnEnter = animate; }
    bool isSwitchingToGame() const { return _switchingToGame; }
    bool isAvatarTouchable() const { return _avatarTouchable; }
    LeaveGameDialog* getLeaveDialog() const { return _leaveDialog; }
    DialogBase* getNoShopDialog() const { return _noShopDialog; }
    Speechbubble* getTeaserBubble() const { return _teaserBubble; }
    Speechbubble* getAvatarBubble() const { return _avatarBubble; }
    Speechbubble* getQuestBubble() const { return _questBubble; }

protected:
    VQ_CREATABLE;
    Lobby() = default;

    /// A lobby without its room: the scene and its hidden duel hub only. For
    /// test scenes that put their own bars and panels into a lobby.
    bool initHubOnly();

private:
    // Set-up steps of init, in order.
    void _initBackground();
    void _initNavi();
    void _initAvatar();
    void _createNoShopDialog();
    void _initSocial();
    void _initDuelHub();
    void _initNotification(const engine::Size& size, const engine::Vec2& position);
    // Corner buttons, share card and joker tip (LobbyCorners.cpp).
    void _initSocialButtons();
    void _initShare();
    void _initPanelButtons();
    void _addMailBadge(Button* duelButton);
    void _achievementButtonPress();
    void _questButtonPress();
    void _shareDisplayShow();
    void _mpButtonPress();
    void _openPanel(const char* key, const std::function<void()>& slideIn, const std::function<void()>& close);
    void _closePanel(bool withSound);
    void _onShareOpen();
    void _onShareClose();

    // Play road.
    engine::Node* _createBerry();
    void _flyBerry(engine::Node* berry, const std::function<void()>& arrived);
    void _walkToGame(const std::function<void()>& done);
    void _finishAvatarLoop();

    // Buttons and locks.
    Button* _playButton() const;
    Button* _shopButton() const;
    bool _checkShopButtonWobble() const;
    void _updateButtonStates();
    void _lockCornerButtons(bool lock);
    /// The achievements and quests buttons, locked while a panel or the category board is open.
    void _lockPanelButtons(bool lock);
    /// Any dialog of the scene or the bars is open.
    bool _dialogOpen() const;

    // Taps. Consumed: swallowed; Ended: not swallowed, nothing else happens;
    // Passed: the squirrel may react.
    enum class TapResult { Consumed, Ended, Passed };
    TapResult _handleTutorialTap(engine::Touch* touch);
    TapResult _handleTeaserTap(engine::Touch* touch);
    TapResult _handleQuestBubbleTap();
    TapResult _handleTutorialBubbleTap(engine::Node* bubble);
    void _avatarTapped(const engine::Vec2& point);
    bool _avatarHit(const engine::Vec2& point) const;
    /// The squirrel tap may open or close the category board now.
    bool _categoryToggleAllowed() const;
    void _createCategoryView();

    // Entry checks (LobbyEntryChecks.cpp): the choice of EntryChecks, then the
    // chosen bubble built by the check it belongs to. True: a quest bubble shows.
    bool _runEntryChecks();
    bool _checkDialogs(const EntryChecks::Choice& entry);
    bool _checkAchievementTutorials(const EntryChecks::Choice& entry);
    bool _checkQuestTutorials(const EntryChecks::Choice& entry);
    void _checkAchievementUpdate(const EntryChecks::Choice& entry);
    void _afterEntryChecks(bool questBubbleShown);
    void _lockTutorialStuff();
    void _questWobble();
    Speechbubble* _createTutorialBubble(const std::string& text, const engine::Size& size);
    void _placeAboveAvatar(engine::Node* bubble, float share);
    void _addShirtPicture(Speechbubble* bubble);
    void _addRewardIcons(Speechbubble* bubble, int quest);
    engine::Node* _addBadge(Speechbubble* bubble, float sizeShare, const engine::Vec2& position, int z);

    static Hooks& _hooks();

    LeaveGameDialog* _leaveDialog = nullptr;
    bool _animateXpOnEnter = false;
    bool _questDoneBadgeViable = true;
    bool _switchingToGame = false;
    bool _questTutorialActive = false;
    bool _shopRewardTutorialActive = false;
    QuestView* _questView = nullptr;
    Speechbubble* _questBubble = nullptr;
    AchievementView* _achievementView = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> _keyListener;
    Avatar* _avatar = nullptr;
    Navi* _navi = nullptr;
    MPPopup* _mpPopup = nullptr;
    MPBlockscreen* _blockscreen = nullptr;
    MPNotification* _mpNotification = nullptr;
    Button* _achievementButton = nullptr;
    Button* _questButton = nullptr;
    Button* _shareButton = nullptr;
    Button* _mpButton = nullptr;
    DialogBase* _noShopDialog = nullptr;
    Avatar* _noShopAvatar = nullptr;
    bool _avatarTouchable = true;
    Speechbubble* _teaserBubble = nullptr;
    Speechbubble* _avatarBubble = nullptr;
    bool _closingPanel = false;
    bool _redressing = false;
    QuizShare* _share = nullptr;
    Speechbubble* _boosterHintBubble = nullptr;
    bool _socialHidden = false;
    CategoryProgress* _categoryView = nullptr;
    /// Where the share and duel buttons stand when they are shown.
    engine::Vec2 _shareHome;
    engine::Vec2 _duelHome;
};
