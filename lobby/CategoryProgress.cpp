/*
 * Draws the quiz categories as two columns of plates and keeps the board's actions in step:
 * sliding in and out, the flying rating words, the popup and the purchase feedback. What a plate
 * shows is worked out from Storage and SHOP when createView builds it, so a change in either
 * appears only after another build. SHOP works as a cursor: selectItem moves it, and its fields
 * then describe that item, so every lookup here can change what they say. A tap runs from the
 * plate through categoryInfo to the one popup, and while that is visible the board counts as
 * moving and takes no second tap.
 */
#include "lobby/CategoryProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/CategoryPopup.h"
#include "lobby/Lobby.h"
#include "lobby/Shop.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const Vec2 kMiddle(0.5f, 0.5f);

constexpr const char* kLockedPicture = "categoryprogress/locked.png";
constexpr const char* kNewBadgePicture = "levelup/newshop.png";
constexpr const char* kProgressBgPicture = "categoryprogress/Progressbar_BG.png";
constexpr const char* kCountBadgePicture = "game/BG_Timer.png";
constexpr const char* kClothPicture = "categoryprogress/cloth.png";
constexpr const char* kClothInactivePicture = "categoryprogress/cloth_inactive.png";
constexpr const char* kTimePicture = "categoryprogress/time.png";
constexpr const char* kTimeInactivePicture = "categoryprogress/time_inactive.png";
constexpr const char* kGlowPicture = "game/glow.png";
constexpr const char* kLevelSignText = "Ab Stufe: ";

// Grid, as shares of the bar heights B (bottom) and T (top).
constexpr float kPlateShare = 0.8f;
constexpr float kShopPlateShare = 0.7f;
constexpr float kEdgeShare = 0.6f;
constexpr float kShopEdgeShare = 0.625f;
constexpr float kMarginShare = 0.2f;
constexpr float kShopMarginShare = 0.1f;
constexpr float kShopExtraMargin = 0.5f;
// Four rows have three steps between them, so the plate centres span 3 / 3.9, about 77 percent, of
// the free height; the rest is room for the plates' own halves and what hangs below them.
constexpr float kRowDivisor = 3.9f;
constexpr float kTopRowDrop = 0.575f;
constexpr float kShopTopRowDrop = 1.5f;
// Pulls the first and last plate of a column towards the middle by this share of a plate, so the
// columns bow instead of standing straight.
constexpr float kOuterPull = 0.7f;
constexpr float kFallbackBarShare = 0.125f;
constexpr int kRows = 4;

// Plate parts, as shares of the plate size.
constexpr int kSpriteZ = 5;
constexpr int kBadgeZ = 10;
constexpr int kIconZ = 9;
constexpr int kProgressBgZ = 1;
constexpr int kProgressNodeZ = 2;
constexpr float kNewBadgeAt = 0.9f;
constexpr float kLevelSignHeight = 0.4f;
constexpr float kLevelSignFont = 0.45f;
constexpr float kLevelSignMaxWidth = 1.2f;
// The pill of the level sign stretches between its round ends.
constexpr const char* kLevelSignPicture = "ui/BG_EnergyTimer.png";
const engine::Rect kLevelSignInsets{24.f, 0.f, 132.f, 48.f};
constexpr float kProgressBgShare = 1.25f;
constexpr float kCountBadgeHeight = 0.6f;
constexpr float kCountFontSmall = 0.45f;
constexpr float kCountFontLarge = 0.65f;
constexpr int kCountSmallAbove = 99;
constexpr float kIconShare = 0.5f;
// The icon is half a plate wide, so its inner edge lies 0.225 of the width from the middle. The
// two icons thus leave a gap of 0.45 widths, in which the count badge sits.
constexpr float kIconInset = 0.225f + 0.25f;
constexpr float kArcStart = 0.25f;
// Start and span add up to the full height: 0.25 + 0.75 = 1. The right span is twice the left one
// because it is multiplied by at most 0.5, giving the same 0.75. Change the three together, or the
// two halves of the arc no longer end at the same height.
constexpr float kArcLeftSpan = 0.75f;
constexpr float kArcRightSpan = 1.5f;
const Button::PressBehaviour kLobbyPress{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr};
const Button::PressBehaviour kShopPress{Button::PRESS_NONE, 0.1f, 1.f, nullptr};

// Explanation.
constexpr Utils::Pulse kFirstPlatePulse{.swell = 0.5f, .peak = 1.1f, .settle = 0.5f};
constexpr float kExplainDrop = 0.8f;
constexpr float kWordFont = 0.5f;
constexpr float kQuestionFont = 0.85f;
constexpr float kWordStagger = 0.1f;
constexpr float kWordGrowTime = 0.5f;
constexpr float kWordFlyTime = 0.6f;
// Shrinking starts 0.5 s into the flight and takes 0.1 s, so it ends together with the flight of
// 0.6 s, and the word vanishes on its plate.
constexpr float kWordShrinkAt = 0.5f;
constexpr float kWordShrinkTime = 0.1f;
constexpr float kWordGlobalZ = 2.f;

