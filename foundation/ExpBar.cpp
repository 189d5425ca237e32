/*
 * Draws the experience bar with its level and nut badges, animates gains, and slides in a preview
 * of what the next level brings. A count reaches the screen through setXp, which turns it into a
 * fraction and has _drawStencil redraw the rectangle through which the fill shows. updateXP runs a
 * tween whose steps come back through updateTweenAction into setXp, while doActiveAnimation makes
 * the fill glow and scroll. Scaling goes through _layout, which sizes and places the parts one by
 * one and needs everything from _buildBar to exist. The preview is built hidden, placed by onEnter
 * and toggled by touches, with _active telling whether it is out and _actionRunning holding off
 * touches while it slides.
 */
#include "foundation/ExpBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/NaviHost.h"
#include "foundation/ShopConfig.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

// Layout shares.
constexpr float kBackgroundMaxHeightShare = 0.08f;  // of DISPLAY_HEIGHT
constexpr float kFrameDropShare = 0.45f;            // frame centre below the bar's middle, of its height
constexpr float kBadgeInsetWide = 0.015f;           // of the frame's width
constexpr float kBadgeInset = 0.01f;
constexpr float kStencilInsetShare = 0.405f;        // of the level badge's width
constexpr float kLevelFontShare = 0.6f;             // of the frame's height
constexpr float kLevelLabelHeightShare = 0.475f;
constexpr int kSmallLabelLevel = 10;
constexpr float kSmallLabelScale = 0.75f;
// A current value of exactly this is drawn one point further (kept from the
// original bar so screens match what players know).
constexpr float kOffByOneValue = 21.f;

// Gain animation and glow.
constexpr float kUpdateEndSlack = 0.01f;
constexpr float kFullBarGlowSeconds = 1200.f;
constexpr float kGlowHalfPeriod = 0.4f;
// Signed, because the second half of each pulse hands the negated value to TintBy.
constexpr int16_t kGlowTint = 65;
constexpr float kScrollPeriod = 2.5f;  // seconds for one fill width

// Preview.
constexpr float kBannerFontShare = 0.6f;     // of the banner's height
constexpr float kBannerNutShare = 0.6f;      // nut height, of the banner's height
constexpr float kBannerNutGapShare = 0.35f;  // gap label-nut, of the nut width
constexpr float kRewardIconShare = 0.8f;     // energy and coin, of the panel's size
constexpr float kRewardItemFactor = 1.3f;    // items, of the icon box width
constexpr float kRewardRowMaxShare = 0.95f;  // of the panel width
constexpr float kBannerDropShare = 0.6f;     // banner centre below the top bar, of its height
constexpr float kOpenFadeTime = 0.39f;
constexpr float kCloseFadeTime = 0.255f;
constexpr float kSecondPanelDelay = 0.255f;
constexpr float kPreviewTotalTime = 0.6f;

/// A picture container at the picture's own size.
Node* naturalPicture(const std::string& file) {
    engine::Sprite* probe = engine::Sprite::create(file);
    return Utils::createNodeWithSprite(file, probe->getContentSize(), Vec2::ANCHOR_MIDDLE);
}

}  // namespace

ExpBar* ExpBar::create() { return engine::createAutoreleased<ExpBar>(); }

ExpBar::~ExpBar() = default;

// The order of the last three calls matters: _layout reads the sizes of the frame, badges and
// fill, so it has to follow _buildBar.
bool ExpBar::init() {
    if (!Node::init()) return false;
    _level = 0;
    _current = 0.f;
    _max = 0.f;
    _updateStart = 0.f;
    _updateDelta = 0.f;
    _previewEnabled = false;
    _active = false;
    _actionRunning = false;
    _buildBar();
    _buildPreview();
    _layout(1.f);
    return true;
}

