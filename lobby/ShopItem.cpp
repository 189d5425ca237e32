/*
 * Builds one row of the shop from a catalogue entry and handles its clicks, wearing and purchase
 * records. `SHOP` is a shared cursor: `selectItem` moves it to an id and its fields then describe
 * that item, so the row copies what it needs into members. `initItem` lays out the row and picks
 * its click: a row not yet owned opens the buy dialog, an owned one toggles the item and opens its
 * preview. `recordPurchase` writes the payment to the store, and `saveChange` later turns the row
 * owned and worn. What is worn lives in `Storage`, while `_equipped` mirrors it for the sign on
 * the row.
 */
#include "lobby/ShopItem.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "lobby/Shop.h"

using engine::Node;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kInfoText = "Info";
constexpr const char* kInfoLabelName = "label";
constexpr const char* kStoredPicture = "shop/cloth_stored.png";
constexpr const char* kWornPicture = "shop/cloth_weared.png";
constexpr const char* kNewBadgePicture = "shop/newbatch.png";
constexpr const char* kArrowPicture = "shop/arrow.png";
constexpr const char* kDarkPicture = "shop/Item_BG_Dark.png";
constexpr const char* kLockPicture = "icons/Locked.png";
constexpr const char* kDuelPicture = "mp/icon_multiplayer.png";
constexpr const char* kQuestPicture = "mp/icon_success.png";
constexpr const char* kSoonText = "Bald verfügbar!";
constexpr const char* kFromLevelText = "Ab Stufe ";

// Shares of the row's scaled width w and height h.
constexpr float kLabelBoxWidth = 0.25f;
constexpr float kLabelBoxHeight = 0.75f;
constexpr float kInfoFontShare = 0.3f;
constexpr float kInfoX = 0.475f;
constexpr float kPriceNodeBoxes = 1.1f;
constexpr float kValueNodeWidth = 0.33f;
constexpr float kValueNodeHeight = 0.4f;
constexpr float kValueNodeX = 0.475f;
constexpr float kValueNodeY = 0.025f;
// Share of the whole row's height, not of the value node's, although the icons are children of
// that node.
constexpr float kValueIconHeight = 0.6f;
constexpr float kArrowShare = 0.75f;
constexpr float kArrowX = 0.03f;
// This and `kValueIconX` count in widths of the icon itself, unlike `kArrowX`, which is a share of
// the row's width.
constexpr float kCatIconX = -0.75f;
constexpr float kValueIconX = 1.15f;
constexpr float kPictureSide = 0.85f;
constexpr float kLockedPictureShare = 0.7f;
constexpr float kPictureX = 0.15f;
constexpr float kNudge = 0.04f;
constexpr float kHatNudgeY = 0.07f;
constexpr float kLockLayerX = 0.155f;
constexpr float kLockLayerY = 0.53f;
constexpr uint8_t kLockLayerOpacity = 200;
constexpr float kLockIconHeight = 0.6f;
constexpr float kLockIconInset = 0.35f;
constexpr float kLockTextFontDivisor = 19.f;
constexpr float kNewBadgeX = 0.075f;
constexpr float kNewBadgeY = 0.8f;
constexpr float kWobbleScale = 0.95f;
constexpr float kWobbleDuration = 0.65f;
constexpr float kUnwobbleDuration = 0.25f;

// `kLabelNodeZ` orders children inside the price and label nodes. The lock layers below are added
// to the row's content, where the picture and price node have z 1 and the value node z 3, so the
// dark layer covers them and the lock text ends up on top.
constexpr int kLabelNodeZ = 3;
constexpr int kValueNodeZ = 3;
constexpr int kLockLayerZ = 14;
constexpr int kLockIconZ = 15;
constexpr int kNewBadgeZ = 15;
constexpr int kLockTextZ = 20;

// Null while the running scene is of another type, so each caller tests the result.
Shop* runningShop() { return dynamic_cast<Shop*>(engine::Director::getInstance()->getRunningScene()); }