// Purchase feedback.
constexpr float kFeedbackPictureShare = 1.5f;
constexpr float kFeedbackRise = 1.5f;
constexpr float kFeedbackStartDelay = 0.2f;
constexpr float kFeedbackGrowTime = 0.7f;
constexpr float kFeedbackHold = 0.5f;
constexpr float kFeedbackFlyTime = 0.8f;
// The sum of the picture's steps: 0.2 + 0.7 + 0.5 + 0.8 = 2.2 s. The glow waits this long, so a
// change to any of the four must be carried over here, or it lights up before or after the
// arrival.
constexpr float kFeedbackTotal = 2.2f;
constexpr float kExplainTextDrop = 0.9f;
constexpr float kExplainTextFont = 2.5f;
// Equals start delay plus growing time (0.2 + 0.7), so the text appears when the picture has
// reached its full size.
constexpr float kExplainTextShow = 0.9f;
constexpr float kExplainTextStay = 2.6f;
constexpr float kGlowShare = 3.f;
constexpr float kGlowTurnTime = 4.f;
constexpr float kGlowTurn = 1260.f;
constexpr float kGlowPulse = 0.9f;
constexpr float kGlowPulseTime = 0.5f;
// Seven steps of 0.5 s and the shrinking of 0.4 s make 3.9 s, just inside the 4 s of the turn that
// runs beside them.
constexpr int kGlowPulseSteps = 7;
constexpr float kGlowShrinkTime = 0.4f;
constexpr int kFeedbackPictureZ = 30;

bool validCategory(int c) { return c >= 0 && c < kCategoryCount; }

std::string catKey(const char* prefix, int category) { return prefix + Utils::intToString(category); }

// Gives the picture a square box of the given side, anchored in its middle so that positions mean
// centres.
Node* fittedSquare(const std::string& file, float side) {
    return Utils::createNodeWithSprite(file, Size(side, side), kMiddle);
}

float trunc(float v) { return std::trunc(v); }

}  // namespace

// --- categories --------------------------------------------------------------------------

int CategoryProgress::getRight(int category) { return std::max(0, Storage::read(catKey(kRightPrefix, category), 0)); }

// Like getRight, reads a missing entry as 0 and lifts a negative one to 0, so the ratio and the
// count never see less than zero.
int CategoryProgress::getWrong(int category) { return std::max(0, Storage::read(catKey(kFalsePrefix, category), 0)); }

// Share of right answers from 0 to 1. The sum is made in 64 bits because two large int counters
// could overflow, and without answers the result is 0 instead of a division by zero.
float CategoryProgress::getRatio(int right, int wrong) {
    const long long total = static_cast<long long>(right) + wrong;
    if (total < 1) return 0.f;
    return static_cast<float>(static_cast<double>(right) / static_cast<double>(total));
}

// Tests the bounds from the top down, so the first match wins: 9 of 10 gives 90 > 80, the best
// rating, while 3 of 10 gives 30 > 30, which fails and drops to the lowest. No answers at all also
// end there; showExplanation replaces that word with a question mark.
CategoryProgress::Rating CategoryProgress::getRating(int right, int wrong) {
    // Each step needs a ratio above its bound (4 of 5 is "nussig"); whole
    // numbers, so a ratio of exactly a bound is never a rounding error off it.
    const long long r = std::max(0, right);
    const long long total = r + std::max(0, wrong);
    if (total >= 1 && 10 * r > 8 * total) return {"nusstastisch", {37, 158, 51}, "categoryprogress/Progress_green.png"};
    if (total >= 1 && 10 * r > 5 * total) return {"nussig", {73, 186, 217}, "categoryprogress/Progress_blue.png"};
    if (total >= 1 && 10 * r > 3 * total) return {"muffig", {218, 159, 21}, "categoryprogress/Progress_yellow.png"};
    return {"schwach", {152, 11, 43}, "categoryprogress/Progress_red.png"};
}

// Searches the ids upwards and returns the first match, or -1 without a shop or a match. It moves
// the SHOP selection as it goes, so a caller that was reading another item's fields has to select
// that item again.
int CategoryProgress::findItem(int bonusType, int category) {
    if (!SHOP) return -1;
    for (int id = 0; id < SHOP->count; ++id) {
        if (!SHOP->selectItem(id)) continue;
        if (SHOP->bonusType == bonusType && SHOP->quizCategory == category) return id;
    }
    return -1;
}

// A negative id counts as not owned, which lets callers pass the result of findItem straight in: a
// category without such an item simply reads as not bought.
bool CategoryProgress::isItemOwned(int id) {
    if (id < 0) return false;
    return Storage::read(User::shopItemKey(id), 0) != 0;
}