// Creates the parts at their picture sizes and leaves scaling and placing to _layout. The z order
// does part of the drawing: the clipped fill (2) lies over the frame (1), and the badges (3 and 4)
// cover the ends of the fill.
void ExpBar::_buildBar() {
    _background = engine::Sprite::create(kBackgroundPicture);
    _background->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(_background, 0, "_backgroundSprite");

    _frame = engine::Sprite::create(kFramePicture);
    _frame->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(_frame, 1, "_barBackground");

    _fillContainer = Node::create();
    // The glow tints the container, not the sprites; without the cascade neither the fill colour
    // nor the glow would reach the two fill pictures.
    _fillContainer->setCascadeColorEnabled(true);
    _fillContainer->setColor(_fillColor);
    for (int i = 0; i < 2; ++i) {
        _fillSprites[i] = engine::Sprite::create(kFillPicture);
        _fillSprites[i]->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        const float width = _fillSprites[i]->getContentSize().width;
        // The first sprite sits one width to the left so the scroll never shows a gap.
        _fillSprites[i]->setPosition(i == 0 ? -_fillOffsetFactor * width : 0.f, 0.f);
        _fillContainer->addChild(_fillSprites[i], 0, i == 0 ? "fill0" : "fill1");
    }
    _fillContainer->setContentSize(_fillSprites[1]->getContentSize());

    // The stencil is still empty here, so the clipping node has no area to show until _drawStencil
    // fills in a rectangle.
    _stencil = engine::DrawNode::create();
    _clipping = engine::ClippingNode::create(_stencil);
    _clipping->addChild(_fillContainer, 0, "_fill");
    addChild(_clipping, 2, "_clipping");

    _levelBadge = naturalPicture(kLevelBadgePicture);
    // Sized by the unscaled frame: the label then scales with its badge.
    _levelLabel = Utils::createLabel("", kLevelFontShare * _frame->getContentSize().height);
    _levelLabel->setColor(kGameTextColor);
    _levelLabel->setPosition(_levelBadge->getContentSize().width / 2.f,
                             kLevelLabelHeightShare * _levelBadge->getContentSize().height);
    _levelBadge->addChild(_levelLabel, 1, "levelLabel");
    addChild(_levelBadge, 3, "_levelBadge");

    _nutBadge = naturalPicture(kNutBadgePicture);
    const Size circle = _nutBadge->getContentSize();
    Node* nut = Utils::createNodeWithSprite(kNutPicture, Size(circle.width, 0.f), Vec2::ANCHOR_MIDDLE);
    nut->setPosition(circle.width / 2.f, circle.height / 2.f);
    _nutBadge->addChild(nut, 1, "nut");
    addChild(_nutBadge, 4, "_nutBadge");
}

