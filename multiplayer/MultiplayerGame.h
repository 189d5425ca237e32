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

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scene.h"
#include "foundation/Avatar.h"
#include "foundation/NaviHost.h"
#include "multiplayer/DuelGameMode.h"
#include "multiplayer/DuelPlayer.h"
#include "multiplayer/DuelProtocol.h"
#include "platform/HostEventTargets.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class Button;
class MPNotification;
class MultiplayerAnswerBox;
class MultiplayerContentHelper;
class MultiplayerNutbar;
class MultiplayerQuestion;
class MultiplayerResultscreen;
class MultiplayerStartscreen;

class MultiplayerGame : public engine::Scene,
                        public NaviHost,
                        public vn::MatchTarget,
                        private DuelProtocol::Delegate {
public:
    /// What a duel plays: 0 top answer ("TopAntwort", 2 tiles, 12 s), 1 quiz (4 tiles, 17 s).
    using GameMode = DuelGameMode;
    /// The two sides of a duel: PLAYER_OWN, PLAYER_OPPONENT.
    using Player = DuelPlayer;

    static constexpr const char* kSceneName = "MultiplayerGame";

    // Names of the scene's children.
    static constexpr const char* kResultScreenName = "_resultScreen";
    static constexpr const char* kStartScreenName = "_startscreen";
    static constexpr const char* kQuestionName = "_question";
    static constexpr const char* kNutbarName = "_nutbar";
    static constexpr const char* kTileNamePrefix = "_answerBox";
    static constexpr const char* kFiftyButtonName = "_fiftyButton";
    static constexpr const char* kTimeButtonName = "_timeButton";
    static constexpr const char* kFiftyBadgeName = "displayFifty";
    static constexpr const char* kTimeBadgeName = "displayTime";
    static constexpr const char* kWaitCircleName = "_waitCircle";
    static constexpr const char* kNotificationName = "_notification";
    static constexpr const char* kPlayerAvatarName = "_playerAvatar";
    static constexpr const char* kEnemyAvatarName = "_enemyAvatar";
    /// The panel's text while this player waits for the opponent's answers.
    static constexpr const char* kWaitingText = "Warten auf Gegner...";

    /// Store keys of the computer opponent: its last look (base64 duel text)
    /// and whether the next computer match is a rematch that reuses it.
    static constexpr const char* kNpcDataKey = "mp_npc_data";
    static constexpr const char* kNpcRematchKey = "mp_npc_rematch";

    // Timing of a round, seconds from the pick.
    static constexpr float kJudgeDelay = 0.85f;
    static constexpr float kFeedbackDelay = 0.01f;
    static constexpr float kFeedbackHold = 1.4f;
    static constexpr float kFeedbackSpan = 0.5f;
    /// From the last round to the end (or the wait), and between checks while waiting.
    static constexpr float kQuitDelay = 1.3f;
    static constexpr float kWaitCheckInterval = 1.8f;
    /// From startGame until the tiles open.
    static constexpr float kUnlockDelay = 0.33f;
    /// From the end sequence's start until the result screen shows.
    static constexpr float kResultScreenDelay = 1.1f;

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

    /// What a press of the rematch button did: Ignored, RequestSent, AgreementSent, SearchNewMatch.
    using RematchPress = DuelProtocol::RematchPress;
    /// The rematch button, energy already checked.
    RematchPress pressRematch();
    /// "Übersicht", or the way out after a new room: "leavingGame" and no more rematch.
    void pressLeave();

    // --- parts, for the result screen and tests ------------------------------------------

    DuelProtocol* getProtocol() const { return _protocol.get(); }
    MultiplayerStartscreen* getStartscreen() const { return _startscreen; }
    MultiplayerResultscreen* getResultscreen() const { return _resultscreen; }
    MultiplayerNutbar* getNutbar() const { return _nutbar; }
    MultiplayerQuestion* getQuestion() const { return _question; }
    MPNotification* getNotification() const { return _notification; }
    const std::vector<MultiplayerAnswerBox*>& getAnswerBoxes() const { return _answerBoxes; }
    const MultiplayerContentHelper* getContentHelper() const { return _contentHelper.get(); }
    Button* getFiftyButton() const { return _fiftyButton; }
    Button* getTimeButton() const { return _timeButton; }
    engine::Node* getWaitCircle() const { return _waitCircle; }
    /// The question on screen, 0-4.
    int getRound() const { return _round; }
    /// The seconds the waiting circle shows.
    int getWaitSeconds() const { return _waitSeconds; }
    bool isConnectionLost() const { return _connectionLost; }
    /// The end sequence ran (it runs once).
    bool hasEnded() const { return _ended; }

    void onEnter() override;
    void onExit() override;

protected:
    VQ_CREATABLE;
    MultiplayerGame();
    ~MultiplayerGame() override;
    bool init() override;

    Avatar* _playerAvatar = nullptr;  // child
    Avatar* _enemyAvatar = nullptr;   // child, or null until the opponent's look arrives

private:
    // DuelProtocol::Delegate
    void sendDuelMessage(const std::string& msg, const std::string& data) override;
    void startTimer(DuelProtocol::Timer timer, float interval, unsigned int repeat, float delay) override;
    void stopTimer(DuelProtocol::Timer timer) override;
    void prepareMatch(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) override;
    void showOpponentLook(const std::string& plainLook) override;
    void opponentAnswered(bool right, int answered) override;
    void matchLost(DuelProtocol::Loss why) override;
    void rematchNews(DuelProtocol::RematchNews news) override;
    void startRematch() override;
    int keepAliveSeconds() override;

    // Set-up (MultiplayerGame.cpp).
    void _initOwnAvatar();
    void _initBackground();
    void _initJokers();
    Button* _makeJoker(const char* picture, const char* badgeName, int stock, bool left);
    void _initWaitCircle();
    void _initNPC();
    std::string _createNPCAvatar();
    void _initAvatars(const std::string& plainAvatarText);
    void _setupGame(GameMode mode, std::unique_ptr<MultiplayerContentHelper> set);
    void _initGameElements();
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    void _loseMatch();
    void _setJokerBadge(const char* badgeName, int count);

    // The rounds and the end (MultiplayerGameRounds.cpp).
    void _judge(int index);
    void startFeedback(int index);
    void updateGameContent();
    void _showEndScreen();
    void _runEndSequence();
    void _keepEndStill();
    void _stopRound();
    void _finishFifty();
    int _timeoutSlot() const { return static_cast<int>(_answerBoxes.size()); }
    void _setAvatarsGlobalZ(float z);

    std::unique_ptr<DuelProtocol> _protocol;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    bool _npcMatch = false;
    MPNotification* _notification = nullptr;  // child
    int _invitations = 0;
    GameMode _gameMode = GAMEMODE_QUIZ;
    bool _matchActive = false;
    int _waitSeconds = -1;
    MultiplayerStartscreen* _startscreen = nullptr;    // child
    MultiplayerResultscreen* _resultscreen = nullptr;  // child
    MultiplayerNutbar* _nutbar = nullptr;              // child, once prepared
    std::unique_ptr<MultiplayerContentHelper> _contentHelper;
    int _round = 0;
    MultiplayerQuestion* _question = nullptr;  // child, once prepared
    std::vector<MultiplayerAnswerBox*> _answerBoxes;  // children, in index order
    engine::Vec2 _boxDestination;
    Button* _fiftyButton = nullptr;  // child
    Button* _timeButton = nullptr;   // child
    engine::Node* _waitCircle = nullptr;  // child
    bool _connectionLost = false;
    bool _replacedByNewRoom = false;
    std::string _iconUrlPlayer;
    std::string _iconUrlOpponent;
    /// This question was answered (a pick or the time-out): no second pick, no unlock.
    bool _answered = false;
    /// The end sequence ran.
    bool _ended = false;
    /// Tiles the 50:50 of this question takes away.
    std::vector<MultiplayerAnswerBox*> _fiftyRemoved;
};
