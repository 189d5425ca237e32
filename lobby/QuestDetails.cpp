/*
 * Runs the dialog for one quest: it shows requirements, progress and rewards, pays the rewards out
 * and animates them towards the bars. The widgets are built once the dialog size is known, and
 * setQuestId then refills them and picks one of four looks: preview, open, claimable or finished.
 * A claim changes the player's balances at once, while timers play the matching flights and
 * finally close the dialog. The claimed flag, the level before the claim and the unlock timer tie
 * the payout, the refill and both ways of closing together. A refill during a claim is possible,
 * so delayed callbacks hold their own references to the nodes they animate.
 */
#include "lobby/QuestDetails.h"

#include <algorithm>
#include <array>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Metrics.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "lobby/QuestView.h"
#include "lobby/Quests.h"
#include "platform/SoundEngine.h"

using engine::Color3B;
using engine::Color4B;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kHintText = "Löse die Aufgabe!";
constexpr const char* kRewardText = "Gewinn:";
constexpr const char* kClaimText = "Gewinn abholen!";
constexpr const char* kNextRewardText = "Bis zur nächsten Belohnung:";
constexpr const char* kPreviewText = "Erreiche das nächste Level und schalte die Aufgabe frei!";
constexpr const char* kSoonText = "Bald verfügbar!";
constexpr const char* kQuestBadgePicture = "icons/questBadge.png";
constexpr const char* kBadgePicture = "mp/icon_success.png";
constexpr const char* kClaimPicture = "game/BG_Answer_Right.png";
constexpr const char* kCheckboxPicture = "icons/checkbox_bg.png";
constexpr const char* kCheckedPicture = "icons/checkbox_checked.png";
constexpr const char* kNutPicture = "game/Icon_Nut.png";
constexpr const char* kCoinPicture = "ui/QuizCoin.png";
// Stands in the reward row for experience; the pieces that fly to the experience bar use
// kNutPicture instead.
constexpr const char* kXpPicture = "game/nutslots/container1.png";
constexpr const char* kClaimSound = "button_positive";
constexpr const char* kNutSound = "game_nut";
constexpr const char* kCoinSound = "levelup_coins";
constexpr float kSoundVolume = 1.f;

// Layout in shares of the dialog's width w and height h.
constexpr float kTitleFontDivisor = 15.f;
// Positions are shares of the dialog, so a height of 400 puts the title's middle at 364.
constexpr float kTitleYShare = 0.91f;
constexpr float kHintYShare = 0.1f;
constexpr float kRowWidthShare = 0.7f;
constexpr float kRowHeightShare = 0.175f;
// Shared by the requirement rows and the reward box. With a width share of 0.7 they end at 0.75 of
// the dialog width, which leaves the right-hand column to the check boxes and the badge.
constexpr float kRowXShare = 0.05f;
// Bottom edges of the upper and the lower row. At a height share of 0.175 the rows span 0.6 to
// 0.775 and 0.4 to 0.575, so a taller row closes the gap of 0.025 between them.
constexpr float kRowYShares[2] = {0.6f, 0.4f};
// Font sizes are a width divided by such a divisor, so a larger number means smaller text: a
// dialog 600 wide gives 50 here.
constexpr float kProgressFontDivisor = 12.f;
constexpr float kProgressXShare = 0.4375f;
constexpr float kPrefixXShare = 0.12f;
constexpr float kBoxHeightShare = 0.1575f;
constexpr float kBoxYShare = 0.19f;
constexpr float kBoxLabelFontDivisor = 11.f;  // of the box width
constexpr float kBoxLabelXShare = 0.05f;      // of the box width
constexpr float kBadgeIconShare = 0.75f;      // of the requirement background's height
// Back from the right edge, of its width: in the column of the check boxes,
// beside the reward box (1.35 widths back it lay half under the box).
constexpr float kBadgeIconXShare = 1.f;
constexpr float kBadgeIconYShare = 0.65f;     // above the box's y, of its height
constexpr float kClaimWidthShare = 0.9f;
constexpr float kClaimHeightShare = 0.15f;
constexpr float kClaimFontDivisor = 13.f;     // of the button width
constexpr float kClaimLabelYShare = 0.55f;
constexpr float kClaimYShare = 0.6f;          // of its own height
constexpr float kNextRewardFontDivisor = 14.f;
constexpr float kNextRewardYShare = 0.3f;
constexpr float kBadgeBarXShare = 0.05f;
constexpr float kBadgeBarYShare = 0.175f;
constexpr float kBadgeBarIconShare = 0.8f;    // of the bar height
constexpr float kBadgeBarIconXShare = 0.75f;  // of the bar width
constexpr float kBadgeBarFontDivisor = 12.f;
constexpr float kReqIconShare = 0.7f;         // of the requirement background's height
// Added to the prefix label's own x: 0.12 + 0.75 * 0.7 puts the icon's middle at 0.645 of the
// dialog width, still on the row's panel.
constexpr float kReqIconXShare = 0.75f;       // right of the prefix, of the background width
constexpr float kDuelIconRotation = 270.f;
constexpr float kDuelIconScale = 0.9f;
constexpr float kRewardPictureShare = 0.8f;   // of the box height
// Columns for the first, second and third drawn reward, as left edges in shares of the box width;
// _fillRewards adds half a picture to reach the middle.
constexpr float kRewardXShares[3] = {0.45f, 0.75f, 0.85f};
constexpr float kCoinPictureShare = 0.65f;    // of the reward picture side
constexpr float kCoinPictureYShare = 0.7f;    // below the box top, of its height
constexpr float kCoinLabelFontDivisor = 14.f;
constexpr float kCoinLabelYShare = 0.65f;     // of its own height
constexpr float kPreviewAvatarShare = 0.4f;
constexpr float kPreviewAvatarYShare = 0.55f;
constexpr float kPreviewTextFontDivisor = 13.f;
constexpr float kPreviewTextWidthShare = 0.9f;
constexpr float kPreviewTextYShare = 0.225f;
constexpr float kSoonFontDivisor = 11.f;
constexpr float kSoonYShare = 0.4f;
constexpr float kFlightEndShare = 0.75f;      // nut end size, of the experience bar's height