// Reads the user's level when it runs, so at level 3 the banner says "Ab Stufe 4" and the rewards
// are those of level 4. setXp does not rebuild it when the level shown on the bar changes.
void ExpBar::_buildPreview() {
    _previewLevel = User::getLevel() + 1;
    _previewContainer = Node::create();
    _previewContainer->setVisible(false);
    addChild(_previewContainer, 5, "_preview");

    // Banner: "Ab Stufe n" between two nuts.
    _banner = Utils::createNodeWithSprite(kBannerPicture, Size(DISPLAY_WIDTH, 0.f), Vec2::ANCHOR_MIDDLE_LEFT);
    _banner->setCascadeOpacityEnabled(true);
    const Size bannerSize = _banner->getContentSize();
    engine::Label* title =
        Utils::createLabel("Ab Stufe " + Utils::intToString(_previewLevel), kBannerFontShare * bannerSize.height);
    title->setColor(engine::Color3B::WHITE);
    // The wood is nearly as light as the text.
    Utils::outlineLabel(title);
    title->setPosition(bannerSize.width / 2.f, bannerSize.height / 2.f);
    _banner->addChild(title, 1, "label");
    const float halfLabel = title->getContentSize().width / 2.f;
    for (int side = 0; side < 2; ++side) {
        Node* nut = Utils::createNodeWithSprite(kNutPicture, Size(0.f, kBannerNutShare * bannerSize.height),
                                                Vec2::ANCHOR_MIDDLE);
        // Distance of a nut's centre from the banner's centre: half the label, the gap, and half
        // the nut because it is anchored in the middle. A label 200 wide and a nut 40 wide give
        // 100 + 0.85 * 40 = 134.
        const float offset = halfLabel + (0.5f + kBannerNutGapShare) * nut->getContentSize().width;
        nut->setPosition(bannerSize.width / 2.f + (side == 0 ? -offset : offset), bannerSize.height / 2.f);
        _banner->addChild(nut, 1, side == 0 ? "nutLeft" : "nutRight");
    }
    // Parked just off the right edge: the left edge is the anchor, so x = DISPLAY_WIDTH is out of
    // view and x = 0 is the open position. The slides in openPreview and closePreview move by
    // exactly this distance.
    _banner->setPosition(DISPLAY_WIDTH, 0.f);
    _previewContainer->addChild(_banner, 0, "_banner");

    // Rewards: energy, coins, the items that open at that level and, at level 4, the berry game.
    _rewardPanel =
        Utils::createNodeWithSprite(kRewardPanelPicture, Size(DISPLAY_WIDTH, 0.f), Vec2::ANCHOR_MIDDLE_LEFT);
    _rewardPanel->setCascadeOpacityEnabled(true);
    const Size panelSize = _rewardPanel->getContentSize();
    const Size iconBox(kRewardIconShare * panelSize.width, kRewardIconShare * panelSize.height);
    std::vector<Node*> icons;
    icons.push_back(Utils::createNodeWithSprite(kEnergyPicture, iconBox, Vec2::ANCHOR_MIDDLE));
    icons.push_back(Utils::createNodeWithSprite(kCoinPicture, iconBox, Vec2::ANCHOR_MIDDLE));
    // Measured on the energy icon as built, so energy has to stay the first entry of the row.
    const float itemSide = kRewardItemFactor * icons[0]->getContentSize().width;
    const Size itemBox(itemSide, itemSide);
    // Without a shop the row is still built, with energy, coins and possibly the berry game.
    if (SHOP) {
        for (int id = 0; id < SHOP->count; ++id) {
            // The threshold and bonus type below are read from the shop after item id has been
            // selected, so the selection must come first. An id that cannot be selected is
            // skipped.
            if (!SHOP->selectItem(id)) continue;
            if (SHOP->unlockThreshold != _previewLevel || SHOP->bonusType == ShopConfig::BONUS_DUEL ||
                SHOP->bonusType == ShopConfig::BONUS_QUEST)
                continue;
            Node* item = Utils::createNodeWithSprite("items/item_" + Utils::intToString(id) + ".png", itemBox,
                                                     Vec2::ANCHOR_MIDDLE);
            item->setName("item_" + Utils::intToString(id));
            icons.push_back(item);
        }
    }
    if (_previewLevel == kBerryGameLevel)
        icons.push_back(Utils::createNodeWithSprite(kBerryGamePicture, itemBox, Vec2::ANCHOR_MIDDLE));
    // These names rely on the push order: energy, coins, then the items, with the berry game last.
    icons[0]->setName("energy");
    icons[1]->setName("coins");
    if (_previewLevel == kBerryGameLevel) icons.back()->setName("berrygame");

    // Every icon gets a slot as wide as the widest one. Six icons with a slot of 200 would need
    // 1200; on a panel 1000 wide that exceeds 950, so the slot becomes about 158. The spacing
    // shrinks but the icons keep their size, so wide ones may then overlap.
    float slot = 0.f;
    for (Node* icon : icons) slot = std::max(slot, icon->getContentSize().width);
    const float count = static_cast<float>(icons.size());
    // A long row is squeezed rather than running off the screen.
    if (slot * count > kRewardRowMaxShare * panelSize.width) slot = kRewardRowMaxShare * panelSize.width / count;
    for (size_t i = 0; i < icons.size(); ++i) {
        // Centres the row for odd and even counts alike: with a slot of 100, three icons sit at
        // -100, 0 and 100 from the middle, four at -150, -50, 50 and 150.
        const float x = panelSize.width / 2.f + (static_cast<float>(i) - (count - 1.f) / 2.f) * slot;
        icons[i]->setPosition(x, panelSize.height / 2.f);
        _rewardPanel->addChild(icons[i], 1);
    }
    _rewardPanel->setPosition(DISPLAY_WIDTH, 0.f);
    _previewContainer->addChild(_rewardPanel, 0, "_rewards");
}