// CAT_ALLGEMEIN is open from the start; any other category opens by owning its hat, not by
// reaching a level.
bool CategoryProgress::isCategoryOpen(int category) {
    if (!validCategory(category)) return false;
    if (category == CAT_ALLGEMEIN) return true;
    return isItemOwned(findItem(ShopConfig::BONUS_CATEGORY, category));
}

// True only for a hat that could be bought now: it exists, is not owned yet and the player's level
// has reached its threshold. With a threshold of 5, level 5 is enough. The check for hat < 0 comes
// first because it also covers a null SHOP, which the later parts would dereference.
bool CategoryProgress::isCategoryAvailable(int category) {
    if (!validCategory(category)) return false;
    const int hat = findItem(ShopConfig::BONUS_CATEGORY, category);
    if (hat < 0 || isItemOwned(hat) || !SHOP->selectItem(hat)) return false;
    return User::getLevel() >= SHOP->unlockThreshold;
}

// --- building ---------------------------------------------------------------------------

CategoryProgress* CategoryProgress::create() { return engine::createAutoreleased<CategoryProgress>(); }

bool CategoryProgress::init() {
    if (!Node::init()) return false;
    _isActive = false;
    _isMoving = false;
    // The popup is made once and stays a child of the board; createView removes plates but leaves
    // it alone. It starts hidden, and isPopupOpen relies on exactly that visibility.
    _popup = CategoryPopup::create();
    if (_popup) {
        // Placeholder size for when the running scene is not a Lobby with bars. With them the
        // dialog fills the space between the bars: on a display 1000 high with bars of 150 and 100
        // it is 750 high and centred at 150 + 375 = 525.
        Size size(100.f, 100.f);
        float y = 0.5f * DISPLAY_HEIGHT;
        auto* lobby = dynamic_cast<Lobby*>(engine::Director::getInstance()->getRunningScene());
        if (lobby && lobby->getNavi()) {
            const float bottom = lobby->getNavi()->getBotHeight();
            const float top = lobby->getNavi()->getTopHeight();
            size = Size(DISPLAY_WIDTH, DISPLAY_HEIGHT - bottom - top);
            y = bottom + 0.5f * size.height;
        }
        _popup->setPosition(0.5f * DISPLAY_WIDTH, y);
        _popup->setDialogSize(size);
        _popup->setVisible(false);
        _popup->setBoard(this);
        addChild(_popup, kPopupZ, kPopupName);
    }
    setContentSize(Size(DISPLAY_WIDTH, DISPLAY_HEIGHT));
    createView();
    return true;
}

// Besides the heights this sets _isShopView, so createView must call it before choosing its
// measures. One missing or zero height is enough to replace both by the default; the result tells
// whether real bars were found.
bool CategoryProgress::_barHeights(float& bottom, float& top) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    Navi* navi = nullptr;
    _isShopView = false;
    if (auto* lobby = dynamic_cast<Lobby*>(scene)) {
        navi = lobby->getNavi();
    } else if (dynamic_cast<Shop*>(scene)) {
        _isShopView = true;
        navi = scene->getChildByName<Navi>(Navi::kNaviName);
    }
    bottom = navi ? navi->getBotHeight() : 0.f;
    top = navi ? navi->getTopHeight() : 0.f;
    if (bottom > 0.f && top > 0.f) return true;
    // Without bars (a test scene, a scene being replaced) the board still
    // needs plates of a sensible size.
    VQ_WARN("CategoryProgress: no bars in the running scene; using default bar heights");
    bottom = kFallbackBarShare * DISPLAY_HEIGHT;
    top = kFallbackBarShare * DISPLAY_HEIGHT;
    return false;
}

void CategoryProgress::createView() { createView(false); }

