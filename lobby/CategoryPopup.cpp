/*
 * Shows the shop items that belong to one quiz category and lets the player look at, buy and wear
 * them. _initAfterDialogSize builds the lasting nodes once, and setItemCategory, which does
 * nothing before that, fills them and makes the tiles. A tap on a tile goes through
 * _callbackItemPress either to _switchCloth, to a message or to the details, whose button leads to
 * _buyItem and, after the coin flight, to _switchCloth as well. _setState shows one of three
 * groups of nodes (overview, details, message) according to _state. SHOP works as a cursor, so
 * each method selects the item before reading its fields.
 */
#include "lobby/CategoryPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/CategoryProgress.h"
#include "lobby/Lobby.h"
#include "platform/SoundEngine.h"

using engine::Label;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const Vec2 kMiddle(0.5f, 0.5f);
const Vec2 kMiddleLeft(0.f, 0.5f);

constexpr const char* kTileBackground = "payment/Booster_BG.png";
constexpr const char* kTimeIcon = "icons/Time_bonus.png";
constexpr const char* kClothIcon = "icons/cloth_bonus.png";
constexpr const char* kWornIcon = "icons/cloth_weared.png";
constexpr const char* kStoredIcon = "icons/cloth_stored.png";
constexpr const char* kLockedPicture = "game/tipp_locked.png";
constexpr const char* kCoinPicture = "icons/Coin.png";
constexpr const char* kNutPicture = "icons/Nut.png";
constexpr const char* kTimeBoosterPicture = "icons/time_booster.png";
constexpr const char* kBuyPicture = "game/BG_Answer_Right.png";
constexpr const char* kInnerBoxPicture = "ui/inner_BG.png";
constexpr const char* kLevelPrefix = "Ab Stufe ";
constexpr const char* kNegativeSound = "button_negative";

// Layout, as shares of the dialog's width w and height h.
constexpr float kAvatarHeight = 0.4f;
constexpr Vec2 kAvatarAt{0.5f, 0.525f};
constexpr float kSoonFont = 10.f;
constexpr Vec2 kSoonAt{0.5f, 0.35f};
constexpr float kMessageFont = 15.f;
constexpr float kMessageWidth = 0.95f;
constexpr Vec2 kMessageAt{0.5f, 0.225f};
constexpr float kMessageGap = 0.01f;
constexpr float kHeadlineFont = 11.f;
constexpr float kHeadlineY = 0.91f;
constexpr float kRatingFont = 18.f;
constexpr float kRatingX = 0.04f;
constexpr float kRatingY = 0.04f;
// Distance between the centres of the two rating lines, in heights of the count label: 1.2 leaves
// a fifth of a line between them.
constexpr float kCountStep = 1.2f;
constexpr float kHeadIconShare = 1.1f;
// From the headline's edge to the icon's centre, in icon widths: 0.7 leaves a gap of 0.2 icon
// widths beside the text.
constexpr float kHeadIconGap = 0.7f;
constexpr int kDetailZ = 10;
constexpr int kAvatarZ = 11;
constexpr int kMessageZ = 15;
constexpr int kSoonZ = 16;
constexpr int kHeadlineZ = 10;

// Tiles, as shares of the tile's width tw and height th.
constexpr float kTileWidth = 0.315f;
constexpr float kTileHeight = 0.55f;
constexpr float kTileItemBox[2] = {0.8f, 0.45f};
constexpr Vec2 kTileItemAt{0.5f, 0.55f};
constexpr float kTileIconWidth = 0.3f;
constexpr float kTileIconInset = 0.75f;
constexpr float kTileIconDrop = 0.7f;
constexpr Vec2 kTileInfoAt{0.5f, 0.175f};
constexpr float kTileMarkHeight = 0.2f;
// The dark layer over a locked tile, as shares of the drawn picture. It spans 0.07 to 0.93 across
// and 0.97 - 0.68 = 0.29 to 0.97 upwards, so the level text at 0.175 stays below it.
constexpr float kLockLayer[2] = {0.86f, 0.68f};
constexpr float kLockLayerX = 0.07f;
constexpr float kLockLayerTop = 0.97f;
constexpr uint8_t kLockAlpha = 135;
constexpr float kLockedPictureHeight = 0.4f;
constexpr float kLevelFont = 7.f;
constexpr float kPriceFont = 5.f;
constexpr float kTileCoinHeight = 0.175f;
constexpr float kPriceGap = 0.9f;
constexpr float kCoinGap = 0.6f;
constexpr int kTileBgZ = 0;
constexpr int kTileIconZ = 12;
// Above the corner icon (12), which is dimmed with the tile, but below the lock picture and the
// level text (15), which stay bright.
constexpr int kTileLayerZ = 14;
constexpr int kTileInfoZ = 15;
constexpr int kTileCoinZ = 16;
// Tiles get 15 to 17, one per slot. These overlap the z-orders of the message nodes, which does no
// harm because _setState never shows both groups at once.
constexpr int kTileZ = 15;
const Button::PressBehaviour kTilePress{Button::PRESS_SCALE, 0.1f, 0.85f, nullptr};

