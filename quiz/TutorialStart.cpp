#include "quiz/TutorialStart.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "quiz/GameBase.h"

namespace {
// Until the real screen exists, a visible line says where the game has arrived.
constexpr const char* kStandInText = "Tutorial (Platzhalter)";
constexpr float kStandInFontShare = 0.06f;
}  // namespace

TutorialStart* TutorialStart::create() {
    return engine::createAutoreleased<TutorialStart>();
}

bool TutorialStart::init() {
    if (!engine::Scene::init()) return false;
    if (engine::Label* label = Utils::createLabel(kStandInText, kStandInFontShare * DISPLAY_WIDTH)) {
        label->setColor(engine::Color3B::WHITE);
        label->setPosition(engine::Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
        addChild(label, 0, "standInLabel");
    }
    // A tap anywhere stands in for the play button: the first game starts.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        if (_leaving) return true;
        _leaving = true;
        Storage::write("tutorial", 1);
        Avatar* avatar = Avatar::createUserAvatar();
        if (avatar) avatar->retain();
        if (GameBase* game = GameBase::create(avatar)) engine::Director::getInstance()->replaceScene(game);
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}