// Claim animation.
constexpr float kClaimShrinkDuration = 0.25f;
constexpr float kRewardShrinkDuration = 0.7f;
constexpr float kBadgePopScale = 1.25f;
constexpr float kBadgePopDuration = 0.5f;
constexpr float kBadgeShrinkDuration = 0.25f;
constexpr float kFlightStartShare = 0.5f;     // flights start at this share of the running time
constexpr int kCoinSoundChance = 3;           // one in three arriving coins rings
constexpr int kFlightZ = 10;
constexpr float kFlightGlobalZ = Metrics::kOverScreenGlobalZ;

// Stacking order among the dialog's children. The row panel must stay below its texts, icon and
// check box, and the tick takes kCheckboxZ + 1, so that level has to stay above the box.
constexpr int kTitleZ = 15;
constexpr int kRowBackgroundZ = 10;
constexpr int kRowLabelZ = 13;
constexpr int kBoxZ = 12;
// Counts inside the reward box, unlike the neighbouring values, which order children of the dialog
// itself.
constexpr int kRewardRowZ = 5;
constexpr int kQuestBadgeZ = 6;
constexpr int kBadgeRewardZ = 7;
constexpr int kClaimZ = 20;
constexpr int kBadgeBarZ = 25;
constexpr int kNextRewardZ = 30;
constexpr int kReqIconZ = 20;
constexpr int kCheckboxZ = 21;
constexpr int kPreviewZ = 20;

const Color4B kPanelColor(242, 231, 226, 255);
const Color4B kBadgeBarColor(186, 110, 53, 255);
const Color4B kBadgeProgressColor(135, 0, 20, 255);
// A darker green than a plain one, so the count reads on the light requirement box.
const Color3B kMetColor(0, 130, 14);
const Color3B kUnmetColor(255, 0, 0);
const Color3B kWhite(255, 255, 255);
const Button::PressBehaviour kClaimPress{Button::PRESS_SCALE, 0.1f, 0.85f, nullptr};
constexpr int kClaimTouchPriority = -2;

// Passes a null label through, so callers test the result before they use it.
engine::Label* makeLabel(const std::string& text, float fontSize, const Vec2& anchor) {
    engine::Label* label = Utils::createLabel(text, fontSize);
    if (label) label->setAnchorPoint(anchor);
    return label;
}

// Limits how many pictures fly for large amounts. Up to kPiecesOneByOne each unit gets its own
// piece; beyond that each further piece stands for ten units of the whole amount, so 200 gives 20
// pieces more than the limit. An amount of 0 gives 0 pieces, which callers must keep away from the
// division in _flyCoins.
int piecesFor(int amount) {
    return amount <= QuestDetails::kPiecesOneByOne ? amount : amount / 10 + QuestDetails::kPiecesOneByOne;
}

// World coordinates let a flight join nodes that hang under different parents, such as the reward
// row and the bars.
Vec2 worldCentre(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2.f, size.height / 2.f));
}

}  // namespace

QuestDetails* QuestDetails::create() { return engine::createAutoreleased<QuestDetails>(); }

// Starts on the preview id with no claim, so getReward has nothing to pay before setQuestId has
// chosen a quest.
void QuestDetails::_initDialog() {
    DialogBase::_initDialog();
    _lockId = kLockId;
    _questId = kPreviewId;
    _rewardClaimed = false;
}

