#include "lobby/Shop.h"

#include "multiplayer/MPPopup.h"

Shop* Shop::create() {
    return engine::createAutoreleased<Shop>();
}

bool Shop::init() {
    if (!engine::Scene::init()) return false;
    addChild(MPPopup::create(), 100, "_mpPopup");
    return true;
}

