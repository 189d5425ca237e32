#include "lobby/Lobby.h"

Lobby* Lobby::create() {
    return engine::createAutoreleased<Lobby>();
}

bool Lobby::init() {
    if (!engine::Scene::init()) return false;
    _mpPopup = MPPopup::create();
    addChild(_mpPopup, 100, "_mpPopup");
    return true;
}

void Lobby::triggerMPNotification(const std::string&, const std::string&) {}
