#include "lobby/LobbyDialogHooks.h"

#include "foundation/Navi.h"
#include "lobby/Achievements.h"
#include "lobby/PaymentPopup.h"
#include "lobby/SettingsDialog.h"
#include "lobby/TeaserBubble.h"

void installLobbyDialogHooks() {
    Navi::Hooks hooks = Navi::getHooks();
    hooks.makeEnergyPopup = []() -> DialogBase* {
        PaymentPopup* popup = PaymentPopup::create();
        if (popup) popup->setVisible(false);
        return popup;
    };
    hooks.openEnergyPopup = [](DialogBase* dialog, int page) {
        if (auto* popup = dynamic_cast<PaymentPopup*>(dialog)) {
            popup->startWithType(page);
        } else if (dialog) {
            dialog->start();
        }
    };
    hooks.makeSettingsDialog = []() -> DialogBase* { return SettingsDialog::create(); };
    // The tablet's top bar names the squirrel once it has answered more than nine questions right.
    hooks.avatarTitle = [] {
        return Achievements::get(Achievements::ANSWERS) > 9 ? Achievements::getTitleForAvatar().second : std::string();
    };
    Navi::setHooks(hooks);
    // The lobby's entry bubbles: the level's teaser and the squirrel's comment.
    TeaserBubble::installLobbyHooks();
}