// Rebuilds the plates from the current purchases and answers. In the lobby they start half a
// display outside, ready for slideIn; keepInPlace puts them at their final places instead, for a
// rebuild while the board is already in view. In the shop they are always placed directly,
// whatever the flag says.
void CategoryProgress::createView(bool keepInPlace) {
    // Removing a plate takes along everything attached to it, including a glow that is still
    // playing.
    for (Button* plate : _plates) plate->removeFromParent();
    _plates.clear();
    _partNames = {kClothActiveName, kClothInactiveName, kTimeActiveName, kTimeInactiveName,
                  kPlateName,       kProgressNodeName,  kProgressBgName};
    // In the shop the purchase text has no end of its own, so this is where it goes away.
    removeChildByName(kExplainTextName);

    float b = 0.f;
    float t = 0.f;
    _barHeights(b, t);
    const bool shop = _isShopView;
    _plateSize = (shop ? kShopPlateShare : kPlateShare) * b;
    const float edgeX = trunc((shop ? kShopEdgeShare : kEdgeShare) * b);
    const float margin = shop ? kShopMarginShare * t : kMarginShare * b;
    float freeHeight = DISPLAY_HEIGHT - (t + b) - 2.f * margin;
    if (shop) freeHeight -= kShopExtraMargin * margin;
    const float rowStep = freeHeight / kRowDivisor;
    float topY = DISPLAY_HEIGHT - (t + margin) - kTopRowDrop * _plateSize;
    if (shop) topY -= kShopTopRowDrop * _plateSize;
    topY = trunc(topY);

    for (int c = 0; c < kCategoryCount; ++c) {
        Button* plate = _createPlate(c);
        if (!plate) continue;
        // Categories 0 to 3 fill the left column from the top and 4 to 7 the right one; category
        // 5, for example, lands in row 1 on the right.
        const int row = c % kRows;
        float x = c < kRows ? edgeX : DISPLAY_WIDTH - edgeX;
        if (c == 0 || c == 3) x = edgeX + kOuterPull * _plateSize;
        if (c == 4 || c == 7) x = DISPLAY_WIDTH - edgeX - kOuterPull * _plateSize;
        x = trunc(x);
        const float y = trunc(topY - row * rowStep);
        // Shifts a plate outwards by the same half display that _movePlates later brings back. On
        // a display 800 wide a plate meant for x = 100 starts at -300, and 400 inwards puts it at
        // 100. The shift keeps it on its own side of the middle, which _movePlates uses to tell
        // the columns apart.
        if (!shop && !keepInPlace) x += x < 0.5f * DISPLAY_WIDTH ? -0.5f * DISPLAY_WIDTH : 0.5f * DISPLAY_WIDTH;
        plate->setPosition(x, y);
        // Upper rows are drawn last: their badges hang down onto the plate below.
        addChild(plate, kRows - 1 - row, kPlatePrefix + Utils::intToString(c));
        // The other methods use the category number as index into _plates, so the order of pushing
        // has to stay the order of the categories.
        _plates.push_back(plate);
    }
}

