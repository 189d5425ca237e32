#pragma once
// What the duel hub (MPPopup), its wait overlay (MPBlockscreen) and the
// invitation notice ask of the scene that holds them, without knowing that
// scene's class. The lobby and the clothing shop derive from DuelHubHost as
// well as from engine::Scene; the pieces find it by a type test of their own
// scene, so in a scene that is none (a test's bare scene) they ask nothing.
//
// The defaults are the shop's: only the lobby has a duel corner button with
// its mail badge, a pulse on its play or shop button, an achievement panel
// of its own and a squirrel (with the joker tip) drawn over everything that
// the wait overlay must cover.
//
// Main thread only, like the scenes.

#include "multiplayer/MPBlockscreen.h"

class Button;
class MPPopup;

class DuelHubHost {
public:
    virtual ~DuelHubHost() = default;

    /// The duel hub of the scene, or null.
    virtual MPPopup* getMPPopup() const = 0;
    /// The duel's wait overlay of the scene, or null.
    virtual MPBlockscreen* getBlockscreen() const = 0;
    /// visible: the wait overlay opens with type; else it closes. The hub's
    /// buttons are locked with the hub's lock id while it shows.
    void setBlockscreenVisible(bool visible, MPBlockscreen::Type type);
    /// A cloud save replaced the profile: a new lobby takes over the screen.
    virtual void startFreshLobby() = 0;

    /// The duel corner button (its content holds the mail badge "icon" and
    /// the counter "node" with its "label"); null: none.
    virtual Button* getDuelButton() const { return nullptr; }
    /// The pulse on the play or shop button on or off. Default: nothing.
    virtual void setButtonWobble(bool) {}
    /// Opens the scene's own achievement panel; false when it has none.
    virtual bool openAchievementPanel() { return false; }
    /// The wait overlay also covers the game services' own invitation inbox
    /// while it is open. Default: no.
    virtual bool waitsForInboxMatch() const { return false; }
    /// The wait overlay opens (covered) or has closed: what the scene draws
    /// over everything goes behind it, and back. Default: nothing.
    virtual void setCoveredByOverlay(bool) {}
};