// Builds the widgets that every quest reuses; texts and states follow in setQuestId. _dialogSize
// must be set before this runs, because all positions and font sizes derive from it.
void QuestDetails::_initAfterDialogSize() {
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;
    _contentNodes.clear();
    // Adds a widget and also records it in _contentNodes, the list that the preview hides as a
    // group. A null widget is skipped, so the list holds valid nodes and needs no tests later.
    auto keep = [this](Node* node, int z, const std::string& name) {
        if (!node) return;
        addChild(node, z, name);
        _contentNodes.push_back(node);
    };

    _titleLabel = makeLabel("", w / kTitleFontDivisor, Vec2::ANCHOR_MIDDLE);
    if (_titleLabel) _titleLabel->setPosition(0.5f * w, kTitleYShare * h);
    keep(_titleLabel, kTitleZ, "title");
    _hintLabel = makeLabel(kHintText, w / kTitleFontDivisor, Vec2::ANCHOR_MIDDLE);
    if (_hintLabel) _hintLabel->setPosition(0.5f * w, kHintYShare * h);
    keep(_hintLabel, kTitleZ, "hint");

    const Size rowSize(kRowWidthShare * w, kRowHeightShare * h);
    for (int k = 0; k < 2; ++k) {
        engine::LayerColor* background = engine::LayerColor::create(kPanelColor, rowSize.width, rowSize.height);
        if (background) background->setPosition(kRowXShare * w, kRowYShares[k] * h);
        _requirementBackgrounds[k] = background;
        keep(background, kRowBackgroundZ, k == 0 ? "req1bg" : "req2bg");
        // The layer's position is its lower edge, so half the row height is added to centre the
        // texts: at a dialog height of 400 the upper row starts at 240 and its texts sit at 275.
        const float y = kRowYShares[k] * h + 0.5f * rowSize.height;
        _progressLabels[k] = makeLabel("", w / kProgressFontDivisor, Vec2::ANCHOR_MIDDLE);
        if (_progressLabels[k]) _progressLabels[k]->setPosition(kProgressXShare * w, y);
        keep(_progressLabels[k], kRowLabelZ, "progress" + std::to_string(k));
        _prefixLabels[k] = makeLabel("", w / kTitleFontDivisor, Vec2::ANCHOR_MIDDLE_LEFT);
        if (_prefixLabels[k]) _prefixLabels[k]->setPosition(kPrefixXShare * w, y);
        keep(_prefixLabels[k], kRowLabelZ, "prefix" + std::to_string(k));
    }

    const Size boxSize(kRowWidthShare * w, kBoxHeightShare * h);
    _rewardBox = engine::LayerColor::create(kPanelColor, boxSize.width, boxSize.height);
    if (_rewardBox) {
        _rewardBox->setPosition(kRowXShare * w, kBoxYShare * h);
        if (engine::Label* label =
                makeLabel(kRewardText, boxSize.width / kBoxLabelFontDivisor, Vec2::ANCHOR_MIDDLE_LEFT)) {
            label->setPosition(kBoxLabelXShare * boxSize.width, boxSize.height / 2.f);
            _rewardBox->addChild(label, 0, "rewardLabel");
        }
        // The pictures get a node of their own, so that _fillRewards can empty it without removing
        // the heading label beside it. Its content size is what the pictures are laid out against.
        _rewardRow = Node::create();
        _rewardRow->setContentSize(boxSize);
        _rewardBox->addChild(_rewardRow, kRewardRowZ, "rewardRow");
    }
    keep(_rewardBox, kBoxZ, "rewardBox");

    const float badgeSide = kBadgeIconShare * rowSize.height;
    _questBadge = Utils::createNodeWithSprite(kQuestBadgePicture, Size(badgeSide, badgeSide), Vec2::ANCHOR_MIDDLE);
    _badgeRewardIcon = Utils::createNodeWithSprite(kBadgePicture, Size(badgeSide, badgeSide), Vec2::ANCHOR_MIDDLE);
    // Both badges share one spot because they replace each other: the first shows while the quest
    // is open, the second once the reward can be claimed.
    for (Node* badge : {_questBadge, _badgeRewardIcon}) {
        if (!badge) continue;
        const Size& s = badge->getContentSize();
        badge->setPosition(w - kBadgeIconXShare * s.width, kBoxYShare * h + kBadgeIconYShare * s.height);
    }
    keep(_questBadge, kQuestBadgeZ, "questBadge");
    keep(_badgeRewardIcon, kBadgeRewardZ, "badgeRewardIcon");

    const Size claimSize(kClaimWidthShare * w, kClaimHeightShare * h);
    Node* claimLook = Utils::createNodeWithScale9(kClaimPicture, claimSize, engine::Rect(30.f, 30.f, 2.f, 2.f),
                                                  Vec2::ANCHOR_MIDDLE);
    if (claimLook) {
        if (engine::Label* label = makeLabel(kClaimText, claimSize.width / kClaimFontDivisor, Vec2::ANCHOR_MIDDLE)) {
            label->setColor(kWhite);
            label->setPosition(0.5f * claimSize.width, kClaimLabelYShare * claimSize.height);
            claimLook->addChild(label, 1, "label");
        }
        // The click needs no condition here, since getReward itself checks that the quest may be
        // claimed.
        _claimButton = Button::create([this] { getReward(); }, claimLook, kClaimPress, kClaimTouchPriority);
    }
    if (_claimButton) {
        _claimButton->setPosition(0.5f * w, kClaimYShare * _claimButton->getContentSize().height);
        _claimButton->setVisible(false);
    }
    keep(_claimButton, kClaimZ, "claimButton");

    _nextRewardLabel = makeLabel(kNextRewardText, w / kNextRewardFontDivisor, Vec2::ANCHOR_MIDDLE);
    if (_nextRewardLabel) _nextRewardLabel->setPosition(0.5f * w, kNextRewardYShare * h);
    keep(_nextRewardLabel, kNextRewardZ, "nextReward");

    // The bar takes the claim button's height because it appears in its place on finished quests;
    // without a button the planned size serves.
    const float barHeight = _claimButton ? _claimButton->getContentSize().height : claimSize.height;
    _badgeBar = Node::create();
    _badgeBar->setContentSize(Size(kClaimWidthShare * w, barHeight));
    // Half the bar's height is taken off so that its middle, not its lower edge, lies at the
    // share. A dialog height of 400 and a bar height of 60 give 70 - 30 = 40.
    _badgeBar->setPosition(kBadgeBarXShare * w, kBadgeBarYShare * h - barHeight / 2.f);
    if (engine::LayerColor* layer = engine::LayerColor::create(kBadgeBarColor, kClaimWidthShare * w, barHeight)) {
        _badgeBar->addChild(layer, 5, "barBg");
    }
    if (Node* icon = Utils::createNodeWithSprite(kBadgePicture, Size(0.f, kBadgeBarIconShare * barHeight),
                                                 Vec2::ANCHOR_MIDDLE)) {
        icon->setPosition(kBadgeBarIconXShare * kClaimWidthShare * w, barHeight / 2.f);
        _badgeBar->addChild(icon, 15, "badge");
    }
    _badgeBarLabel = makeLabel("", w / kBadgeBarFontDivisor, Vec2::ANCHOR_MIDDLE);
    if (_badgeBarLabel) {
        _badgeBarLabel->setColor(kWhite);
        _badgeBarLabel->setPosition(kClaimWidthShare * w / 2.f, barHeight / 2.f);
        _badgeBar->addChild(_badgeBarLabel, 10, "label");
    }
    keep(_badgeBar, kBadgeBarZ, "badgeBar");
}