// Builds one of three looks: available but not bought (category picture and badge), locked (lock
// and level sign), or open (arc, answer count and bonus icons). The parts get names because
// showFeedback finds them by name later.
Button* CategoryProgress::_createPlate(int c) {
    const float w = _plateSize;
    const float h = _plateSize;
    const bool open = isCategoryOpen(c);
    const bool available = isCategoryAvailable(c);
    const std::string picture = open || available ? "categorys/" + Utils::intToString(c) + ".png" : kLockedPicture;
    Node* content = Utils::createNodeWithSprite(picture, Size(w, h), kMiddle);
    content->setContentSize(Size(w, h));
    if (Node* sprite = content->getChildByName(kSpriteName)) {
        sprite->setPosition(0.5f * w, 0.5f * h);
        // Places the picture above the progress ring (z 1 and 2) and below the icons and badges (z
        // 9 and 10).
        sprite->setLocalZOrder(kSpriteZ);
    }

    const int hat = findItem(ShopConfig::BONUS_CATEGORY, c);
    // Stays 0 if the shop has no hat for the category. The item is selected again before its
    // threshold is read, because the lookups above have moved the selection.
    int hatLevel = 0;
    if (hat >= 0 && SHOP->selectItem(hat)) hatLevel = SHOP->unlockThreshold;

    if (!open && available) {
        Node* badge = fittedSquare(kNewBadgePicture, h);
        badge->setPosition(kNewBadgeAt * w, kNewBadgeAt * h);
        content->addChild(badge, kBadgeZ, kNewBadgeName);
    } else if (!open) {
        // A small sign where open plates show their count, so the lock stays in sight.
        const float signHeight = kLevelSignHeight * h;
        engine::Label* label = Utils::createLabel(kLevelSignText + Utils::intToString(hatLevel), kLevelSignFont * signHeight);
        // The text is narrowed before it is measured, since the width of the sign follows from it:
        // label width plus one sign height, which leaves half a height free at either end.
        Utils::fitLabelWidth(label, kLevelSignMaxWidth * w);
        const Size signSize(label->getContentSize().width + signHeight, signHeight);
        Node* sign = Node::create();
        sign->setAnchorPoint(kMiddle);
        sign->setContentSize(signSize);
        engine::Scale9Sprite* pill = engine::Scale9Sprite::create(kLevelSignPicture, kLevelSignInsets);
        // The pill is scaled to the sign's height, and its content width is divided by that scale
        // to make up for it. For a picture 48 high and a sign 24 high and 100 wide, the scale is
        // 0.5 and the content width 200, which shows as 100.
        pill->setScale(signHeight / pill->getOriginalSize().height);
        pill->setContentSize(Size(signSize.width / pill->getScale(), pill->getOriginalSize().height));
        pill->setPosition(0.5f * signSize.width, 0.5f * signSize.height);
        sign->addChild(pill, 0, kSpriteName);
        label->setPosition(0.5f * signSize.width, 0.5f * signSize.height);
        sign->addChild(label, 1, kLabelName);
        sign->setPosition(0.5f * w, 0.f);
        // The sign carries the same name as the count badge of an open plate, so code that hides
        // or shows parts by name handles both.
        content->addChild(sign, kBadgeZ, kPlateName);
    } else {
        const int right = getRight(c);
        const int wrong = getWrong(c);
        // At 1.25 plate widths the ring reaches an eighth of a width beyond the plate on either
        // side, so it stays visible around the picture.
        Node* bg = fittedSquare(kProgressBgPicture, kProgressBgShare * w);
        bg->setPosition(0.5f * w, 0.5f * h);
        content->addChild(bg, kProgressBgZ, kProgressBgName);
        Node* progress = Node::create();
        progress->setAnchorPoint(kMiddle);
        progress->setContentSize(bg->getContentSize());
        progress->setPosition(0.5f * w, 0.5f * h);
        content->addChild(progress, kProgressNodeZ, kProgressNodeName);
        _addArc(progress, getRatio(right, wrong), getRating(right, wrong).arcPicture, bg->getContentSize());

        Node* badge = Utils::createNodeWithSprite(kCountBadgePicture, Size(0.f, kCountBadgeHeight * h), kMiddle);
        badge->setPosition(0.5f * w, 0.f);
        const int count = right + wrong;
        const float badgeHeight = badge->getContentSize().height;
        engine::Label* label = Utils::createLabel(
            Utils::intToString(count), badgeHeight * (count > kCountSmallAbove ? kCountFontSmall : kCountFontLarge));
        label->setPosition(0.5f * badge->getContentSize().width, 0.5f * badgeHeight);
        badge->addChild(label, kBadgeZ, kLabelName);
        content->addChild(badge, kBadgeZ, kPlateName);
    }

    const bool clothOwned = isItemOwned(findItem(ShopConfig::BONUS_CLOTH, c));
    const bool timeOwned = isItemOwned(findItem(ShopConfig::BONUS_TIME, c));
    struct IconSpec {
        const char* picture;
        const char* name;
        float x;
        bool visible;
    };
    // The active and inactive icon of a bonus share one place, and on an open plate exactly one of
    // them is visible. All four are created on locked plates too, only hidden, so showFeedback can
    // switch between them without building anything.
    const IconSpec icons[] = {
        {kClothPicture, kClothActiveName, 0.5f * w - kIconInset * w, open && clothOwned},
        {kClothInactivePicture, kClothInactiveName, 0.5f * w - kIconInset * w, open && !clothOwned},
        {kTimePicture, kTimeActiveName, 0.5f * w + kIconInset * w, open && timeOwned},
        {kTimeInactivePicture, kTimeInactiveName, 0.5f * w + kIconInset * w, open && !timeOwned},
    };
    for (const IconSpec& spec : icons) {
        Node* icon = fittedSquare(spec.picture, kIconShare * w);
        icon->setPosition(spec.x, 0.f);
        icon->setVisible(spec.visible);
        content->addChild(icon, kIconZ, spec.name);
    }

    // In the shop the plates are only a display: no callback and no press effect.
    if (_isShopView) return Button::create(nullptr, content, kShopPress, kTouchPriority);
    const auto category = static_cast<Categorys>(c);
    return Button::create(
        [this, category] {
            // Any tap ends the hint on the first plate, whichever plate was hit, and even if
            // categoryInfo then refuses because the board is moving.
            if (!_plates.empty()) Utils::stopPulse(_plates[0], kPulseTag);
            categoryInfo(category);
        },
        content, kLobbyPress, kTouchPriority);
}

// Shows a part of the ring picture through two windows, one for each half. The left window grows
// upwards from a quarter of the height until the ratio is 0.5; beyond that the right one grows
// downwards from the top. The lowest quarter stays empty. At 0.2 the left window reaches 0.25 +
// 0.75 * 0.4 = 0.55 of the height; at 0.8 the left is full and the right covers everything above 1
// - 1.5 * 0.3 = 0.55.
void CategoryProgress::_addArc(Node* progress, float ratio, const std::string& picture, const Size& size) {
    const float W = size.width;
    const float H = size.height;
    const float r = std::clamp(ratio, 0.f, 1.f);
    auto addHalf = [&](const Vec2& from, const Vec2& to) {
        engine::DrawNode* stencil = engine::DrawNode::create();
        stencil->drawSolidRect(from, to, engine::Color4F(1.f, 1.f, 1.f, 1.f));
        engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
        clip->setContentSize(size);
        // Both windows hold a full copy of the picture at the same place, so the two visible
        // pieces join without a seam at the middle.
        Node* arc = Utils::createNodeWithSprite(picture, Size(W, 0.f), kMiddle);
        arc->setPosition(0.5f * W, 0.5f * H);
        clip->addChild(arc);
        progress->addChild(clip);
    };
    const float f = r < 0.5f ? 2.f * r : 1.f;
    addHalf(Vec2(0.f, kArcStart * H), Vec2(0.5f * W, kArcStart * H + kArcLeftSpan * H * f));
    if (r >= 0.5f) addHalf(Vec2(0.5f * W, H - kArcRightSpan * H * (r - 0.5f)), Vec2(W, H));
}

