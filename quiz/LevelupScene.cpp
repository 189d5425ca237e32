#include "quiz/LevelupScene.h"

LevelupScene* LevelupScene::create() {
    return engine::createAutoreleased<LevelupScene>();
}

bool LevelupScene::init() {
    return engine::Scene::init();
}

