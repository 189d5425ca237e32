/*
 * Draws the duel's progress bar, with one row for each player, and keeps both lists of answers,
 * from which the right ones are counted. An answer enters through updateProgress(), which records
 * it, starts a tween for the row's fill and places a nut or a cross in the slot. The tween calls
 * back into updateTweenAction(), which redraws a stencil, and the stencil uncovers as much of the
 * solved picture as has been reached. Sizes are given in the panel picture's pixels and multiplied
 * by the one scale that init() finds, so init() has to succeed first.
 */
#include "multiplayer/MultiplayerNutbar.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// The panel picture's own geometry, in its pixels (assets/pictures.txt,
// "nutbar ... rows=2 slot_w=140 gap=70 offset=165"): one answer is a segment
// of slot and gap; the first slot ends this far in, so a fill of n segments
// reaches the end of slot n once this lead is added; the players' seats are
// centred at this x, in the middle of each row.
constexpr float kSegmentBase = 210.f;
constexpr float kInsetBase = 10.f;
// The first slot starts at 165 and is 140 wide, so it ends at 305. Less one segment of 210 this
// leaves a lead of 95, and a fill of two segments ends at 2 * 210 + 95 = 515, the end of slot 2.
constexpr float kFirstSlotEnd = 305.f;
constexpr float kSeatX = 74.25f;
constexpr float kOwnRowY = 0.75f;
constexpr float kOpponentRowY = 0.25f;

constexpr float kBarHeightShare = 1.f / 9.f;
constexpr float kSeatRadiusShare = 0.225f;
constexpr int kSeatSegments = 50;
// The rows' split: the opponent's fill reaches this share of half the panel.
constexpr float kRowSplit = 1.05f;

constexpr int kBarZ = 0;
constexpr int kPanelZ = 1;
constexpr int kFillZ = 2;
constexpr int kOpponentSeatZ = 10;
constexpr int kOwnSeatZ = 11;
constexpr int kSymbolZ = 10;
constexpr int kIconZ = 5;

// Answers: the segment's tween waits this long (right / wrong, and a right opponent answer).
constexpr float kRightFillDelay = 1.9f;
constexpr float kWrongFillDelay = 1.5f;
constexpr float kOpponentRightFillDelay = 0.3f;
constexpr float kFillDuration = 1.f;
// Symbols: shares of a segment, the wrong cross's inset, pop-in.
constexpr float kWrongHeightShare = 0.45f;
constexpr float kNutHeightShare = 0.52f;
constexpr float kWrongInsets = 1.75f;
constexpr float kNutInsets = 2.5f;
constexpr float kSymbolDrop = 0.1f;
constexpr float kSymbolDelay = 0.3f;
constexpr float kSymbolPop = 0.4f;
// The own right nut's flight.
constexpr float kFlightStartScale = 0.5f;
constexpr float kFlightDelay = 0.5f;
constexpr float kFlightHop = 0.3f;
constexpr float kFlightHopScale = 1.5f;
constexpr float kFlightHopRise = 1.5f;
constexpr float kFlightHold = 0.9f;
constexpr float kFlightWait = 0.61f;
constexpr float kFlightToSlot = 0.4f;
constexpr float kStarsWidthShare = 0.5f;
constexpr float kLandPop = 0.2f;
constexpr float kLandPopScale = 1.35f;
constexpr float kLandPause = 0.1f;
constexpr float kBurstVolume = 0.6f;
}  // namespace

MultiplayerNutbar* MultiplayerNutbar::create() {
    return engine::createAutoreleased<MultiplayerNutbar>();
}

MultiplayerNutbar::~MultiplayerNutbar() {
    // The picture callbacks hold a bare pointer to this bar, so requests still under way must not
    // outlive it.
    for (const uint64_t request : _pictureRequests) engine::HttpClient::cancel(request);
}