// Null for a number that is no category or has no plate, so callers have to check the result.
Node* CategoryProgress::getPlateContent(int category) const {
    if (!validCategory(category) || static_cast<size_t>(category) >= _plates.size()) return nullptr;
    return _plates[static_cast<size_t>(category)]->getContent();
}

// --- sliding ----------------------------------------------------------------------------

void CategoryProgress::_movePlates(bool inwards) {
    const float half = 0.5f * DISPLAY_WIDTH;
    // The side is read from the current position, which works before and after a slide because
    // plates never cross the middle. The shift is relative, so inward and outward slides have to
    // alternate; two in the same direction would add up.
    for (Button* plate : _plates) {
        const bool left = plate->getPositionX() < half;
        const float dx = (left == inwards) ? half : -half;
        plate->runAction(engine::MoveBy::create(kSlideTime, Vec2(dx, 0.f)));
    }
}

// Marks the board active and moving at once, although the plates set off only after kSlideDelay;
// taps are refused in between. The explanation is timed from the start of the slide, the end of
// the moving state from this call.
void CategoryProgress::slideIn() {
    _isActive = true;
    _isMoving = true;
    scheduleOnce(
        [this](float) {
            _movePlates(true);
            scheduleOnce([this](float) { showExplanation(); }, kExplanationDelay, kExplanationScheduleKey);
        },
        kSlideDelay, kMovingInKey);
    scheduleOnce([this](float) { _isMoving = false; }, kMovingInTime, kMovingResetKey);
}

void CategoryProgress::slideOut() {
    // Takes away words still in flight and cancels an explanation that is waiting, since both aim
    // at plates that are about to leave.
    for (int c = 0; c < kCategoryCount; ++c) removeChildByName(kInfoLabelPrefix + Utils::intToString(c));
    unschedule(kExplanationScheduleKey);
    _isActive = false;
    _isMoving = true;
    _movePlates(false);
    scheduleOnce([this](float) { _isMoving = false; }, kSlideTime, kMovingResetKey);
}

bool CategoryProgress::isPopupOpen() const { return _popup && _popup->isVisible(); }

bool CategoryProgress::isActive() const { return _isActive || isPopupOpen(); }

// An open popup counts as movement, so categoryInfo cannot open a second category over the first,
// and callers that wait for the board to rest also wait for the popup.
bool CategoryProgress::isMoving() const { return _isMoving || isPopupOpen(); }

void CategoryProgress::closePopup() {
    // Does nothing while the popup's close button holds a lock, for instance while coins are
    // flying.
    if (_popup && _popup->isCloseAble()) _popup->close();
}

void CategoryProgress::categoryInfo(Categorys c) {
    if (isMoving() || !_popup) return;
    if (!validCategory(c)) {
        VQ_WARN("CategoryProgress: no plate for category %d", static_cast<int>(c));
        return;
    }
    // The rating words have a global z order of their own, so they are removed before the dialog
    // appears. The popup is then filled first and started second, so that it opens with the new
    // category's content.
    for (int i = 0; i < kCategoryCount; ++i) removeChildByName(kInfoLabelPrefix + Utils::intToString(i));
    _popup->setItemCategory(c);
    _popup->start();
}

// --- explanation -------------------------------------------------------------------------