// Details.
constexpr float kDetailItemSide = 0.4f;
constexpr float kDetailItemY = 0.8f;
constexpr float kShiftedItemShare = 0.04f;
constexpr float kBuySize[2] = {0.7f, 0.15f};
constexpr float kBuySpriteScale = 0.1f;
constexpr float kBuyPriceFont = 0.6f;
constexpr float kBuyCoinHeight = 0.85f;
constexpr float kBuyCoinGap = 0.5f;  // coin centre after the price, of the coin width
constexpr float kBuyCoinSpan = 1.f;  // coin widths the centred pair counts
constexpr float kBuyY = 0.75f;
constexpr Utils::Pulse kBuyPulse{.swell = 0.6f, .peak = 1.1f, .settle = 0.6f, .pause = 0.1f};
constexpr float kBuyHitScale = 1.1f;
constexpr float kBuyHitTime = 0.1f;
const Button::PressBehaviour kBuyPress{Button::PRESS_SCALE, 0.07f, 0.85f, nullptr};
constexpr float kBoxSize[2] = {0.9f, 0.35f};
constexpr float kBoxY = 0.4f;
constexpr float kBoxFontWidth = 14.f;
constexpr float kBoxFontHeight = 5.1f;
constexpr float kBoxTextShare = 0.98f;
constexpr float kBoxLineHeight = 1.35f;
constexpr float kBoxTextDrop = 0.05f;
constexpr float kBoxIconBox[2] = {0.25f, 0.3f};
constexpr int kDetailItemZ = 5;
constexpr int kBuyZ = 3;
constexpr int kBoxZ = 2;
// Ids of the items whose picture is moved right in the details, by 4 % of its own width.
constexpr int kShiftedItems[] = {4, 7};

// Wearing.

void playSound(const char* name) { vn::SoundEngine::play(name, false, 1.f); }

Node* fitted(const std::string& file, const Size& box) { return Utils::createNodeWithSprite(file, box, kMiddle); }

// The id is part of the file name: item 7 needs "items/item_7.png". A new item or category needs
// its picture under the matching number.
std::string itemPicture(int id) { return "items/item_" + Utils::intToString(id) + ".png"; }
std::string categoryPicture(int c) { return "categorys/" + Utils::intToString(c) + ".png"; }

// A nine-slice covering size, its corners scaled with the screen.
engine::Scale9Sprite* nineSlice(const std::string& file, const engine::Rect& insets, const Size& size, float scale) {
    // The node is scaled, so the content size is divided by the same factor to come out at the
    // wanted size: for 200 x 40 at scale 0.5 the content is 400 x 80, drawn as 200 x 40 with
    // corners half as big. A scale of 0 or less keeps the corners at the picture's own size. The
    // result is centred for a parent of the given size and is null if the sprite can't be made.
    engine::Scale9Sprite* sprite = engine::Scale9Sprite::create(file, insets);
    if (!sprite) return nullptr;
    if (scale > 0.f) {
        sprite->setScale(scale);
        sprite->setContentSize(Size(size.width / scale, size.height / scale));
    } else {
        sprite->setContentSize(size);
    }
    sprite->setAnchorPoint(kMiddle);
    sprite->setPosition(0.5f * size.width, 0.5f * size.height);
    return sprite;
}

}  // namespace

CategoryPopup* CategoryPopup::create() { return engine::createAutoreleased<CategoryPopup>(); }

bool CategoryPopup::init() {
    _avatar = nullptr;
    return DialogBase::init();
}

// Number of coins that fly for a price. Up to 29 there is one coin for each unit; from 30 on it
// grows by one per ten, so dear items don't flood the screen: 29 gives 29, 30 gives 33, 250 gives
// 55. Zero and negative prices give none.
int CategoryPopup::coinPieces(int price) {
    if (price <= 0) return 0;
    return price <= 29 ? price : price / 10 + 30;
}

// What one flying coin takes off the displayed amount, rounded to a whole number. The pieces need
// not add up to the price: 250 gives 55 coins of 5, which is 275. It serves the display only;
// _buyItem subtracts the exact price from the account.
int CategoryPopup::coinPieceValue(int price) {
    const int n = coinPieces(price);
    if (n == 0) return 0;
    return static_cast<int>(std::lround(static_cast<double>(price) / n));
}

// False while a purchase holds its lock on the close button, and also when there is no close
// button.
bool CategoryPopup::isCloseAble() const { return _closeButton && !_closeButton->isLocked(); }