// A dialog that is still visible but already playing its close action counts as closed.
bool QuestDetails::isOpen() const { return isVisible() && getActionByTag(kCloseActionTag) == nullptr; }

// Content and preview exclude each other. Showing the content turns on every recorded widget,
// including some that do not belong together, so the caller has to hide the unwanted ones
// afterwards.
void QuestDetails::_setContentVisible(bool visible) {
    for (Node* node : _contentNodes) node->setVisible(visible);
    for (Node* node : _previewNodes) node->setVisible(!visible);
}

// Fills the dialog for a quest or for the preview. It first undoes what an earlier claim left
// behind, then fills the texts and sets the visibility that suits the quest's state.
void QuestDetails::setQuestId(int id) {
    if (_badgeRewardIcon) {
        // The claim animation ends with this icon at scale 0. Actions are stopped before the scale
        // is reset, otherwise one still running would overwrite it.
        _badgeRewardIcon->stopAllActions();
        _badgeRewardIcon->setVisible(false);
        _badgeRewardIcon->setScale(1.f);
    }
    if (_questBadge) _questBadge->setVisible(true);
    // Besides allowing a new claim, this tells the delayed shrink in _flyExperience that its
    // picture is out of use.
    _rewardClaimed = false;
    if (_claimButton) {
        _claimButton->stopAllActions();
        _claimButton->setScale(1.f);
        _claimButton->setVisible(true);
    }
    // _fillQuest creates these afresh for each quest and they are not in _contentNodes. Without
    // the removal they would pile up and also stay visible over the preview.
    for (const char* name : {"reqIcon0", "reqIcon1", "checkbox0", "checkbox1", "checked0", "checked1"}) {
        removeChildByName(name);
    }
    _questId = id;
    if (id == kPreviewId) {
        _showPreviewContent();
        return;
    }
    // Must come before the fill and the state changes below: it shows everything, and _fillQuest
    // then hides the second row if the quest has a single requirement.
    _setContentVisible(true);
    _fillQuest(id);
    _fillRewards(id);
    // A finished quest is tested first and returns, so the claim button cannot come back through
    // the completeness check below.
    if (Quests::isFinished(id)) {
        _showFinishedState();
        return;
    }
    const bool complete = Quests::isComplete(id);
    if (_hintLabel) _hintLabel->setVisible(!complete);
    if (_questBadge) _questBadge->setVisible(!complete);
    if (_claimButton) _claimButton->setVisible(complete);
    if (_badgeRewardIcon) _badgeRewardIcon->setVisible(complete);
    if (_badgeBar) _badgeBar->setVisible(false);
    if (_nextRewardLabel) _nextRewardLabel->setVisible(false);
}

