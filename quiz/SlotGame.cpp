/*
 * Runs the berry picking game that hangs under a ResultScreen. startAnimation brings in headline
 * and berries and then unlocks them; a press goes through _pickBerry to _setReward, which draws
 * the prize, books it at once and afterwards shows it flying to its place. While at least two
 * berries are left, _buyFreeTry sells a further pick, and _onBuyCoinsArrived reopens the table
 * when the coins have landed. _picksMade against _freeTrys tells whether a pick is open, and
 * _ended closes everything. setFreeTrys has to be called before the first pick, as init starts
 * with none.
 */
#include "quiz/SlotGame.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "quiz/GameBase.h"
#include "quiz/ResultScreen.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Layout, as shares of the screen (W, H) or of the named node.
constexpr float kButtonHeightShare = 0.101f;
constexpr float kBuyCoinShare = 0.5f;
constexpr float kBuyCoinInset = 0.9f;
constexpr float kButtonLabelY = 0.55f;
// The font size is the button's width divided by this, so a button 270 wide gets a size of 20.
constexpr float kBuyFontDivisor = 13.5f;
constexpr float kBuyCoinGap = 0.15f;
constexpr float kBuyFit = 0.9f;
constexpr float kEndFontShare = 0.5f;
// Counted in button heights, like the value for the end button below. The centres are 1.1 heights
// apart, which leaves a tenth of a height between the two.
constexpr float kBuyY = 1.7f;
constexpr float kEndY = 0.6f;
// Three quarters of a button height above the buy button's centre, thus a quarter above its upper
// edge. Headline, result bubble and berries all take this line as their base.
constexpr float kAboveBuy = 0.75f;
constexpr float kHeadlineFontUnits = 3.2f;
constexpr float kHeadlineWidth = 0.94f;  // of the screen, at most
constexpr float kBubbleWidth = 0.75f;
constexpr float kPickBubbleHeight = 0.1f;
constexpr float kPickBubbleY = 0.225f;
constexpr float kResultBubbleHeight = 0.2f;
constexpr float kResultFontUnits = 2.1f;
constexpr float kResultLabelHigh = 0.675f;
constexpr float kResultLabelCentre = 0.5f;
constexpr float kBerryWidth = 0.3f;
constexpr float kBerrySpacing = 0.9f;
constexpr float kBerryStartY = 0.4f;
constexpr float kBerryHop = 0.35f;
constexpr float kOfferRise = 0.1f;
constexpr float kAvatarRise = 0.4f;
constexpr float kTutWidth = 0.75f;
constexpr float kTutHeight = 0.4f;
// A share of the bubble's own height, not of the screen: 0.6 × 0.4 puts the centre at 0.24 of the
// screen height. The tutorial's pick bubble works the same way, with 0.6 × 0.25 = 0.15.
constexpr float kTutY = 0.6f;
constexpr float kTutIconX = 0.465f;
constexpr float kTutIconY = 0.575f;
constexpr int kTutNuts = 5;
constexpr float kTutNutStep = 1.01f;
constexpr float kTutNutY = 0.65f;
constexpr float kTutNutRowShare = 0.85f;
// Counted from zero, so this is the third line of the tutorial text.
constexpr int kTutIconLine = 2;
constexpr float kTutPickWidth = 0.85f;
constexpr float kTutPickHeight = 0.25f;
constexpr float kTutPickLabelRise = 0.175f;
constexpr float kTutPickY = 0.6f;
constexpr float kTutIconsHeight = 0.375f;
constexpr float kTutIconsGap = 0.02f;
constexpr float kTutIconsY = 0.225f;

// Z orders.
constexpr int kBuyZ = 1;
constexpr int kEndZ = 2;
constexpr int kLabelZ = 2;
constexpr int kBerryZ = 2;
constexpr int kPickBubbleZ = 4;
constexpr int kHeadlineZ = 5;
constexpr int kResultBubbleZ = 10;
constexpr int kResultIconZ = 20;
constexpr int kTutIconZ = 5;
constexpr int kTutNutZ = 6;
constexpr int kTutIconsZ = 5;
constexpr int kBuyCoinsZ = 50;

// Timing, seconds.
constexpr float kPressDuration = 0.1f;
constexpr float kPressScale = 0.85f;
constexpr float kWobbleTurn1 = 0.24f;
constexpr float kWobbleTurn2 = 0.28f;
constexpr float kWobbleTurn3 = 0.13f;
constexpr float kWobbleGrow = 0.53f;
constexpr float kWobblePauseMin = 1.2f;
constexpr float kWobblePauseSpread = 0.7f;
constexpr float kHeadlineUp = 0.35f;
constexpr float kHeadlineSettle = 0.65f;
constexpr float kHeadlineOut = 0.2f;
constexpr float kHeadlineSettleScale = 0.9f;
constexpr float kBerryStep = 0.2f;
constexpr float kBerryHopTime = 0.2f;
constexpr float kPickBubbleDelay = 0.8f;
constexpr float kUnit = 0.25f;
constexpr float kNegativeSoundDelay = 0.2f;
constexpr float kRewardMoveFactor = 0.825f;
constexpr float kRewardWait = 0.45f;
// The prize icon lands after 0.45 + 0.5 + 0.75 × 0.825, about 1.57 s. The change to the offer text
// begins just after that, so the player sees the arrival first.
constexpr float kMoreMagicDelay = 1.575f;
constexpr float kBoosterOutDelay = 1.925f;
constexpr float kTutBubbleDelay = 1.75f;
constexpr float kOfferPause = 2.035f;
constexpr float kOfferUp = 0.6f;
constexpr float kOfferDown = 0.45f;
constexpr float kOfferScale = 1.15f;
// The icon has landed and shrunk away after about 1.74 s, so the game does not end in the middle
// of its flight.
constexpr float kAutoEndDelay = 2.05f;
constexpr float kIconPause = 0.5f;
constexpr float kIconShrink = 0.17f;
constexpr float kBounceUp = 0.05f;
constexpr float kBounceDown = 0.03f;
constexpr float kBoosterInDelay = 0.25f;
constexpr float kPickBubbleBack = 0.5f;
constexpr float kResultBubbleOut = 0.125f;
constexpr float kButtonsOut = 0.25f;
constexpr float kBerriesBack = 0.5f;
constexpr float kBerryDip = 0.75f;
constexpr float kBerryDipDown = 0.132f;
constexpr float kBerryDipUp = 0.268f;
constexpr float kTutPause = 0.1f;
constexpr float kTutUp = 0.4f;
constexpr float kTutDown = 0.3f;
constexpr float kTutButtonsDelay = 0.5f;
constexpr float kTutMoreDelay = 0.375f;