bool MultiplayerNutbar::init() {
    if (!Node::init()) return false;
    const float w = DISPLAY_WIDTH;
    const float barHeight = kBarHeightShare * DISPLAY_HEIGHT;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(w, barHeight));

    _bar = duel::createStretchedSprite(kBarPicture, Size(w, barHeight));
    if (!_bar) return false;
    _bar->setFlippedY(true);
    _bar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    addChild(_bar, kBarZ);

    _panel = engine::Sprite::create(kPanelPicture);
    if (!_panel) return false;
    const Size raw = _panel->getContentSize();
    if (raw.width > 0.f && raw.height > 0.f) {
        // Takes the smaller of the two ratios, so the panel fits whole into the bar without
        // distortion. For a bar of 640 by 100 and a picture of 1280 by 160 these are 0.5 and
        // 0.625, and 0.5 is used. What is left over is split evenly by the position below.
        _scale = w / raw.width > barHeight / raw.height ? barHeight / raw.height : w / raw.width;
    }
    _panel->setScale(_scale);
    _panel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    const Size panel = Utils::getScaledSizeOfNode(_panel);
    _panel->setPosition(Vec2((w - panel.width) / 2.f, (barHeight - panel.height) / 2.f));
    addChild(_panel, kPanelZ);
    _segmentWidth = kSegmentBase * _scale;
    _ownInset = _enemyInset = kInsetBase * _scale;

    _enemyFill = _makeFill(_enemyStencil);
    _ownFill = _makeFill(_ownStencil);
    if (!_enemyFill || !_ownFill) return false;

    const Vec2 origin = _panel->getPosition();
    _ownIconHolder = _makeSeat(kOwnPlaceholder, origin + Vec2(kSeatX * _scale, kOwnRowY * panel.height));
    _enemyIconHolder = _makeSeat(kOpponentPlaceholder, origin + Vec2(kSeatX * _scale, kOpponentRowY * panel.height));
    if (!_ownIconHolder || !_enemyIconHolder) return false;
    addChild(_ownIconHolder, kOwnSeatZ);
    addChild(_enemyIconHolder, kOpponentSeatZ);
    return true;
}

// Builds one row's fill: the complete solved picture, laid exactly over the panel, behind a
// stencil that is still empty. The stencil is handed back through the parameter because
// _drawFill() redraws it later; the clipping node holds on to it. Needs _panel to be placed and
// _scale to be set.
engine::ClippingNode* MultiplayerNutbar::_makeFill(engine::DrawNode*& stencil) {
    stencil = engine::DrawNode::create();
    engine::Sprite* solved = engine::Sprite::create(kSolvedPicture);
    engine::ClippingNode* fill = stencil ? engine::ClippingNode::create(stencil) : nullptr;
    if (!fill || !solved) return nullptr;
    solved->setScale(_scale);
    solved->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    solved->setPosition(_panel->getPosition());
    _solvedSize = Utils::getScaledSizeOfNode(solved);
    fill->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    fill->setContentSize(Size(_solvedSize.width, 0.5f * getContentSize().height));
    fill->addChild(solved);
    addChild(fill, kFillZ);
    return fill;
}

