#pragma once
// The clothing shop ("ShopScene"): a scrollable list of catalogue items, one
// ShopItem row each, between the shop's own bars (Navi of type "Shop"). A row
// the player does not own opens the item dialog (ShopDialog) to buy or claim
// it; an owned row puts the item on or takes it off and shows the preview.
// The bottom bar's play and shop buttons lead back to a new Lobby.
//
// The scene is built when it enters the stage (once). A subclass whose init
// does not call Shop::init gets a bare scene (test scenes put their own parts in).
//
// Tree: "bg" (z -2, the room picture), "_scrollLayer" (z -1, the rows, tag and
// z = list position), "_mpPopup" (z 1, the duel hub), "_navi" (z 3),
// "_shopDialog" (z 4), the quest list (z 2), the duel's wait overlay
// "_blockscreen" (z 999), the share card (z 1000). The
// first-visit guide adds "tutAv" (z 4) and "tutBubble" (z 3); the reward
// tutorial adds the dimmers "faderTop" and "faderBot" (z 3).
//
// Tutorials: on the first visit (store flag "tut_back_first" unset) the guide
// asks for the free shirt and hides the play button until it is bought. The
// reward tutorial points at one reward row (by item id): the first reached,
// not yet owned duel reward while the duel shirt has not been fetched (more
// than nine duels), or the first reached, not owned quest reward while the
// lobby asked for the quest-reward hint; all other rows hold lock 55 meanwhile.
//
// Purchases are recorded in the store by the item dialog in one go (see
// ShopItem::recordPurchase); the rows and bars only follow with their looks.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Scene.h"
#include "foundation/LockIds.h"
#include "foundation/Metrics.h"
#include "foundation/NaviHost.h"
#include "multiplayer/DuelHubHost.h"
#include "platform/HostEventTargets.h"

namespace engine {
class Event;
class Node;
}  // namespace engine

class MPPopup;
class Navi;
class QuestView;
class QuizShare;
class ScrollLayer;
class ShopDialog;
class ShopItem;

class Shop : public engine::Scene, public NaviHost, public vn::ShopTarget, public DuelHubHost {
public:
    static constexpr const char* kSceneName = "ShopScene";
    static constexpr const char* kDuelHubName = "_mpPopup";
    static constexpr const char* kBlockscreenName = "_blockscreen";
    static constexpr const char* kScrollLayerName = "_scrollLayer";
    static constexpr const char* kDialogName = "_shopDialog";
    static constexpr const char* kBackgroundName = "bg";
    static constexpr const char* kGuideAvatarName = "tutAv";
    static constexpr const char* kGuideBubbleName = "tutBubble";
    static constexpr const char* kFaderTopName = "faderTop";
    static constexpr const char* kFaderBotName = "faderBot";

    static constexpr int kBackgroundZ = -2;
    static constexpr int kScrollLayerZ = -1;
    static constexpr int kDuelHubZ = 1;
    static constexpr int kNaviZ = 3;
    static constexpr int kDialogZ = 4;
    static constexpr int kBlockscreenZ = 999;
    static constexpr int kShareZ = Metrics::kSceneOverlayZ;

    /// Lock ids: the screen's own, and the reward tutorial's on every other row.
    static constexpr int kScreenLockId = LockIds::kScreen;
    static constexpr int kTutorialLockId = LockIds::kShopTutorial;
    /// Touch priorities of the scroller and of the rows (rows are asked after it).
    static constexpr int kScrollerTouchPriority = -2;
    static constexpr int kRowTouchPriority = -1;
    /// Rows ignore touches for this long after the shop is built, seconds.
    static constexpr float kRowUnlockDelay = 0.3f;

    // Store keys.
    static constexpr const char* kFirstVisitDoneKey = "tut_back_first";
    static constexpr const char* kDuelShirtFetchedKey = "tut_ach_shirt";
    static constexpr const char* kQuestTutorialKey = "quest_first_buy_tutorial";
    static constexpr const char* kBackgroundKey = "background";

    static constexpr const char* kGuideText = "Schnapp dir das nussige Shirt!";
    static constexpr const char* kGuideBackText = "Folge mir und klick den Hörnchenbutton!";