void CategoryProgress::showExplanation() {
    // Plates 0 and 3 and one plate for each word are read below without further checks, so an
    // incomplete board shows no explanation.
    if (_plates.size() < static_cast<size_t>(kCategoryCount)) return;
    // The stored flag limits the pulse to the first explanation ever shown; the words fly every
    // time.
    if (!Storage::read(kExplanationKey, false)) {
        Utils::startPulse(_plates[0], kFirstPlatePulse, kPulseTag);
        Storage::write(kExplanationKey, true);
    }
    const float y0 = _plates[0]->getPositionY();
    const float y3 = _plates[3]->getPositionY();
    // Halfway between the first and last row, then 0.8 of a plate lower.
    const Vec2 centre(0.5f * DISPLAY_WIDTH, y3 + 0.5f * (y0 - y3) - kExplainDrop * _plateSize);
    const int popupZ = _popup ? _popup->getLocalZOrder() : kPopupZ;
    for (int c = 0; c < kCategoryCount; ++c) {
        const std::string name = kInfoLabelPrefix + Utils::intToString(c);
        removeChildByName(name);
        const int right = getRight(c);
        const int wrong = getWrong(c);
        // A ratio of 0 shows the question mark, so a category with only wrong answers looks the
        // same here as one never played.
        const bool unknown = getRatio(right, wrong) <= 0.f;
        const Rating rating = getRating(right, wrong);
        engine::Label* label =
            Utils::createLabel(unknown ? "?" : rating.word, (unknown ? kQuestionFont : kWordFont) * _plateSize);
        const engine::Color3B colour = unknown ? engine::Color3B(255, 255, 255) : rating.color;
        label->setColor(colour);
        // A ring that stands apart from the word, which flies over the sky, the forest and the squirrel.
        Utils::outlineLabel(label);
        const int r1 = engine::Random::randomInt(0, 200);
        const int r2 = engine::Random::randomInt(0, 200);
        // Scatters the words by up to one plate size either way: a random 150 becomes (150 - 100)
        // / 100, half a plate to the right or up.
        label->setPosition(centre.x + _plateSize * (r1 - 100) / 100.f, centre.y + _plateSize * (r2 - 100) / 100.f);
        label->setScale(0.f);
        label->setGlobalZOrder(kWordGlobalZ);
        addChild(label, popupZ - 1, name);
        const Vec2 target = _plates[static_cast<size_t>(c)]->getPosition();
        // The words start 0.1 s apart, grow in place and then fly. The eighth, with c = 7, is gone
        // after 0.7 + 0.5 + 0.6 = 1.8 s. The target was read once, so a word does not follow a
        // plate that moves meanwhile.
        label->runAction(engine::Sequence::create(
            engine::DelayTime::create(kWordStagger * c), engine::ScaleTo::create(kWordGrowTime, 1.f),
            engine::Spawn::create(engine::EaseExponentialIn::create(engine::MoveTo::create(kWordFlyTime, target)),
                                  engine::Sequence::create(engine::DelayTime::create(kWordShrinkAt),
                                                           engine::ScaleTo::create(kWordShrinkTime, 0.f))),
            engine::RemoveSelf::create()));
    }
}

// --- purchase feedback ---------------------------------------------------------------------

void CategoryProgress::_setParts(Button* plate, bool visible) {
    Node* content = plate ? plate->getContent() : nullptr;
    if (!content) return;
    // All listed parts get the same flag, active and inactive icons alike. Names the plate does
    // not have are skipped, as its parts depend on its look.
    for (const std::string& name : _partNames) {
        if (Node* part = content->getChildByName(name)) part->setVisible(visible);
    }
}

