/*
 * Runs the overlay as a small state machine driven by one-shot timers and taps. init builds the
 * parts with placeholder content, onEnter finds the game in the scene and fills in its category,
 * and _changeExplainState takes over from there. An ordinary round shows everything in one pass
 * and arms the automatic quit, while a first round goes through states 0 to 4 and waits for a tap
 * in 2 and 4. Both routes end in _quitExplain, which gives the game its input back after a short
 * delay. _explained and _leaving keep repeated calls from acting twice.
 */
#include "quiz/ExplainGameBase.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "quiz/GameBase.h"

using engine::Size;
using engine::Vec2;

namespace {
constexpr float kHeadlineWidthDivisor = 11.f;
constexpr float kBubbleWidthShare = 0.9f;
constexpr float kBubbleHeightShare = 0.325f;
constexpr float kBubbleYShare = 0.3f;
constexpr float kBubbleGrowDuration = 0.5f;
constexpr Utils::Pulse kBubblePulse{.swell = 0.6f, .peak = 1.05f, .settle = 0.4f};
// The category symbol and its name inside the bubble, shares of the bubble.
// Smaller and higher than a third of the bubble, so the name fits under it
// and above the bubble's lower border and tail.
constexpr float kSymbolHeightShare = 0.27f;
constexpr float kSymbolYShare = 0.37f;
constexpr float kCatLabelWidthDivisor = 13.f;
constexpr float kCatLabelGap = 0.05f;          // of the name's height, below the symbol
// Floor for the category name: on a low bubble init lifts the label so that its lower edge stays
// at this height.
constexpr float kBubbleLowerEdge = 24.f;       // pixels of border and tail at the bubble's bottom
// The rule's place in an ordinary round; the first round's shift of the label.
constexpr float kRuleYShare = 0.75f;
// onEnter adds this share of the bubble's height to the label and state 3 takes it off again, so
// both must use the same value.
constexpr float kFirstRoundLift = 0.3f;
// The mode symbols beside the headline.
constexpr float kAppSymbolHeightShare = 1.5f;
constexpr float kAppSymbolGap = 0.7f;
constexpr int kAppSymbolZ = 5;
constexpr const char* kQuitKey = "explainQuit";
constexpr const char* kStepKey = "explainStep";
constexpr const char* kSetupKey = "explainSetup";
constexpr const char* kHandOverKey = "explainHandOver";
}  // namespace

ExplainGameBase* ExplainGameBase::create() {
    return engine::createAutoreleased<ExplainGameBase>();
}

bool ExplainGameBase::init() {
    if (!engine::Node::init()) return false;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    setContentSize(Size(w, h));
    engine::Sprite* background =
        engine::Sprite::create("lobby/BG_" + Utils::intToString(Storage::read("background", 0)) + ".png");
    if (background) {
        const Size picture = background->getContentSize();
        // Width and height are scaled separately, so the picture fills the screen exactly and may
        // be stretched. The size check prevents a division by zero.
        if (picture.width > 0.f && picture.height > 0.f) background->setScale(w / picture.width, h / picture.height);
        background->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(background, 0, "_background");
    }
    _headline = Utils::createLabel("...", w / kHeadlineWidthDivisor);
    if (_headline) {
        _headline->setColor(engine::Color3B::WHITE);
        // Over the sky and its clouds: a ring wide enough to read it on white.
        Utils::outlineLabel(_headline);
        _headline->setPosition(Vec2(w / 2.f, h - _headline->getContentSize().height));
        addChild(_headline, 2, "_headlineLabel");
    }
    _bubble = Utils::createSpeechBubble(kTopAnswerRule, Size(kBubbleWidthShare * w, kBubbleHeightShare * h), 0.f);
    if (_bubble) {
        _bubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _bubble->setPosition(Vec2(w / 2.f, kBubbleYShare * h));
        _bubble->setScale(0.f);
        _bubble->runAction(engine::ScaleTo::create(kBubbleGrowDuration, 1.f));
        addChild(_bubble, 3, "_bubble");
        const Size bubble = _bubble->getContentSize();
        // Picture 0 is a placeholder that fixes the size of the box. The category is not known
        // before onEnter, where _placeCategoryPicture swaps the sprite inside.
        _categorySymbol = Utils::createNodeWithSprite("categorys/0.png", Size(0.f, kSymbolHeightShare * bubble.height),
                                                      Vec2::ANCHOR_MIDDLE);
        const Vec2 symbolAt(0.5f * bubble.width, kSymbolYShare * bubble.height);
        float symbolHeight = kSymbolHeightShare * bubble.height;
        if (_categorySymbol) {
            _categorySymbol->setPosition(symbolAt);
            _categorySymbol->setVisible(false);
            symbolHeight = _categorySymbol->getContentSize().height;
            _bubble->addChild(_categorySymbol, 4, "_categorySymbol");
        }
        _categoryLabel = Utils::createLabel("", bubble.width / kCatLabelWidthDivisor);
        if (_categoryLabel) {
            _categoryLabel->setColor(GAME_TEXT_COLOR);
            const float nameHeight = _categoryLabel->getLineHeight();
            // Example: in a bubble 325 high the symbol is centred at 120.25 and about 88 high, so
            // it ends near 76. A name 40 high then goes to 76 - 0.55 * 40 = 54, above the floor of
            // 24 + 20 = 44.
            const float belowSymbol = symbolAt.y - 0.5f * symbolHeight - (0.5f + kCatLabelGap) * nameHeight;
            _categoryLabel->setPosition(Vec2(symbolAt.x, std::max(belowSymbol, kBubbleLowerEdge + 0.5f * nameHeight)));
            _categoryLabel->setVisible(false);
            _bubble->addChild(_categoryLabel, 5, "catLabel");
        }
    }
    return true;
}

