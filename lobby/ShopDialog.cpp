/*
 * Shows one shop item as a card that turns over, from its description to the player's avatar
 * wearing it. setItemId comes first: it copies the catalogue data and refills children that are
 * built once and reused. A purchase (startTwisting) or a look at an owned item (startAsPreview)
 * then runs tweens whose values reach updateTweenAction, and the category board follows on a
 * timer. _switched records that the avatar side is up, and _bonusLineSet that the item has a bonus
 * text. Closing ends in _destroyDialog, which stops the timers and flips and turns the card back
 * for its next use.
 */
#include "lobby/ShopDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ScrollLayer.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "lobby/CategoryProgress.h"
#include "lobby/Shop.h"
#include "lobby/ShopItem.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kBuySound = "button_positive";
constexpr const char* kCoinsSound = "coins_multi";
constexpr const char* kCoinPicture = "icons/Coin.png";
constexpr const char* kDuelPicture = "mp/icon_multiplayer.png";
constexpr const char* kQuestPicture = "mp/icon_success.png";
constexpr const char* kButtonPicture = "game/BG_Answer_Right.png";
constexpr const char* kInnerPicture = "ui/inner_BG.png";
constexpr const char* kFlowerPicture = "shop/flowericon.png";
constexpr const Rect kButtonInsets{24.f, 29.f, 20.f, 10.f};
constexpr const Rect kInnerInsets{10.f, 10.f, 11.f, 11.f};
// Cut from each side of the background picture, in the picture's own unscaled units.
constexpr float kSnapshotMargin = 50.f;
constexpr engine::Color3B kSnapshotClear{234, 176, 130};
// The old look covers the new one fully for this long and then fades over kSnapshotFade, 0.95 s
// together.
constexpr float kSnapshotWait = 0.15f;
constexpr float kSnapshotFade = 0.8f;
constexpr const char* kRenderKey = "renderSchedule";

// Shares of the dialog's width Wd and height Hd.
constexpr float kHintFontDivisor = 15.f;
constexpr float kHintWidth = 0.56f;
constexpr float kIconSide = 0.4f;
constexpr float kLockedIconShare = 0.6f;
constexpr float kIconY = 0.8f;
constexpr float kIconNudge = 0.04f;
constexpr float kButtonWidth = 0.7f;
constexpr float kButtonHeight = 0.15f;
constexpr float kButtonSpriteHeight = 0.1f;  // of DISPLAY_WIDTH
constexpr float kPriceFontShare = 0.6f;
constexpr float kButtonIconShare = 0.85f;
constexpr float kButtonY = 0.75f;
constexpr Utils::Pulse kBuyPulse{.swell = 0.6f, .peak = 1.1f, .settle = 0.6f, .pause = 0.1f};
constexpr float kBoxWidth = 0.9f;
constexpr float kBoxHeight = 0.35f;
constexpr float kBoxY = 0.4f;
// The font size is the smaller of box width / 14 and box height / 5.1: a box of 420 × 200 gives
// min(30, 39.2) = 30.
constexpr float kBoxWidthPerFont = 14.f;
constexpr float kBoxHeightPerFont = 5.1f;
constexpr float kBoxLabelShare = 0.98f;
constexpr float kBoxLineHeight = 1.35f;
constexpr float kBoxLabelY = -0.05f;
constexpr float kAvatarHeight = 0.75f;
constexpr float kAvatarY = 0.15f;
constexpr float kSquare = 0.1f;
constexpr float kSquareInset = 0.05f;
constexpr float kBonusFont = 0.0625f;
constexpr float kBumpScale = 1.15f;
constexpr float kBumpUp = 0.05f;
constexpr float kBumpDown = 0.03f;
constexpr int kBumpTag = 0;
// Shared by the flips and the sequence that chains them, so that _destroyDialog can stop them
// together and leave other actions alone.
constexpr int kFlipTag = 7101;
constexpr float kEndCoinShare = 0.9f;
constexpr float kShowCatsDelay = 0.25f;
constexpr float kPreviewFlipDelay = 1.f;

constexpr int kBoxZ = 2;
constexpr int kButtonZ = 3;
constexpr int kIconZ = 5;
constexpr int kPreviewZ = 5;
constexpr int kOldAvatarZ = 6;
constexpr int kSnapshotZ = 6;
constexpr int kSquareZ = 10;
constexpr int kBonusLabelZ = 11;
constexpr int kHintZ = 20;
constexpr int kCategoryBoardZ = 100;
constexpr const char* kBackgroundCategory = "background";
constexpr const char* kCategoryBoardName = "_categoryBoard";
constexpr int kCoinFlightZ = 100;

// Scale that makes the node's longer side equal to side: 200 × 100 with side 50 gives 0.25. A node
// without size gets 1, which avoids a division by zero.
float fitLarger(const Node* node, float side) {
    const Size& s = node->getContentSize();
    const float larger = std::max(s.width, s.height);
    return larger > 0.f ? side / larger : 1.f;
}

// Converts the middle of the content box, in the node's own coordinates, so the anchor point does
// not matter.
Vec2 worldCentre(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(0.5f * s.width, 0.5f * s.height));
}

}  // namespace

ShopDialog* ShopDialog::create() { return engine::createAutoreleased<ShopDialog>(); }

// Rounds down and caps at kMaxFlyingCoins. A price whose product stays below 1 gives 0 like a free
// item, and startTwisting then flips at once without a coin flight.
int ShopDialog::flyingCoinsForPrice(int price) {
    if (price <= 0) return 0;
    return std::min(kMaxFlyingCoins, static_cast<int>(std::floor(price * kCoinsPerPrice)));
}