constexpr const char* kBerryPicture = "icons/Berrygame.png";
constexpr const char* kCoinPicture = "ui/QuizCoin.png";
constexpr const char* kBuyPicture = "game/Btn_Green.png";
constexpr const char* kEndPicture = "game/Btn_Pink.png";
constexpr const char* kTutNutPicture = "icons/Nut.png";
constexpr const char* kUnlockBerriesKey = "slotUnlockBerries";
constexpr const char* kAutoEndKey = "slotAutoEnd";
constexpr const char* kNegativeKey = "slotNegative";

// Level bands of the free pick's odds.
constexpr int kBandLevels[] = {5, 13, 23, 33};

void play(const char* sound) {
    vn::SoundEngine::play(sound, false, 1.f);
}

// The offer's pop: a pause, up and bigger, then back down to rest.
engine::FiniteTimeAction* offerPop(float pause, float up, float down, float rise) {
    using namespace engine;
    // Rises and falls by the same amount, so a pop that runs to its end leaves the button where it
    // was. One stopped halfway does not, which is why _onBuyCoinsArrived puts the buttons back to
    // their home places.
    return Sequence::create(DelayTime::create(pause),
                            Spawn::create(ScaleTo::create(up, kOfferScale), MoveBy::create(up, Vec2(0.f, rise))),
                            Spawn::create(ScaleTo::create(down, 1.f), MoveBy::create(down, Vec2(0.f, -rise))));
}

// An empty stock shows "+", a stock of 3 shows "3".
std::string badgeText(int count) {
    return count < 1 ? "+" : Utils::intToString(count);
}
}  // namespace

// --- the reward table ------------------------------------------------------------------------------

SlotGame::Odds SlotGame::oddsFor(bool freePick, int level, int firstPrize) {
    // A paid pick does not look at the level. What counts is whether the first prize was the berry
    // bonus; any other first prize, a blank included, gives the second row.
    if (!freePick) return firstPrize == BERRY_BONUS ? Odds{0, 65, 35} : Odds{30, 50, 20};
    // Needs one row more than kBandLevels has limits, as the band can reach the number of limits.
    static constexpr Odds kFree[] = {{10, 60, 30}, {20, 60, 10}, {20, 50, 10}, {20, 40, 10}, {20, 30, 10}};
    // Counts the limits the level has passed. A limit itself still belongs to the lower band:
    // level 5 gives band 0, level 6 band 1, and level 34 or higher band 4.
    size_t band = 0;
    while (band < std::size(kBandLevels) && level > kBandLevels[band]) ++band;
    return kFree[band];
}

// Cuts the range of the roll into slices: blank from the bottom, then berry bonus, coins from the
// top, and the jokers take what lies between. With 10 for nothing, 20 for berry and 60 for coins,
// 0 to 9 is a blank, 10 to 29 the berry bonus, 30 to 39 a joker, and coins start at 40.
SlotGame::ExtraRewards SlotGame::rewardForRoll(const Odds& odds, int d, int jokerCoin) {
    const int nothing = odds.nothing();
    if (d < nothing) return NOTHING;
    if (d < nothing + odds.berry) return BERRY_BONUS;
    // Tested from the top end, so odds that leave a gap between berry and coins give that gap to
    // the jokers without a figure of their own here.
    if (d >= 100 - odds.coins) return COINS;
    return jokerCoin == 0 ? JOKER_5050 : JOKER_TIME;
}

SlotGame::ExtraRewards SlotGame::drawReward(const Odds& odds) {
    const int d = engine::Random::randomInt(0, 100);
    // With 0 as the joker coin each joker comes back as JOKER_5050, which here just means "some
    // joker". The same d then goes in again with a real coin, so the kind can change between the
    // two jokers but to nothing else.
    ExtraRewards kind = rewardForRoll(odds, d, 0);
    // The second draw only for a joker, so the sequence of draws stays as it was.
    if (kind == JOKER_5050) kind = rewardForRoll(odds, d, engine::Random::randomInt(0, 1));
    return kind;
}

// --- building ----------------------------------------------------------------------------------

SlotGame* SlotGame::create() {
    return engine::createAutoreleased<SlotGame>();
}

SlotGame::~SlotGame() = default;

