#pragma once
// The shop's item dialog. For an item the player does not own: its picture, a
// text box on its bonus (or what is still missing) and a buy button with the
// price. Buying pays at once (the store is written in one go), coins fly from
// the top bar into the button, the dialog flips to the squirrel wearing the
// item, after 2 s flips again to its last page and, on closing, tells the row
// to turn owned. Reward items are claimed for free, or, while out of reach,
// send the player to the duel hub or the quest list. For an owned item the
// dialog opens straight in the preview.
//
// Tree (dialog coordinates, Wd × Hd set by the shop): "_itemIcon" (z 5),
// "_itemBuyButton" (z 3, with "sprite", "label", "icon" and the duel and quest
// signs), "_innerBox" (z 2, "sprite", "label" and the icons), "_previewAv"
// (z 5), "_oldAvatar" (z 6, drawn only into the snapshot), the snapshot (z 6),
// the bonus line (z 10/11), the hint label (z 20) and, on the last page after
// a purchase, the category board "_categoryBoard" (z 100, made on first use;
// its shop layout is measured from the dialog's lower left corner).
//
// Lock id 5; the dialog has no fader (the shop shows the bars' fader).

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "foundation/DialogBase.h"
#include "foundation/LockIds.h"

namespace engine {
class Action;
class Label;
class RenderTexture;
class Sprite;
}  // namespace engine

class Avatar;
class Button;
class CategoryProgress;
class Shop;

class ShopDialog : public DialogBase {
public:
    static constexpr int kLockId = LockIds::kShopDialog;
    static constexpr int kBuyButtonTouchPriority = -(kLockId + 1);
    static constexpr const char* kItemIconName = "_itemIcon";
    static constexpr const char* kBuyButtonName = "_itemBuyButton";
    static constexpr const char* kInnerBoxName = "_innerBox";
    static constexpr const char* kPreviewAvatarName = "_previewAv";
    static constexpr const char* kOldAvatarName = "_oldAvatar";
    static constexpr const char* kSnapshotName = "_snapshot";
    static constexpr const char* kHintLabelName = "_hintLabel";
    static constexpr const char* kBonusLabelName = "_bonusLabel";
    static constexpr const char* kTwistKey = "twist";
    static constexpr const char* kFreeText = "Gratis!";
    static constexpr const char* kHintText = "Sei schlau!\n\nKleidung garantiert\ndir Vorteile im Spiel!";
    /// Most coins that fly for one purchase, and coins per price unit.
    static constexpr int kMaxFlyingCoins = 30;
    static constexpr float kCoinsPerPrice = 0.3f;
    /// Seconds: one flip, the preview's stay, the automatic close of a claim.
    static constexpr float kFlipDuration = 0.5f;
    static constexpr float kPreviewStay = 2.f;
    static constexpr float kAutoCloseDelay = 3.5f;
    static constexpr float kShareDelay = 6.05f;

    static ShopDialog* create();
    bool init() override;
    void onEnter() override;

    std::string getTypeName() const override { return "ShopDialog"; }

    void updateTweenAction(float value, const std::string& key) override;

    /// Fills the dialog for item id; onClose runs when it closes after a purchase.
    void setItemId(int id, const std::function<void()>& onClose);
    /// Opens straight in the avatar preview (the row has already put the item on or off).
    void startAsPreview();

    int getItemId() const { return _itemId; }
    bool isItemLocked() const { return _locked; }
    bool isReward() const { return _reward; }
    bool isSwitched() const { return _switched; }
    /// The number of coins the last purchase sent flying.
    int getFlyingCoins() const { return _flyingCoins; }
    static int flyingCoinsForPrice(int price);

    Button* getBuyButton() const { return _buyButton; }
    engine::Label* getPriceLabel() const { return _priceLabel; }
    engine::Node* getInnerBox() const { return _innerBox; }
    engine::Label* getHintLabel() const { return _hintLabel; }
    /// The bonus line's right square: the item's category picture, if it has one.
    engine::Node* getCategorySquare() const { return _catIconSquare; }
    Avatar* getPreviewAvatar() const { return _previewAv; }
    engine::Node* getDuelIcon() const { return _duelIcon; }
    engine::Node* getQuestIcon() const { return _questIcon; }
    engine::Label* getBonusLabel() const { return _bonusLabel; }
    /// The category board of the last page; null until a purchase showed it.
    CategoryProgress* getCategoryBoard() const { return _categoryBoard; }

    /// The buy button's click.
    void startTwisting();

protected:
    VQ_CREATABLE;
    ShopDialog() = default;

    void _initDialog() override;
    void _destroyDialog() override;

private:
    bool _achievementItemPress();
    void _startFlip();
    void _secondFlip();
    void _runFlipAction(engine::Action* action);
    void _switchDisplay();
    void _showCategorieProgress(bool feedback, int id, bool showClose);
    void _initInnerBox();
    void _initBuyButton();
    void _fillBuyButton();
    void _initAvatars();
    void _initBonusLine();
    void _fillBonusLine();
    void _dressPreview();
    void _copyLookToOld();
    void _renderSnapshot();
    bool _rewardTutorialRunning() const;
    Shop* _shop() const;

    engine::RefPtr<engine::RenderTexture> _snapshot;
    bool _reward = false;
    bool _switched = false;
    int _itemId = 0;
    bool _locked = false;
    float _innerFontSize = 0.f;
    int _flyingCoins = 0;
    engine::Node* _itemIcon = nullptr;
    engine::Label* _priceLabel = nullptr;
    engine::Node* _coinIcon = nullptr;
    engine::Node* _duelIcon = nullptr;
    engine::Node* _questIcon = nullptr;
    Avatar* _previewAv = nullptr;
    Avatar* _oldAvatar = nullptr;
    Button* _buyButton = nullptr;
    engine::Node* _innerBox = nullptr;
    engine::Label* _innerLabel = nullptr;
    engine::Node* _bonusIconSquare = nullptr;
    engine::Node* _catIconSquare = nullptr;
    engine::Label* _bonusLabel = nullptr;
    engine::Label* _hintLabel = nullptr;
    CategoryProgress* _categoryBoard = nullptr;
    bool _bonusLineSet = false;
    std::string _category;
    int _price = 0;
    int _bonusType = 0;
    int _quizCategory = 8;
    int _threshold = 0;
    float _previewScale = 1.f;
};