// Plays a purchase on the board: the item's picture grows, flies to its plate or bonus icon and
// switches that to the bought state, followed by a glow. Items with another kind of bonus are
// ignored. The plates must already stand at their final places, because start and target are read
// once here. At least three are needed, as the start height comes from plate 2.
void CategoryProgress::showFeedback(int itemId) {
    if (!SHOP || !SHOP->selectItem(itemId)) return;
    const int type = SHOP->bonusType;
    const int q = SHOP->quizCategory;
    if (type != ShopConfig::BONUS_CLOTH && type != ShopConfig::BONUS_TIME && type != ShopConfig::BONUS_CATEGORY) return;
    // Only the eight categories have plates.
    if (!validCategory(q) || static_cast<size_t>(q) >= _plates.size() || _plates.size() < 3) return;

    Button* plate = _plates[static_cast<size_t>(q)];
    Node* content = plate->getContent();
    const Size plateSize = content->getContentSize();
    const bool hat = type == ShopConfig::BONUS_CATEGORY;
    const char* inactiveName = type == ShopConfig::BONUS_CLOTH ? kClothInactiveName : kTimeInactiveName;
    const char* activeName = type == ShopConfig::BONUS_CLOTH ? kClothActiveName : kTimeActiveName;
    Node* inactive = hat ? nullptr : content->getChildByName(inactiveName);
    Node* active = hat ? nullptr : content->getChildByName(activeName);

    // The parts a hat's arrival brings back: as the fresh plate shows them.
    std::vector<std::pair<engine::RefPtr<Node>, bool>> hidden;
    if (hat) {
        for (const std::string& name : _partNames) {
            if (Node* part = content->getChildByName(name)) {
                // Remembers whether a part was visible before hiding it, so that the arrival
                // restores the mix and does not show both versions of an icon. The RefPtr keeps
                // the part alive if the board is rebuilt during the flight; the arrival then only
                // touches the detached old part.
                hidden.emplace_back(engine::RefPtr<Node>(part), part->isVisible());
                part->setVisible(false);
            }
        }
    } else {
        // Puts the icon back to its state before the purchase, even if the plate was built with
        // the item already owned, so the change becomes visible on arrival.
        if (inactive) inactive->setVisible(true);
        if (active) active->setVisible(false);
    }

    // Plates sit directly on the board with their content centred on their
    // origin, so the target follows from positions alone (also inside a
    // dialog that is scaled while it pops in).
    Vec2 target = plate->getPosition();
    Size targetSize = plateSize;
    if (!hat && inactive) {
        // The icon's position counts from the plate's lower left corner, hence the half plate
        // subtracted. For a plate of size 100 at (200, 300) the cloth icon at (2.5, 0) gives the
        // target (152.5, 250).
        target = target + inactive->getPosition() - Vec2(0.5f * plateSize.width, 0.5f * plateSize.height);
        targetSize = inactive->getContentSize();
    }

    const std::string picture = "items/item_" + Utils::intToString(itemId) + ".png";
    Node* item = Utils::createNodeWithSprite(
        picture, Size(kFeedbackPictureShare * plateSize.width, kFeedbackPictureShare * plateSize.height), kMiddle);
    const Button* plate2 = _plates[2];
    const Vec2 start(0.5f * getContentSize().width,
                     plate2->getPositionY() + kFeedbackRise * plate2->getContent()->getContentSize().height);
    item->setPosition(start);
    item->setScale(0.f);
    addChild(item, kFeedbackPictureZ, kFeedbackPictureName);

    engine::RefPtr<Node> inactivePtr(inactive);
    engine::RefPtr<Node> activePtr(active);
    // Runs when the picture has shrunk to nothing at the target, so the parts seem to replace it.
    auto arrival = engine::CallFunc::create([hat, hidden, inactivePtr, activePtr] {
        if (hat) {
            for (const auto& [part, visible] : hidden) part->setVisible(visible);
            return;
        }
        if (inactivePtr) inactivePtr->setVisible(false);
        if (activePtr) activePtr->setVisible(true);
    });
    item->runAction(engine::Sequence::create(
        engine::DelayTime::create(kFeedbackStartDelay),
        engine::EaseCubicOut::create(engine::ScaleTo::create(kFeedbackGrowTime, 1.f)),
        engine::DelayTime::create(kFeedbackHold),
        engine::Spawn::create(engine::EaseCubicIn::create(engine::MoveTo::create(kFeedbackFlyTime, target)),
                              engine::EaseCubicIn::create(engine::ScaleTo::create(kFeedbackFlyTime, 0.f))),
        arrival, engine::RemoveSelf::create()));

    const std::string name = "\"" + Utils::getCatString(static_cast<Categorys>(q)) + "\"";
    std::string text = "\n" + name;
    if (type == ShopConfig::BONUS_CLOTH) text = "+ 5 Nüsse in\n" + name;
    if (type == ShopConfig::BONUS_TIME) text = "+ 5s in\n" + name;
    engine::Label* explain = Utils::createLabel(text, plateSize.width / kExplainTextFont);
    // Below the picture, which waits there before it flies (closer, the picture hid the text).
    explain->setPosition(start.x, start.y - 0.5f * item->getContentSize().height -
                                      (kExplainTextDrop - 0.5f) * explain->getContentSize().height);
    explain->setVisible(false);
    addChild(explain, kFeedbackPictureZ - 1, kExplainTextName);
    // The shop keeps the text until the next createView; in the lobby it removes itself after 0.9
    // + 2.6 = 3.5 s.
    if (_isShopView) {
        explain->runAction(engine::Sequence::create(engine::DelayTime::create(kExplainTextShow), engine::Show::create()));
    } else {
        explain->runAction(engine::Sequence::create(engine::DelayTime::create(kExplainTextShow), engine::Show::create(),
                                                    engine::DelayTime::create(kExplainTextStay),
                                                    engine::RemoveSelf::create()));
    }

    // A hat glows behind the whole plate, a bonus behind its active icon. As a child of that icon
    // the glow stays hidden until the arrival shows the icon. Without an icon only the glow is
    // dropped; picture and text are already running.
    Node* glowParent = hat ? static_cast<Node*>(plate) : active;
    if (!glowParent) return;
    Node* glow = Utils::createNodeWithSprite(
        kGlowPicture, Size(kGlowShare * targetSize.width, kGlowShare * targetSize.height), kMiddle);
    glow->setVisible(false);
    if (hat) {
        // The plate's origin is the middle of its content, while an icon's coordinates start at
        // its corner, so there the middle is half its size.
        glow->setPosition(Vec2::ZERO);
    } else {
        glow->setPosition(0.5f * active->getContentSize().width, 0.5f * active->getContentSize().height);
    }
    glowParent->addChild(glow, -1);
    std::vector<engine::FiniteTimeAction*> pulse;
    for (int i = 0; i < kGlowPulseSteps; ++i) {
        // Factors 0.9 and 1 / 0.9 alternate, so every second step returns to the full size. After
        // the seventh the glow stands at 0.9 and shrinks to 0 from there.
        pulse.push_back(engine::ScaleBy::create(kGlowPulseTime, i % 2 == 0 ? kGlowPulse : 1.f / kGlowPulse));
    }
    pulse.push_back(engine::ScaleTo::create(kGlowShrinkTime, 0.f));
    glow->runAction(engine::Sequence::create(
        engine::DelayTime::create(kFeedbackTotal), engine::Show::create(),
        engine::Spawn::create(engine::EaseBackIn::create(engine::RotateBy::create(kGlowTurnTime, kGlowTurn)),
                              engine::Sequence::create(pulse)),
        engine::RemoveSelf::create()));
}
