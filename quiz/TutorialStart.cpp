#include "quiz/TutorialStart.h"

#include "engine/nodes/Label.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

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
    return true;
}