// Makes a round window for a player's picture from a polygon of 50 corners. The radius follows the
// segment width, so _segmentWidth must be set before. A missing placeholder leaves the seat empty
// but usable, and the caller adds the seat to the bar.
engine::ClippingNode* MultiplayerNutbar::_makeSeat(const char* placeholder, const Vec2& centre) {
    const float r = kSeatRadiusShare * _segmentWidth;
    engine::DrawNode* circle = engine::DrawNode::create();
    engine::ClippingNode* seat = circle ? engine::ClippingNode::create(circle) : nullptr;
    if (!seat) return nullptr;
    std::vector<Vec2> points;
    for (int i = 0; i < kSeatSegments; ++i) {
        const float a = 2.f * static_cast<float>(M_PI) * static_cast<float>(i) / kSeatSegments;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    circle->drawSolidPoly(points, engine::Color4F(0.f, 0.f, 0.f, 1.f));
    seat->setPosition(centre);
    if (Node* icon = Utils::createNodeWithSprite(placeholder, Size(2.f * r, 0.f), Vec2::ANCHOR_MIDDLE)) {
        seat->addChild(icon, kIconZ, kIconName);
    }
    return seat;
}

// Slots count from 1. At scale 1 the first centre lies 2.5 * 10 + 210 = 235 from the panel's left
// edge, which is the slot's start at 165 plus half its width of 140.
Vec2 MultiplayerNutbar::getSlotCentre(Player p, int n) const {
    const engine::ClippingNode* seat = getIconHolder(p);
    const float inset = p == PLAYER_OWN ? _ownInset : _enemyInset;
    return Vec2(_panel->getPositionX() + kNutInsets * inset + static_cast<float>(n) * _segmentWidth,
                seat ? seat->getPositionY() : 0.f);
}

int MultiplayerNutbar::getAnswersRight(Player p) const {
    const std::vector<bool>& answers = p == PLAYER_OWN ? _ownAnswers : _enemyAnswers;
    return static_cast<int>(std::count(answers.begin(), answers.end(), true));
}

int MultiplayerNutbar::getAnsweredAmount(Player p) const {
    return static_cast<int>(p == PLAYER_OWN ? _ownAnswers.size() : _enemyAnswers.size());
}

void MultiplayerNutbar::updateProgress(bool right, Player p) {
    using namespace engine;
    int count = 0;
    const char* key = nullptr;
    float delay = right ? kRightFillDelay : kWrongFillDelay;
    if (p == PLAYER_OWN) {
        // Extra answers are refused before they are stored, so neither the list nor the fill can
        // run past the last slot.
        if (_ownCount >= kAnswers) {
            VQ_WARN("Duel: a %dth own answer is not shown; the nut bar has %d slots.", _ownCount + 1, kAnswers);
            return;
        }
        _ownAnswers.push_back(right);
        count = ++_ownCount;
        key = kOwnTweenKey;
    } else {
        // The opponent's counter goes up even for an answer beyond the last slot; only the list,
        // the fill and the symbol stop at kAnswers.
        if (++_enemyCount > kAnswers) return;
        _enemyAnswers.push_back(right);
        count = _enemyCount;
        key = kOpponentTweenKey;
        if (right) delay = kOpponentRightFillDelay;
    }
    // Each answer fills exactly one segment, right or wrong. The third one runs from 2 to 3
    // segments, 420 to 630 at scale 1. The key tells updateTweenAction() which row is meant.
    const float from = static_cast<float>(count - 1) * _segmentWidth;
    runAction(Sequence::create(DelayTime::create(delay),
                               ActionTween::create(kFillDuration, key, from, from + _segmentWidth)));
    _showSymbol(right, p, count);
}

void MultiplayerNutbar::_showSymbol(bool right, Player p, int count) {
    using namespace engine;
    const bool ownNut = right && p == PLAYER_OWN;
    const float height = (right ? kNutHeightShare : kWrongHeightShare) * _segmentWidth;
    Node* symbol = Utils::createNodeWithSprite(right ? kNutPicture : kWrongPicture, Size(0.f, height), Vec2::ANCHOR_MIDDLE);
    if (!symbol) return;
    const Size size = symbol->getContentSize();
    // Nuts and crosses use different multiples of the inset: at scale 1 a nut in slot 1 sits at 25
    // + 210 = 235, a cross at 17.5 + 210 = 227.5.
    const float inset = std::floor(p == PLAYER_OWN ? _ownInset : _enemyInset);
    const engine::ClippingNode* seat = getIconHolder(p);
    // The symbol's centre: its slot, a little below the middle of the row.
    const Vec2 slot(_panel->getPositionX() + (right ? kNutInsets : kWrongInsets) * inset +
                        static_cast<float>(count) * _segmentWidth,
                    seat->getPositionY() - kSymbolDrop * size.height);
    addChild(symbol, kSymbolZ);
    // The own nut takes its start position and scale from the flight; the other symbols stand in
    // their slot from the start and grow there from nothing.
    if (ownNut) {
        _flyOwnNut(symbol, slot);
        return;
    }
    symbol->setPosition(slot);
    symbol->setScale(0.f);
    symbol->runAction(Sequence::create(DelayTime::create(kSymbolDelay), ScaleTo::create(kSymbolPop, 1.f)));
}

void MultiplayerNutbar::_flyOwnNut(Node* nut, const Vec2& slot) {
    using namespace engine;
    // Out of the tile area of the match, where the right tile stands.
    Vec2 start = slot;
    // The match's tile centre is converted through world space into the bar's own coordinates, in
    // which the nut is placed. If the parent is not the match, the nut starts at its slot and only
    // hops there.
    if (auto* game = dynamic_cast<MultiplayerGame*>(getParent())) {
        start = convertToNodeSpace(game->convertToWorldSpace(game->getBoxDestination()));
    }
    const float height = nut->getContentSize().height;
    nut->setPosition(start);
    nut->setScale(kFlightStartScale);
    FiniteTimeAction* scale =
        Sequence::create(ScaleTo::create(kFlightHop, kFlightHopScale), DelayTime::create(kFlightHold),
                         DelayTime::create(kFlightWait), ScaleTo::create(kFlightToSlot, 1.f));
    MoveBy* hop = MoveBy::create(kFlightHop, Vec2(0.f, kFlightHopRise * height));
    // The hop and its reverse bring the nut back to its start before the burst, 0.5 + 0.3 + 0.3 =
    // 1.1 s after the call. The stars become the nut's child, behind it, and so travel along to
    // the slot.
    FiniteTimeAction* move = Sequence::create(
        hop, hop->reverse(), CallFunc::create([nut] {
            vn::SoundEngine::play("buy_positive", false, kBurstVolume);
            FeedbackEffect* stars = FeedbackEffect::create();
            if (!stars) return;
            const float width = stars->getContentSize().width;
            if (width > 0.f) stars->setScale(kStarsWidthShare * DISPLAY_WIDTH / width);
            const Size size = nut->getContentSize();
            stars->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
            nut->addChild(stars, -1);
            stars->setType(FeedbackEffect::FeedbackType::STARS);
        }),
        DelayTime::create(kFlightWait), MoveTo::create(kFlightToSlot, slot));
    // The reverse divides by the same 1.35, so after landing the nut is back at the scale of 1
    // that the flight left it with.
    ScaleBy* pop = ScaleBy::create(kLandPop, kLandPopScale);
    nut->runAction(Sequence::create(DelayTime::create(kFlightDelay), Spawn::create(scale, move), pop,
                                    CallFunc::create([] { vn::SoundEngine::play("game_nut", false, 1.f); }),
                                    DelayTime::create(kLandPause), pop->reverse()));
}

// Called by the running tween at each step with the current width. The own row is the upper one;
// both rows meet at 1.05 of half the panel's height, so the fills do not overlap. Other keys are
// ignored.
void MultiplayerNutbar::updateTweenAction(float value, const std::string& key) {
    const float half = 0.5f * Utils::getScaledSizeOfNode(_panel).height;
    if (key == kOwnTweenKey) {
        _ownFillWidth = value;
        _drawFill(_ownStencil, value, kRowSplit * half, 2.f * half);
    } else if (key == kOpponentTweenKey) {
        _enemyFillWidth = value;
        _drawFill(_enemyStencil, value, 0.f, kRowSplit * half);
    }
}

void MultiplayerNutbar::_drawFill(engine::DrawNode* stencil, float width, float bottom, float top) {
    if (!stencil) return;
    // Cleared before the width is checked, so that a width of 0 really empties the row, and so
    // that rectangles of earlier steps do not pile up.
    stencil->clear();
    if (width <= 0.f) return;
    const Vec2 origin = _panel->getPosition();
    const float lead = (kFirstSlotEnd - kSegmentBase) * _scale;
    stencil->drawSolidRect(origin + Vec2(0.f, bottom), origin + Vec2(width + lead, top),
                           engine::Color4F(0.f, 0.f, 0.f, 1.f));
}

void MultiplayerNutbar::setPlayerSprite(Player p, const std::string& url) {
    // A URL this short is ignored, and the seat keeps the picture or request it has.
    if (url.size() <= kShortestUrl) return;
    const size_t slot = p == PLAYER_OWN ? 0 : 1;
    // A newer URL for the same seat: the older answer must not paint over it.
    engine::HttpClient::cancel(_pictureRequests[slot]);
    _pictureRequests[slot] = engine::HttpClient::getPicture(url, this, [this, p, slot](engine::Texture2D* picture) {
        // The request is over, so its number is dropped; a later URL or the destructor then has
        // nothing old to cancel.
        _pictureRequests[slot] = engine::HttpClient::INVALID_REQUEST;
        if (!picture) {
            VQ_LOG("Duel: no picture came for player %d; the placeholder stays.", static_cast<int>(p));
            return;
        }
        _pictureArrived(p, engine::Sprite::createWithTexture(picture));
    });
}

void MultiplayerNutbar::_pictureArrived(Player p, engine::Sprite* picture) {
    engine::ClippingNode* seat = getIconHolder(p);
    // Checked before the old icon is removed, so a failed sprite does not leave an empty seat. The
    // new picture takes over the name, by which the next one finds and replaces it.
    if (!seat || !picture) return;
    seat->removeChildByName(kIconName);
    seat->addChild(picture, kIconZ, kIconName);
}
