#include "quiz/TutorialStart.h"

TutorialStart* TutorialStart::create() {
    return engine::createAutoreleased<TutorialStart>();
}

bool TutorialStart::init() {
    return engine::Scene::init();
}