// Writes title, icons, counts and ticks for the quest's requirements, one row each. Icons and
// boxes are new nodes, while the labels and panels are reused from _initAfterDialogSize.
void QuestDetails::_fillQuest(int id) {
    const float w = _dialogSize.width;
    if (_titleLabel) _titleLabel->setString(Quests::getQuestTitle(id));
    const Quests::Requirements requirements = Quests::getRequirements(id);
    const Quests::Requirements progress = Quests::getProgress(id);
    int k = 0;
    for (const auto& [counter, amount] : requirements) {
        // The layout has two rows; further requirements are not drawn, and going on would index
        // past the arrays.
        if (k > 1) break;
        Node* background = _requirementBackgrounds[k];
        engine::Label* prefix = _prefixLabels[k];
        engine::Label* label = _progressLabels[k];
        const Size rowSize = background ? background->getContentSize() : Size::ZERO;
        const float side = kReqIconShare * rowSize.height;
        const Vec2 prefixAt = prefix ? prefix->getPosition() : Vec2::ZERO;
        const std::string suffix = std::to_string(k);
        // The prefix label has a left-middle anchor, so its position is the row's vertical middle
        // and serves as the origin for the icon.
        if (Node* icon = Utils::createNodeWithSprite(Quests::getRequirementIcon(counter, amount), Size(side, side),
                                                     Vec2::ANCHOR_MIDDLE)) {
            icon->setPosition(prefixAt.x + kReqIconXShare * rowSize.width, prefixAt.y);
            if (counter == Quests::MPGAMES) {
                icon->setRotation(kDuelIconRotation);
                icon->setScale(kDuelIconScale);
            }
            addChild(icon, kReqIconZ, "reqIcon" + suffix);
        }
        const float labelY = label ? label->getPositionY() : prefixAt.y;
        Node* checked = nullptr;
        if (Node* checkbox = Utils::createNodeWithSprite(kCheckboxPicture, Size(side, side), Vec2::ANCHOR_MIDDLE)) {
            checkbox->setPosition(w - checkbox->getContentSize().width, labelY);
            addChild(checkbox, kCheckboxZ, "checkbox" + suffix);
            checked = Utils::createNodeWithSprite(kCheckedPicture, Size(side, side), Vec2::ANCHOR_MIDDLE);
            if (checked) {
                checked->setPosition(checkbox->getPosition());
                addChild(checked, kCheckboxZ + 1, "checked" + suffix);
            }
        }
        // For the two item counters the amount is not a target count, so the label shows 1
        // instead: an amount of 7 with nothing found reads 0/1, while an ordinary counter with 3
        // of 5 reads 3/5.
        const bool item = counter == Quests::ITEM || counter == Quests::ITEM_2;
        // A counter without an entry in the progress map counts as 0; the test keeps at() from
        // throwing.
        const int have = progress.count(counter) ? progress.at(counter) : 0;
        // The colour and the tick follow this answer, not a comparison of the two numbers in the
        // label.
        const bool met = Quests::isRequirementMet(id, counter);
        if (prefix) prefix->setString(Quests::getRequirementPrefix(counter));
        if (label) {
            label->setString(std::to_string(have) + "/" + std::to_string(item ? 1 : amount));
            label->setColor(met ? kMetColor : kUnmetColor);
        }
        if (checked && !met) checked->setVisible(false);
        ++k;
    }
    const bool two = requirements.size() > 1;
    if (_requirementBackgrounds[1]) _requirementBackgrounds[1]->setVisible(two);
    if (_prefixLabels[1]) _prefixLabels[1]->setVisible(two);
    if (_progressLabels[1]) _progressLabels[1]->setVisible(two);
}

// Rebuilds the reward pictures. The child names given here are what _flyExperience and _flyCoins
// look up as the starting points of their flights, so both sides must change together.
void QuestDetails::_fillRewards(int id) {
    if (!_rewardRow) return;
    _rewardRow->removeAllChildren();
    const Size& box = _rewardRow->getContentSize();
    const float r = kRewardPictureShare * box.height;
    size_t index = 0;
    for (const auto& [kind, amount] : Quests::getRewardsForQuest(id)) {
        // The badge has its own icon beside the box, so it takes up no column.
        if (kind == Quests::REWARD_BADGE) continue;
        // In a box of 400 by 50 the picture side is 40, so the columns have their middles at 200,
        // 320 and 360. The index is clamped, which puts any further reward on the last column.
        const float x = box.width * kRewardXShares[std::min(index, std::size(kRewardXShares) - 1)] + 0.5f * r;
        // Advanced before the amount is looked at, so a coin reward of 0 is not drawn but still
        // uses up its column.
        ++index;
        if (kind == Quests::REWARD_COINS) {
            if (amount <= 0) continue;
            if (engine::Label* label = makeLabel(std::to_string(amount), box.width / kCoinLabelFontDivisor,
                                                 Vec2::ANCHOR_MIDDLE)) {
                label->setPosition(x, kCoinLabelYShare * label->getContentSize().height);
                _rewardRow->addChild(label, 15, "reward_1_extra");
            }
            const float side = kCoinPictureShare * r;
            if (Node* coin = Utils::createNodeWithSprite(kCoinPicture, Size(side, side), Vec2::ANCHOR_MIDDLE)) {
                coin->setPosition(x, box.height - kCoinPictureYShare * coin->getContentSize().height);
                _rewardRow->addChild(coin, 16, "reward_1");
            }
        } else if (kind == Quests::REWARD_XP) {
            if (Node* nut = Utils::createNodeWithSprite(kXpPicture, Size(r, r), Vec2::ANCHOR_MIDDLE)) {
                nut->setPosition(x, box.height / 2.f);
                _rewardRow->addChild(nut, 16, "reward_0");
            }
        }
    }
}