// Does not pass the scale on to Node: the parts are scaled one by one, so the preview, which is
// also a child of the bar, keeps its full-screen size.
void ExpBar::setScale(float scale) { _layout(scale); }

// Width follows s, while height is capped at 8% of the screen. On a screen 1000 high the cap is
// 80: a picture 100 high at s = 1 gets a vertical scale of 0.8, and at s = 0.5 it is 50 high and
// stays at 0.5.
void ExpBar::_layout(float s) {
    const float maxHeight = kBackgroundMaxHeightShare * DISPLAY_HEIGHT;
    const Size bgPicture = _background->getContentSize();
    float bgScaleY = s;
    if (bgPicture.height * s > maxHeight && bgPicture.height > 0.f) bgScaleY = maxHeight / bgPicture.height;
    _background->setScale(s, bgScaleY);
    _background->setPosition(0.f, 0.f);
    const Size barSize(bgPicture.width * s, bgPicture.height * bgScaleY);
    // The node itself is not scaled, so its content size has to carry the scaled size;
    // _drawStencil takes the stencil's height from it.
    Node::setContentSize(barSize);

    // The frame and fill stretch by s across and sv upwards, but the badges use sv both ways, so
    // they keep their proportions when the height is capped.
    const float sv = std::min(s, bgScaleY);
    _frame->setScale(s, sv);
    const Size frameSize(_frame->getContentSize().width * s, _frame->getContentSize().height * sv);
    _frame->setPosition(barSize.width / 2.f, barSize.height / 2.f - kFrameDropShare * frameSize.height);
    const float frameLeft = _frame->getPositionX() - frameSize.width / 2.f;
    const float frameBottom = _frame->getPositionY() - frameSize.height / 2.f;

    const float inset = (Utils::isWidescreen() ? kBadgeInsetWide : kBadgeInset) * frameSize.width;
    // The badges sit inside the frame's ends, their outer edges one inset in.
    _levelBadge->setScale(sv);
    _levelBadge->setPosition(frameLeft + inset + _levelBadge->getContentSize().width * sv / 2.f,
                             _frame->getPositionY());
    _nutBadge->setScale(sv);
    _nutBadge->setPosition(frameLeft + frameSize.width - inset - _nutBadge->getContentSize().width * sv / 2.f,
                           _frame->getPositionY());

    _fillContainer->setScale(s, sv);
    const float badgeWidth = _levelBadge->getContentSize().width * sv;
    // The stencil's origin lies half a badge width inside the frame, under the level badge. The
    // clipping node is not scaled itself, which is why _drawStencil works with sizes that are
    // already scaled.
    _clipping->setPosition(frameLeft + badgeWidth / 2.f, frameBottom);
    // Has to come last, since the rectangle is computed from the frame scale, badge scale and
    // content size set above.
    _drawStencil();
}

// Shows a count at once, without animation, and is also the step that each tween update goes
// through. _current keeps the value as given; the adjustment for kOffByOneValue affects the drawn
// fraction alone.
void ExpBar::setXp(float current, float max, int level) {
    _current = current;
    _max = max;
    _level = level;

    _levelLabel->setString(Utils::intToString(level));
    _levelLabel->setScale(level >= kSmallLabelLevel ? kSmallLabelScale : 1.f);

    const float drawn = current == kOffByOneValue ? current + 1.f : current;
    // A level without a span (the top of the table) shows full rather than dividing by zero.
    _fraction = max > 0.f ? std::clamp(drawn / max, 0.f, 1.f) : 1.f;
    _drawStencil();

    // Also true for a level without a span. A bar that stays full comes through here repeatedly,
    // which does no harm to a running glow because doActiveAnimation ignores calls while it is
    // active.
    if (current >= max) {
        setSpecialBar();
        doActiveAnimation(0.f, kFullBarGlowSeconds);
    }
}