// --- layout -----------------------------------------------------------------------------

void CategoryPopup::_initAfterDialogSize() {
    // Everything here is measured from _dialogSize, so that must be final before this runs. Nodes
    // made here stay for the popup's life; tiles, headline icons and the content of the detail
    // container are replaced later.
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;

    _detailContainer = Node::create();
    _detailContainer->setContentSize(_dialogSize);
    addChild(_detailContainer, kDetailZ, kDetailContainerName);
    _detailNodes = {_detailContainer};

    _avatar = Avatar::createUserAvatar();
    if (_avatar) {
        const float height = _avatar->getSkeletonHeight();
        // Scales the avatar to 0.4 of the dialog's height whatever its skeleton measures. A height
        // of 0 would divide by zero, so the scale is then left alone.
        if (height > 0.f) _avatar->setScale(kAvatarHeight * h / height);
        _avatar->setPosition(kAvatarAt.x * w, kAvatarAt.y * h);
        addChild(_avatar, kAvatarZ, kAvatarName);
    }
    _soonLabel = Utils::createLabel(kSoonText, w / kSoonFont);
    _soonLabel->setPosition(kSoonAt.x * w, kSoonAt.y * h);
    addChild(_soonLabel, kSoonZ);
    _messageLabel = Utils::createLabel("", w / kMessageFont);
    // The label is as high as the whole dialog, with its text centred in it, so long messages have
    // room. Its content size therefore says nothing about the text, and _showMessage measures the
    // text block instead.
    _messageLabel->setDimensions(kMessageWidth * w, h);
    _messageLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    _messageLabel->setPosition(kMessageAt.x * w, kMessageAt.y * h);
    addChild(_messageLabel, kMessageZ);
    _messageNodes = {_soonLabel, _messageLabel};
    // The avatar may be missing; the list must not hold a null pointer because _setState calls
    // each entry unchecked.
    if (_avatar) _messageNodes.push_back(_avatar);

    _headline = Utils::createLabel("", w / kHeadlineFont);
    _headline->setPosition(0.5f * w, kHeadlineY * h);
    addChild(_headline, kHeadlineZ);

    const float ratingFont = w / kRatingFont;
    _ratingLineLabel = Utils::createLabel(kRatingLineText, ratingFont);
    _ratingLabel = Utils::createLabel("", ratingFont);
    _countLabel = Utils::createLabel("", ratingFont);
    for (Label* label : {_ratingLineLabel, _ratingLabel, _countLabel}) {
        label->setAnchorPoint(kMiddleLeft);
        label->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
        addChild(label, kHeadlineZ);
    }
    _overviewLabels = {_headline, _ratingLineLabel, _ratingLabel, _countLabel};
    // These two labels are also in _overviewLabels. _setState goes through this list second, so
    // that it can hide them again when the category has no answers.
    _answerNodes = {_countLabel, _ratingLabel};

    if (_closeButton) _closeButton->setOnClick([this] { _closePressed(); });
    _setState(STATE_OVERVIEW);
}

// --- opening a category ---------------------------------------------------------------------