// Scale at which the longer side of the node becomes `side`, keeping its proportions: a 200 x 100
// picture with side 50 gets 0.25 and shows as 50 x 25. It starts from the unscaled content size,
// so a scale set earlier has no influence. An empty node gets 1 instead of a division by zero.
float fitScale(const Node* node, float side) {
    const Size& s = node->getContentSize();
    const float larger = std::max(s.width, s.height);
    return larger > 0.f ? side / larger : 1.f;
}

float heightScale(const Node* node, float height) {
    const float h = node->getContentSize().height;
    return h > 0.f ? height / h : 1.f;
}

// The kinds whose key holds the id of the worn item. The companion is left out because its key
// holds only a flag, and the background because it has a key of its own.
bool isWornCategory(const std::string& category) {
    return category == Avatar::kHatKind || category == Avatar::kFaceKind || category == Avatar::kBodyKind ||
           category == Avatar::kOtherKind;
}

}  // namespace

// The row starts with an empty content node and shows nothing until `initItem` fills it. A failed
// `init` is deleted by hand because the object is not yet in the autorelease pool. A returned row
// is autoreleased, so it has to be added to a parent or retained.
ShopItem* ShopItem::create(const ClickCallback& onClick, const PressBehaviour& press, int touchPriority) {
    auto* item = new (std::nothrow) ShopItem();
    if (!item) return nullptr;
    if (!item->Button::init(onClick, Node::create(), press, touchPriority)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// An empty result means the category has no place to be worn, and callers then write nothing. The
// keys built here have to equal the `Avatar` key constants read in `isEquipped`, or an item put on
// would not be recognised as worn.
std::string ShopItem::wornKey(const std::string& category) {
    if (isWornCategory(category) || category == Avatar::kCompanionKind) return "av_" + category;
    if (category == "background") return Shop::kBackgroundKey;
    return "";
}

// Reads the store rather than `_equipped`, and leaves `SHOP` standing on this item. The four
// clothing keys are compared by id, with -1 as the value for nothing worn. The companion's key
// carries no id, so the category has to be checked before its flag means anything.
bool ShopItem::isEquipped() const {
    if (!SHOP || !SHOP->selectItem(_id)) return false;
    for (const char* key : {Avatar::kHatKey, Avatar::kFaceKey, Avatar::kBodyKey, Avatar::kOtherKey}) {
        if (Storage::read(key, -1) == _id) return true;
    }
    if (SHOP->category == Avatar::kCompanionKind) return Storage::read(Avatar::kCompanionKey, false);
    if (SHOP->category == "background") return Storage::read(Shop::kBackgroundKey, 0) == _id;
    return false;
}

// Clears the content and builds it anew. `picture` may be null, in which case the item's own
// picture, or the locked quest picture, is loaded. An id unknown to the catalogue leaves the row
// empty.
void ShopItem::initItem(Sprite* picture, bool owned, int id) {
    Node* content = getContent();
    content->removeAllChildren();
    _id = id;
    _owned = owned;
    if (!SHOP || !SHOP->selectItem(id)) {
        VQ_WARN("ShopItem: no catalogue item %d", id);
        return;
    }
    // Copied while `SHOP` stands on this item, because any later `selectItem`, for instance for a
    // sibling row, changes these fields.
    _bonusType = SHOP->bonusType;
    _reward = _bonusType == ShopConfig::BONUS_DUEL || _bonusType == ShopConfig::BONUS_QUEST;
    _price = SHOP->price;
    _quizCategory = SHOP->quizCategory;
    _category = SHOP->category;
    const int threshold = SHOP->unlockThreshold;
    const float previewScale = SHOP->previewScale;
    // Has to be known before `_setOwnedLook` runs below, since the choice between the stored and
    // the worn sign depends on it.
    _equipped = isEquipped();

    Sprite* background = Sprite::create(kBackgroundPicture);
    const float pictureWidth = background->getContentSize().width;
    // Stretches the background to the display's width: a picture 500 wide on a display of 1000
    // gets scale 2. The layout below works in shares of this scaled size, and the dark layer and
    // the new badge reuse the same factor.
    _rowScale = pictureWidth > 0.f ? DISPLAY_WIDTH / pictureWidth : 1.f;
    background->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    background->setScale(_rowScale);
    _size = Utils::getScaledSizeOfNode(background);
    const float w = _size.width, h = _size.height;
    content->setContentSize(_size);
    content->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    getContainer()->setContentSize(_size);
    setContentSize(_size);
    content->addChild(background, 0, "_background");

    const Size box(kLabelBoxWidth * w, kLabelBoxHeight * h);
    _labelNode = Node::create();
    _labelNode->setContentSize(box);
    // The game's text colour at a size that leaves the row's icons room.
    engine::Label* info = Utils::createLabel(kInfoText, kInfoFontShare * h);
    info->setPosition(kInfoX * box.width, 0.5f * box.height);
    _labelNode->addChild(info, 1, kInfoLabelName);
    Node* priceNode = Node::create();
    priceNode->setContentSize(box);
    // The box starts 1.1 of its own widths from the right edge, at w - 1.1 * 0.25w = 0.725w, and
    // ends at 0.975w, which leaves a margin of 0.025w. Vertically it is centred, from 0.125h to
    // 0.875h.
    priceNode->setPosition(w - kPriceNodeBoxes * box.width, 0.5f * h - 0.5f * box.height);
    priceNode->addChild(_labelNode, kLabelNodeZ);
    content->addChild(priceNode, 1, kPriceNodeName);

    if (_owned) {
        _setOwnedLook();
    } else {
        // Opening the item counts as having seen it, so the stored mark and the badge go even if
        // nothing is bought. `_setOwnedLook` replaces this handler once the item is owned.
        setOnClick([this] {
            Storage::write(User::itemNewKey(_id), false);
            getContent()->removeChildByName(kNewBadgeName);
            unlockItem();
        });
    }

    // Must come before the lock overlay, which hides icons inside the value node.
    _buildValueNode(w, h);

    const int level = User::getLevel();
    const int duels = Achievements::get(Achievements::MPGAMES);
    const int questPoints = User::getQuestPoints();
    const bool questLocked = _bonusType == ShopConfig::BONUS_QUEST && threshold > questPoints;
    Sprite* shown = picture ? picture : Sprite::create(questLocked ? kLockedQuestPicture : "items/item_" + Utils::intToString(id) + ".png");
    // The locked quest picture fits a square of 0.85 * 0.7 = 0.595h and ignores the catalogue's
    // preview scale. Other pictures fit 0.85h and are then multiplied by that scale.
    shown->setScale(questLocked ? fitScale(shown, kPictureSide * h * kLockedPictureShare)
                                : fitScale(shown, kPictureSide * h) * previewScale);
    Vec2 at(kPictureX * w, 0.5f * h);
    const Size scaled = Utils::getScaledSizeOfNode(shown);
    // Corrections for single pictures, as shares of their scaled size, so they have to follow
    // `setScale`. Item 4, for example, moves right by 4% of its width and up by 7% of its height.
    if (id == 7) at.x += kNudge * scaled.width;
    if (id == 4) at += Vec2(kNudge * scaled.width, kHatNudgeY * scaled.height);
    if (id == 39 || id == 41 || id == 42) at.y += kNudge * scaled.height;
    shown->setPosition(at);
    content->addChild(shown, 1, kIconName);

    // Reaching the threshold is enough: with threshold 5, level 4 is locked and level 5 is open.
    // Duel and quest rewards ignore the level and compare their own counter with the same
    // threshold field.
    const bool levelLocked = !_reward && level < threshold;
    const bool duelLocked = _bonusType == ShopConfig::BONUS_DUEL && threshold > duels;
    _itemLocked = levelLocked || duelLocked || questLocked;
    if (_itemLocked) {
        _buildLockOverlay(w, h);
        engine::Label* text = Utils::createLabel(_reward ? kSoonText : kFromLevelText + Utils::intToString(threshold),
                                                 w / kLockTextFontDivisor);
        text->setColor(engine::Color3B(0, 0, 0));
        text->setPosition(0.5f * w, 0.5f * h);
        content->addChild(text, kLockTextZ, kLockTextName);
    }

    if (Storage::read(User::itemNewKey(id), false)) {
        Sprite* badge = Sprite::create(kNewBadgePicture);
        badge->setScale(_rowScale);
        badge->setPosition(kNewBadgeX * w, kNewBadgeY * h);
        content->addChild(badge, kNewBadgeZ, kNewBadgeName);
    }

    // Coins equal to the price suffice: at price 100 a row whose level is reached wobbles with 100
    // coins but not with 99. Rewards have no price test here and wobble as soon as their counter
    // reaches the threshold.
    const bool buyable = !_reward && level >= threshold && _price <= User::getCoins();
    const bool duelReached = _bonusType == ShopConfig::BONUS_DUEL && threshold <= duels;
    const bool questReached = _bonusType == ShopConfig::BONUS_QUEST && threshold <= questPoints;
    if (!_owned && (buyable || duelReached || questReached)) _startWobble();
}

// Builds category picture, arrow and value icon for every bonus type, then hides or moves those
// the type does not use. Their names matter, because `_buildLockOverlay` looks them up to hide
// them.
void ShopItem::_buildValueNode(float w, float h) {
    _valueNode = Node::create();
    _valueNode->setContentSize(Size(kValueNodeWidth * w, kValueNodeHeight * h));
    _valueNode->setPosition(kValueNodeX * w, kValueNodeY * h);
    getContent()->addChild(_valueNode, kValueNodeZ, kValueNodeName);
    const float iconHeight = kValueIconHeight * h;

    // Rewards and the crown belong to no quiz category: an empty stand-in of
    // the icon's height keeps the row's layout without asking for a picture.
    Node* catIcon = nullptr;
    if (_quizCategory >= 0 && _quizCategory < kCategoryCount) {
        Sprite* picture = Sprite::create("categorys/" + Utils::intToString(_quizCategory) + ".png");
        picture->setScale(heightScale(picture, iconHeight));
        catIcon = picture;
    } else {
        catIcon = Node::create();
        catIcon->setContentSize(Size(iconHeight, iconHeight));
        catIcon->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        catIcon->setVisible(false);
    }
    // The negative factor puts the icon to the left of the node's origin: one 60 wide is centred
    // at x = -45.
    catIcon->setPosition(kCatIconX * Utils::getScaledSizeOfNode(catIcon).width, 0.5f * h);
    _valueNode->addChild(catIcon, 0, "catIcon");

    Sprite* arrow = Sprite::create(kArrowPicture);
    arrow->setScale(heightScale(arrow, kArrowShare * Utils::getScaledSizeOfNode(catIcon).height));
    arrow->setPosition(kArrowX * w, 0.5f * h);
    _valueNode->addChild(arrow, 0, "arrow");

    // Also loaded for rewards and premium items, whose value icon is hidden further down.
    const char* valuePicture = "icons/retry.png";
    switch (_bonusType) {
        case ShopConfig::BONUS_CLOTH: valuePicture = "icons/cloth_bonus.png"; break;
        case ShopConfig::BONUS_ENERGY: valuePicture = "icons/Berry.png"; break;
        case ShopConfig::BONUS_TIME: valuePicture = "icons/Time_bonus.png"; break;
        case ShopConfig::BONUS_CATEGORY: valuePicture = "icons/unlock.png"; break;
        default: break;
    }
    Sprite* valueIcon = Sprite::create(valuePicture);
    valueIcon->setScale(heightScale(valueIcon, iconHeight));
    valueIcon->setPosition(kValueIconX * Utils::getScaledSizeOfNode(valueIcon).width, 0.5f * h);
    _valueNode->addChild(valueIcon, 0, "valueIcon");

    // Whichever single icon remains moves to the arrow's place, so it starts the line instead of
    // standing beside a gap.
    if (_bonusType == ShopConfig::BONUS_CATEGORY) {
        arrow->setVisible(false);
        valueIcon->setVisible(false);
        catIcon->setPositionX(kArrowX * w);
    } else if (_bonusType == ShopConfig::BONUS_ENERGY) {
        arrow->setVisible(false);
        catIcon->setVisible(false);
        valueIcon->setPositionX(kArrowX * w);
    } else if (_reward || _bonusType == ShopConfig::BONUS_PREMIUM) {
        arrow->setVisible(false);
        catIcon->setVisible(false);
        valueIcon->setVisible(false);
        // Premium items share this branch and, not being duel rewards, get the quest sign and the
        // name "questIcon".
        const bool duel = _bonusType == ShopConfig::BONUS_DUEL;
        Sprite* sign = Sprite::create(duel ? kDuelPicture : kQuestPicture);
        sign->setScale(heightScale(sign, iconHeight));
        sign->setPosition(kArrowX * w, 0.5f * h);
        _valueNode->addChild(sign, 0, duel ? "mpIcon" : "questIcon");
    }
}

// Expects `_rowScale` and `_valueNode` to be set, so it runs after the background and the value
// node are built.
void ShopItem::_buildLockOverlay(float w, float h) {
    Node* content = getContent();
    Sprite* dark = Sprite::create(kDarkPicture);
    dark->setScale(_rowScale);
    dark->setOpacity(kLockLayerOpacity);
    dark->setPosition(kLockLayerX * w, kLockLayerY * h);
    content->addChild(dark, kLockLayerZ, kLockLayerName);
    const Size darkSize = Utils::getScaledSizeOfNode(dark);

    Sprite* lock = Sprite::create(kLockPicture);
    lock->setScale(heightScale(lock, kLockIconHeight * h));
    const Size lockSize = Utils::getScaledSizeOfNode(lock);
    // Puts the lock at the dark layer's lower right corner. Its centre lies 0.35 of its width
    // inside the right edge, so 0.15 of the width sticks out, while the bottom edges are level.
    lock->setPosition(dark->getPositionX() + 0.5f * darkSize.width - kLockIconInset * lockSize.width,
                      dark->getPositionY() - 0.5f * darkSize.height + 0.5f * lockSize.height);
    content->addChild(lock, kLockIconZ, "lockIcon");

    // A row has at most one of "mpIcon" and "questIcon", and many have neither, so a name that is
    // not found is normal.
    for (const char* name : {"valueIcon", "catIcon", "arrow", "mpIcon", "questIcon"}) {
        if (Node* part = _valueNode->getChildByName(name)) part->setVisible(false);
    }
}

void ShopItem::_startWobble() {
    using namespace engine;
    // Shrinks the row to 95% and back, 1.3 s per round. `ScaleBy` is relative and its reverse
    // undoes it exactly, so the size does not drift over many rounds. The tag lets `saveChange`
    // stop this action alone.
    ScaleBy* shrink = ScaleBy::create(kWobbleDuration, kWobbleScale);
    RepeatForever* wobble = RepeatForever::create(Sequence::create(shrink, shrink->reverse()));
    wobble->setTag(kWobbleTag);
    runAction(wobble);
}

// Serves both a row built as owned and one just bought. In the first case `_equipped` is already
// set by `initItem`; in the second `_showWorn` follows and corrects the sign.
void ShopItem::_setOwnedLook() {
    _labelNode->removeChildByName(kInfoLabelName);
    const Size& box = _labelNode->getContentSize();
    const struct {
        const char* picture;
        int tag;
    } signs[] = {{kStoredPicture, kStoredTag}, {kWornPicture, kWornTag}};
    for (const auto& s : signs) {
        // Skipping a sign that exists lets this run twice on one row without stacking pictures.
        // Both start hidden, and `updateLabel` then shows one.
        if (_labelNode->getChildByTag(s.tag)) continue;
        Sprite* sign = Sprite::create(s.picture);
        sign->setScale(heightScale(sign, box.height));
        sign->setPosition(0.5f * box.width, 0.5f * box.height);
        sign->setVisible(false);
        _labelNode->addChild(sign, kLabelNodeZ, s.tag);
    }
    _owned = true;
    setOnClick([this] { equipItem(); });
    updateLabel();
}

// Shows exactly one of the two signs according to `_equipped`. A row that is not owned has no
// signs, so the call does nothing there.
void ShopItem::updateLabel() {
    if (!_owned || !_labelNode) return;
    for (int tag : {kStoredTag, kWornTag}) {
        if (Node* sign = _labelNode->getChildByTag(tag)) sign->setVisible(tag == (_equipped ? kWornTag : kStoredTag));
    }
}

void ShopItem::unlockItem() {
    // The callback keeps a plain pointer to this row, so the row has to live until the dialog has
    // closed.
    if (Shop* shop = runningShop()) shop->openBuyDialog(_id, [this] { saveChange(); }, false);
}

void ShopItem::equipItem() {
    // Lives to the end of the method, so clearing the new mark and changing the worn item are
    // saved together.
    Storage::Batch press;
    Storage::write(User::itemNewKey(_id), false);
    getContent()->removeChildByName(kNewBadgeName);
    // Has to precede the dialog, which opens in the preview and expects the item to be already put
    // on or off.
    _equip();
    if (Shop* shop = runningShop()) shop->openBuyDialog(_id, nullptr, true);
}

namespace {

/// Every owned row of the same place other than self.
std::vector<ShopItem*> siblingsOfCategory(const ShopItem* self, const std::string& category) {
    // Moves `SHOP` from row to row and leaves it on the last one asked. Callers therefore pass the
    // row's own `_category` and must not read `SHOP` fields afterwards. A row without a parent has
    // no siblings.
    std::vector<ShopItem*> out;
    Node* parent = self->getParent();
    if (!parent) return out;
    for (Node* child : parent->getChildren()) {
        auto* row = dynamic_cast<ShopItem*>(child);
        if (!row || row == self || !row->isOwned()) continue;
        if (SHOP && SHOP->selectItem(row->getId()) && SHOP->category == category) out.push_back(row);
    }
    return out;
}

}  // namespace

// Toggles the item. A category key holds one id, so writing the new id takes off whatever was worn
// there, and `_showWorn` brings the other rows in line. Taking off writes -1, or 0 for the
// companion's flag, and concerns this row alone.
void ShopItem::_equip() {
    if (_category == "background") {
        _equipBackground();
        return;
    }
    const std::string key = wornKey(_category);
    if (key.empty()) return;
    const bool companion = _category == Avatar::kCompanionKind;
    if (_equipped) {
        Storage::write(key, companion ? 0 : -1);
        _equipped = false;
        updateLabel();
        return;
    }
    Storage::write(key, companion ? 1 : _id);
    _showWorn();
}

void ShopItem::_equipBackground() {
    // Decides by the store, not by `_equipped`. Pressing the background in use writes 0, the value
    // also read when none was ever chosen: with 20 stored, pressing item 20 gives 0, and pressing
    // it again gives 20.
    if (Storage::read(Shop::kBackgroundKey, 0) == _id) {
        Storage::write(Shop::kBackgroundKey, 0);
        for (ShopItem* row : siblingsOfCategory(this, _category)) {
            row->_equipped = false;
            row->updateLabel();
        }
        _equipped = false;
        updateLabel();
        if (Shop* shop = runningShop()) shop->updateBackground();
        return;
    }
    Storage::write(Shop::kBackgroundKey, _id);
    _showWorn();
}

// Updates flags and signs only. The caller has already written the worn item to the store, either
// through a press on the row or through `recordPurchase`.
void ShopItem::_showWorn() {
    for (ShopItem* row : siblingsOfCategory(this, _category)) {
        row->_equipped = false;
        row->updateLabel();
    }
    _equipped = true;
    updateLabel();
    if (_category == "background") {
        if (Shop* shop = runningShop()) shop->updateBackground();
    }
}

// Runs as the dialog's closing callback, well after `recordPurchase` has stored the item, and
// brings the row and the shop's guide up to date.
void ShopItem::saveChange() {
    Shop* shop = runningShop();
    if (shop && shop->isFirstVisit()) {
        Node* guide = shop->getChildByName(Shop::kGuideAvatarName);
        if (auto* avatar = dynamic_cast<Avatar*>(guide)) avatar->setPositiveState();
        // A delay of 0 puts this off to the scheduler's next run, after the closing callback has
        // returned. The lambda is scheduled on the shop and captures only the shop, so it does not
        // depend on this row.
        shop->scheduleOnce(
            [shop](float) {
                if (auto* bubble = shop->getChildByName(Shop::kGuideBubbleName)) {
                    if (auto* label = bubble->getChildByName<engine::Label>("label")) label->setString(Shop::kGuideBackText);
                    bubble->setVisible(true);
                }
                if (Node* guideAvatar = shop->getChildByName(Shop::kGuideAvatarName)) guideAvatar->setVisible(true);
                shop->leaveTutorial();
            },
            0.f, "shopGuideBack");
    }
    // The wobble can be stopped anywhere between 95% and full size, so a short action brings the
    // row back to exactly 1.
    stopAllActionsByTag(kWobbleTag);
    runAction(engine::ScaleTo::create(kUnwobbleDuration, 1.f));

    // The purchase itself was recorded when it was paid; a row whose item is
    // not in the store (nothing was bought) stays as it is.
    if (!Storage::read(User::shopItemKey(_id), false)) return;
    // The purchase raised the energy and its maximum in the store, and the bar has to be told to
    // show it.
    if (_bonusType == ShopConfig::BONUS_ENERGY && shop && shop->getNavi()) shop->getNavi()->updateGUI();
    _setOwnedLook();
    _showWorn();
}

// Returns false and writes nothing for an unknown id, an item already owned or too few coins. The
// price is the caller's, and one equal to the coins is accepted and leaves 0.
bool ShopItem::recordPurchase(int id, int price, bool firstVisit) {
    if (!SHOP || !SHOP->selectItem(id)) {
        VQ_WARN("ShopItem: no catalogue item %d to buy", id);
        return false;
    }
    const std::string itemKey = User::shopItemKey(id);
    // Keeps a repeated call from charging twice, adding energy twice or counting the item again.
    if (Storage::read(itemKey, false)) return false;
    const int coins = User::getCoins();
    if (coins < price) return false;
    // Taken while `SHOP` stands on this item, so the steps below do not depend on where its
    // selection is later.
    const std::string category = SHOP->category;
    const int bonusType = SHOP->bonusType;

    // One save for all of it: the save file never holds the coins paid
    // without the item, nor the item without its counters.
    Storage::Batch purchase;
    User::setCoins(coins - price);
    Storage::write(itemKey, true);
    const std::string key = wornKey(category);
    // The bought item is worn at once and replaces the id stored for its place.
    if (!key.empty()) Storage::write(key, category == Avatar::kCompanionKind ? 1 : id);
    if (bonusType == ShopConfig::BONUS_ENERGY) {
        // The maximum rises first, so the energy does not exceed it in between: 5 of 5 becomes 6
        // of 6, and 3 of 5 becomes 4 of 6.
        User::setMaxEnergy(User::getMaxEnergy() + 1);
        User::setEnergy(User::getEnergy() + 1);
    }
    if (firstVisit) Storage::write(Shop::kFirstVisitDoneKey, true);
    Achievements::inc(Achievements::ITEMS_UNLOCKED);
    // Unlike the item counter, which goes up by one, this achievement is set to a fresh total. It
    // is counted after the item is stored, so the total reflects the purchase.
    std::vector<Categorys> open;
    User::getPossibleCategorys(open);
    Achievements::set(Achievements::CATEGORYS, static_cast<int>(open.size()));
    Achievements::checkItemsComplete();
    return true;
}
