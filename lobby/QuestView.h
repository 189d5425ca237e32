#pragma once
// The sliding quest list of the lobby and the shop: one row per quest the
// player's level has opened, in the order new, open, the preview of the next
// level's quest (while there is one and the lobby's quest tutorial is not
// running), claimed. In the lobby a row opens the quest dialog (QuestDetails);
// in the shop the rows only show, the preview row still opens its preview.
//
// Entering the scene builds the list once; the view is parked left of the
// screen, slideIn and slideOut move it by one screen width in 0.4 s. While
// slid out the scroller is locked and every row holds lock -1; rows made
// while the dialog is open also hold the dialog's lock id.
//
// Tree: "_scroller" (z 10, ScrollLayer with touch priority -3) holding the rows
// (Buttons, touch priority -2, tag = quest id, -1 for the preview row; content
// the list background with "title", boxes, icons, "checkbox<k>", "checked<k>",
// "newBatch", "doneBatch", "doneTag"); "_details" (z 100, the dialog, hidden).
// One-shot callbacks: "reloadList", "lobbyMarker", "clearMarker".

#include <string>

#include "engine/core/Node.h"
#include "foundation/LockIds.h"

class Button;
class Navi;
class QuestDetails;
class ScrollLayer;

class QuestView : public engine::Node {
public:
    static constexpr float kSlideDuration = 0.4f;
    static constexpr float kSlideEaseRate = 0.6f;
    /// Seconds until a requested rebuild of the rows, and until the quest
    /// button's done sign is shown or cleared.
    static constexpr float kReloadDelay = 0.25f;
    static constexpr float kMarkerDelay = 0.2f;
    static constexpr int kScrollerTouchPriority = -3;
    static constexpr int kRowTouchPriority = -2;
    /// Tag of the preview row.
    static constexpr int kPreviewTag = -1;
    static constexpr int kScreenLockId = LockIds::kScreen;
    static constexpr const char* kScrollerName = "_scroller";
    static constexpr const char* kDetailsName = "_details";
    static constexpr const char* kReloadKey = "reloadList";
    static constexpr const char* kLobbyMarkerKey = "lobbyMarker";
    static constexpr const char* kClearMarkerKey = "clearMarker";
    /// The lobby's quests button and its done sign.
    static constexpr const char* kQuestButtonName = "questButton";
    static constexpr const char* kDoneSignName = "doneBatch";

    static QuestView* create();
    bool init() override;

    std::string getTypeName() const override { return "QuestView"; }

    /// Builds the view the first time it enters a scene.
    void onEnter() override;

    void slideIn();
    void slideOut();
    bool isActive() const { return _isActive; }
    /// The dialog is visible.
    bool isPopupActive() const;
    void closePopup();

    /// Rebuilds the rows 0.25 s later.
    void reloadList();
    /// A quest was claimed: reloadList.
    void setToFinished(int id);
    /// Opens the dialog for quest id (kPreviewTag: the preview).
    void showQuestDetail(int id);

    ScrollLayer* getScroller() const { return _scroller; }
    QuestDetails* getDetails() const { return _details; }
    /// The row of a quest (kPreviewTag: the preview row), or null.
    Button* getRow(int id) const;

    /// The bars of the scene the view is in: its child "_navi" (lobby or shop).
    static Navi* findNavi(const engine::Node* inside);

protected:
    VQ_CREATABLE;
    QuestView() = default;

private:
    void _initScroller();
    void _createQuestList();
    Button* _createEntryForQuest(int id);
    Button* _createPreview();
    void _addRow(Button* row, int index);
    void _showLobbyMarker(bool show);

    bool _isActive = false;
    ScrollLayer* _scroller = nullptr;  // child, made on entering
    QuestDetails* _details = nullptr;  // child, made on entering
};