void CategoryPopup::setItemCategory(Categorys c) {
    // Without a headline the layout has not been built yet, and none of the labels used below
    // exist.
    if (!_headline) return;
    // A category out of range leaves the popup as it was, with its former content and state.
    if (c < 0 || c >= kCategoryCount) {
        VQ_WARN("CategoryPopup: no category %d", static_cast<int>(c));
        return;
    }
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;
    _category = c;
    _buying = false;
    // A purchase leaves its lock on the close button; it is taken off here, when a category is
    // opened.
    if (_closeButton) _closeButton->unlock(kPurchaseLockId);
    _noAnswers = false;
    _allLocked = false;

    const int right = CategoryProgress::getRight(c);
    const int wrong = CategoryProgress::getWrong(c);
    const CategoryProgress::Rating rating = CategoryProgress::getRating(right, wrong);
    // The branch for a category without answers turns this label into a centred, wrapped text.
    // Text, dimensions, anchor and alignment are all put back, since the popup can be filled again
    // for another category.
    _ratingLineLabel->setString(kRatingLineText);
    _ratingLineLabel->setDimensions(0.f, 0.f);
    _ratingLineLabel->setAnchorPoint(kMiddleLeft);
    _ratingLineLabel->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
    _ratingLabel->setString(rating.word);
    _ratingLabel->setColor(rating.color);
    _countLabel->setString(Utils::intToString(right + wrong) + kCountSuffix);
    // Both lines in one size that keeps the longer of them inside the frame.
    const float ratingFont = w / kRatingFont;
    // Back to the full size before measuring, as an earlier category may have left the labels
    // shrunk.
    for (Label* label : {_ratingLineLabel, _ratingLabel, _countLabel}) label->setFontSize(ratingFont);
    const float longest = std::max(_ratingLineLabel->getContentSize().width + _ratingLabel->getContentSize().width,
                                   _countLabel->getContentSize().width);
    const float room = (1.f - 2.f * kRatingX) * w;
    if (longest > room) {
        // Width grows about in step with the font size. At w = 300 the room is 0.92 * 300 = 276; a
        // line of 345 brings the font from 16.7 down to 13.3. All three labels get the same size.
        for (Label* label : {_ratingLineLabel, _ratingLabel, _countLabel}) label->setFontSize(ratingFont * room / longest);
    }
    // The rating colours are light on the cream frame: a ring keeps the word readable.
    Utils::outlineLabel(_ratingLabel);
    _ratingLineLabel->setPosition(kRatingX * w, kRatingY * h + 0.5f * _ratingLineLabel->getContentSize().height);
    // Placed by the measured width of the line before it, so this must come after the font size is
    // settled.
    _ratingLabel->setPosition(_ratingLineLabel->getPositionX() + _ratingLineLabel->getContentSize().width,
                              _ratingLineLabel->getPositionY());
    _countLabel->setPosition(_ratingLineLabel->getPositionX(),
                             _ratingLineLabel->getPositionY() + kCountStep * _countLabel->getContentSize().height);

    // With no answers there is nothing to rate: the rating line carries a hint instead, and
    // _noAnswers makes _setState hide the rating word and the count. The hint depends on whether
    // the category is among the player's possible ones.
    if (static_cast<long long>(right) + wrong < 1) {
        _noAnswers = true;
        std::vector<Categorys> possible;
        User::getPossibleCategorys(possible);
        const bool playable = std::find(possible.begin(), possible.end(), c) != possible.end();
        _ratingLineLabel->setString(playable ? kNoAnswersText : kHatHintText);
        // Width fixed and height left open, so the text wraps and the label grows with its lines.
        // The position below uses that new height to keep the lower edge at 0.04 h.
        _ratingLineLabel->setDimensions(kMessageWidth * w, 0.f);
        _ratingLineLabel->setAnchorPoint(kMiddle);
        _ratingLineLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        _ratingLineLabel->setPosition(0.5f * w, kRatingY * h + 0.5f * _ratingLineLabel->getContentSize().height);
    }

    // Icons of the category shown before; they are children of the popup and would otherwise stay
    // beside the new ones.
    for (Node* icon : _headlineIcons) icon->removeFromParent();
    _headlineIcons.clear();
    _headline->setString(Utils::getCatString(c));
    _headline->setFontSize(w / kHeadlineFont);
    // Headline and icons centred together, clear of the close button in the corner.
    if (_closeButton) {
        // Twice the distance from the dialog's centre to the close button's left edge, because
        // headline and icons are centred and may reach equally far to both sides. With w = 300 and
        // a button 30 wide at x = 280 this is 2 * (280 - 15 - 150) = 230.
        const float room = 2.f * (_closeButton->getPositionX() - 0.5f * _closeButton->getContentSize().width - 0.5f * w);
        // Each icon's outer edge lies 0.7 + 0.5 = 1.2 icon widths beyond the text, 2.4 for both,
        // and an icon is at most 1.1 headline heights wide.
        const float needed = _headline->getContentSize().width +
                             (1.f + 2.f * kHeadIconGap) * kHeadIconShare * _headline->getContentSize().height;
        if (room > 0.f && needed > room) _headline->setFontSize(w / kHeadlineFont * room / needed);
    }
    const float headHeight = _headline->getContentSize().height;
    const float headWidth = _headline->getContentSize().width;
    const float side = kHeadIconShare * headHeight;
    for (int k = 0; k < 2; ++k) {
        Node* icon = fitted(categoryPicture(c), Size(side, side));
        const float iconWidth = icon->getContentSize().width;
        const float offset = 0.5f * headWidth + kHeadIconGap * iconWidth;
        icon->setPosition(_headline->getPositionX() + (k == 0 ? -offset : offset), _headline->getPositionY());
        addChild(icon, _headline->getLocalZOrder() + 1, kHeadIconName);
        _headlineIcons.push_back(icon);
    }

    for (Button* tile : _tiles) tile->removeFromParent();
    _tiles.clear();
    _tileItems.clear();
    const float tw = kTileWidth * w;
    // Centre of slot 0. Normally the three tiles stand at 0.185, 0.5 and 0.815 of the width.
    // CAT_ALLGEMEIN skips slot 0, so the start moves left by half a tile and slots 1 and 2 end up
    // centred at 0.3425 and 0.6575.
    const float x0 = c == CAT_ALLGEMEIN ? 0.5f * w - 1.5f * tw : 0.5f * w - tw;
    struct Slot {
        int bonusType;
        std::string icon;
    };
    const Slot slots[] = {
        {ShopConfig::BONUS_CATEGORY, categoryPicture(c)},
        {ShopConfig::BONUS_TIME, kTimeIcon},
        {ShopConfig::BONUS_CLOTH, kClothIcon},
    };
    bool allLocked = true;
    int shown = 0;
    for (int k = 0; k < 3; ++k) {
        // The first category is open from the start: it has no hat.
        if (k == 0 && c == CAT_ALLGEMEIN) continue;
        const int id = CategoryProgress::findItem(slots[k].bonusType, c);
        // A slot without an item is left out but keeps its place, since positions and names go by
        // k and not by the number of tiles shown.
        if (id < 0) continue;
        bool locked = false;
        Button* tile = _createTile(k, id, slots[k].icon, locked);
        if (!tile) continue;
        tile->setPosition(x0 + k * tw, 0.5f * h);
        addChild(tile, k + kTileZ, kTilePrefix + Utils::intToString(k));
        _tiles.push_back(tile);
        // Kept in step with _tiles: the same index gives the tile and its item id.
        _tileItems.push_back(id);
        allLocked = allLocked && locked;
        ++shown;
    }
    // Without the check on shown, a category with no tiles at all would count as fully locked,
    // because allLocked starts as true.
    _allLocked = shown > 0 && allLocked;
    if (_allLocked) {
        _showMessage(kAllLockedText);
    } else {
        _setState(STATE_OVERVIEW);
    }
}

