#pragma once
// One row of the clothing shop: a Button over the row picture with the item's
// picture, what it gives (category icon, arrow, bonus icon, or the duel or
// quest sign of a reward item), an "Info" box or, once owned, the worn or
// stored sign; a lock overlay while the item is out of reach, a new badge
// while "item_new_<id>" is set, and a wobble while it can be bought now.
//
// Owned rows put the item on or take it off (one item per place, the
// companion on or off, one room picture) and open the dialog's preview; other
// rows open the dialog to buy. Lives as a child of the shop's scroller.

#include <string>

#include "foundation/Button.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class ShopItem : public Button {
public:
    static constexpr const char* kBackgroundPicture = "shop/entry_background.png";
    static constexpr const char* kNewBadgeName = "_newBatch";
    static constexpr const char* kValueNodeName = "_valueNode";
    static constexpr const char* kPriceNodeName = "_priceButton";
    static constexpr const char* kIconName = "_icon";
    static constexpr const char* kLockLayerName = "lockLayer";
    static constexpr const char* kLockTextName = "previewText";
    static constexpr const char* kLockedQuestPicture = "game/tipp_locked.png";
    /// Tags of the two signs of an owned row.
    static constexpr int kStoredTag = 0;
    static constexpr int kWornTag = 1;
    /// Action tag of the wobble.
    static constexpr int kWobbleTag = 0;

    static ShopItem* create(const ClickCallback& onClick, const PressBehaviour& press, int touchPriority);

    std::string getTypeName() const override { return "ShopItem"; }

    /// Builds the row for catalogue item id with picture (adopted).
    void initItem(engine::Sprite* picture, bool owned, int id);

    int getId() const { return _id; }
    bool isOwned() const { return _owned; }
    bool getEquipped() const { return _equipped; }
    bool isReward() const { return _reward; }
    bool isItemLocked() const { return _itemLocked; }
    int getPrice() const { return _price; }
    const engine::Size& getRowSize() const { return _size; }

    /// Whether the store says the player wears the item.
    bool isEquipped() const;
    /// Owned rows: shows the worn or the stored sign.
    void updateLabel();
    /// Opens the dialog to buy the item.
    void unlockItem();
    /// An owned row was pressed: the item goes on or off and the preview opens.
    void equipItem();
    /// The dialog closed after the purchase: the row turns into an owned, worn row.
    void saveChange();

    /// Records the purchase of item id for price coins in the store as one
    /// write: owned, coins paid, worn, an energy item's bonus, the shop's
    /// counters, the first-visit guide's end (firstVisit) and whatever the
    /// caller put into the cache just before. A process killed at any moment
    /// keeps either the old or the new profile. Nothing when the item is owned
    /// already or the coins do not reach; true when it was recorded.
    static bool recordPurchase(int id, int price, bool firstVisit);

    /// The store key of the place an item is worn in ("av_hat", ...,
    /// "av_companion", "background"); "" for an unknown category.
    static std::string wornKey(const std::string& category);

protected:
    VQ_CREATABLE;
    ShopItem() = default;

private:
    void _equip();
    void _equipBackground();
    /// The item is worn now: siblings of the place show stored, this row worn.
    void _showWorn();
    void _setOwnedLook();
    void _buildValueNode(float w, float h);
    void _buildPicture(engine::Sprite* picture, float w, float h);
    void _buildLockOverlay(float w, float h);
    void _startWobble();

    bool _owned = false;
    bool _equipped = false;
    float _rowScale = 1.f;
    engine::Size _size;
    int _id = -1;
    bool _reward = false;
    bool _itemLocked = false;
    int _price = 0;
    int _bonusType = 0;
    int _quizCategory = 8;
    std::string _category;
    engine::Node* _labelNode = nullptr;  // child of the price node
    engine::Node* _valueNode = nullptr;  // child of the content
};
