#pragma once
// The quest dialog: a quest's title, its one or two requirements with
// progress and ticks, its rewards, and once the quest is complete the claim
// button. Claiming credits experience, coins and a badge at once and lets the
// rewards fly into the top bar; the dialog then closes itself. A claimed
// quest shows the progress towards the next badge total instead. Id -1 shows
// the preview of the quest the next level opens (the avatar and a note).
//
// Made by QuestView as its child; hidden while closed. Lock id 8. The claim's
// steps are one-shot callbacks on the dialog: "scheduleReward<kind>" (the
// flights, kind 0 experience, 1 coins, 3 badges), "xpEnd", "coinsEnd" and
// "unlockQuestDetails" (the end: level-up trip, unlock, close). Closing by
// hand during a claim cancels "unlockQuestDetails" and runs its lobby
// follow-ups at once; credited rewards stay credited.

#include <string>
#include <vector>

#include "foundation/DialogBase.h"
#include "foundation/LockIds.h"

namespace engine {
class Label;
}

class Avatar;
class Button;

class QuestDetails : public DialogBase {
public:
    static constexpr int kLockId = LockIds::kQuestDetails;
    /// Quest id of the preview of the next level's quest.
    static constexpr int kPreviewId = -1;
    /// Badge totals are shown against the next multiple of this, at most kBadgeTargetCap.
    static constexpr int kBadgeStep = 5;
    static constexpr int kBadgeTargetCap = 25;
    /// Reward flights: up to kPiecesOneByOne pieces one per unit, above that v / 10 + 20.
    static constexpr int kPiecesOneByOne = 20;
    /// Seconds a reward's flight lasts: 0.1 per piece + this.
    static constexpr float kFlightBaseDuration = 1.05f;
    static constexpr float kFlightPieceDuration = 0.1f;
    /// Seconds added to the rewards' time before the dialog closes (then halved).
    static constexpr float kCloseMargin = 0.8f;

    static constexpr const char* kUnlockKey = "unlockQuestDetails";
    static constexpr const char* kRewardKeyPrefix = "scheduleReward";
    static constexpr const char* kXpEndKey = "xpEnd";
    static constexpr const char* kCoinsEndKey = "coinsEnd";
    /// Stored true on every claim (the lobby's quest tutorial reads it).
    static constexpr const char* kFirstRewardKey = "quest_tutorial_first_reward";

    static QuestDetails* create();

    std::string getTypeName() const override { return "QuestDetails"; }

    /// Fills the dialog for quest id, or the preview for kPreviewId.
    void setQuestId(int id);
    int getQuestId() const { return _questId; }
    /// The claim button's action.
    void getReward();
    /// DialogBase::close; during a claim the pending end is cancelled and its
    /// lobby follow-ups run now.
    void close() override;

    /// Visible and not on its way out (rows made now must be locked with its id).
    bool isOpen() const;
    bool isRewardClaimed() const { return _rewardClaimed; }

    Button* getClaimButton() const { return _claimButton; }
    engine::Node* getRewardRow() const { return _rewardRow; }
    engine::Node* getBadgeBar() const { return _badgeBar; }
    engine::Label* getBadgeBarLabel() const { return _badgeBarLabel; }
    engine::Label* getTitleLabel() const { return _titleLabel; }
    engine::Label* getHintLabel() const { return _hintLabel; }
    engine::Label* getProgressLabel(int row) const { return _progressLabels[row == 0 ? 0 : 1]; }
    engine::Label* getPrefixLabel(int row) const { return _prefixLabels[row == 0 ? 0 : 1]; }
    engine::Node* getBadgeRewardIcon() const { return _badgeRewardIcon; }
    engine::Node* getQuestBadge() const { return _questBadge; }
    engine::Label* getNextRewardLabel() const { return _nextRewardLabel; }
    const std::vector<engine::Node*>& getPreviewNodes() const { return _previewNodes; }

protected:
    VQ_CREATABLE;
    QuestDetails() = default;

    void _initDialog() override;
    void _initAfterDialogSize() override;

private:
    void _fillQuest(int id);
    void _fillRewards(int id);
    void _showFinishedState();
    void _showPreviewContent();
    void _setContentVisible(bool visible);
    /// Unlocks the claim and close buttons and gives the close button its action back.
    void _restoreButtons();
    void _flyExperience(int amount, int pieces, float duration, float start);
    void _flyCoins(int amount, int pieces, float start);
    void _popBadge(int amount, float start);

    int _questId = kPreviewId;
    int _levelBeforeClaim = 0;
    bool _rewardClaimed = false;
    std::vector<engine::Node*> _previewNodes;  // children, made on the first preview
    Avatar* _previewAvatar = nullptr;          // child
    engine::Label* _soonLabel = nullptr;       // child
    engine::Label* _previewText = nullptr;     // child
    std::vector<engine::Node*> _contentNodes;  // children
    engine::Node* _badgeRewardIcon = nullptr;  // child
    engine::Node* _questBadge = nullptr;       // child
    engine::Label* _nextRewardLabel = nullptr;  // child
    engine::Node* _badgeBar = nullptr;          // child
    engine::Label* _badgeBarLabel = nullptr;    // child of the badge bar
    Button* _claimButton = nullptr;             // child
    engine::Label* _hintLabel = nullptr;        // child
    engine::Label* _titleLabel = nullptr;       // child
    engine::Label* _progressLabels[2] = {nullptr, nullptr};  // children
    engine::Label* _prefixLabels[2] = {nullptr, nullptr};    // children
    engine::Node* _requirementBackgrounds[2] = {nullptr, nullptr};  // children
    engine::Node* _rewardBox = nullptr;  // child
    engine::Node* _rewardRow = nullptr;  // child of the reward box
};