// Builds the button for one item in one of three looks: owned (worn or stored mark), locked by
// level (lock picture, dark layer, needed level) or for sale (price and coin). Returns null if the
// item can't be selected; locked is not touched then. The look is fixed at creation, so a later
// change shows only on new tiles.
Button* CategoryPopup::_createTile(int slot, int id, const std::string& icon, bool& locked) {
    (void)slot;
    if (!SHOP || !SHOP->selectItem(id)) return nullptr;
    const int price = SHOP->price;
    const int level = SHOP->unlockThreshold;
    const float previewScale = SHOP->previewScale;
    const std::string wornKey = "av_" + SHOP->category;
    const float tw = kTileWidth * _dialogSize.width;
    const float th = kTileHeight * _dialogSize.height;

    Node* content = fitted(kTileBackground, Size(tw, th));
    // The fitted picture can be smaller than the tile. The node takes the full tile size all the
    // same, so that the shares below refer to the same area on each tile, and the picture is
    // centred in it again.
    content->setContentSize(Size(tw, th));
    if (Node* sprite = content->getChildByName(Utils::kPictureName)) {
        sprite->setPosition(0.5f * tw, 0.5f * th);
        sprite->setLocalZOrder(kTileBgZ);
    }
    const Vec2 q(kTileInfoAt.x * tw, kTileInfoAt.y * th);
    const bool owned = CategoryProgress::isItemOwned(id);
    // Owning an item outweighs its level: an owned item is never shown as locked.
    locked = !owned && User::getLevel() < level;

    Node* picture = locked ? Utils::createNodeWithSprite(kLockedPicture, Size(0.f, kLockedPictureHeight * th), kMiddle)
                           : fitted(itemPicture(id), Size(kTileItemBox[0] * tw * previewScale,
                                                          kTileItemBox[1] * th * previewScale));
    picture->setPosition(kTileItemAt.x * tw, kTileItemAt.y * th);
    content->addChild(picture, kTileInfoZ);

    Node* slotIcon = Utils::createNodeWithSprite(icon, Size(kTileIconWidth * tw, 0.f), kMiddle);
    const float iconWidth = slotIcon->getContentSize().width;
    slotIcon->setPosition(kTileIconInset * iconWidth, th - kTileIconDrop * iconWidth);
    content->addChild(slotIcon, kTileIconZ);

    if (owned) {
        // The store keeps one item id per shop category under this key, so at most one item of a
        // category is marked as worn.
        const bool worn = Storage::read(wornKey, Avatar::kNoItem) == id;
        Node* mark = Utils::createNodeWithSprite(worn ? kWornIcon : kStoredIcon, Size(0.f, kTileMarkHeight * th), kMiddle);
        mark->setPosition(q);
        content->addChild(mark, kTileInfoZ);
    } else if (locked) {
        // On the tile's picture as drawn (fitted, it may be lower than the tile), not beyond its frame.
        Size frame(tw, th);
        if (Node* sprite = content->getChildByName(Utils::kPictureName)) frame = Utils::getScaledSizeOfNode(sprite);
        const Vec2 corner(0.5f * (tw - frame.width), 0.5f * (th - frame.height));
        auto* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, kLockAlpha), kLockLayer[0] * frame.width,
                                                 kLockLayer[1] * frame.height);
        layer->setPosition(corner.x + kLockLayerX * frame.width,
                           corner.y + (kLockLayerTop - kLockLayer[1]) * frame.height);
        content->addChild(layer, kTileLayerZ);
        Label* label = Utils::createLabel(kLevelPrefix + Utils::intToString(level), tw / kLevelFont);
        label->setPosition(q);
        content->addChild(label, kTileInfoZ);
    } else {
        Label* label = Utils::createLabel(Utils::intToString(price), tw / kPriceFont);
        Node* coin = Utils::createNodeWithSprite(kCoinPicture, Size(0.f, kTileCoinHeight * th), kMiddle);
        Utils::placeAmountAndCoin(label, coin, q, kCoinGap, kPriceGap);
        content->addChild(label, kTileInfoZ);
        content->addChild(coin, kTileCoinZ);
    }
    return Button::create([this, id] { _callbackItemPress(id); }, content, kTilePress, kTileTouchPriority);
}