// Calls Node::init directly, so the dialog's set-up consists of the steps listed here, with lock
// id and start scale set before the content is built.
bool ShopDialog::init() {
    if (!Node::init()) return false;
    _initDialog();
    setPosition(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _initContent();
    return true;
}

void ShopDialog::_initDialog() {
    _closeCallback = nullptr;
    _lockId = kLockId;
    _startScale = kDefaultStartScale;
}

// Creates the texture for the old look once; a later entry finds _snapshot set and leaves it.
// Without a texture _switchDisplay still works, it just skips the cross-fade.
void ShopDialog::onEnter() {
    DialogBase::onEnter();
    if (_snapshot || !_backgroundSprite) return;
    const float scale = _backgroundSprite->getScaleX();
    const Size& full = _backgroundSprite->getContentSize();
    // The margin comes off before scaling: a 500 × 700 picture at scale 0.5 gives (500 − 100) ×
    // 0.5 = 200 by (700 − 100) × 0.5 = 300. The x scale serves both axes, so the picture has to be
    // scaled evenly.
    const Size inner((full.width - 2.f * kSnapshotMargin) * scale, (full.height - 2.f * kSnapshotMargin) * scale);
    if (inner.width < 1.f || inner.height < 1.f) return;
    _snapshot = engine::RenderTexture::create(static_cast<int>(inner.width), static_cast<int>(inner.height));
    if (!_snapshot) return;
    _snapshot->setPosition(_backgroundSprite->getPosition());
    if (Sprite* sprite = _snapshot->getSprite()) {
        if (sprite->getTexture()) sprite->getTexture()->setAntiAliased(true);
        sprite->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    _snapshot->setVisible(false);
    addChild(_snapshot.get(), kSnapshotZ, kSnapshotName);
}

// Null when the running scene is not a Shop, which is why the callers test the result before using
// it.
Shop* ShopDialog::_shop() const { return dynamic_cast<Shop*>(engine::Director::getInstance()->getRunningScene()); }

bool ShopDialog::_rewardTutorialRunning() const {
    Shop* shop = _shop();
    return shop && shop->isRewardTutorialActive();
}

// Prepares the dialog for one item and has to run before the dialog is used. The hint, button,
// box, avatars and bonus squares are created on the first call; later calls only change their
// contents, so whatever the previous item hid, locked or wrote must be reset on this path.
void ShopDialog::setItemId(int id, const std::function<void()>& onClose) {
    _closeCallback = onClose;
    _itemId = id;
    _locked = false;
    _reward = false;
    if (_closeButton) {
        // startTwisting locks this button, and a claimed reward closes the dialog by itself
        // without unlocking it, so a lock from the last use is dropped here.
        _closeButton->unlock(Shop::kScreenLockId);
        _closeButton->setVisible(true);
        if (_rewardTutorialRunning()) {
            // The player has to take the item the tutorial points at.
            _closeButton->lock(Shop::kScreenLockId);
            _closeButton->setVisible(false);
        }
    }
    if (!SHOP || !SHOP->selectItem(id)) {
        VQ_WARN("ShopDialog: no catalogue item %d", id);
        return;
    }
    // Copies the fields into members, so the later, delayed steps do not depend on which item SHOP
    // has selected by then.
    _category = SHOP->category;
    _price = SHOP->price;
    _bonusType = SHOP->bonusType;
    _quizCategory = SHOP->quizCategory;
    _threshold = SHOP->unlockThreshold;
    _previewScale = SHOP->previewScale;
    // Set again by _fillBonusLine, and only for an item that has a bonus text.
    _bonusLineSet = false;
    // _destroyDialog leaves the board as it is, so a board from the last use is hidden here.
    if (_categoryBoard) _categoryBoard->setVisible(false);

    const float wd = getContentSize().width, hd = getContentSize().height;
    if (!_hintLabel) {
        _hintLabel = Utils::createLabel(kHintText, wd / kHintFontDivisor);
        // A height of 0 fixes only the width; the text wraps and the label grows as tall as it
        // needs.
        _hintLabel->setDimensions(kHintWidth * wd, 0.f);
        _hintLabel->setPosition(0.5f * wd, 0.5f * hd);
        addChild(_hintLabel, kHintZ, kHintLabelName);
    }
    _hintLabel->setVisible(false);

    // For these two types the threshold counts duels or quest points, not levels.
    _reward = _bonusType == ShopConfig::BONUS_DUEL || _bonusType == ShopConfig::BONUS_QUEST;
    const int duels = Achievements::get(Achievements::MPGAMES);
    // Reaching the threshold is enough: with a threshold of 10, nine duels leave a duel reward
    // locked and ten free it. The player's level is ignored for rewards, and their catalogue price
    // is ignored too.
    _locked = (User::getLevel() < _threshold && !_reward) ||
              (_bonusType == ShopConfig::BONUS_DUEL && duels < _threshold) ||
              (_bonusType == ShopConfig::BONUS_QUEST && User::getQuestPoints() < _threshold);

    // The icon is made anew for each item; _itemIcon is pointed at the new sprite below, since the
    // old one goes with this removal.
    removeChildByName(kItemIconName);
    const bool lockedQuest = _locked && _bonusType == ShopConfig::BONUS_QUEST;
    Sprite* icon = Sprite::create(lockedQuest ? ShopItem::kLockedQuestPicture
                                              : "items/item_" + Utils::intToString(id) + ".png");
    // With a dialog height of 500 the locked quest picture fits into 0.4 × 0.6 × 500 = 120,
    // another item into 200 times its own preview scale.
    icon->setScale(fitLarger(icon, lockedQuest ? kIconSide * kLockedIconShare * hd : kIconSide * hd * _previewScale));
    Vec2 at(0.5f * wd, kIconY * hd);
    // Two pictures are moved right by 4 % of their drawn width. This needs the final scale, so it
    // follows setScale.
    if (id == 7 || id == 4) at.x += kIconNudge * Utils::getScaledSizeOfNode(icon).width;
    icon->setPosition(at);
    addChild(icon, kIconZ, kItemIconName);
    _itemIcon = icon;

    // The button is filled before _initInnerBox runs, because that hides and locks it again for an
    // item above the player's level; the other way round such an item would get a usable button.
    _initBuyButton();
    _fillBuyButton();

    if (!_innerBox) {
        _innerBox = Node::create();
        // The box and its font are sized only once, from the dialog's size at the first item.
        const Size box(kBoxWidth * wd, kBoxHeight * hd);
        _innerBox->setContentSize(box);
        _innerBox->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _innerBox->setPosition(0.5f * wd, kBoxY * hd);
        Node* frame = Utils::createNodeWithScale9(kInnerPicture, box, kInnerInsets, Vec2::ANCHOR_BOTTOM_LEFT);
        _innerBox->addChild(frame, 0, "sprite");
        // The smaller of the two: on tall screens the larger one made the
        // three lines of a bonus text overflow the box.
        _innerFontSize = std::min(box.width / kBoxWidthPerFont, box.height / kBoxHeightPerFont);
        _innerLabel = Utils::createLabel("", _innerFontSize);
        _innerLabel->setDimensions(kBoxLabelShare * box.width, kBoxLabelShare * box.height);
        _innerLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        _innerLabel->setLineHeight(kBoxLineHeight * _innerLabel->getDefaultLineHeight());
        _innerBox->addChild(_innerLabel, 1, "label");
        addChild(_innerBox, kBoxZ, kInnerBoxName);
    }
    _initInnerBox();
    _initAvatars();
    _initBonusLine();
    _fillBonusLine();
}

void ShopDialog::_initBuyButton() {
    if (_buyButton) return;
    using namespace engine;
    const float wd = getContentSize().width, hd = getContentSize().height;
    Node* look = Node::create();
    const Size size(kButtonWidth * wd, kButtonHeight * hd);
    look->setContentSize(size);
    look->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    look->setCascadeOpacityEnabled(true);
    Scale9Sprite* back = Scale9Sprite::create(kButtonPicture, kButtonInsets);
    const float pictureHeight = back->getContentSize().height;
    // Scales the picture so that its borders keep a fixed thickness on screen, then divides the
    // wanted size by the same factor. At scale 0.5 a button 60 high gets a content height of 120
    // and is drawn 60 high.
    const float scale = pictureHeight > 0.f ? kButtonSpriteHeight * DISPLAY_WIDTH / pictureHeight : 1.f;
    back->setScale(scale);
    back->setContentSize(size / scale);
    back->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    back->setPosition(0.5f * size.width, 0.5f * size.height);
    look->addChild(back, 0, "sprite");

    _priceLabel = Utils::createLabel("0", kPriceFontShare * size.height);
    // Anchored at its left edge, so _fillBuyButton places the start of the text, not its middle.
    _priceLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    _priceLabel->setColor(Color3B(255, 255, 255));
    look->addChild(_priceLabel, 1, "label");
    const Size iconBox(0.f, kButtonIconShare * size.height);
    _duelIcon = Utils::createNodeWithSprite(kDuelPicture, iconBox, Vec2::ANCHOR_MIDDLE);
    _questIcon = Utils::createNodeWithSprite(kQuestPicture, iconBox, Vec2::ANCHOR_MIDDLE);
    for (Node* sign : {_duelIcon, _questIcon}) {
        sign->setPosition(0.5f * size.width, 0.5f * size.height);
        sign->setVisible(false);
        look->addChild(sign, 3);
    }
    Sprite* coin = Sprite::create(kCoinPicture);
    const float coinHeight = coin->getContentSize().height;
    coin->setScale(coinHeight > 0.f ? kButtonIconShare * size.height / coinHeight : 1.f);
    look->addChild(coin, 2, "icon");
    _coinIcon = coin;

    _buyButton = Button::create([this] { startTwisting(); }, look,
                                Button::PressBehaviour{Button::PRESS_SCALE, 0.07f, 0.85f, nullptr},
                                kBuyButtonTouchPriority);
    // The height is counted in button heights: 0.75 × 0.15 puts the button at 0.1125 of the
    // dialog's height.
    _buyButton->setPosition(0.5f * wd, kButtonY * size.height);
    addChild(_buyButton, kButtonZ, kBuyButtonName);
    Utils::startPulse(_buyButton, kBuyPulse);
}

// Shows and unlocks the parts first, since the last item may have left them hidden or locked, and
// then takes away what this item does not need.
void ShopDialog::_fillBuyButton() {
    const Size& size = _buyButton->getContent()->getContentSize();
    const float midY = 0.5f * size.height, midX = 0.5f * size.width;
    _priceLabel->setVisible(true);
    _coinIcon->setVisible(true);
    _duelIcon->setVisible(false);
    _questIcon->setVisible(false);
    _buyButton->setVisible(true);
    _buyButton->unlock(Shop::kScreenLockId);
    if (_price < 1 || _reward) {
        _priceLabel->setString(kFreeText);
        _coinIcon->setVisible(false);
        // Moves the left-anchored text back by half its width to centre it; the string has to be
        // set before the width is read.
        _priceLabel->setPosition(midX - 0.5f * _priceLabel->getContentSize().width, midY);
    } else {
        _priceLabel->setString(Utils::intToString(_price));
        const float labelWidth = _priceLabel->getContentSize().width;
        const float coinWidth = Utils::getScaledSizeOfNode(_coinIcon).width;
        // Centres price and coin as one group. A label 60 wide and a coin 40 wide give half = 50:
        // the text starts at midX − 50 and the coin's centre is at midX + 30, so it ends at midX +
        // 50.
        const float half = 0.5f * (labelWidth + coinWidth);
        _priceLabel->setPosition(midX - half, midY);
        _coinIcon->setPosition(midX + half - 0.5f * coinWidth, midY);
    }
    // A locked reward shows only the sign of what is still missing. The button stays usable, as a
    // press leads to the duel hub or the quest list (see _achievementItemPress).
    if (_reward && _locked) {
        _priceLabel->setVisible(false);
        (_bonusType == ShopConfig::BONUS_DUEL ? _duelIcon : _questIcon)->setVisible(true);
    }
}

// Writes the description for one of three cases: reward, locked by level, or for sale. The runs of
// spaces in the texts are gaps for icons, which are placed in multiples of the font size f, so a
// changed text or line break needs new offsets as well.
void ShopDialog::_initInnerBox() {
    // These children differ from item to item and are removed by name; a new child name has to
    // join this list or it would stay for the next item.
    for (const char* name : {"previewLabel", "achHead", "achContent", "valueIcon", "catIcon", "specialIcon"}) {
        _innerBox->removeChildByName(name);
    }
    const Size& box = _innerBox->getContentSize();
    const float wi = box.width, hi = box.height, f = _innerFontSize;
    const Vec2 centre(0.5f * wi, 0.5f * hi);
    _innerLabel->setPosition(centre + Vec2(0.f, kBoxLabelY * hi));
    _innerLabel->setString("");
    const Size iconBox(0.25f * wi, 0.3f * hi);
    // Offsets are measured from the middle of the box, and grow enlarges the frame the picture is
    // fitted into.
    auto addIcon = [&](const std::string& file, const Vec2& offset, const char* name, float grow = 1.f) {
        Node* icon = Utils::createNodeWithSprite(file, iconBox * grow, Vec2::ANCHOR_MIDDLE);
        icon->setPosition(centre + offset);
        _innerBox->addChild(icon, 2, name);
    };
    auto addText = [&](const std::string& text, float size, const Vec2& offset, const char* name, float width) {
        engine::Label* label = Utils::createLabel(text, size);
        // width is a share of the box in both directions; 0 leaves the label as large as its text,
        // without wrapping.
        if (width > 0.f) label->setDimensions(width * wi, width * hi);
        label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        label->setPosition(centre + offset);
        _innerBox->addChild(label, 2, name);
        return label;
    };
    const std::string catPicture = "categorys/" + Utils::intToString(_quizCategory) + ".png";
    const std::string threshold = Utils::intToString(_threshold);

    if (_reward) {
        std::string head, body;
        if (_bonusType == ShopConfig::BONUS_DUEL) {
            // Only the locked text uses this: threshold 10 with 7 duels played says 3 more. Once
            // unlocked it is zero or negative.
            const int missing = _threshold - Achievements::get(Achievements::MPGAMES);
            head = _locked ? "Bald verfügbar!" : "Pfoten-Power!";
            body = _locked ? "Spiele noch " + Utils::intToString(missing) +
                                 " Pfoten-Duell(e) und erhalte das Freunde-Shirt GRATIS!"
                           : "Du hast " + threshold + " Nuss-Duelle mit deinen Freunden bestritten!\nZeig ihnen dein neues Shirt!";
        } else {
            const int missing = _threshold - User::getQuestPoints();
            head = _locked ? "Bald verfügbar!" : "Nusstastisch";
            body = _locked ? "Sammle noch " + Utils::intToString(missing) +
                                 " Abzeichen und erhalte ein exklusives Geschenk für dein Hörnchen!"
                           : "Du hast " + threshold + " Abzeichen gesammelt!\nDie Belohnung hast du dir verdient!";
        }
        addText(head, wi / 10.f, Vec2(0.f, 0.3f * hi), "achHead", 0.f);
        addText(body, wi / 14.f, Vec2(0.f, -0.15f * hi), "achContent", 0.95f);
    } else if (_locked) {
        // The line is raised to z 3, above the icons that addIcon puts at z 2.
        addText("Verfügbar ab Stufe " + threshold + "!", std::min(0.18f * hi, wi / 11.8f), Vec2(0.f, 0.35f * hi),
                "previewLabel", 0.f)->setLocalZOrder(3);
        _innerLabel->setPosition(centre + Vec2(0.f, -0.25f * hi));
        // An item above the player's level cannot be bought. Hiding is not enough, because
        // _destroyDialog makes the button visible again; the lock holds until _fillBuyButton
        // handles the next item.
        _buyButton->setVisible(false);
        _buyButton->lock(Shop::kScreenLockId);
        switch (_bonusType) {
            // The locked texts describe the kind of bonus only; the category and the amount appear
            // once the level is reached.
            case ShopConfig::BONUS_CLOTH:
                _innerLabel->setString("Gibt einen       -Bonus\n in einer Kategorie!");
                addIcon("icons/cloth_bonus.png", Vec2(0.75f * f, -0.08f * hi), "valueIcon");
                break;
            case ShopConfig::BONUS_ENERGY:
                _innerLabel->setString("Gibt einen        -Bonus!");
                addIcon("icons/Berry.png", Vec2(0.6f * f, -0.2f * hi), "specialIcon", 1.2f);
                break;
            case ShopConfig::BONUS_TIME:
                _innerLabel->setString("Gibt einen        -Bonus\n in einer Kategorie!");
                addIcon("icons/Time_bonus.png", Vec2(0.75f * f, -0.08f * hi), "valueIcon");
                break;
            case ShopConfig::BONUS_CATEGORY: _innerLabel->setString("Schaltet eine neue\nKategorie frei!"); break;
            default: break;
        }
    } else {
        switch (_bonusType) {
            case ShopConfig::BONUS_CLOTH:
                _innerLabel->setString("    -Bonus: +5    \nfür richtige Antworten\nin Kategorie:    ");
                addIcon("icons/cloth_bonus.png", Vec2(-2.8f * f, 0.26f * hi), "valueIcon");
                addIcon("icons/Nut.png", Vec2(3.f * f, 0.26f * hi), "specialIcon");
                addIcon(catPicture, Vec2(3.4f * f, -0.275f * hi), "catIcon");
                break;
            case ShopConfig::BONUS_ENERGY:
                _innerLabel->setString("Beeren-Energie\nerweitert sich immer um\n+1       ");
                addIcon("icons/Berry.png", Vec2(0.7f * f, -0.25f * hi), "specialIcon", 1.2f);
                break;
            case ShopConfig::BONUS_TIME:
                _innerLabel->setString("    -Bonus: +5s\nfür richtige Antworten\nin Kategorie:    ");
                addIcon("icons/time_booster.png", Vec2(-2.8f * f, 0.26f * hi), "valueIcon");
                addIcon(catPicture, Vec2(3.4f * f, -0.275f * hi), "catIcon");
                break;
            case ShopConfig::BONUS_CATEGORY: {
                const std::string name = Utils::getCatString(static_cast<Categorys>(_quizCategory));
                _innerLabel->setString("Schaltet Kategorie\n" + name + "\nmit neuen Fragen frei");
                // Estimates half the width of the name line at half a font size per character,
                // plus two characters of room, and puts one icon on each side. Eight characters at
                // f = 30 give (4 + 2) × 15 = 90 to the left and right.
                const float x = (0.5f * static_cast<float>(name.size()) + 2.f) * 0.5f * f;
                addIcon(catPicture, Vec2(-x, -0.025f * hi), "catIcon");
                addIcon(catPicture, Vec2(x, -0.025f * hi), "valueIcon");
                break;
            }
            default: break;
        }
    }
    _innerBox->setVisible(true);
}

// Builds two avatars on the same spot: the preview wears the new look, the other keeps the old one
// and is drawn only into the snapshot. Either may be null, so later steps test them.
void ShopDialog::_initAvatars() {
    if (_previewAv) return;
    const float wd = getContentSize().width, hd = getContentSize().height;
    _previewAv = Avatar::createUserAvatar();
    _oldAvatar = Avatar::createUserAvatar();
    for (Avatar* avatar : {_previewAv, _oldAvatar}) {
        if (!avatar) continue;
        const float skeleton = avatar->getSkeletonHeight();
        // Makes the skeleton 0.75 of the dialog's height: height 400 and skeleton 600 give a scale
        // of 0.5.
        if (skeleton > 0.f) avatar->setScale(kAvatarHeight * hd / skeleton);
        avatar->setPosition(0.5f * wd, kAvatarY * hd);
        avatar->setVisible(false);
    }
    if (_previewAv) addChild(_previewAv, kPreviewZ, kPreviewAvatarName);
    if (_oldAvatar) addChild(_oldAvatar, kOldAvatarZ, kOldAvatarName);
}

void ShopDialog::_initBonusLine() {
    if (_bonusLabel) return;
    const float wd = getContentSize().width;
    const float side = kSquare * wd;
    _bonusIconSquare = Node::create();
    _catIconSquare = Node::create();
    for (Node* square : {_bonusIconSquare, _catIconSquare}) {
        square->setContentSize(Size(side, side));
        addChild(square, kSquareZ);
    }
    _bonusIconSquare->setPosition(kSquareInset * wd, kSquareInset * wd);
    // Mirrors the left square, counting from the lower-left corner: with wd = 400 the squares are
    // 40 wide and start at 20 and 340, which leaves 20 free on both sides.
    _catIconSquare->setPosition(wd - (kSquare + kSquareInset) * wd, kSquareInset * wd);
    _bonusLabel = Utils::createLabel("", kBonusFont * wd);
    _bonusLabel->setPosition(0.5f * wd, kSquareInset * wd + 0.4f * side);
    addChild(_bonusLabel, kBonusLabelZ, kBonusLabelName);
}

// Only prepares the line and leaves it hidden; _switchDisplay shows it with the avatar when
// _bonusLineSet is true.
void ShopDialog::_fillBonusLine() {
    for (Node* part : {static_cast<Node*>(_bonusIconSquare), static_cast<Node*>(_catIconSquare),
                       static_cast<Node*>(_bonusLabel)}) {
        part->setVisible(false);
    }
    // The old picture goes first, so an empty file name leaves an empty square.
    auto fill = [](Node* square, const std::string& file) {
        square->removeChildByName(Utils::kPictureName);
        if (file.empty()) return;
        Sprite* picture = Sprite::create(file);
        const float w = picture->getContentSize().width;
        picture->setScale(w > 0.f ? square->getContentSize().width / w : 1.f);
        picture->setPosition(0.5f * square->getContentSize().width, 0.5f * square->getContentSize().height);
        square->addChild(picture, 0, Utils::kPictureName);
    };
    const bool background = _category == kBackgroundCategory;
    std::string bonusIcon;
    if (background) bonusIcon = kFlowerPicture;
    else if (_bonusType == ShopConfig::BONUS_CLOTH) bonusIcon = "icons/cloth_bonus.png";
    else if (_bonusType == ShopConfig::BONUS_TIME) bonusIcon = "icons/Time_bonus.png";
    fill(_bonusIconSquare, bonusIcon);
    // Rewards and the crown belong to no quiz category and have no picture of one.
    std::string categoryIcon;
    if (background)
        categoryIcon = kFlowerPicture;
    else if (_quizCategory >= 0 && _quizCategory < kCategoryCount)
        categoryIcon = "categorys/" + Utils::intToString(_quizCategory) + ".png";
    fill(_catIconSquare, categoryIcon);
    // Leaves _bonusLineSet false for items without such a bonus, rewards for example. The line
    // then stays hidden, and _showCategorieProgress shows the hint in place of the board's
    // feedback.
    if (bonusIcon.empty() && _bonusType != ShopConfig::BONUS_CATEGORY) return;
    const std::string name = "\"" + Utils::getCatString(static_cast<Categorys>(_quizCategory)) + "\"";
    std::string text;
    if (background) text = _itemId == 39 ? "Hintergrund \"Wiese\"" : "Hintergrund \"Wald\"";
    else if (_bonusType == ShopConfig::BONUS_TIME) text = "+5s in " + name;
    else if (_bonusType == ShopConfig::BONUS_CATEGORY) text = "Kategorie " + name;
    else text = "+XP-Nüsse in " + name;
    _bonusLabel->setString(text);
    _bonusLineSet = true;
}

// Handles the press on the buy button: checks a reward, records the purchase, dresses the preview,
// then lets coins fly and starts the flip. The purchase is recorded before the animation, so the
// flips and timers that follow only show it.
void ShopDialog::startTwisting() {
    // The reward's flags, the payment and the item are one save.
    Storage::Batch purchase;
    vn::SoundEngine::play(kBuySound, false, 1.f);
    // Keeps the dialog from being closed in the middle of the animation; the paths that end early
    // unlock it again.
    if (_closeButton) _closeButton->lock(Shop::kScreenLockId);
    const bool owned = Storage::read(User::shopItemKey(_itemId), false);
    // On false the reward was still locked and _achievementItemPress has already closed the
    // dialog.
    if (_reward && !owned && !_achievementItemPress()) return;
    const int price = _reward ? 0 : _price;
    Shop* shop = _shop();
    // An owned item ends the condition before recordPurchase is called, so it is not recorded or
    // paid for twice.
    if (owned || !ShopItem::recordPurchase(_itemId, price, shop && shop->isFirstVisit())) {
        // Too few coins (or nothing left to buy): nothing is taken, the dialog just closes.
        if (_closeButton) _closeButton->unlock(Shop::kScreenLockId);
        close();
        return;
    }
    // Blocks a second press during coin flight and flips; the closeTwisted timer in _secondFlip
    // unlocks it.
    _buyButton->lock(Shop::kScreenLockId);
    if (_previewAv) {
        // The category picks the slot to change. The companion is a yes/no flag without an item
        // id, and a background matches no slot, so the avatar keeps its look.
        if (_category == Avatar::kHatKind) _previewAv->hat = _itemId;
        else if (_category == Avatar::kFaceKind) _previewAv->face = _itemId;
        else if (_category == Avatar::kBodyKind) _previewAv->body = _itemId;
        else if (_category == Avatar::kOtherKind) _previewAv->other = _itemId;
        else if (_category == Avatar::kCompanionKind) _previewAv->companion = true;
        _previewAv->reloadAvatar();
    }

    Navi* navi = shop ? shop->getNavi() : Navi::getNavi();
    _flyingCoins = flyingCoinsForPrice(price);
    Node* coins = navi ? navi->getCoinsNode() : nullptr;
    if (_flyingCoins > 0 && coins) {
        using namespace engine;
        vn::SoundEngine::play(kCoinsSound, false, 1.f);
        const Size coinSize = Utils::getScaledSizeOfNode(coins);
        // The coins change on their way from the size in the bar to 0.9 of the size on the button.
        const Size target = Utils::getScaledSizeOfNode(_coinIcon) * kEndCoinShare;
        Button* button = _buyButton;
        CallFunc* bump = CallFunc::create([button] {
            Utils::replaceAction(button, kBumpTag,
                                 Sequence::create(ScaleTo::create(kBumpUp, kBumpScale), ScaleTo::create(kBumpDown, 1.f)));
        });
        // With a coin flight the flip waits for its done callback; without one it starts directly
        // below.
        CallFunc* done = CallFunc::create([this] { _startFlip(); });
        Utils::getBezierMoney(this, worldCentre(coins), _buyButton->convertToWorldSpace(Vec2::ZERO), _flyingCoins, bump,
                              done, kCoinPicture, coinSize, kCoinFlightZ, 0.f, target);
    } else {
        _startFlip();
    }
    // Comes after recordPurchase, so the bar is refreshed from the state after payment.
    if (navi) navi->updateGUI();
}

// Decides whether a reward may be taken. While locked it opens the place where the missing duels
// or badges are earned, closes the dialog and returns false; otherwise it writes the reward's
// flags, plans the share card and returns true.
bool ShopDialog::_achievementItemPress() {
    Shop* shop = _shop();
    if (_locked) {
        if (shop) {
            if (_bonusType == ShopConfig::BONUS_QUEST) shop->showQuests();
            else shop->openMPPopup();
        }
        if (_closeButton) _closeButton->unlock(Shop::kScreenLockId);
        close();
        return false;
    }
    // The flags reach the file with the purchase's own save (the press's batch).
    if (_bonusType == ShopConfig::BONUS_DUEL && !Storage::read(Shop::kDuelShirtFetchedKey, false)) {
        if (shop) shop->unlockItems();
        Storage::write(Shop::kDuelShirtFetchedKey, true);
    } else if (Storage::read(Shop::kQuestTutorialKey, false)) {
        if (shop) shop->unlockItems();
        Storage::write(Shop::kQuestTutorialKey, false);
    }
    if (_bonusType == ShopConfig::BONUS_QUEST) {
        // One flag per threshold: a reward at 20 badges writes quest_buy_breakpoint_20.
        Storage::write("quest_buy_breakpoint_" + Utils::intToString(_threshold), true);
    }
    if (shop) {
        // Scheduled on the shop and not on the dialog, so that closing the dialog does not cancel
        // it. The running scene is looked up again when the time comes, because the player may
        // have left the shop meanwhile.
        shop->scheduleOnce(
            [](float) {
                if (auto* running = dynamic_cast<Shop*>(engine::Director::getInstance()->getRunningScene())) {
                    running->startShare();
                }
            },
            kShareDelay, "showShare");
    }
    return true;
}

// Starts the first full turn and, beside it, a sequence that waits for its end, shows the avatar
// for kPreviewStay and begins the second turn. The twist values arrive in updateTweenAction.
void ShopDialog::_startFlip() {
    using namespace engine;
    _runFlipAction(ActionTween::create(kFlipDuration, kTwistKey, 0.f, 360.f));
    // Sets the scale to exactly 1 after the turn, whatever value the last tween step left.
    _runFlipAction(Sequence::create(DelayTime::create(kFlipDuration), CallFunc::create([this] { setScale(1.f); }),
                                    DelayTime::create(kPreviewStay), CallFunc::create([this] { _secondFlip(); })));
    Shop* shop = _shop();
    if (!shop || !shop->isFirstVisit()) return;
    Node* bubble = shop->getChildByName(Shop::kGuideBubbleName);
    auto* guide = shop->getChildByName<Avatar>(Shop::kGuideAvatarName);
    if (bubble) bubble->setVisible(false);
    if (guide) {
        const Vec2 down(0.f, -0.3f * DISPLAY_HEIGHT);
        // The guide sinks out of the way, changes its clothes while it is down and comes back
        // after 0.5 + 2.5 + 0.5 = 3.5 s. Moving by the negated vector returns it to its starting
        // place.
        guide->runAction(Sequence::create(MoveBy::create(0.5f, down), DelayTime::create(2.5f), CallFunc::create([guide, bubble] {
                                              guide->reloadAvatar();
                                              if (bubble) bubble->setVisible(true);
                                          }),
                                          MoveBy::create(0.5f, -down)));
    }
}

void ShopDialog::_runFlipAction(engine::Action* action) {
    action->setTag(kFlipTag);
    runAction(action);
}

// Turns the card again, while a timer swaps the avatar for the category board. _switched is still
// true, so this turn does not run _switchDisplay a second time.
void ShopDialog::_secondFlip() {
    _runFlipAction(engine::ActionTween::create(kFlipDuration, kTwistKey, 0.f, 360.f));
    const int id = _itemId;
    // Passed on as showClose: after a bought item the player closes the dialog, after a reward it
    // closes by itself.
    const bool feedback = !_reward;
    scheduleOnce([this, id, feedback](float) { _showCategorieProgress(true, id, feedback); }, kShowCatsDelay, "showCats");
    scheduleOnce(
        [this](float) {
            _copyLookToOld();
            _buyButton->unlock(Shop::kScreenLockId);
        },
        kFlipDuration, "closeTwisted");
}

// Makes the look just shown the old one, so the next snapshot fades from it. Needs both avatars.
void ShopDialog::_copyLookToOld() {
    if (!_previewAv || !_oldAvatar) return;
    _oldAvatar->hat = _previewAv->hat;
    _oldAvatar->face = _previewAv->face;
    _oldAvatar->body = _previewAv->body;
    _oldAvatar->other = _previewAv->other;
    _oldAvatar->companion = _previewAv->companion;
    _oldAvatar->reloadAvatar();
    _previewAv->reloadAvatar();
}

// Turns the twist angle into a width: 0 gives 1, 90 gives 0.5, 180 gives 0, 270 gives 0.5 and 360
// gives 1 again.
void ShopDialog::updateTweenAction(float value, const std::string& key) {
    if (key == kScaleTweenKey) {
        setScale(value);
    } else if (key == kTwistKey) {
        if (value <= 180.f) {
            setScaleX(1.f - value / 180.f);
        } else {
            // The sides change at the first value above 180, when the card is almost a line and
            // the change cannot be seen; _switched keeps it to once per use.
            if (!_switched) _switchDisplay();
            setScaleX((value - 180.f) / 180.f);
        }
    }
}

// Replaces the description with the avatar. The snapshot with the old look lies above the preview
// and fades out, so the clothes seem to change.
void ShopDialog::_switchDisplay() {
    using namespace engine;
    _innerBox->setVisible(false);
    if (_itemIcon) _itemIcon->setVisible(false);
    _buyButton->setVisible(false);
    if (_previewAv) {
        _previewAv->reloadAvatar();
        _previewAv->setVisible(true);
        _previewAv->setDefaultState();
    }
    if (_oldAvatar) _oldAvatar->setDefaultState();
    if (_snapshot && _oldAvatar) {
        // Stops a fade still running from an earlier use, which would otherwise hide the snapshot
        // too early.
        _snapshot->stopAllActions();
        _snapshot->setVisible(true);
        _snapshot->setOpacity(255);
        // Without an interval this runs every frame, so the old avatar keeps moving while it
        // fades. The last step of the sequence below unschedules it.
        _snapshot->schedule([this](float) { _renderSnapshot(); }, kRenderKey);
        RenderTexture* snapshot = _snapshot.get();
        _snapshot->runAction(Sequence::create(DelayTime::create(kSnapshotWait), FadeOut::create(kSnapshotFade), Hide::create(),
                                              CallFunc::create([snapshot] { snapshot->unschedule(kRenderKey); })));
    }
    if (_bonusLineSet) {
        _bonusIconSquare->setVisible(true);
        _catIconSquare->setVisible(true);
        _bonusLabel->setVisible(true);
    }
    // Hidden until _showCategorieProgress brings it back or the dialog is closed.
    if (_closeButton) _closeButton->setVisible(false);
    _switched = true;
}

void ShopDialog::_renderSnapshot() {
    if (!_snapshot || !_oldAvatar || !_previewAv) return;
    // The snapshot's texture takes world pixels from its own lower-left
    // corner: the old look goes where the preview stands, seen from there.
    // The old look is drawn as the unflipped dialog shows it: the texture is
    // flipped with the dialog when it is shown.
    const float scaleX = getScaleX(), scaleY = getScaleY();
    // The conversions below need an unflipped dialog: near 180 degrees its width is almost 0 and
    // could not be inverted. The twist's scale is saved above and put back at the end.
    setScale(1.f);
    const Vec2 lowerLeft = _snapshot->convertToWorldSpace(Vec2::ZERO);
    const Vec2 previewWorld = convertToWorldSpace(_previewAv->getPosition());
    // With the preview at world (300, 200) and the texture's corner at (100, 50), the old look is
    // drawn at (200, 150).
    _oldAvatar->setPosition(convertToNodeSpace(previewWorld - lowerLeft));
    // Visible only for this one draw, so it does not also appear in the normal drawing of the
    // dialog.
    _oldAvatar->setVisible(true);
    // The clear colour is opaque and covers the preview at first; it is given in shares of 1, so
    // 234 becomes about 0.92.
    _snapshot->beginWithClear(kSnapshotClear.r / 255.f, kSnapshotClear.g / 255.f, kSnapshotClear.b / 255.f, 1.f);
    _snapshot->visit(_oldAvatar);
    _snapshot->end();
    _oldAvatar->setVisible(false);
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// Ends the avatar part and brings up the category board. feedback is false for a preview;
// showClose decides between the close button and closing by timer.
void ShopDialog::_showCategorieProgress(bool feedback, int id, bool showClose) {
    // The item was recorded, in one write with its price, when it was taken.
    if (_previewAv) _previewAv->setVisible(false);
    if (_oldAvatar) _oldAvatar->setVisible(false);
    for (Node* part : {static_cast<Node*>(_bonusIconSquare), static_cast<Node*>(_catIconSquare),
                       static_cast<Node*>(_bonusLabel)}) {
        if (part) part->setVisible(false);
    }
    if (!_categoryBoard) {
        _categoryBoard = CategoryProgress::create();
        if (_categoryBoard) addChild(_categoryBoard, kCategoryBoardZ, kCategoryBoardName);
    } else {
        // A board that already exists is rebuilt, so it can show the progress after this item.
        _categoryBoard->createView();
    }
    if (_categoryBoard) _categoryBoard->setVisible(true);
    if (feedback && _bonusLineSet && _category != kBackgroundCategory && _categoryBoard) {
        _categoryBoard->showFeedback(id);
    } else {
        _hintLabel->setVisible(true);
    }
    if (showClose) {
        if (_closeButton) {
            _closeButton->setVisible(true);
            _closeButton->unlock(Shop::kScreenLockId);
        }
    } else {
        // _destroyDialog cancels this timer by its key, so it cannot close the dialog during its
        // next use.
        scheduleOnce([this](float) { close(); }, kAutoCloseDelay, "closeDialog");
    }
}

// Dresses the preview to match what is stored for the item's slot: -1 means nothing is worn there
// and empties the slot, any other value puts on this dialog's item. The other slots stay as they
// are.
void ShopDialog::_dressPreview() {
    if (!_previewAv) return;
    auto worn = [this](const char* key) { return Storage::read(key, -1) == -1 ? -1 : _itemId; };
    if (_category == Avatar::kHatKind) _previewAv->hat = worn(Avatar::kHatKey);
    else if (_category == Avatar::kFaceKind) _previewAv->face = worn(Avatar::kFaceKey);
    else if (_category == Avatar::kBodyKind) _previewAv->body = worn(Avatar::kBodyKey);
    else if (_category == Avatar::kOtherKind) _previewAv->other = worn(Avatar::kOtherKey);
    else if (_category == Avatar::kCompanionKind) _previewAv->companion = Storage::read(Avatar::kCompanionKey, false);
}

// Opens the dialog for an owned item directly on the avatar side, and turns it to the board after
// a second. setItemId must have run before.
void ShopDialog::startAsPreview() {
    using namespace engine;
    _dressPreview();
    if (_previewAv) _previewAv->reloadAvatar();
    if (_oldAvatar) _oldAvatar->reloadAvatar();
    // Switched before the dialog starts, so _switched is already true when the later turn passes
    // 180 and the avatar side is not set up again.
    _switchDisplay();
    start();
    const int id = _itemId;
    _runFlipAction(Sequence::create(DelayTime::create(kPreviewFlipDelay),
                                    ActionTween::create(kFlipDuration, kTwistKey, 0.f, 360.f)));
    scheduleOnce(
        [this, id](float) {
            // The board comes up 1 + 0.25 s after the start, shortly into the turn. It hides both
            // avatars first, so copying the look afterwards is not seen. The timer has the same
            // key as after a purchase, so closing cancels either.
            _showCategorieProgress(false, id, true);
            _copyLookToOld();
        },
        kPreviewFlipDelay + kShowCatsDelay, "showCats");
}

// Hides the dialog and restores its description side, so that it can be used again for another
// item.
void ShopDialog::_destroyDialog() {
    setVisible(false);
    _innerBox->setVisible(true);
    if (_itemIcon) _itemIcon->setVisible(true);
    _buyButton->setVisible(true);
    if (_closeButton) _closeButton->setVisible(true);
    if (_previewAv) _previewAv->setVisible(false);
    _hintLabel->setVisible(false);
    // Without this a timer still pending would bring up the board or close the dialog during its
    // next use.
    unschedule("showCats");
    unschedule("closeTwisted");
    unschedule("closeDialog");
    stopAllActionsByTag(kFlipTag);
    // A flip stopped halfway leaves the card at any width.
    setScale(1.f);
    // Taken out of the member before it is called, so the callback may open the dialog again with
    // a callback of its own. The member is cleared by hand because a moved-from function has no
    // defined content.
    std::function<void()> callback = std::move(_closeCallback);
    _closeCallback = nullptr;
    const bool switched = _switched;
    _switched = false;
    if (Shop* shop = _shop()) {
        if (ScrollLayer* scroller = shop->getScrollLayer()) scroller->unlock();
    }
    if (Navi* navi = Navi::getNavi()) navi->setFaderVisible(false);
    // Runs last, after the state is reset, and only if the avatar side was shown. Closing the
    // dialog without taking or previewing the item does not call it.
    if (callback && switched) callback();
}
