#include "lobby/Lobby.h"

#include "engine/nodes/Label.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

namespace {
// Until the real screen exists, a visible line says where the game has arrived.
constexpr const char* kStandInText = "Lobby (Platzhalter)";
constexpr float kStandInFontShare = 0.06f;
// Edge margin: a tenth of the bottom bar's share of the screen height.
constexpr float kEndMarginBarShare = 0.125f;
constexpr float kEndMarginShare = 0.1f;
}  // namespace

Lobby* Lobby::create() {
    return engine::createAutoreleased<Lobby>();
}

bool Lobby::init() {
    if (!engine::Scene::init()) return false;
    if (engine::Label* label = Utils::createLabel(kStandInText, kStandInFontShare * DISPLAY_WIDTH)) {
        label->setColor(engine::Color3B::WHITE);
        label->setPosition(engine::Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
        addChild(label, 0, "standInLabel");
    }
    _mpPopup = MPPopup::create();
    // The duel hub is a closed dialog until something opens it.
    _mpPopup->setVisible(false);
    addChild(_mpPopup, 100, "_mpPopup");
    return true;
}

void Lobby::triggerMPNotification(const std::string&, const std::string&) {}

float Lobby::getEndMargin() { return DISPLAY_HEIGHT * kEndMarginBarShare * kEndMarginShare; }

void Lobby::wakeUpAvatar() {}

void Lobby::toggleSocial(bool) {}

bool Lobby::isPanelBusy() const { return false; }
