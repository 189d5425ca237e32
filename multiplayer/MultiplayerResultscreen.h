#pragma once
// The end panel of a duel, a hidden child "_resultScreen" of the match scene
// until the end sequence shows it: the outcome in a green title bar, the
// three reward bags (experience, coins, energy) with "Abrechnung", then the
// rematch button and "Übersicht".
//
// Outcome and payout: DuelPayout. "Abrechnung" saves the whole payout at
// once and lets the pictures fly while the bars count up; it pays once.
//
// Rematch button: "Selber Gegner!" at first; "Mitspielen!" once the opponent
// asked (or invitations are open); "Neues Duell!" once the opponent left or a
// 20 s wait ran out (the next press then searches a new match). A press at 0
// energy opens the energy popup and sends nothing; a press while this
// player's request is pending does nothing. While a wait runs the button
// gives way to a waiting circle counting 20 .. 0 (not reset for a second
// wait). An expired wait or a leaving opponent opens the error notice.
//
// "Übersicht" (giveRewards, also the way out when a new room connected):
// "leavingGame" (not against the computer), the buttons shrink, and 2 s plus
// the own avatar's current animation later the scene becomes the lobby (with
// "disconnectMp" after a networked duel) or the new room's match.
//
// Tree: "_navi" (z 50), "_titleBar" with "sprite" and the outcome label,
// "_rewardsBar" with its bags, the buttons "_settleButton", "_rematchButton",
// "_overviewButton" (z 20, priority -3), "_waitNode" (z 40), "_bubble" (z 50).

#include <string>

#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "multiplayer/DuelPayout.h"

namespace engine {
class Label;
}

class Button;
class MultiplayerGame;
class Navi;
class Speechbubble;

class MultiplayerResultscreen : public engine::Node {
public:
    static constexpr const char* kSettleText = "Abrechnung";
    static constexpr const char* kRematchText = "Selber Gegner!";
    static constexpr const char* kAcceptText = "Mitspielen!";
    static constexpr const char* kNewDuelText = "Neues Duell!";
    static constexpr const char* kOverviewText = "Übersicht";
    static constexpr const char* kInitialOutcomeText = "ERKLÄRTEXT";
    static constexpr const char* kInvitedText = "Dein Gegner möchte dich erneut herausfordern!";
    static constexpr const char* kRequestSentText = "Dein Gegner hat eine Einladung zum Pfoten-Duell erhalten.";

    static constexpr const char* kTitleBarName = "_titleBar";
    static constexpr const char* kOutcomeLabelName = "_outcomeLabel";
    static constexpr const char* kRewardsBarName = "_rewardsBar";
    static constexpr const char* kXPBagName = "_xpBag";
    static constexpr const char* kCoinsBagName = "_coinsBag";
    static constexpr const char* kEnergyBagName = "_energyBag";
    static constexpr const char* kSettleButtonName = "_settleButton";
    static constexpr const char* kRematchButtonName = "_rematchButton";
    static constexpr const char* kOverviewButtonName = "_overviewButton";
    static constexpr const char* kWaitNodeName = "_waitNode";
    static constexpr const char* kBubbleName = "_bubble";
    static constexpr const char* kLabelName = "label";
    /// Tags of a bag's two pictures.
    static constexpr int kBagOnTag = 0;
    static constexpr int kBagOffTag = 1;
    /// Seconds a rematch wait shows, counted down once per result screen.
    static constexpr int kWaitSeconds = 20;
    /// From "Übersicht" until the avatars leave.
    static constexpr float kLeaveDelay = 2.f;

    static MultiplayerResultscreen* create(int own, int enemy);
    bool init(int own, int enemy);
    std::string getTypeName() const override { return "MultiplayerResultscreen"; }

    void onEnter() override;

    /// The outcome (see DuelPayout); -1, -1: the connection was lost.
    void setPoints(int own, int enemy);
    /// The sound, the bars, the title and "Abrechnung".
    void startAnimation();
    /// "Abrechnung": the payout, once.
    void quitMultiplayer();
    /// The rematch button.
    void anotherOne();
    /// "Übersicht": the way out, once.
    void giveRewards();
    /// The opponent asked for a rematch (true) or left while one was pending (false).
    void setRestart(bool asked);
    /// A new room connected: leave into its match instead of the lobby.
    void setPlayRestart(bool playRestart) { _playRestart = playRestart; }
    void updateInvitations(int invitations);
    /// A rematch wait ran out ("leavingGame" is out): the notice, and "Neues Duell!".
    void onWaitExpired();

    Speechbubble* getBubble() const { return _bubble; }
    Navi* getNavi() const { return _navi; }
    Button* getSettleButton() const { return _settleButton; }
    Button* getRematchButton() const { return _rematchButton; }
    Button* getOverviewButton() const { return _overviewButton; }
    engine::Node* getWaitNode() const { return _waitNode; }
    engine::Label* getOutcomeLabel() const { return _outcomeLabel; }
    /// The rematch button's text.
    std::string getRematchLabel() const;
    int getOwnPoints() const { return _ownPoints; }
    int getEnemyPoints() const { return _enemyPoints; }
    bool hasPaid() const { return _paid; }
    bool isLeaving() const { return _leaving; }

protected:
    VQ_CREATABLE;
    MultiplayerResultscreen() = default;

private:
    engine::Node* _makeBag(const char* picture, const char* disabledPicture, float height);
    Button* _makeButton(const char* picture, const std::string& text, void (MultiplayerResultscreen::*click)());
    void _setBag(engine::Node* bag, bool on);
    void _popBag(engine::Node* bag);
    void _shrinkBag(engine::Node* bag);
    void _setRematchLabel(const std::string& text, float scale);
    void _setBubbleText(const std::string& text);
    void _setInvState();
    void _resetInvState();
    void _moveAvatars(const engine::Vec2& by, float duration);
    void _shiftAvatars(bool up);
    void _payXP(const DuelPayout::Pay& pay);
    void _payCoins(const DuelPayout::Pay& pay);
    void _payEnergy(int berries);
    void _showButtons();
    void _leave();
    engine::Vec2 _bagCentre(const engine::Node* bag) const;

    engine::Vec2 _shift;
    bool _shifted = false;
    bool _showInvitation = false;
    int _waitCountdown = kWaitSeconds;
    engine::Node* _waitNode = nullptr;  // child
    Speechbubble* _bubble = nullptr;    // child
    int _invitations = 0;
    bool _playRestart = false;
    Navi* _navi = nullptr;              // child
    MultiplayerGame* _game = nullptr;   // the parent, once entered
    Button* _settleButton = nullptr;    // child
    Button* _rematchButton = nullptr;   // child
    Button* _overviewButton = nullptr;  // child
    engine::Node* _titleBar = nullptr;    // child
    engine::Label* _outcomeLabel = nullptr;  // child of the title bar
    engine::Node* _rewardsBar = nullptr;  // child
    engine::Node* _xpBag = nullptr;       // children of the rewards bar
    engine::Node* _coinsBag = nullptr;
    engine::Node* _energyBag = nullptr;
    int _ownPoints = 0;
    int _enemyPoints = 0;
    bool _paid = false;
    bool _buttonsShown = false;
    bool _leaving = false;
    bool _left = false;
    // What the bars show while the payout's pictures fly.
    int _coinsShown = 0;
    int _energyShown = 0;
    /// The bubble's own font size, before a long text made it smaller.
    float _bubbleFontSize = 0.f;
};