void ExpBar::_drawStencil() {
    if (!_stencil || !_frame || !_levelBadge) return;
    const float frameWidth = _frame->getContentSize().width * _frame->getScaleX();
    const float left = std::floor(kStencilInsetShare * _levelBadge->getContentSize().width * _levelBadge->getScaleX());
    const float right = frameWidth - 2.f * left;
    _stencil->clear();
    _stencil->drawSolidRect(Vec2(left, 0.f), Vec2(left + (right - left) * _fraction, getContentSize().height),
                            engine::Color4F(1.f, 1.f, 1.f, 1.f));
}

// Animates to target, which is the new total and not the gain. If an earlier update is still
// running, the bar first jumps to that update's end, so no gain is lost: going from 30 to 50 and
// then being called with 80 continues from 50 with a delta of 30.
void ExpBar::updateXP(int target, float duration, float delay) {
    if (getActionByTag(kUpdateTweenTag)) {
        stopActionByTag(kUpdateTweenTag);
        stopActionByTag(kUpdateEndTag);
        setXp(std::min(_updateStart + _updateDelta, _max), _max, _level);
    }
    // An end callback still pending after its tween must not overwrite the new count.
    stopActionByTag(kUpdateEndTag);
    doActiveAnimation(delay, duration);
    // Read after the jump above, because setXp has just changed _current. The delta is not limited
    // to _max; the limit is applied whenever a value is shown.
    _updateStart = _current;
    _updateDelta = static_cast<float>(target) - _current;

    engine::Action* tween = runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::ActionTween::create(duration, kUpdateKey, _updateStart, _updateStart + _updateDelta)));
    tween->setTag(kUpdateTweenTag);
    // Sets the exact final count after the tween. The slack also makes it due after the glow's own
    // end at delay + duration: while the glow is active, setXp cannot start the long glow of a
    // full bar, so this last call is the one that can.
    engine::Action* end = runAction(engine::Sequence::create(
        engine::DelayTime::create(delay + duration + kUpdateEndSlack), engine::CallFunc::create([this] {
            setXp(std::min(_updateStart + _updateDelta, _max), _max, _level);
        })));
    end->setTag(kUpdateEndTag);
}

// During an update, the delay included, this is the total being animated to, not the value on
// screen. That total is not cut at _max, whereas the count stored at the end is.
float ExpBar::getXp() const {
    if (getActionByTag(kUpdateTweenTag)) return _updateStart + _updateDelta;
    return _current;
}

void ExpBar::updateTweenAction(float value, const std::string& key) {
    // Rounds up so that whole counts are shown: 30.2 appears as 31. A tween heading past the
    // maximum leaves the bar standing at full.
    if (key == kUpdateKey) setXp(std::min(std::ceil(value), _max), _max, _level);
}

void ExpBar::setSpecialBar() {
    for (engine::Sprite* sprite : _fillSprites)
        if (sprite) sprite->setTexture(kLevelUpFillPicture);
}