void ExplainGameBase::_placeCategoryPicture() {
    if (!_categorySymbol) return;
    engine::Node* old = _categorySymbol->getChildByName("sprite");
    engine::Sprite* picture = engine::Sprite::create("categorys/" + Utils::intToString(_category) + ".png");
    // The new picture is loaded before the old one goes, so a missing file leaves the placeholder
    // in the box.
    if (!picture) return;
    const Size box = _categorySymbol->getContentSize();
    picture->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Takes over the placeholder's scale instead of fitting the picture anew, so a category
    // picture appears at the intended size only if it has the same pixel size as picture 0. The
    // scale must be read before the old sprite is removed.
    if (old) picture->setScale(old->getScaleX(), old->getScaleY());
    picture->setPosition(Vec2(box.width / 2.f, box.height / 2.f));
    if (old) old->removeFromParent();
    _categorySymbol->addChild(picture, 1, "sprite");
}

void ExplainGameBase::_addAppSymbols() {
    // The name check keeps a second onEnter from adding another pair.
    if (!_headline || getChildByName("appSymbolLeft")) return;
    const int app = _game ? _game->getApp() : _appType;
    const std::string file = "icons/apptype" + Utils::intToString(app) + ".png";
    const Size headline = _headline->getContentSize();
    const Vec2 at = _headline->getPosition();
    for (float side : {-1.f, 1.f}) {
        engine::Node* symbol =
            Utils::createNodeWithSprite(file, Size(0.f, kAppSymbolHeightShare * headline.height), Vec2::ANCHOR_MIDDLE);
        if (!symbol) continue;
        const float width = symbol->getContentSize().width;
        // Example: with a headline 200 wide and symbols 60 wide the centres lie 100 + 42 = 142
        // from the middle, which leaves 12 between text and symbol. The headline's width is taken
        // once, on entering.
        symbol->setPosition(Vec2(at.x + side * (headline.width / 2.f + kAppSymbolGap * width), at.y));
        addChild(symbol, kAppSymbolZ, side < 0.f ? "appSymbolLeft" : "appSymbolRight");
    }
}

void ExplainGameBase::_showCategory(bool shown) {
    if (_categorySymbol) _categorySymbol->setVisible(shown);
    if (_categoryLabel) _categoryLabel->setVisible(shown);
}

void ExplainGameBase::setup() {
    if (_headline) _headline->setString(_appType != 0 ? "Quiz" : "Topantwort");
    // _state is read when the timer fires. A first round is then still at -1 and starts with state
    // 0; an ordinary round is already at 0, and the extra call ends at the _explained check.
    scheduleOnce([this](float) { _changeExplainState(_state + 1); }, kSetupDelay, kSetupKey);
}

bool ExplainGameBase::_firstRound() const {
    return _game && _game->isTutorial();
}