// Swaps the claim widgets for a bar that shows the way to the next badge reward.
void QuestDetails::_showFinishedState() {
    if (_hintLabel) _hintLabel->setVisible(false);
    if (_claimButton) _claimButton->setVisible(false);
    if (_rewardBox) _rewardBox->setVisible(false);
    if (_nextRewardLabel) _nextRewardLabel->setVisible(true);
    if (_questBadge) _questBadge->setVisible(false);
    if (_badgeRewardIcon) _badgeRewardIcon->setVisible(false);
    if (!_badgeBar) return;
    _badgeBar->setVisible(true);
    const int points = std::max(0, User::getQuestPoints());
    // The target is the next multiple of kBadgeStep strictly above the points, held at the cap. If
    // the step were 10, then 0 points would aim at 10, 10 points at 20 and 27 points at 30.
    const int target = std::min((points / kBadgeStep + 1) * kBadgeStep, kBadgeTargetCap);
    // Once the target is capped the points may exceed it; the limit keeps the fill within the bar
    // and the text at a full count.
    const int shown = std::min(points, target);
    const Size& bar = _badgeBar->getContentSize();
    // The fill is created anew at its new width, so the old one has to go first. Level 6 keeps it
    // above the bar's background at 5 and below the text at 10.
    _badgeBar->removeChildByName("progressBg");
    const float share = static_cast<float>(shown) / static_cast<float>(target);
    if (engine::LayerColor* layer = engine::LayerColor::create(kBadgeProgressColor, share * bar.width, bar.height)) {
        _badgeBar->addChild(layer, 6, "progressBg");
    }
    if (_badgeBarLabel) _badgeBarLabel->setString(std::to_string(shown) + "/" + std::to_string(target));
}