// --- states -----------------------------------------------------------------------------------

void CategoryPopup::_setState(State s) {
    _state = s;
    const bool overview = s == STATE_OVERVIEW;
    // The order of the first two loops matters: this one shows all overview labels, the next hides
    // the answer labels again if there are no answers.
    for (Node* node : _overviewLabels) node->setVisible(overview);
    for (Node* node : _answerNodes) node->setVisible(overview && !_noAnswers);
    for (Node* node : _headlineIcons) node->setVisible(overview);
    for (Button* tile : _tiles) tile->setVisible(overview);
    for (Node* node : _detailNodes) node->setVisible(s == STATE_DETAILS);
    for (Node* node : _messageNodes) node->setVisible(s == STATE_MESSAGE);
}

void CategoryPopup::_showMessage(const std::string& text) {
    if (_messageLabel) {
        // The text must be set before its block is measured below.
        _messageLabel->setString(text);
        // Under "Bald verfügbar!", also where the frame is wide and low and its lines run tall.
        const float h = _dialogSize.height;
        float y = kMessageAt.y * h;
        if (_soonLabel) {
            const float soonBottom = _soonLabel->getPositionY() - 0.5f * _soonLabel->getTextBlockRect().size.height;
            // Takes the lower of the usual place and the one that just clears the label above.
            // With h = 400 the usual y is 90; if the upper label ends at 120 and the message is 80
            // high, y becomes 120 - 4 - 40 = 76.
            y = std::min(y, soonBottom - kMessageGap * h - 0.5f * _messageLabel->getTextBlockRect().size.height);
        }
        _messageLabel->setPositionY(y);
    }
    _setState(STATE_MESSAGE);
}

void CategoryPopup::_closePressed() {
    // From details or a message the button first leads back to the overview. If all items are
    // locked, the message was the first thing shown and there is no tile to choose behind it, so
    // the popup closes at once.
    if ((_state == STATE_DETAILS || _state == STATE_MESSAGE) && !_allLocked) {
        playSound(kNegativeSound);
        _setState(STATE_OVERVIEW);
        return;
    }
    // The frame's closing plays the same sound.
    close();
}

void CategoryPopup::_callbackItemPress(int id) {
    if (!SHOP || !SHOP->selectItem(id)) return;
    // Checked before the level, so that an owned item can be put on or taken off even if the
    // player's level is below its threshold.
    if (CategoryProgress::isItemOwned(id)) {
        _switchCloth(id, false);
        return;
    }
    if (User::getLevel() < SHOP->unlockThreshold) {
        _showMessage(kItemLockedText);
        return;
    }
    _updateDetailList(id);
    _setState(STATE_DETAILS);
}

// --- details and purchase ----------------------------------------------------------------------

