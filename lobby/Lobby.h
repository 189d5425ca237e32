#pragma once
// Stand-in for the lobby until it is built: the start screen's play button already leads here, and the platform modules reach the duel hub and the invitation notice through it.

#include <string>

#include "engine/core/Scene.h"
#include "multiplayer/MPPopup.h"

class Lobby : public engine::Scene {
public:
    static Lobby* create();
    bool init() override;
    std::string getTypeName() const override { return "Lobby"; }
    /// The duel hub dialog (a stand-in without any look for now).
    virtual MPPopup* getMPPopup() const { return _mpPopup; }
    /// Shows the notice of a new duel invitation.
    virtual void triggerMPNotification(const std::string& name, const std::string& iconUrl);
    /// The quest tutorial is running: the quest list then hides its preview
    /// row (stand-in: never).
    virtual bool isQuestTutActive() const { return false; }
    /// The quest list may show its done sign on the quests button (stand-in: always).
    virtual bool questDoneMarkerViable() const { return true; }
    /// A quest reward was claimed without a level-up: the quest tutorial moves
    /// on (stand-in: nothing).
    virtual void resetQuestTutorial() {}
    /// The play button's action; the quest details call it when a claim raised
    /// the level (stand-in: nothing).
    virtual void startSwitchingToGame() {}

    /// Margin of the corner buttons and the bars from the screen edges:
    /// DISPLAY_HEIGHT * 0.125 * 0.1.
    static float getEndMargin();
    /// Replaces the avatar by a fresh one after energy came back (stand-in: nothing yet).
    virtual void wakeUpAvatar();
    /// Slides the corner buttons out (hide) or in (stand-in: nothing yet).
    virtual void toggleSocial(bool hide);
    /// An achievement, quest or category panel is open or moving, so the
    /// experience bar leaves touches alone (stand-in: no panels yet, false).
    virtual bool isPanelBusy() const;

private:
    MPPopup* _mpPopup = nullptr;

protected:
    VQ_CREATABLE;
    Lobby() = default;
};
