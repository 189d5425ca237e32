#pragma once
// The scene of one duel ("Pfoten-Duell"): two players answer the same five
// questions of one mode at their own pace, each sees the other's answers in
// the shared nut bar, and the one with more right answers wins. The opponent
// is another device (the duel messages of DuelProtocol, through
// vn::MultiplayerModule) or the computer (create("", "", true)).
//
//   engine::Director::getInstance()->replaceScene(MultiplayerGame::create(self, opponent, false));
//   engine::Director::getInstance()->replaceScene(MultiplayerGame::create("", "", true));
//
// Every duel, rematch and new room is a new scene that starts from the
// handshake; building it charges one berry (its start screen). The scene owns
// the start screen, the question panel with its countdown, the tiles, the
// jokers, the nut bar, the result screen "_resultScreen" and the error notice.
//
// Stages: connecting (start screen "Verbindungsaufbau...") -> prepared (the
// set is in, tiles locked, countdown paused) -> start screen animation ->
// five rounds (a pick or the time running out, the judgement 0.85 s later
// with "progress", the next question 2.41 s after the pick) -> waiting for
// the opponent ("Warten auf Gegner...", checked every 1.8 s) -> the end
// sequence, once (counters "ach_mpgames" and "leader_mpgames" rise by one)
// -> the result screen, which leaves for the lobby, a rematch or a new match.
// A match the protocol declares lost (silence, no set-up, a bad set), a lost
// game-services login and a new room end it early; a lost match shows
// "VERBINDUNG VERLOREN" and refunds the berry.
//
// Main thread only, like every scene.

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/Scene.h"
#include "foundation/Avatar.h"
#include "foundation/NaviHost.h"
#include "multiplayer/DuelGameMode.h"
#include "platform/HostEventTargets.h"

class MultiplayerGame : public engine::Scene, public NaviHost, public vn::MatchTarget {
public:
    /// What a duel plays: 0 top answer ("TopAntwort", 2 tiles, 12 s), 1 quiz (4 tiles, 17 s).
    using GameMode = DuelGameMode;
    /// The two sides of a duel.
    enum Player : int {
        PLAYER_OWN = 0,
        PLAYER_OPPONENT = 1,
    };

    static constexpr const char* kSceneName = "MultiplayerGame";

    /// A new duel scene (null when it cannot be made). ownIconUrl is ignored:
    /// the own picture is always the game services' (setIconUrls).
    static MultiplayerGame* create(const std::string& ownIconUrl, const std::string& opponentIconUrl, bool npc);

    std::string getTypeName() const override { return kSceneName; }

    /// Own URL := vn::MultiplayerModule::getPlayerIconUrl() (whatever own is); opponent URL := opponent.
    void setIconUrls(const std::string& own, const std::string& opponent) override;
    const std::string& getIconUrlPlayer() const;
    const std::string& getIconUrlOpponent() const;

    bool isNPCMatch() const;
    GameMode getGameMode() const;
    /// The match runs: false once it ended (or the login was lost).
    bool isMatchActive() const;
    /// Centre of the tile area.
    engine::Vec2 getBoxDestination() const;

    /// The own avatar and the opponent's (null until its look arrives); the
    /// bars and the energy popup move them behind dialogs.
    Avatar* getPlayerAvatar() const;
    Avatar* getEnemyAvatar() const;

    /// The bars of the duel's result screen: "_resultScreen" / "_navi".
    Navi* getHostedNavi() const override;
    /// Both avatars (the opponent's null until its look arrives).
    std::vector<Avatar*> getAvatarsBelowPopups() const override { return {getPlayerAvatar(), getEnemyAvatar()}; }

    // --- the game services -----------------------------------------------------

    /// A duel message from the opponent.
    void getResponse(const std::string& msg, const std::string& data) override;
    /// Sends a duel message (nothing against the computer).
    void sendResponse(const std::string& msg, const std::string& data);
    /// The game-services login: its loss ends the match at once (ignored
    /// against the computer).
    void setPlayServicesState(bool loggedIn) override;
    /// true: a new match room connected while this scene runs; duel messages
    /// are dropped from now on and the result screen leaves into the new match.
    void setRestart(bool restart) override;
    /// Open invitations, for the rematch button's label.
    void updateInvitations(int invitations) override;
    int getInvitations() const;

    /// The rematch flags the duel protocol keeps: this player asked, the
    /// opponent asked, the opponent left (or a wait ran out, or the match was lost).
    bool getRestartSend() const;
    bool getRestartEnemySend() const;
    bool getRestartEnemyLeft() const;

    /// Opens the error notice "Dein Gegner ist nicht mehr verfügbar"; the
    /// avatars go behind it until it closes.
    void triggerMPNotification();

    // --- the rounds --------------------------------------------------------------

    /// Ends the start screen: the countdown runs and the tiles open 0.33 s later.
    void startGame();
    /// A tile (its index) or the time-out slot (the tile count) was chosen; one per question.
    void pickAnswer(int index);
    /// The countdown ran out.
    void onTimesUp();
    void useBoosterTime();
    void useBoosterFifty();
    /// The match is over for this player: waits for the opponent or runs the end sequence (once).
    void quitMultiplayerGame();
    /// Locks (true) or frees, with the screen's lock id, every tile and both jokers.
    void setButtonsLock(bool lock);
    /// The avatar of p plays mood (positive, otherwise negative once), then its default again.
    void setAvatarFeedback(Player p, Avatar::avatarMood mood);

    // --- the result screen's buttons ----------------------------------------------------

    /// What a press of the rematch button did (the result screen shows the wait or searches).
    enum class RematchPress {
        Ignored,         ///< nothing: already pending, or not at the result screen
        RequestSent,     ///< asked the opponent (or the computer) for a rematch
        AgreementSent,   ///< agreed to the opponent's rematch
        SearchNewMatch,  ///< the opponent left: a new match is searched (connectMp)
    };
    /// The rematch button, energy already checked.
    RematchPress pressRematch();
    /// "Übersicht", or the way out after a new room: "leavingGame" and no more rematch.
    void pressLeave();

protected:
    VQ_CREATABLE;
    MultiplayerGame() = default;
    bool init() override;

    Avatar* _playerAvatar = nullptr;  // child
    Avatar* _enemyAvatar = nullptr;   // child, or null until the opponent's look arrives

private:
    bool _npcMatch = false;
    std::string _iconUrlPlayer;
    std::string _iconUrlOpponent;
    int _invitations = 0;
    bool _matchActive = false;
    engine::Vec2 _boxDestination;
};