void CategoryPopup::_updateDetailList(int id) {
    if (!_detailContainer || !SHOP || !SHOP->selectItem(id)) return;
    const int price = SHOP->price;
    const int type = SHOP->bonusType;
    const int q = SHOP->quizCategory;
    const float previewScale = SHOP->previewScale;
    const float w = _dialogSize.width;
    const float h = _dialogSize.height;
    // Drops the former item's nodes. _buyItem finds the buy button by name, so only one may exist
    // in the container.
    _detailContainer->removeAllChildren();

    const float side = kDetailItemSide * h * previewScale;
    Node* item = fitted(itemPicture(id), Size(side, side));
    float itemX = 0.5f * w;
    if (std::find(std::begin(kShiftedItems), std::end(kShiftedItems), id) != std::end(kShiftedItems)) {
        itemX += kShiftedItemShare * item->getContentSize().width;
    }
    item->setPosition(itemX, kDetailItemY * h);
    _detailContainer->addChild(item, kDetailItemZ);

    const Size buySize(kBuySize[0] * w, kBuySize[1] * h);
    Node* buy = Node::create();
    buy->setAnchorPoint(kMiddle);
    buy->setContentSize(buySize);
    // Made only to read the picture's own height; it is never added to a parent. The scale draws
    // the whole picture's height as a tenth of DISPLAY_WIDTH, which fixes the size of the corners.
    engine::Scale9Sprite* probe = engine::Scale9Sprite::create(kBuyPicture);
    const float pictureHeight = probe ? probe->getContentSize().height : 0.f;
    const float scale = pictureHeight > 0.f ? kBuySpriteScale * DISPLAY_WIDTH / pictureHeight : 1.f;
    if (engine::Scale9Sprite* sprite = nineSlice(kBuyPicture, engine::Rect(24.f, 29.f, 20.f, 10.f), buySize, scale)) {
        buy->addChild(sprite, 0, Utils::kPictureName);
    }
    Label* priceLabel = Label::create(Utils::intToString(price), GAME_FONT, kBuyPriceFont * buySize.height);
    priceLabel->setColor(engine::Color3B(255, 255, 255));
    Node* coin = Utils::createNodeWithSprite(kCoinPicture, Size(0.f, kBuyCoinHeight * buySize.height), kMiddle);
    Utils::placeAmountAndCoin(priceLabel, coin, Vec2(0.5f * buySize.width, 0.5f * buySize.height), kBuyCoinGap,
                              kBuyCoinSpan);
    buy->addChild(priceLabel, 1, "label");
    buy->addChild(coin, 2, "icon");
    Button* buyButton = Button::create([this, id] { _buyItem(id); }, buy, kBuyPress, -(_lockId + 1));
    if (buyButton) {
        // The height is a share of the button, not of the dialog: 0.75 * 0.15 h puts the centre at
        // 0.1125 h and the top edge at 0.1875 h, under the box, which starts at 0.225 h.
        buyButton->setPosition(0.5f * w, kBuyY * buySize.height);
        _detailContainer->addChild(buyButton, kBuyZ, kBuyButtonName);
        Utils::startPulse(buyButton, kBuyPulse);
        buyButton->unlock(kPurchaseLockId);
    }

    const Size boxSize(kBoxSize[0] * w, kBoxSize[1] * h);
    Node* box = Node::create();
    box->setAnchorPoint(kMiddle);
    box->setContentSize(boxSize);
    box->setPosition(0.5f * w, kBoxY * h);
    if (engine::Scale9Sprite* sprite = nineSlice(kInnerBoxPicture, engine::Rect(10.f, 10.f, 11.f, 11.f), boxSize, 0.f)) {
        box->addChild(sprite, 0, Utils::kPictureName);
    }
    _detailContainer->addChild(box, kBoxZ, kInnerBoxName);

    // The smaller of the two: on tall screens the larger one lets four lines
    // run out of the box and over the buy button.
    const float f = std::min(boxSize.width / kBoxFontWidth, boxSize.height / kBoxFontHeight);
    const std::string name = Utils::getCatString(static_cast<Categorys>(q));
    std::string text;
    struct Icon {
        std::string file;
        Vec2 at;
    };
    std::vector<Icon> icons;
    const float bh = boxSize.height;
    if (type == ShopConfig::BONUS_CLOTH) {
        // The runs of blanks keep room for the icons laid over the text. Icon offsets are counted
        // from the box centre, across in font sizes and upwards in box heights, so a change of
        // wording or line breaks needs new offsets.
        text = "    -Bonus: +5    \nfür richtige Antworten\nin Kategorie:    ";
        icons = {{kNutPicture, {3.f * f, 0.26f * bh}},
                 {categoryPicture(q), {3.4f * f, -0.275f * bh}},
                 {kClothIcon, {-2.8f * f, 0.26f * bh}}};
    } else if (type == ShopConfig::BONUS_TIME) {
        text = "    -Bonus: +5s\nfür richtige Antworten\nin Kategorie:    ";
        icons = {{categoryPicture(q), {3.4f * f, -0.275f * bh}}, {kTimeBoosterPicture, {-2.8f * f, 0.26f * bh}}};
    } else if (type == ShopConfig::BONUS_CATEGORY) {
        text = "Schaltet Kategorie\n" + name + "\nmit neuen Fragen frei";
        // Half the estimated width of the line: half a font size for each byte of the name plus
        // two for the icons. A name of 9 bytes puts them 3.25 f left and right of the centre.
        const float x = (static_cast<float>(name.size()) * 0.5f + 2.f) * f * 0.5f;
        icons = {{categoryPicture(q), {-x, -0.025f * bh}}, {categoryPicture(q), {x, -0.025f * bh}}};
    }
    // For another bonus type both text and icons stay empty, and the box is drawn blank.
    Label* label = Utils::createLabel(text, f);
    label->setDimensions(kBoxTextShare * boxSize.width, kBoxTextShare * boxSize.height);
    label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setLineHeight(kBoxLineHeight * label->getDefaultLineHeight());
    label->setColor(GAME_TEXT_COLOR);
    const Vec2 centre(0.5f * boxSize.width, 0.5f * boxSize.height);
    label->setPosition(centre.x, centre.y - kBoxTextDrop * bh);
    box->addChild(label, 1);
    for (const Icon& icon : icons) {
        Node* node = fitted(icon.file, Size(kBoxIconBox[0] * boxSize.width, kBoxIconBox[1] * bh));
        node->setPosition(centre + icon.at);
        box->addChild(node, 2);
    }
}

