#include "quiz/GameBase.h"

GameBase* GameBase::create() {
    return engine::createAutoreleased<GameBase>();
}

bool GameBase::init() {
    return engine::Scene::init();
}

void GameBase::saveRating(int /*rating*/) {}