std::string ExplainGameBase::_ruleText() const {
    return _appType == 1 ? kQuizRule : kTopAnswerRule;
}

void ExplainGameBase::onEnter() {
    engine::Node::onEnter();
    // Null when the scene is not a GameBase. The overlay then behaves as in an ordinary round, but
    // taps do nothing and only the quit timer removes it.
    _game = dynamic_cast<GameBase*>(getScene());
    if (_game) _category = _game->getCategory();
    _placeCategoryPicture();
    if (_categoryLabel) _categoryLabel->setString(Utils::getCatString(static_cast<Categorys>(_category)));
    _addAppSymbols();
    // A first round stays at state -1 here and depends on setup's timer to go on. An ordinary
    // round needs no such push.
    if (_firstRound()) {
        if (_bubble && _bubble->getLabel()) {
            engine::Label* label = _bubble->getLabel();
            label->setString(kFirstRoundText);
            label->setPositionY(label->getPosition().y + kFirstRoundLift * _bubble->getContentSize().height);
        }
        _showCategory(true);
    } else {
        _changeExplainState(0);
    }
    if (!_listener) {
        _listener = engine::EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return _onTouchBegan(t, e); };
        addEventListener(_listener.get());
    }
}

void ExplainGameBase::_changeExplainState(int state) {
    _state = state;
    if (!_firstRound()) {
        // Runs on entering and once more from setup; the quit stays where
        // the first run put it.
        if (_explained) return;
        _showCategory(true);
        if (_bubble && _bubble->getLabel()) {
            engine::Label* label = _bubble->getLabel();
            label->setString(_ruleText());
            label->setPositionY(kRuleYShare * _bubble->getContentSize().height);
            label->setVisible(true);
        }
        _explained = true;
        scheduleOnce([this](float) { _quitExplain(); }, kQuitDelay, kQuitKey);
        return;
    }
    switch (state) {
        case 0:
            _changeExplainState(1);
            break;
        case 1:
            scheduleOnce([this](float) { _changeExplainState(2); }, kStepDelay, kStepKey);
            break;
        case 2:
        case 4:
            Utils::startPulse(_bubble, kBubblePulse);
            // Taps count only from here on; _quitExplain clears the flag again, so taps during
            // state 3 are ignored.
            _tapReady = true;
            break;
        case 3:
            if (_bubble) {
                Utils::stopPulse(_bubble);
                if (engine::Label* label = _bubble->getLabel()) {
                    label->setPositionY(label->getPosition().y - kFirstRoundLift * _bubble->getContentSize().height);
                    label->setString(_ruleText());
                }
            }
            _showCategory(false);
            scheduleOnce([this](float) { _changeExplainState(4); }, kStepDelay, kStepKey);
            break;
        default:
            break;
    }
}

bool ExplainGameBase::_onTouchBegan(engine::Touch*, engine::Event*) {
    // Each branch returns true, so the touch is claimed and swallowed even when it has no effect,
    // and the game below does not get it.
    if (!_game || _leaving) return true;
    // _explained is set only in ordinary rounds, where any tap may leave at once. A first round
    // has to wait for _tapReady.
    if (_firstRound() || !_explained) {
        if (!_tapReady) return true;
    }
    vn::SoundEngine::play("speechbubble", false, 1.f);
    _quitExplain();
    return true;
}

void ExplainGameBase::_quitExplain() {
    if (_leaving) return;
    // In states up to 2 the rule has not been shown yet, so the tap moves the walk-through on
    // instead of closing it.
    if (_firstRound() && _state <= 2) {
        _tapReady = false;
        scheduleOnce([this](float) { _changeExplainState(_state + 1); }, kTapStepDelay, kStepKey);
        return;
    }
    _leaving = true;
    // After a tap the automatic quit may still be pending.
    unschedule(kQuitKey);
    Storage::write(GameBase::kTutorialAppPrefix + Utils::intToString(_appType), true);
    // Hidden but not yet removed, because the hand-over below is scheduled on this node.
    setVisible(false);
    scheduleOnce(
        [this](float) {
            if (_game) {
                if (!_game->isTutorial()) _game->activateTimer();
                _game->setInputBlocked(false);
            }
            // Must stay last: removal may release the overlay, and its members must not be used
            // afterwards.
            removeFromParent();
        },
        kHandOverDelay, kHandOverKey);
}