// Pays for the item and marks it as owned at once, then lets coins fly and puts the item on when
// they are done. A second tap during the flight is stopped by _buying and by the lock on the
// button.
void CategoryPopup::_buyItem(int id) {
    if (_buying || !SHOP || !SHOP->selectItem(id)) return;
    const int price = std::max(0, SHOP->price);
    const int coins = User::getCoins();
    // Too few coins: nothing happens and nothing has been changed yet. The button is looked up
    // before the payment for the same reason.
    if (coins < price) return;
    Button* buyButton = _detailContainer ? _detailContainer->getChildByName<Button>(kBuyButtonName) : nullptr;
    if (!buyButton) return;
    _buying = true;

    // Paid, owned and no longer new in one save: the coin flight is only the show.
    Storage::Batch purchase;
    buyButton->lock(kPurchaseLockId);
    User::setCoins(coins - price);
    Storage::write(User::shopItemKey(id), true);

    const int pieces = coinPieces(price);
    const int pieceValue = coinPieceValue(price);
    Navi* navi = Navi::getNavi();
    Node* coinIcon = navi ? navi->getCoinsNode() : nullptr;
    Node* buyCoin = buyButton->getContent() ? buyButton->getContent()->getChildByName("icon") : nullptr;
    const Vec2 to = buyButton->convertToWorldSpace(Vec2::ZERO);
    // Without the top bar or its coin icon the flight starts and ends at the same point, with
    // coins of 5 % of the display width.
    const Vec2 from = coinIcon ? coinIcon->convertToWorldSpaceAR(Vec2::ZERO) : to;
    const Size size = coinIcon ? Utils::getScaledSizeOfNode(coinIcon) : Size(0.05f * DISPLAY_WIDTH, 0.05f * DISPLAY_WIDTH);
    const Size endSize = buyCoin ? Utils::getScaledSizeOfNode(buyCoin) : size;

    // The action may outlive the detail view, so it holds its own reference to the button.
    engine::RefPtr<Button> buyRef(buyButton);
    engine::CallFunc* perItem = engine::CallFunc::create([buyRef, pieceValue] {
        // Counts down from the amount displayed, not from the stored one, which is already reduced
        // by the full price.
        if (Navi* bars = Navi::getNavi()) bars->updateGUI(User::getEnergy(), bars->getCoinsDisplayAmount() - pieceValue);
        buyRef->runAction(engine::ScaleTo::create(kBuyHitTime, kBuyHitScale));
    });
    // Keeps the popup alive until the flight is over: _switchCloth closes it, and _board is still
    // read from it after that.
    engine::RefPtr<CategoryPopup> self(this);
    engine::CallFunc* done = engine::CallFunc::create([self, id] {
        // Called without amounts at the end, after the countdown in rounded steps, which may have
        // missed the true balance.
        if (Navi* bars = Navi::getNavi()) bars->updateGUI();
        self->_buying = false;
        self->_switchCloth(id, true);
        if (self->_board) {
            self->_board->createView(true);
            self->_board->showFeedback(id);
        }
    });
    Utils::getBezierMoney(this, from, to, pieces, perItem, done, kCoinPicture, size, 1, 2.f, endSize);

    if (_closeButton) _closeButton->lock(kPurchaseLockId);
    // This write belongs to the same batch, so it must stay inside this function, where purchase
    // is still in scope.
    Storage::write(User::itemNewKey(id), false);
}

// --- wearing ---------------------------------------------------------------------------------

void CategoryPopup::_switchCloth(int id, bool afterPurchase) {
    if (!SHOP || !SHOP->selectItem(id)) return;
    const std::string key = "av_" + SHOP->category;
    // A toggle: the item already worn is taken off, another one replaces whatever its shop
    // category held. A newly bought item was not worn before, so after a purchase this puts it on.
    Storage::write(key, Storage::read(key, Avatar::kNoItem) == id ? Avatar::kNoItem : id);

    // The cast gives null if another scene is running. The choice is stored by then, and only the
    // immediate change of clothes is left out.
    if (auto* lobby = dynamic_cast<Lobby*>(engine::Director::getInstance()->getRunningScene()))
        lobby->redressAvatar(afterPurchase);
    close();
}