bool SlotGame::init() {
    if (!Node::init()) return false;
    _price = kPrice;
    // No pick is open until setFreeTrys raises this; _pickBerry turns each press away before.
    _freeTrys = 0;
    _firstPrize = NO_PRIZE_YET;
    const Size size(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    setContentSize(size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    _tutorial = false;
    _tutBubble = nullptr;
    // The order matters. The labels are placed from the buy button's position and height, and the
    // berries from the buy button and the height of the result bubble.
    _initButtons();
    _initLabels();
    _initBerrys();
    return true;
}

void SlotGame::onEnter() {
    Node::onEnter();
    // A node can enter a scene more than once, and a second listener would handle each touch
    // twice.
    if (_touchListener) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // The listener just watches for tutorial steps. Swallowing the touch would keep it from the
    // berries and buttons.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    _touchListener = listener;
    addEventListener(listener, kTouchPriority);
}

void SlotGame::onExit() {
    // This is just the pattern for cloning. A start still waiting in a berry's sequence holds its
    // own reference to it.
    _wobble = nullptr;
    Node::onExit();
}

// Gives a height even without a buy button, so the places reckoned from it keep their distances.
float SlotGame::_buyHeight() const {
    return _buyButton ? _buyButton->getContentSize().height : kButtonHeightShare * DISPLAY_HEIGHT;
}

// Builds both buttons hidden. _setReward shows them after a pick, at scale 0, and they grow into
// view from there.
void SlotGame::_initButtons() {
    const float w = getContentSize().width;
    const Button::PressBehaviour press{Button::PRESS_SCALE, kPressDuration, kPressScale, nullptr};

    Node* buyContent = Utils::createNodeWithSprite(kBuyPicture, Size(0.f, kButtonHeightShare * DISPLAY_HEIGHT),
                                                   Vec2::ANCHOR_MIDDLE);
    if (buyContent) {
        const Size size = buyContent->getContentSize();
        Node* coin = Utils::createNodeWithSprite(kCoinPicture, Size(0.f, kBuyCoinShare * size.height),
                                                 Vec2::ANCHOR_MIDDLE);
        if (coin) {
            const float coinWidth = Utils::getScaledSizeOfNode(coin).width;
            coin->setPosition(Vec2(size.width - kBuyCoinInset * coinWidth, kButtonLabelY * size.height));
            buyContent->addChild(coin, 0);
        }
        engine::Label* label = Utils::createLabel(kBuyText, size.width / kBuyFontDivisor);
        if (label) {
            label->setColor(engine::Color3B::WHITE);
            label->setPosition(Vec2(0.5f * size.width, kButtonLabelY * size.height));
            buyContent->addChild(label, kLabelZ, "label");
        }
        // The places given above hold if the label or the coin is missing; with both present this
        // call moves them.
        _layoutBuyLabel(label, coin, size);
    }
    _buyButton = Button::create([this] { _buyFreeTry(); }, buyContent, press, kButtonPriority);
    if (_buyButton) {
        // Remembered because the offer's pop moves the button. It is also the target of the flying
        // coins when there is no button.
        _buyHome = Vec2(w / 2.f, kBuyY * _buyButton->getContentSize().height);
        _buyButton->setPosition(_buyHome);
        _buyButton->setVisible(false);
        addChild(_buyButton, kBuyZ, kBuyButtonName);
    }

    Node* endContent = Utils::createNodeWithSprite(kEndPicture, Size(0.f, kButtonHeightShare * DISPLAY_HEIGHT),
                                                   Vec2::ANCHOR_MIDDLE);
    if (endContent) {
        const Size size = endContent->getContentSize();
        if (engine::Label* label = Utils::createLabel(kEndText, kEndFontShare * size.height)) {
            label->setColor(engine::Color3B::WHITE);
            label->setPosition(Vec2(0.5f * size.width, kButtonLabelY * size.height));
            endContent->addChild(label, kLabelZ, "label");
        }
    }
    // Besides the player's press, the automatic end after the last possible pick also goes through
    // this button.
    _cancelButton = Button::create([this] { quitSlotGame(); }, endContent, press, kButtonPriority);
    if (_cancelButton) {
        _cancelHome = Vec2(w / 2.f, kEndY * _cancelButton->getContentSize().height);
        _cancelButton->setPosition(_cancelHome);
        _cancelButton->setVisible(false);
        addChild(_cancelButton, kEndZ, kCancelButtonName);
    }
}

void SlotGame::_layoutBuyLabel(engine::Label* label, Node* coin, const Size& content) {
    // The trailing blanks of the text were meant to hold the coin; in our font
    // they leave too little room and the coin would cover the price, so the
    // text and the coin are centred together, the coin right after the price.
    if (!label || !coin) return;
    std::string visible = kBuyText;
    // Cuts the trailing blanks for measuring. For a text of blanks alone find_last_not_of gives
    // npos, npos + 1 is 0 and the whole text goes.
    visible.erase(visible.find_last_not_of(' ') + 1);
    // Used for its width alone and never added to the scene. The visible label keeps its blanks,
    // so its own width would be too large.
    engine::Label* probe = Utils::createLabel(visible, label->getFontSize());
    const float full = label->getContentSize().width;
    const float text = probe ? probe->getContentSize().width : full;
    const float coinWidth = Utils::getScaledSizeOfNode(coin).width;
    const float gap = kBuyCoinGap * coinWidth;
    const float room = kBuyFit * content.width - gap - coinWidth;
    // Shrinks the text and never enlarges it. With a content of 400, a coin of 40 and its gap of 6
    // the room is 360 - 46 = 314: a text of 300 keeps scale 1, one of 350 gets about 0.9.
    const float scale = text > room && text > 0.f ? room / text : 1.f;
    label->setScale(scale);
    const float left = (content.width - (scale * text + gap + coinWidth)) / 2.f;
    // The label is placed by its centre, blanks included, so half of the full width is added.
    // Content 400, text 300, full width 340 and coin 40 give left 27 and the label at 197. The
    // visible text ends at 327 and the coin sits at 353, with 27 left on its right.
    label->setPosition(Vec2(left + scale * full / 2.f, kButtonLabelY * content.height));
    coin->setPosition(Vec2(left + scale * text + gap + coinWidth / 2.f, kButtonLabelY * content.height));
}

void SlotGame::_initLabels() {
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    // With a button height of 100 the buy button's centre is at 170 and this line at 245. Without
    // a button the height still counts, from y = 0.
    const float aboveBuy = (_buyButton ? _buyButton->getPosition().y : 0.f) + kAboveBuy * _buyHeight();

    _headline = Utils::createLabel(kHeadlineText, kHeadlineFontUnits * UI_UNIT);
    if (_headline) {
        Utils::fitLabelWidth(_headline, kHeadlineWidth * w);
        _headline->setPosition(Vec2(w / 2.f, aboveBuy + _headline->getContentSize().height / 2.f));
        _headline->setVisible(false);
        addChild(_headline, kHeadlineZ, kHeadlineName);
    }

    _pickBubble = Utils::createSpeechBubble(kPickText, Size(kBubbleWidth * w, kPickBubbleHeight * h),
                                            kBubbleWidth * w / Speechbubble::kWidthPerFontSize);
    if (_pickBubble) {
        _pickBubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _pickBubble->setPosition(Vec2(0.5f * w, kPickBubbleY * h));
        _pickBubble->setVisible(false);
        addChild(_pickBubble, kPickBubbleZ, kPickBubbleName);
    }

    // The text is a placeholder; _setReward puts in the real one in the same call that shows the
    // bubble.
    _resultBubble = Utils::createSpeechBubble("ErgebnisText", Size(kBubbleWidth * w, kResultBubbleHeight * h),
                                              kResultFontUnits * UI_UNIT);
    if (_resultBubble) {
        _resultBubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        // Half the bubble's height is added, so its lower edge sits on the line above the buy
        // button.
        _resultBubble->setPosition(Vec2(0.5f * w, aboveBuy + _resultBubble->getContentSize().height / 2.f));
        _resultBubble->setVisible(false);
        addChild(_resultBubble, kResultBubbleZ, kResultBubbleName);
    }
}

void SlotGame::_initBerrys() {
    using namespace engine;
    const float w = getContentSize().width;
    // One pause per game, so the berries breathe together but not like clockwork.
    const float r = kWobblePauseMin + kWobblePauseSpread * Random::random01();
    // The turns add up to 30 - 45 + 15 = 0 and the scales multiply to 1, so a berry comes back to
    // its rest pose in each round and does not drift. The pause r lies between 1.2 and 1.9 s. The
    // growing part is the longer one, 2 × 0.53 s plus r, and sets the length of a round.
    _wobble = RepeatForever::create(Spawn::create(
        Sequence::create(RotateBy::create(kWobbleTurn1, 30.f), RotateBy::create(kWobbleTurn2, -45.f),
                         RotateBy::create(kWobbleTurn3, 15.f), DelayTime::create(r)),
        Sequence::create(EaseSineInOut::create(ScaleBy::create(kWobbleGrow, 1.1f)),
                         EaseSineInOut::create(ScaleBy::create(kWobbleGrow, 1.f / 1.1f)), DelayTime::create(r))));

    const float resultHalf = _resultBubble ? _resultBubble->getContentSize().height / 2.f : 0.f;
    // The same centre height as the result bubble's, which therefore appears over the berries with
    // its higher z.
    const float y = (_buyButton ? _buyButton->getPosition().y : 0.f) + kAboveBuy * _buyHeight() + resultHalf;
    const Button::PressBehaviour press{Button::PRESS_SCALE, kPressDuration, kPressScale, nullptr};
    for (int i = 0; i < kBerryCount; ++i) {
        Node* content = Utils::createNodeWithSprite(kBerryPicture, Size(kBerryWidth * DISPLAY_WIDTH, 0.f),
                                                    Vec2::ANCHOR_MIDDLE);
        Button* berry = Button::create([this, i] { _pickBerry(i); }, content, press, kButtonPriority);
        if (!berry) continue;
        const float b = berry->getContentSize().width;
        // Berry 1 sits in the middle and its neighbours 0.9 berry widths away. With a width of
        // 1000 and berries of 300 the places for 0, 1 and 2 are 230, 500 and 770.
        const Vec2 place(w / 2.f - kBerrySpacing * b + static_cast<float>(i) * kBerrySpacing * b, y);
        berry->setPosition(place);
        berry->setVisible(false);
        // The index becomes the tag, and the tag is what identifies a berry later, since positions
        // in _berries shift when one is picked.
        addChild(berry, kBerryZ, i);
        // _berries holds what is still on the table and shrinks with each pick; _allBerries keeps
        // the picked ones too.
        _berries.push_back(berry);
        _allBerries.push_back(berry);
        _places.push_back(place);
    }
    // No press counts before the berries have landed; the end of the pick bubble's entry in
    // startAnimation opens them.
    lockBerry(true);
}

// Searches the full list, so a picked berry is found as well. An unknown tag gives null.
Button* SlotGame::getBerry(int tag) const {
    for (Button* berry : _allBerries) {
        if (berry->getTag() == tag) return berry;
    }
    return nullptr;
}

// Null when the game hangs under no ResultScreen; the callers test for it and leave out what needs
// the screen.
ResultScreen* SlotGame::_result() const {
    return dynamic_cast<ResultScreen*>(getParent());
}

// Goes two steps up, from the result screen to its parent, and gives null as soon as one of them
// is missing or of another type.
GameBase* SlotGame::_game() const {
    ResultScreen* result = _result();
    return result ? dynamic_cast<GameBase*>(result->getParent()) : nullptr;
}

Navi* SlotGame::_navi() const {
    GameBase* game = _game();
    return game ? game->getNavi() : Navi::getNavi();
}

// --- the game ----------------------------------------------------------------------------------

void SlotGame::setFreeTrys(int trys) {
    _freeTrys = std::max(trys, 0);
}

void SlotGame::startAnimation(float delay) {
    using namespace engine;
    // A second start would set the berries back to scale 0 and run a second set of entry actions
    // on them.
    if (_started) {
        VQ_WARN("berry game: started twice, the second start is ignored");
        return;
    }
    _started = true;
    const float w = getContentSize().width;
    const float h = getContentSize().height;

    float t = delay;
    if (_headline) {
        _headline->setScale(0.f);
        _headline->setVisible(true);
        _headline->runAction(Sequence::create(DelayTime::create(delay), ScaleTo::create(kHeadlineUp, 1.f),
                                              ScaleTo::create(kHeadlineSettle, kHeadlineSettleScale),
                                              ScaleTo::create(kHeadlineOut, 0.f)));
    }
    // Added even without a headline, so the timing of the berries does not depend on it. With a
    // delay of 0 the berries begin at 0.35 + 0.65 + 0.2 = 1.2 s.
    t += kHeadlineUp + kHeadlineSettle + kHeadlineOut;

    for (size_t k = 0; k < _berries.size(); ++k) {
        Button* berry = _berries[k];
        // Looked up by tag and not by k, because the tag stays with the berry.
        const Vec2 p = _places[static_cast<size_t>(berry->getTag())];
        const Vec2 start(w / 2.f, kBerryStartY * h);
        // The berry jumps in two halves over this point, which lies halfway to its place in x and
        // 0.35 berry heights above the start.
        const Vec2 hop(w / 2.f + (p.x - w / 2.f) / 2.f, start.y + kBerryHop * berry->getContentSize().height);
        berry->setScale(0.f);
        berry->setVisible(true);
        berry->setPosition(start);
        // The reference travels with the callback and keeps the pattern alive even if onExit has
        // let go of _wobble by then. Each berry runs a clone, since one action object can serve
        // just one node at a time.
        engine::RefPtr<Action> wobble = _wobble;
        berry->runAction(Sequence::create(
            DelayTime::create(t + kBerryStep * static_cast<float>(k)),
            Spawn::create(Sequence::create(MoveTo::create(kBerryHopTime, hop), MoveTo::create(kBerryHopTime, p)),
                          ScaleTo::create(2.f * kBerryHopTime, 1.f)),
            CallFunc::create([berry, wobble] {
                if (wobble) berry->runAction(wobble->clone());
            })));
    }
    _animationUnit = kUnit;

    if (_pickBubble) {
        _pickBubble->setScale(0.f);
        _pickBubble->setVisible(true);
        // The berry with k = 2 lands at t + 0.4 + 0.4, just when the bubble begins to grow. The
        // table opens when the bubble is up, at 1.2 + 0.8 + 0.25 = 2.25 s for a delay of 0.
        _pickBubble->runAction(Sequence::create(DelayTime::create(t + kPickBubbleDelay),
                                                ScaleTo::create(_animationUnit, 1.f),
                                                CallFunc::create([this] { lockBerry(false); })));
    }
}

// Reaches just the berries still on the table. A picked one keeps the lock _pickBerry gave it, so
// reopening the table cannot bring it back.
void SlotGame::lockBerry(bool lock) {
    for (Button* berry : _berries) {
        if (lock) {
            berry->lock(kLockId);
        } else {
            berry->unlock(kLockId);
        }
    }
}

void SlotGame::bounceBerrys(float delay) {
    using namespace engine;
    for (Button* berry : _berries) {
        // Both steps are relative and their factors multiply to 1, so the dip ends at the scale it
        // began with.
        berry->runAction(Sequence::create(DelayTime::create(delay), ScaleBy::create(kBerryDipDown, kBerryDip),
                                          ScaleBy::create(kBerryDipUp, 1.f / kBerryDip)));
    }
}

void SlotGame::_pickBerry(int index) {
    // With one free try the first pick passes as 0 < 1, and the next press is refused until a
    // purchase has raised _freeTrys to 2.
    if (_ended || _picksMade >= _freeTrys) {
        VQ_WARN("berry game: no pick open, berry %d stays", index);
        return;
    }
    auto it = std::find_if(_berries.begin(), _berries.end(), [index](Button* b) { return b->getTag() == index; });
    if (it == _berries.end()) {
        VQ_WARN("berry game: berry %d is not on the table", index);
        return;
    }
    play("slotgame_berry_click");
    Button* berry = *it;
    berry->setVisible(false);
    berry->lock(kLockId);
    // Has to happen before _setReward, which reads from the size of _berries whether a further
    // pick can be offered.
    _berries.erase(it);
    // Read before the counter goes up, so just the first pick of a game counts as free, however
    // many tries were set.
    _lastPickFree = _picksMade == 0;
    ++_picksMade;
    _setReward();
}

SlotGame::ExtraRewards SlotGame::_rollReward() {
    // In the tutorial the first pick is fixed, because the explanation that follows is about the
    // berry bonus. Later tutorial picks are drawn like any others.
    if (_tutorial && _firstPrize == NO_PRIZE_YET) return BERRY_BONUS;
    return drawReward(oddsFor(_lastPickFree, User::getLevel(), _firstPrize));
}

// Books the prize right away and not when the icon arrives, so leaving during the flight loses
// nothing. _showPrizeArrival merely brings the display up to date. A blank falls to the default.
void SlotGame::_payPrize(ExtraRewards kind) {
    switch (kind) {
        case BERRY_BONUS:
            if (ResultScreen* result = _result()) result->addExtraReward(BERRY_BONUS);
            break;
        case COINS:
            User::setCoins(User::getCoins() + kCoinPrize);
            break;
        case JOKER_5050:
            Storage::write(k5050CountKey, Storage::read(k5050CountKey, 0) + 1);
            break;
        case JOKER_TIME:
            Storage::write(kTimeCountKey, Storage::read(kTimeCountKey, 0) + 1);
            break;
        default:
            break;
    }
}

// labelShare is the height of the label within the bubble: 0.675 leaves room for the prize icon
// below the text, 0.5 centres a text that stands alone. The x stays as it was.
void SlotGame::_setResultText(const std::string& text, float labelShare) {
    if (!_resultBubble || !_resultBubble->getLabel()) return;
    engine::Label* label = _resultBubble->getLabel();
    label->setString(text);
    const Size size = _resultBubble->getContentSize();
    label->setPosition(Vec2(label->getPosition().x, labelShare * size.height));
}

void SlotGame::_setReward() {
    using namespace engine;
    const ExtraRewards kind = _rollReward();
    _prizes.push_back(kind);
    // Set after the roll, as _rollReward needs to see that there was no prize yet, and never
    // changed again. The odds of paid picks depend on it.
    if (_firstPrize == NO_PRIZE_YET) _firstPrize = kind;
    _payPrize(kind);

    if (kind == NOTHING) scheduleOnce([](float) { play("slotgame_negative"); }, kNegativeSoundDelay, kNegativeKey);
    if (_resultBubble) _resultBubble->setVisible(true);
    _setResultText(kind == NOTHING ? kLostText : kWonText, kResultLabelHigh);
    if (_pickBubble) _pickBubble->runAction(ScaleTo::create(_animationUnit, 0.f));
    _startRewardAnimation(kind, kRewardMoveFactor, kRewardWait);

    // The picked berry is already out of the list. Two left still make a choice worth selling;
    // with one left the game ends by itself further down.
    const bool offerLeft = _berries.size() >= 2;
    if (offerLeft && !_tutorial && _resultBubble) {
        // Shrinks the bubble, changes the text while it is at scale 0 and lets it grow again, so
        // the change is not seen. The new text stands after 1.575 + 2 × 0.25 = 2.075 s.
        _resultBubble->runAction(Sequence::create(
            DelayTime::create(kMoreMagicDelay), ScaleTo::create(_animationUnit, 0.f),
            CallFunc::create([this] { _setResultText(kMoreText, kResultLabelCentre); }),
            ScaleTo::create(_animationUnit, 1.f)));
    }
    ResultScreen* result = _result();
    if (result) result->animateBooster(false, kBoosterOutDelay);
    // Just after the first pick of the tutorial: the explanation takes the place of the result
    // bubble, and the next touch leads on through onTouchBegan to updateTut.
    if (_tutorial && _lastPickFree && _tutBubble) {
        Speechbubble* bubble = _tutBubble;
        Speechbubble* resultBubble = _resultBubble;
        runAction(Sequence::create(DelayTime::create(kTutBubbleDelay), CallFunc::create([bubble, resultBubble] {
                                       if (resultBubble) resultBubble->setVisible(false);
                                       bubble->setScale(0.f);
                                       bubble->setVisible(true);
                                       bubble->runAction(ScaleTo::create(kUnit, 1.f));
                                   })));
    }

    // Closes the table until a purchase has landed; _onBuyCoinsArrived opens it again.
    lockBerry(true);
    if (_cancelButton) {
        // Visible but at scale 0, so there is nothing to see until the pop. In the tutorial the
        // buttons stay like this until updateTut starts it.
        _cancelButton->setScale(0.f);
        _cancelButton->setVisible(true);
    }
    const float rise = kOfferRise * _buyHeight();
    if (!offerLeft) {
        // With no further pick to sell, the end comes by itself by way of the cancel button, so it
        // takes the same path as a press.
        scheduleOnce(
            [this](float) {
                if (!_cancelButton) return;
                _cancelButton->trigger();
                _cancelButton->lock(kLockId);
            },
            kAutoEndDelay, kAutoEndKey);
        return;
    }
    if (_buyButton) {
        _buyButton->setScale(0.f);
        _buyButton->setVisible(true);
    }
    if (!_tutorial) {
        if (_buyButton) _buyButton->runAction(offerPop(kOfferPause, kOfferUp, kOfferDown, rise));
        if (_cancelButton) _cancelButton->runAction(offerPop(kOfferPause, kOfferUp, kOfferDown, rise));
    }
}

// Gives the place in this node's own coordinates, as the icon is a child of this node. If the
// target is missing, the icon flies to the middle of the upper edge.
Vec2 SlotGame::_prizeTarget(ExtraRewards kind) const {
    const Vec2 fallback(getContentSize().width / 2.f, getContentSize().height);
    switch (kind) {
        case BERRY_BONUS: {
            ResultScreen* result = _result();
            Avatar* avatar = result ? result->getAvatar() : nullptr;
            if (!avatar || !avatar->getParent()) return fallback;
            // Aims above the avatar's position by 0.4 of its drawn height: a skeleton of 500 at
            // scale 0.8 gives 160. Position and offset are in the parent's space, so the
            // conversion starts from the parent.
            const Vec2 at = avatar->getPosition() +
                            Vec2(0.f, kAvatarRise * avatar->getSkeletonHeight() * avatar->getScaleY());
            return convertToNodeSpace(avatar->getParent()->convertToWorldSpace(at));
        }
        case COINS: {
            Navi* navi = _navi();
            Node* icon = navi ? navi->getCoinsNode() : nullptr;
            if (!icon) return fallback;
            const Size size = icon->getContentSize();
            return convertToNodeSpace(icon->convertToWorldSpace(Vec2(size.width / 2.f, size.height / 2.f)));
        }
        case JOKER_5050:
        case JOKER_TIME: {
            GameBase* game = _game();
            Node* button = game ? game->getChildByName(kind == JOKER_5050 ? GameBase::kBooster5050Name
                                                                           : GameBase::kBoosterTimeName)
                                : nullptr;
            if (!button) return fallback;
            const Size size = button->getContentSize();
            // The button's position belongs to the game's space, so the way to world coordinates
            // goes through the game and not through the button.
            const Vec2 at = button->getPosition() - Vec2(size.width / 2.f, size.height / 2.f);
            return convertToNodeSpace(game->convertToWorldSpace(at));
        }
        default:
            return fallback;
    }
}

void SlotGame::_showPrizeArrival(ExtraRewards kind) {
    switch (kind) {
        case BERRY_BONUS:
            play("slotgame_points");
            break;
        case COINS:
            play("levelup_coins");
            // The coins were added in _payPrize; the bar shows them from this moment, when the
            // icon has reached it.
            if (Navi* navi = _navi()) navi->updateGUI();
            break;
        case JOKER_5050:
        case JOKER_TIME: {
            play("booster_touch");
            GameBase* game = _game();
            Node* badge =
                game ? game->getChildByName(kind == JOKER_5050 ? GameBase::kBadge5050Name : GameBase::kBadgeTimeName)
                     : nullptr;
            auto* label = badge ? badge->getChildByName<engine::Label>("label") : nullptr;
            // The stored count already contains the new joker, so a first one turns the "+" into
            // "1".
            if (label) label->setString(badgeText(Storage::read(kind == JOKER_5050 ? k5050CountKey : kTimeCountKey, 0)));
            break;
        }
        default:
            break;
    }
}

void SlotGame::_startRewardAnimation(ExtraRewards kind, float moveFactor, float wait) {
    using namespace engine;
    if (_resultBubble) {
        _resultBubble->setScale(0.f);
        _resultBubble->setVisible(true);
        _resultBubble->runAction(ScaleTo::create(2.f * _animationUnit, 1.f));
    }
    ResultScreen* result = _result();
    Node* icon = result ? result->createIconForExtraReward(kind) : nullptr;
    // Without an icon nothing flies, and _showPrizeArrival is not called either; the bubble alone
    // tells the result.
    if (!icon) return;
    // Starts at the lower edge of the bubble, whose position is its centre. Without a bubble it
    // starts in the middle of the screen.
    const Vec2 from = _resultBubble ? _resultBubble->getPosition() -
                                          Vec2(0.f, _resultBubble->getContentSize().height / 2.f)
                                    : Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f);
    icon->setPosition(from);
    addChild(icon, kResultIconZ, kResultIconName);
    // The target is read when the flight starts: the joker buttons may still be sliding in.
    const float flight = 0.75f * moveFactor;
    // The icon rests for 0.45 + 0.5 = 0.95 s and flies for about 0.62 s. After its arrival it
    // shrinks and removes itself, so nobody has to keep track of it.
    icon->runAction(Sequence::create(DelayTime::create(wait + kIconPause), CallFunc::create([this, icon, kind, flight] {
                                         icon->runAction(Sequence::create(
                                             EaseExponentialOut::create(MoveTo::create(flight, _prizeTarget(kind))),
                                             CallFunc::create([this, kind] { _showPrizeArrival(kind); }),
                                             ScaleTo::create(kIconShrink, 0.f), RemoveSelf::create()));
                                     })));
}

void SlotGame::_buyFreeTry() {
    using namespace engine;
    play("button_positive");
    // One purchase at a time: none while coins are flying, while an earlier pick is unused, or
    // when fewer than two berries are left.
    if (_ended || _buying || _picksMade < _freeTrys || _berries.size() < 2) {
        VQ_LOG("berry game: no further pick to buy now");
        return;
    }
    const int coins = User::getCoins();
    // Having exactly the price is enough.
    if (coins < _price) {
        VQ_LOG("berry game: %d coins, a further pick costs %d", coins, _price);
        return;
    }
    // Blocks quitSlotGame and a second purchase until the last coin has landed, as the price is
    // already paid but the pick is not open yet.
    _buying = true;
    _buyCoinsLanded = 0;
    if (_buyButton) _buyButton->lock(kLockId);
    if (_cancelButton) _cancelButton->lock(kLockId);
    // Taken at once, before the flight, so the coins cannot be spent twice while they are in the
    // air.
    User::setCoins(coins - _price);
    Navi* navi = _navi();
    if (navi) navi->updateGUI();

    Node* icon = navi ? navi->getCoinsNode() : nullptr;
    const Size coinSize = icon ? Utils::getScaledSizeOfNode(icon) : Size(UI_UNIT, UI_UNIT);
    // Start and target are both in world coordinates. Without a coin display the coins come from
    // the upper right corner.
    const Vec2 from = icon ? icon->convertToWorldSpace(Vec2(icon->getContentSize().width / 2.f,
                                                            icon->getContentSize().height / 2.f))
                           : Vec2(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    const Vec2 to = convertToWorldSpace(_buyButton ? _buyButton->getPosition() : _buyHome);
    // Each landing counts; the pick opens when the last coin is in, wherever
    // the scene's own timer of the flight would have ended.
    engine::RefPtr<SlotGame> self(this);
    // The callback holds a reference to the game, so the node lives on as long as coins that will
    // call it are still flying.
    CallFunc* perItem = CallFunc::create([self] {
        if (self->_buyButton) {
            // The tag lets each landing replace the bounce of the one before. Piled up bounces
            // would pull at the button's scale together.
            Utils::replaceAction(self->_buyButton, kBounceTag,
                                 Sequence::create(ScaleTo::create(kBounceUp, kOfferScale), ScaleTo::create(kBounceDown, 1.f)));
        }
        play("levelup_coins");
        // Fires on the landing that makes the count equal to the price, thus once. _price must not
        // change while coins are flying.
        if (++self->_buyCoinsLanded == self->_price) self->_onBuyCoinsArrived();
    });
    Utils::getBezierMoney(this, from, to, _price, perItem, nullptr, kCoinPicture, coinSize, getLocalZOrder() + kBuyCoinsZ,
                          0.f);
}

// The second half of a purchase: clears the offer away and sets the table for the next pick.
void SlotGame::_onBuyCoinsArrived() {
    using namespace engine;
    if (!_buying) return;
    _buying = false;
    if (_buyButton) _buyButton->unlock(kLockId);
    if (ResultScreen* result = _result()) result->animateBooster(true, kBoosterInDelay);
    // This is what opens the pick: after one free pick it goes from 1 to 2 while _picksMade is 1.
    ++_freeTrys;
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    if (_pickBubble) {
        // The tutorial has moved the bubble to 0.15 of the screen height, and updateTut changes
        // its size and text but not its place.
        _pickBubble->setPosition(Vec2(0.5f * w, kPickBubbleY * h));
        _pickBubble->runAction(Sequence::create(DelayTime::create(kPickBubbleBack), ScaleTo::create(kUnit, 1.f)));
    }
    if (_resultBubble) {
        _resultBubble->runAction(Sequence::create(DelayTime::create(kResultBubbleOut), ScaleTo::create(kUnit, 0.f)));
    }
    bounceBerrys(kResultBubbleOut);
    // A pop of the offer may still be running: back to rest before shrinking away.
    for (auto [button, home] : {std::pair{_buyButton, _buyHome}, std::pair{_cancelButton, _cancelHome}}) {
        if (!button) continue;
        button->stopAllActions();
        button->setPosition(home);
        button->runAction(Sequence::create(DelayTime::create(kButtonsOut), ScaleTo::create(kUnit, 0.f)));
    }
    // The result bubble lying over the berries is gone after 0.125 + 0.25 = 0.375 s, so at 0.5 s
    // the berries are in full view when they open.
    scheduleOnce([this](float) { lockBerry(false); }, kBerriesBack, kUnlockBerriesKey);
}

void SlotGame::quitSlotGame() {
    if (_ended) return;
    // The player must not lose a pick that has been paid for. Before the first pick, with
    // _picksMade at 0, leaving is allowed.
    if (_buying || (_picksMade > 0 && _picksMade < _freeTrys)) {
        VQ_WARN("berry game: a paid pick is still open, the game goes on");
        return;
    }
    // From here on _pickBerry, _buyFreeTry and the tutorial touches do nothing, and a second quit
    // returns at once. The result screen takes over at the end.
    _ended = true;
    if (_buyButton) _buyButton->lock(kLockId);
    if (_cancelButton) _cancelButton->lock(kLockId);
    lockBerry(true);
    play("button_negative");
    if (ResultScreen* result = _result()) result->quitSlotGame();
}

// --- tutorial ----------------------------------------------------------------------------------

void SlotGame::setTutorial(bool on) {
    using namespace engine;
    _tutorial = on;
    // Switching off just clears the flag, and switching on again builds nothing new, since the
    // bubble is already there.
    if (!on || _tutBubble) return;
    // Marks that the explanation still waits for its touch; onTouchBegan clears it.
    _tutStepPending = true;
    const float W = DISPLAY_WIDTH;
    const float H = DISPLAY_HEIGHT;
    ResultScreen* result = _result();

    _tutBubble = Speechbubble::create();
    if (_tutBubble) {
        _tutBubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        const Size size(kTutWidth * W, kTutHeight * H);
        _tutBubble->setBubbleSize(size);
        _tutBubble->setPosition(Vec2(0.5f * W, kTutY * kTutHeight * H));
        if (Label* label = _tutBubble->getLabel()) label->setString(kTutorialText);
        _tutBubble->setVisible(false);
        // One above the result bubble, which it replaces after the first pick.
        addChild(_tutBubble, kResultBubbleZ + 1, kTutorialBubbleName);
        if (Node* icon = result ? result->createIconForExtraReward(BERRY_BONUS) : nullptr) {
            icon->setPosition(Vec2(kTutIconX * size.width, _tutIconY(size)));
            _tutBubble->addChild(icon, kTutIconZ, "icon");
            // The row of nuts stays inside the bubble whatever the icon's size.
            const Size nutBox(kTutNutRowShare * size.width / (kTutNutStep * kTutNuts), icon->getContentSize().height);
            for (int i = 0; i < kTutNuts; ++i) {
                Node* nut = Utils::createNodeWithSprite(kTutNutPicture, nutBox, Vec2::ANCHOR_MIDDLE);
                if (!nut) continue;
                const Size nutSize = nut->getContentSize();
                const float e = kTutNutStep * nutSize.width;
                // Nut 2 sits in the middle. In a bubble 750 wide a nut is at most about 126 wide
                // and the step 127.5, so the centres run from 120 to 630 and the row takes 0.85 of
                // the width.
                nut->setPosition(Vec2(size.width / 2.f - 2.f * e + static_cast<float>(i) * e, kTutNutY * nutSize.height));
                _tutBubble->addChild(nut, kTutNutZ + i, "nutIcon_" + Utils::intToString(i));
            }
        }
    }

    if (_pickBubble) {
        const Size size(kTutPickWidth * W, kTutPickHeight * H);
        _pickBubble->setBubbleSize(size);
        if (Label* label = _pickBubble->getLabel()) {
            label->setString(kTutorialPickText);
            // Lifted to make room for the row of icons. With a screen height of 1000 the bubble is
            // 250 high, the text centre at 168.75 and the icons at 56.25.
            label->setPosition(Vec2(size.width / 2.f, size.height / 2.f + kTutPickLabelRise * kTutPickHeight * H));
        }
        _pickBubble->setPosition(Vec2(_pickBubble->getPosition().x, kTutPickY * kTutPickHeight * H));
        Node* icons = Node::create();
        icons->setContentSize(size);
        const float iconHeight = kTutIconsHeight * size.height;
        const char* pictures[] = {"icons/Coin.png", "icons/berry_bonus.png", "icons/time_booster.png",
                                  "icons/fiftyfifty.png"};
        std::vector<Node*> nodes;
        for (const char* picture : pictures) {
            nodes.push_back(Utils::createNodeWithSprite(picture, Size(0.f, iconHeight), Vec2::ANCHOR_MIDDLE));
        }
        // The step is the first picture's width plus a small share of the third's. The icon height
        // stands in for a picture that could not be loaded.
        const float g = (nodes[0] ? nodes[0]->getContentSize().width : iconHeight) +
                        kTutIconsGap * (nodes[2] ? nodes[2]->getContentSize().width : iconHeight);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i]) continue;
            // The four places are at -2, -1, 0 and 1 steps, half a step too far left as a group.
            // The row's own shift of g / 2 below centres them at -1.5, -0.5, 0.5 and 1.5.
            nodes[i]->setPosition(Vec2((static_cast<float>(i) - 2.f) * g, kTutIconsY * size.height));
            icons->addChild(nodes[i]);
        }
        icons->setPosition(Vec2(size.width / 2.f + g / 2.f, 0.f));
        _pickBubble->addChild(icons, kTutIconsZ, kTutorialIconsName);
    }
    if (result) result->animateBooster(false, 0.f);
}