// Makes the fill glow and scroll for duration seconds, starting after delay. The scheduled scroll
// doubles as the running flag, and it is set during the delay too: a second call before the end is
// dropped whole and does not extend the first.
void ExpBar::doActiveAnimation(float delay, float duration) {
    if (_fillContainer->isScheduled(kActiveAnimationKey)) return;
    // Whole pulses of 0.8 seconds that fit into the duration: 2 seconds give 2 pulses, and
    // anything below 0.8 gives none, in which case the Repeat is left out.
    const auto pulses = static_cast<unsigned int>(std::floor(std::max(duration, 0.f) / (2.f * kGlowHalfPeriod)));
    std::vector<engine::FiniteTimeAction*> glow;
    glow.push_back(engine::DelayTime::create(delay));
    if (pulses > 0)
        glow.push_back(engine::Repeat::create(
            engine::Sequence::create(engine::TintBy::create(kGlowHalfPeriod, kGlowTint, kGlowTint, kGlowTint),
                                     engine::TintBy::create(kGlowHalfPeriod, -kGlowTint, -kGlowTint, -kGlowTint)),
            pulses));
    // Copied by value, so the glow ends in the colour that was set when it began. Setting it
    // outright means the end colour does not depend on the tints cancelling out exactly.
    const engine::Color3B rest = _fillColor;
    glow.push_back(engine::CallFunc::create([this, rest] { _fillContainer->setColor(rest); }));
    _fillContainer->stopActionByTag(kGlowTag);
    _fillContainer->runAction(engine::Sequence::create(glow))->setTag(kGlowTag);

    // Interval 0 runs the scroll on every frame. It has no end of its own; the delayed action
    // below unschedules it, which also lets doActiveAnimation start again.
    _fillContainer->schedule([this](float dt) { _scrollFill(dt); }, 0.f, engine::Scheduler::REPEAT_FOREVER, delay,
                             kActiveAnimationKey);
    _fillContainer->stopActionByTag(kGlowEndTag);
    _fillContainer
        ->runAction(engine::Sequence::create(engine::DelayTime::create(delay + duration), engine::CallFunc::create([this] {
                                                 _fillContainer->unschedule(kActiveAnimationKey);
                                             })))
        ->setTag(kGlowEndTag);
}

// Moves both fill pictures right by one width per kScrollPeriod. With a width of 100, a step of 2
// takes a sprite from 99 to 101 and so back to -99, while the other goes from -1 to 1. Subtracting
// two widths, rather than resetting to a fixed position, keeps the overshoot and so the distance
// between the two.
void ExpBar::_scrollFill(float dt) {
    for (engine::Sprite* sprite : _fillSprites) {
        const float width = sprite->getContentSize().width;
        float x = sprite->getPositionX() + dt / kScrollPeriod * width;
        if (x > width) x -= 2.f * width;
        sprite->setPositionX(x);
    }
}

// Needs the parent and the bar's final position, so it runs on entering the scene and not in init.
// Under a parent that is not a Navi the preview stays where it was.
void ExpBar::_placePreview() {
    Navi* navi = dynamic_cast<Navi*>(getParent());
    if (!navi) return;
    // The preview lives in the bar's space; the bar sits at the top edge, unscaled.
    const Vec2 origin = convertToNodeSpace(Vec2::ZERO);
    const float topEdge = DISPLAY_HEIGHT - navi->getTopHeight();
    const float bannerHeight = _banner->getContentSize().height;
    // Puts the container's origin on the lower left corner of the screen, so the panels inside can
    // use screen coordinates.
    _previewContainer->setPosition(origin);
    // Just the heights are set here, as x belongs to the slides. With the top bar's edge at 900
    // and a banner 80 high, the banner's centre lands at 900 - 48 = 852, leaving a gap of 8 below
    // the bar.
    _banner->setPositionY(topEdge - kBannerDropShare * bannerHeight);
    _rewardPanel->setPositionY(navi->getBotHeight() + _rewardPanel->getContentSize().height / 2.f);
}

// False when the preview was built at the top level, where _previewLevel is kMaxLevel + 1;
// openPreview then does nothing.
bool ExpBar::hasNextLevel() const { return _previewLevel <= User::kMaxLevel; }