    /// Duels played from which the duel shirt tutorial runs (more than nine).
    static constexpr int kShirtTutorialDuels = 10;
    /// From this level on the duel rewards are listed.
    static constexpr int kDuelRewardsLevel = 4;

    static Shop* create();
    bool init() override;
    void onEnter() override;
    std::string getTypeName() const override { return "Shop"; }

    /// The catalogue ids to list, in order, for the stored profile.
    std::vector<int> getShopList();
    /// Number of quest-reward rows the last getShopList put in.
    int getQuestRewardsListed() const { return _questRewardsListed; }

    /// Opens the item dialog for a row (nothing while it is open).
    void openBuyDialog(int id, const std::function<void()>& onClose, bool preview);
    /// After 0.1 s: a new Lobby replaces the shop.
    void backToLobby();
    void showQuests();
    void hideQuests();
    void openMPPopup();
    /// A cloud save replaced the profile: back to a new lobby.
    void startFreshLobby() override { backToLobby(); }
    /// Ends the reward tutorial.
    void unlockItems();
    /// Ends the first-visit guide.
    void leaveTutorial();
    /// Shows the stored room picture.
    void updateBackground();
    /// The share card with the newly claimed item, 0.2 s later.
    void startShare();

    // --- state, for the dialog, the rows and tests ------------------------------------
    bool isFirstVisit() const { return _firstVisit; }
    /// The reward tutorial points at a row.
    bool isRewardTutorialActive() const { return _tutorialTargetId >= 0; }
    int getTutorialTargetId() const { return _tutorialTargetId; }
    float getScrollableHeight() const { return _scrollableHeight; }
    float getRowHeight() const { return _rowHeight; }
    Navi* getNavi() const { return _navi; }
    ScrollLayer* getScrollLayer() const { return _scroller; }
    ShopDialog* getDialog() const { return _dialog; }
    QuestView* getQuestView() const { return _questView; }
    QuizShare* getShare() const { return _share; }
    MPPopup* getMPPopup() const override { return _mpPopup; }
    MPBlockscreen* getBlockscreen() const override { return _blockscreen; }

    /// The bars (child "_navi") and the duel hub (child "_mpPopup") as the
    /// bars and the game-services module find them.
    Navi* getHostedNavi() const override { return namedNavi(this); }
    vn::HubTarget* getDuelHub() const override;
    /// Every row, in list order.
    std::vector<ShopItem*> getRows() const;
    ShopItem* getRowForItem(int id) const;

    /// Scrollable height of n rows of height rowHeight in a list of height
    /// visible: rowHeight × (n + 0.4) − visible when rows overflow, never below 0.
    static float scrollRange(int rows, float rowHeight, float visible);
    /// Where the reward tutorial scrolls to show the row at list position
    /// index of rows rows, kept inside [0, range].
    static float tutorialScrollY(int index, int rows, float rowHeight, float range);

protected:
    VQ_CREATABLE;
    Shop() = default;

private:
    void _initShop();
    void _initShare();
    void _initBars();
    void _initDialog();
    void _initRows();
    void _initGuide();
    void _initDuelHub();
    void _initRewardTutorial();
    void _showTutorialFaders();
    void _onKeyReleased(engine::KeyCode key, engine::Event* event);
    void _lockRows(int id, bool lock);
    void _setBottomClicks(const std::function<void()>& click);

    bool _needsBuild = false;
    bool _built = false;
    bool _firstVisit = false;
    int _questRewardsListed = 0;
    int _tutorialTargetId = -1;
    float _scrollableHeight = 0.f;
    float _rowHeight = 0.f;
    MPPopup* _mpPopup = nullptr;      // child
    MPBlockscreen* _blockscreen = nullptr;  // child
    QuizShare* _share = nullptr;      // child
    QuestView* _questView = nullptr;  // child
    ScrollLayer* _scroller = nullptr;  // child
    Navi* _navi = nullptr;            // child
    ShopDialog* _dialog = nullptr;    // child
    engine::RefPtr<engine::EventListenerKeyboard> _keyListener;
};