// Builds the preview on first use and keeps it; later calls just switch the visibility. The nodes
// go into _previewNodes, which _setContentVisible shows whenever the content is hidden.
void QuestDetails::_showPreviewContent() {
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;
    if (_previewNodes.empty()) {
        _previewAvatar = Avatar::createUserAvatar();
        if (_previewAvatar) {
            const float height = _previewAvatar->getSkeletonHeight();
            // Scales the avatar so that its skeleton fills 0.4 of the dialog height: a skeleton
            // 800 high in a dialog of 400 gets 0.2. The test avoids dividing by 0.
            if (height > 0.f) _previewAvatar->setScale(kPreviewAvatarShare * h / height);
            _previewAvatar->setDefaultState();
            _previewAvatar->setPosition(0.5f * w, kPreviewAvatarYShare * h);
            addChild(_previewAvatar, kPreviewZ, "previewAvatar");
            _previewNodes.push_back(_previewAvatar);
        }
        // The text box is as tall as the dialog and centred both ways, so wrapped lines spread
        // evenly around the label's position however many there are.
        _previewText = engine::Label::createWithTTF(kPreviewText, GAME_FONT, w / kPreviewTextFontDivisor,
                                                    Size(kPreviewTextWidthShare * w, h),
                                                    engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        if (_previewText) {
            _previewText->setColor(GAME_TEXT_COLOR);
            _previewText->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            _previewText->setPosition(0.5f * w, kPreviewTextYShare * h);
            addChild(_previewText, kPreviewZ, "previewText");
            _previewNodes.push_back(_previewText);
        }
        _soonLabel = makeLabel(kSoonText, w / kSoonFontDivisor, Vec2::ANCHOR_MIDDLE);
        if (_soonLabel) {
            _soonLabel->setPosition(0.5f * w, kSoonYShare * h);
            addChild(_soonLabel, kPreviewZ, "soonLabel");
            _previewNodes.push_back(_soonLabel);
        }
    }
    _setContentVisible(false);
}

// Pays the rewards of a completed quest and starts the show. The balances change inside the calls
// of the loop, not when the pictures land, so an interrupted animation does not affect what was
// paid.
void QuestDetails::getReward() {
    // Turns away a second click, the preview, a quest already paid and one not yet complete. The
    // flag is set right after, before anything is paid.
    if (_rewardClaimed || _questId < 0 || Quests::isFinished(_questId) || !Quests::isComplete(_questId)) return;
    _rewardClaimed = true;
    // Experience, coins, badges and the quest marked finished are one save: a
    // kill can leave the quest claimable with nothing paid, never paid twice.
    Storage::Batch claim;
    vn::SoundEngine::play(kClaimSound, false, kSoundVolume);
    Storage::write(kFirstRewardKey, true);
    // Has to be read before _flyExperience raises the experience; both ways of closing compare
    // against it to detect a level-up.
    _levelBeforeClaim = User::getLevel();

    if (_claimButton) {
        _claimButton->runAction(engine::Sequence::create(
            engine::EaseExponentialIn::create(engine::ScaleTo::create(kClaimShrinkDuration, 0.f)),
            engine::Hide::create()));
    }

    // Sum of the durations of the rewards handled so far, used as the start offset of the next
    // one.
    float t = 0.f;
    for (const auto& [kind, amount] : Quests::getRewardsForQuest(_questId)) {
        // Besides saving an empty flight, this keeps the piece count from being 0 when _flyCoins
        // divides by it.
        if (amount == 0) continue;
        const int pieces = piecesFor(amount);
        const float duration = kFlightPieceDuration * static_cast<float>(pieces) + kFlightBaseDuration;
        switch (kind) {
        case Quests::REWARD_XP: _flyExperience(amount, pieces, duration, t); break;
        case Quests::REWARD_COINS: _flyCoins(amount, pieces, t); break;
        case Quests::REWARD_BADGE: _popBadge(amount, t); break;
        }
        // Flights begin at half of this sum and so overlap: if the first reward lasts 2 seconds
        // and the second 1, the second starts after 1 second and the dialog closes at half of 3
        // plus the margin.
        t += duration;
    }
    // A level reached here is owed its level-up scene even if the game dies
    // before the lobby gets there: the next result screen then shows it.
    if (User::getLevel() > _levelBeforeClaim) Storage::write("levelUp", true);

    // Nothing may start the claim twice or close the dialog halfway.
    if (_claimButton) _claimButton->lock(_lockId);
    // The close button loses its handler as well as being locked; _restoreButtons must give back
    // both.
    if (_closeButton) {
        _closeButton->lock(_lockId);
        _closeButton->setOnClick(nullptr);
    }
    const int levelBefore = _levelBeforeClaim;
    // The regular end of a claim. On a level-up the switch to the game is started before the
    // dialog closes, otherwise the tutorial is reset afterwards. It calls the base close directly,
    // so the branch for an early close in the override is not entered.
    scheduleOnce(
        [this, levelBefore](float) {
            const bool levelUp = User::getLevel() > levelBefore;
            Lobby* lobby = dynamic_cast<Lobby*>(getScene());
            if (levelUp && lobby) lobby->startSwitchingToGame();
            _restoreButtons();
            DialogBase::close();
            if (!levelUp && lobby) lobby->resetQuestTutorial();
        },
        (t + kCloseMargin) * kFlightStartShare, kUnlockKey);

    const int questId = _questId;
    // Marking happens while the batch above is still in scope, which ends with this method; moving
    // it into a delayed callback would take it out of that single save.
    Quests::setQuestFinished(questId);
    if (auto* view = dynamic_cast<QuestView*>(getParent())) view->setToFinished(questId);
}

// Counterpart of the locking in getReward, used by the scheduled end and by an early close. The
// new handler calls this class's close, so the check for a running claim stays in effect.
void QuestDetails::_restoreButtons() {
    if (_claimButton) _claimButton->unlock(_lockId);
    if (_closeButton) {
        _closeButton->unlock(_lockId);
        _closeButton->setOnClick([this] { close(); });
    }
}

// A pending unlock timer means a claim is still playing. In that case this method takes over the
// timer's duties; otherwise it is a plain close.
void QuestDetails::close() {
    if (isScheduled(kUnlockKey)) {
        // Closed by hand (the back key) before the claim's end: that end must
        // not close the dialog again later, maybe over another quest.
        unschedule(kUnlockKey);
        _restoreButtons();
        // The timer is gone by now, so the level-up has to be acted on here, or the player would
        // miss the switch to the game.
        const bool levelUp = User::getLevel() > _levelBeforeClaim;
        DialogBase::close();
        if (Lobby* lobby = dynamic_cast<Lobby*>(getScene())) {
            if (levelUp) {
                lobby->startSwitchingToGame();
            } else {
                lobby->resetQuestTutorial();
            }
        }
        return;
    }
    DialogBase::close();
}

// Pays the experience, starts the bar's count and schedules the flight of the nuts. The payment
// does not depend on the bar or the picture being there.
void QuestDetails::_flyExperience(int amount, int pieces, float duration, float start) {
    Navi* navi = QuestView::findNavi(this);
    engine::RefPtr<ExpBar> bar(navi ? navi->getExpBar() : nullptr);
    // The bar counts from the old experience to the new one while the nuts fly.
    if (bar) bar->updateXP(User::getXPRelative() + amount, duration, start);
    // Must follow the bar update, which adds the amount to the old value. With 40 relative points
    // and a gain of 25 the bar is sent to 65; paying first would count the gain twice.
    User::setXP(User::getXP() + amount);

    // Held, not borrowed: the dialog may be filled for another quest before
    // the flight starts, which removes this picture from the reward row.
    engine::RefPtr<Node> picture(_rewardRow ? _rewardRow->getChildByName("reward_0") : nullptr);
    // A picture still in the reward row belongs to this claim: filling the
    // dialog again empties the row.
    auto shrink = [picture] {
        if (!picture || !picture->getParent()) return;
        picture->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(kRewardShrinkDuration, 0.f)));
    };
    // Shrinks the picture by time, so it disappears even when there is no bar and hence no flight
    // whose end could do it.
    scheduleOnce(
        [this, picture](float) {
            // A refill clears the flag, so a timer left over from an earlier claim does nothing.
            if (!_rewardClaimed || !picture) return;
            picture->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(kRewardShrinkDuration, 0.f)));
        },
        kFlightPieceDuration * static_cast<float>(pieces) + start, kXpEndKey);
    if (!picture || !bar) return;
    // Both world positions are worked out when the flight starts, not at the claim, so they match
    // where the nodes are by then. The key ends in the reward kind, which keeps the flights'
    // timers apart.
    scheduleOnce(
        [picture, bar, pieces, shrink](float) {
            const float side = kFlightEndShare * bar->getContentSize().height;
            Utils::getBezierMoney(picture.get(), worldCentre(picture), worldCentre(bar), pieces,
                                  engine::CallFunc::create([] { vn::SoundEngine::play(kNutSound, false, kSoundVolume); }),
                                  engine::CallFunc::create(shrink), kNutPicture, Utils::getScaledSizeOfNode(picture),
                                  kFlightZ, kFlightGlobalZ, Size(side, side));
        },
        kFlightStartShare * start, std::string(kRewardKeyPrefix) + std::to_string(Quests::REWARD_XP));
}