// Expects the panels to be parked at the right, because the slide is relative to where they are.
// It does not check _actionRunning itself; _onTouchBegan does that before calling.
void ExpBar::openPreview() {
    if (!hasNextLevel()) return;
    _actionRunning = true;
    vn::SoundEngine::play(kTouchSound, false, 1.f);
    _previewContainer->setVisible(true);
    _active = true;
    const Vec2 slide(-DISPLAY_WIDTH, 0.f);
    for (Node* panel : {_banner, _rewardPanel}) {
        // A slide left over from before would add its own movement to the new one.
        panel->stopAllActions();
        panel->setOpacity(0);
        const float wait = panel == _banner ? 0.f : kSecondPanelDelay;
        panel->runAction(engine::Sequence::create(
            engine::DelayTime::create(wait),
            engine::Spawn::create(engine::MoveBy::create(kSlideTime, slide), engine::FadeIn::create(kOpenFadeTime))));
    }
    // Runs on the bar, apart from the panels' own actions. It sets the open position exactly,
    // reopens the bar for touches and hides the social part once the panels are in.
    runAction(engine::Sequence::create(engine::DelayTime::create(kPreviewTotalTime), engine::CallFunc::create([this] {
                                           _banner->setPositionX(0.f);
                                           _rewardPanel->setPositionX(0.f);
                                           _actionRunning = false;
                                           _togglePreviewSocial(true);
                                       })));
}

// The reverse of openPreview: the panels slide out while fading, the rewards again later than the
// banner. _active stays true until the end, and _actionRunning keeps a second touch from starting
// another slide meanwhile.
void ExpBar::closePreview() {
    _actionRunning = true;
    const Vec2 slide(DISPLAY_WIDTH, 0.f);
    for (Node* panel : {_banner, _rewardPanel}) {
        panel->stopAllActions();
        const float wait = panel == _banner ? 0.f : kSecondPanelDelay;
        panel->runAction(engine::Sequence::create(
            engine::DelayTime::create(wait),
            engine::Spawn::create(engine::MoveBy::create(kSlideTime, slide), engine::FadeOut::create(kCloseFadeTime))));
    }
    // Parks the panels exactly at the right edge again, so that the next opening's relative slide
    // ends at 0 without adding up errors.
    runAction(engine::Sequence::create(engine::DelayTime::create(kPreviewTotalTime), engine::CallFunc::create([this] {
                                           _previewContainer->setVisible(false);
                                           _active = false;
                                           _banner->setPositionX(DISPLAY_WIDTH);
                                           _rewardPanel->setPositionX(DISPLAY_WIDTH);
                                           _togglePreviewSocial(false);
                                           _actionRunning = false;
                                       })));
}

// The host is looked for two levels up, as the parent of the bar's parent. If there is no parent,
// or the node above it is not a NaviHost, nothing happens.
void ExpBar::_togglePreviewSocial(bool hide) {
    Node* parent = getParent();
    if (auto* host = parent ? dynamic_cast<NaviHost*>(parent->getParent()) : nullptr) host->toggleSocial(hide);
}

void ExpBar::onEnter() {
    Node::onEnter();
    // The bar owns its listener: a bar that left a scene and came back answers touches again.
    if (!_listener) {
        _listener = engine::EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return _onTouchBegan(t, e); };
        addEventListener(_listener.get());
    }
    _placePreview();
}

// Asks the parent for an open energy popup or settings, then the scene. A bar outside both a Navi
// and a NaviHost scene is never blocked.
bool ExpBar::_touchesBlocked() const {
    if (const Navi* navi = dynamic_cast<const Navi*>(getParent())) {
        if (navi->isEnergyPopupActive() || navi->isSettingsActive()) return true;
    }
    const auto* host = dynamic_cast<const NaviHost*>(getScene());
    return host && host->blocksBarTouches();
}

// The result decides who else gets the touch: the listener swallows, so true keeps it from
// listeners asked later and false passes it on. While blocked, touches are claimed without effect.
// A touch on the bar toggles the preview and is passed on; one elsewhere closes an open preview
// and is claimed.
bool ExpBar::_onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!touch) return false;
    if (_touchesBlocked()) return true;
    if (Utils::pointInNode(touch->getLocation(), this)) {
        // A touch during a slide, or while the preview is disabled (as it is after init), changes
        // nothing here but is still passed on.
        if (!_actionRunning && _previewEnabled) {
            if (_active)
                closePreview();
            else
                openPreview();
        }
        return false;
    }
    if (_active && !_actionRunning) closePreview();
    return true;
}
