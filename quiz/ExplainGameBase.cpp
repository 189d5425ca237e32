#include "quiz/ExplainGameBase.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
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
constexpr float kPulseScale = 1.05f;
constexpr float kPulseUp = 0.6f;
constexpr float kPulseDown = 0.4f;
constexpr int kPulseTag = 3;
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
        if (picture.width > 0.f && picture.height > 0.f) background->setScale(w / picture.width, h / picture.height);
        background->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(background, 0, "_background");
    }
    _headline = Utils::createLabel("...", w / kHeadlineWidthDivisor);
    if (_headline) {
        _headline->setColor(engine::Color3B::WHITE);
        _headline->enableOutline(engine::Color4B(0, 0, 0, 255), 1.f);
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
    }
    return true;
}

void ExplainGameBase::setup() {
    if (_headline) _headline->setString(_appType != 0 ? "Quiz" : "Topantwort");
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
    _game = dynamic_cast<GameBase*>(getScene());
    if (_firstRound()) {
        if (_bubble && _bubble->getLabel()) _bubble->getLabel()->setString(kFirstRoundText);
    } else {
        _changeExplainState(0);
    }
    if (!_listener) {
        _listener = engine::EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return _onTouchBegan(t, e); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener.get(),
                                                                                                      this);
    }
}

void ExplainGameBase::onExit() {
    engine::Node::onExit();
    if (_listener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
        _listener = nullptr;
    }
}

void ExplainGameBase::_changeExplainState(int state) {
    _state = state;
    if (!_firstRound()) {
        if (_explained) return;
        if (_bubble && _bubble->getLabel()) _bubble->getLabel()->setString(_ruleText());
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
            if (_bubble) {
                engine::Action* pulse = engine::RepeatForever::create(engine::Sequence::create(
                    engine::ScaleTo::create(kPulseUp, kPulseScale), engine::ScaleTo::create(kPulseDown, 1.f)));
                pulse->setTag(kPulseTag);
                _bubble->runAction(pulse);
            }
            _tapReady = true;
            break;
        case 3:
            if (_bubble) {
                _bubble->stopActionByTag(kPulseTag);
                _bubble->setScale(1.f);
                if (_bubble->getLabel()) _bubble->getLabel()->setString(_ruleText());
            }
            scheduleOnce([this](float) { _changeExplainState(4); }, kStepDelay, kStepKey);
            break;
        default:
            break;
    }
}

bool ExplainGameBase::_onTouchBegan(engine::Touch*, engine::Event*) {
    if (!_game || _leaving) return true;
    if (_firstRound() || !_explained) {
        if (!_tapReady) return true;
    }
    vn::SoundEngine::play("speechbubble", false, 1.f);
    _quitExplain();
    return true;
}

void ExplainGameBase::_quitExplain() {
    if (_leaving) return;
    if (_firstRound() && _state <= 2) {
        _tapReady = false;
        scheduleOnce([this](float) { _changeExplainState(_state + 1); }, kTapStepDelay, kStepKey);
        return;
    }
    _leaving = true;
    unschedule(kQuitKey);
    Storage::write("tutorial_app_" + Utils::intToString(_appType), true);
    setVisible(false);
    scheduleOnce(
        [this](float) {
            if (_game) {
                if (!_game->isTutorial()) _game->activateTimer();
                _game->setInputBlocked(false);
            }
            removeFromParent();
        },
        kHandOverDelay, kHandOverKey);
}