// Pays the coins first and then lets the displayed counter catch up as the pieces arrive, so the
// display lags behind the true balance during the flight.
void QuestDetails::_flyCoins(int amount, int pieces, float start) {
    User::setCoins(User::getCoins() + amount);
    engine::RefPtr<Navi> navi(QuestView::findNavi(this));
    engine::RefPtr<Node> picture(_rewardRow ? _rewardRow->getChildByName("reward_1") : nullptr);
    engine::RefPtr<Node> label(_rewardRow ? _rewardRow->getChildByName("reward_1_extra") : nullptr);
    // The picture and its amount shrink together. Both references are held, so the callback stays
    // valid if the row has been emptied in the meantime.
    scheduleOnce(
        [picture, label](float) {
            for (Node* node : {picture.get(), label.get()}) {
                if (!node) continue;
                node->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(kRewardShrinkDuration, 0.f)));
            }
        },
        kFlightPieceDuration * static_cast<float>(pieces) + kFlightStartShare * start, kCoinsEndKey);
    engine::RefPtr<Node> target(navi ? navi->getCoinsNode() : nullptr);
    // The coins are already paid here, so a missing picture or bar costs just the flight. A target
    // also implies that navi is set, which the callbacks below rely on.
    if (!picture || !target) return;
    // Integer division drops the remainder: 25 coins in 12 pieces give steps of 2, which add up to
    // 24, and allArrived supplies the last coin.
    const int step = amount / pieces;
    scheduleOnce(
        [picture, target, pieces, step, navi](float) {
            auto perCoin = [navi, step] {
                // A piece that lands after the last one was counted must not
                // push the counter past the balance.
                navi->updateGUI(User::getEnergy(), std::min(navi->getCoinsDisplayAmount() + step, User::getCoins()));
                if (engine::Random::randomInt(0, kCoinSoundChance - 1) == 0) {
                    vn::SoundEngine::play(kCoinSound, false, kSoundVolume);
                }
            };
            // The pieces carry whole shares only; the last arrival shows the true balance.
            auto allArrived = [navi] { navi->updateGUI(User::getEnergy(), User::getCoins()); };
            Utils::getBezierMoney(navi.get(), worldCentre(picture), worldCentre(target), pieces,
                                  engine::CallFunc::create(perCoin), engine::CallFunc::create(allArrived), kCoinPicture,
                                  Utils::getScaledSizeOfNode(picture), kFlightZ, kFlightGlobalZ,
                                  Utils::getScaledSizeOfNode(target));
        },
        kFlightStartShare * start, std::string(kRewardKeyPrefix) + std::to_string(Quests::REWARD_COINS));
}

// Adds the quest points at once; the icon's pop later is decoration and is skipped if there is no
// icon.
void QuestDetails::_popBadge(int amount, float start) {
    User::setQuestPoints(User::getQuestPoints() + amount);
    engine::RefPtr<Node> icon(_badgeRewardIcon);
    if (!icon) return;
    scheduleOnce(
        [icon](float) {
            vn::SoundEngine::play(kNutSound, false, kSoundVolume);
            // Grows to 1.25 in half a second, then shrinks to 0 in a quarter. The icon stays at
            // scale 0 until setQuestId resets it.
            icon->runAction(engine::Sequence::create(
                engine::EaseExponentialOut::create(engine::ScaleTo::create(kBadgePopDuration, kBadgePopScale)),
                engine::ScaleTo::create(kBadgeShrinkDuration, 0.f)));
        },
        kFlightStartShare * start, std::string(kRewardKeyPrefix) + std::to_string(Quests::REWARD_BADGE));
}