float SlotGame::_tutIconY(const Size& bubble) const {
    // The icon fills the blank of the "Der ... -Bonus" line; with our font's
    // line height that line is found from the label rather than a fixed share.
    engine::Label* label = _tutBubble ? _tutBubble->getLabel() : nullptr;
    const int lines = label ? label->getStringNumLines() : 0;
    // With too few lines there is no third line to measure, so the fixed share of the bubble's
    // height serves instead.
    if (lines <= kTutIconLine) return kTutIconY * bubble.height;
    const float height = label->getContentSize().height;
    const float lineHeight = height / static_cast<float>(lines);
    // Counts down from the label's upper edge to the middle of the line. A label of 6 lines, 240
    // high and centred at 200, has its edge at 320 and lines of 40, which gives 320 - 2.5 × 40 =
    // 220.
    return label->getPosition().y + height / 2.f - (static_cast<float>(kTutIconLine) + 0.5f) * lineHeight;
}

bool SlotGame::onTouchBegan(engine::Touch*, engine::Event*) {
    // Outside the tutorial, and after the end, a touch has no meaning here beyond the buttons' own
    // handling.
    if (!_tutorial || _ended) return true;
    if (_tutBubble && _tutBubble->isVisible() && _tutStepPending) {
        // The bubble stays visible for another half second while it leaves, so its visibility
        // alone would let a second touch start the step again.
        _tutStepPending = false;
        updateTut();
        return true;
    }
    ResultScreen* result = _result();
    Node* announcement = result ? result->getChildByName(ResultScreen::kTutorialBubbleName) : nullptr;
    Button* resume = result ? result->getContinueButton() : nullptr;
    // Passes the touch on while the result screen shows its own tutorial bubble and its continue
    // button has not appeared yet.
    if (announcement && announcement->isVisible() && resume && !resume->isVisible()) result->updateTut();
    return true;
}

// Leads from the explanation to the normal offer. _tutorial stays set, but as the first prize is
// known by now, a bought pick is drawn by the usual odds.
void SlotGame::updateTut() {
    using namespace engine;
    const float rise = kOfferRise * _buyHeight();
    if (ResultScreen* result = _result()) result->animateBooster(true, kBoosterInDelay);
    if (_pickBubble) {
        const Size size(kTutWidth * DISPLAY_WIDTH, kPickBubbleHeight * getContentSize().height);
        // The icons were made for the large tutorial bubble and would not fit into the plain one.
        if (Node* icons = _pickBubble->getChildByName(kTutorialIconsName)) icons->removeFromParent();
        _pickBubble->setBubbleSize(size);
        if (Label* label = _pickBubble->getLabel()) {
            label->setString(kPickText);
            // Back to the middle, as setTutorial had lifted the text above the icons.
            label->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        }
    }
    for (Button* button : {_buyButton, _cancelButton}) {
        if (button) {
            // The buttons have been waiting at scale 0 since _setReward. They start after 0.5 +
            // 0.1 = 0.6 s and are at rest after another 0.7 s.
            button->runAction(Sequence::create(DelayTime::create(kTutButtonsDelay),
                                               offerPop(kTutPause, kTutUp, kTutDown, rise)));
        }
    }
    if (_tutBubble) {
        // Hidden in the end and not just shrunk, because onTouchBegan asks whether the bubble is
        // visible.
        _tutBubble->runAction(Sequence::create(ScaleTo::create(kUnit, 0.f), DelayTime::create(kUnit), Hide::create()));
    }
    if (_resultBubble) {
        Speechbubble* bubble = _resultBubble;
        // The explanation has shrunk away after 0.25 s, so at 0.375 s the result bubble, which
        // _setReward had hidden for it, can come back with the offer text.
        runAction(Sequence::create(DelayTime::create(kTutMoreDelay), CallFunc::create([this, bubble] {
                                       bubble->setScale(0.f);
                                       bubble->setVisible(true);
                                       _setResultText(kMoreText, kResultLabelCentre);
                                       bubble->runAction(ScaleTo::create(kUnit, 1.f));
                                   })));
    }
}
