#pragma once
// The scene of one single-player round, and by itself the top-answer mode
// ("Topantwort"): one survey question whose answers come in five pairs of
// tiles; in each pair the player taps the answer named more often. A
// countdown runs per pair; a right answer earns a nut in the progress bar,
// ten points and the per-category and achievement counters. After the fifth
// pair the round hands over to the result screen. The quiz mode derives from
// it and overrides most of the virtual steps.
//
// Stages (top-answer): overlay (input blocked) -> [first game: hint bubble
// over a dimming layer, waits for a tap] -> pair open -> pair judged (busy,
// 0.01 + 1.4 + 1.1 s right / 0.5 s wrong + 0.15 s) -> [combo hint waits for
// a tap] -> next pair flies in (busy until it has landed) ... -> round over
// -> result screen. A replay (resumeGame) plays the same question again in a
// new pair order, without overlay and first-game rules.
//
// Input: the scene's own one-by-one listener at fixed priority -1 sees every
// touch before the scene graph (the overlay, the tiles); the joker buttons
// (priority -2) come first. Taps on tiles are dropped while busy, while the
// input is blocked, once a tile was chosen for the pair, or on hidden tiles.
//
// The first game of the mode (store bool "tutorial_app_0" false when the
// scene is made) always asks "Pizzabelag" and counts any tile of its first
// pair as right.
//
// Timer control: pauseTimer() suspends the countdown node as a whole;
// activateTimer() (and TimerNode::unpauseTimer) resumes it and clears the
// countdown's own pause flag, so it always makes the countdown run again.
//
// Store keys: "cp_right_" / "cp_false_" + category (+1 per right / wrong
// tap), "background", "av_other", "shopitem_" + item, the achievement
// counters (see Achievements) and the hint keys of the jokers.
//
// The scene owns its question (content) and every node through the graph.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scene.h"
#include "foundation/NaviHost.h"
#include "platform/HostEventTargets.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Label;
class Touch;
}  // namespace engine

class AnswerBox;
class Avatar;
class Button;
class ExplainGameBase;
class Navi;
class Nutbar;
class ResultScreen;
class Speechbubble;
class TempGameContent;
class TimerNode;

class GameBase : public engine::Scene, public NaviHost, public vn::RatingTarget {
public:
    /// App ids.
    static constexpr int APP_TOPANSWER = 0;
    static constexpr int APP_QUIZ = 1;

    static constexpr const char* kSceneName = "GameScene";
    static constexpr const char* kTutorialQuestion = "Pizzabelag";
    static constexpr const char* kTutorialText = "Alle Antworten sind richtig!\nWähle die meistgenannte Antwort!";
    static constexpr const char* kTutorialAppPrefix = "tutorial_app_";
    static constexpr const char* kRightPrefix = "cp_right_";
    static constexpr const char* kFalsePrefix = "cp_false_";

    // Names of the scene's children.
    static constexpr const char* kNaviName = "_navi";
    static constexpr const char* kAvatarName = "_feedbackAv";
    static constexpr const char* kBoardName = "_topNode";
    static constexpr const char* kBoardLabelName = "label";
    static constexpr const char* kTimelineName = "timerBackground";
    static constexpr const char* kTimerName = "_timer";
    static constexpr const char* kClockName = "timerClock";
    static constexpr const char* kTimeLabelName = "timerLabel";
    static constexpr const char* kBooster5050Name = "_booster5050";
    static constexpr const char* kBadge5050Name = "display5050";
    static constexpr const char* kBoosterTimeName = "_boosterTime";
    static constexpr const char* kBadgeTimeName = "displayTime";
    static constexpr const char* kFirstTileName = "_answerContainer1";
    static constexpr const char* kSecondTileName = "_answerContainer2";
    static constexpr const char* kOverlayName = "_explainScreen";
    static constexpr const char* kBubbleName = "_tutorialBubble";
    static constexpr const char* kFadeLayerName = "fadeLayer";
    static constexpr const char* kResultScreenName = "_gameDoneScreen";

    // Timing of a pair, seconds.
    static constexpr float kTopAnswerTime = 12.f;
    static constexpr float kPressDelay = 0.4f;
    static constexpr float kFeedbackDelay = 0.01f;
    static constexpr float kResultTime = 1.4f;
    static constexpr float kRightWait = 1.1f;
    static constexpr float kWrongWait = 0.5f;
    static constexpr float kReloadDelay = 0.15f;
    static constexpr float kEndGameDelay = 0.775f;
    static constexpr float kShowDoneDelay = 0.3f;
    static constexpr float kDialogRetry = 0.33f;
    static constexpr float kResultScreenDelay = 0.75f;

    static constexpr int kPointsPerAnswer = 10;
    /// Points are shown to the result screen times this.
    static constexpr int kResultPointsFactor = 10;
    /// Pairs of a top-answer round.
    static constexpr int kPairCount = 5;
    /// Action tags: the first-game tile pulse, the progress bar's slide-out.
    static constexpr int kTilePulseTag = 22;
    static constexpr int kNutbarSlideTag = 117;

    /// A new round (null when out of memory). carried: an avatar the caller
    /// retained for the hand-over, or null; it leaves its parent for the
    /// overlay ("_explainScreen/_avatar") and create releases the caller's
    /// reference, also when the round cannot be made.
    static GameBase* create(Avatar* carried = nullptr);

    bool init() override;
    void onEnter() override;
    std::string getTypeName() const override { return kSceneName; }

    // --- the round's virtual steps ----------------------------------------------
    virtual void checkAnswer(engine::Touch* touch);
    virtual void updateContent(int tag);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    /// The countdown ran out.
    virtual void onTimesUp();
    /// Next pair, or the end of the round after the fifth.
    virtual void updateBoxes();
    /// A store rating the host reported while this game scene runs.
    void saveRating(int rating) override;

    // --- timer and round control ----------------------------------------------------
    /// busy := false; the warning sound fades; the countdown runs again.
    void activateTimer();
    /// busy := true; the countdown node is suspended as a whole.
    void pauseTimer();
    void endGame();
    void showGameDoneScreen();
    /// The same question again (the result screen's replay).
    void resumeGame();
    void getFeedbackAnimation(bool right);
    void revertFeedbackToDefault();
    /// Set by the overlay when it leaves.
    void setInputBlocked(bool blocked) { _inputBlocked = blocked; }

    // --- jokers and one-time hints -----------------------------------------------------
    void checkBoosterAction();
    void startBoosterAnim();
    void setItemTimeBonusTutorial(bool on);
    /// The item time bonus earned by the answer to task answered (0-4)
    /// lands: the countdown gets its default length + 5 s. When the next task
    /// has not begun yet (the combo hint holds the round), its start keeps it.
    void applyItemTimeBonus(int answered);
    bool hintFeaturePossible() const;

    // --- getters ------------------------------------------------------------------------------
    int getApp() const { return _app; }
    int getCategory() const { return _category; }
    Navi* getNavi() const { return _navi; }
    /// The bars as Navi::getNavi hands them out: the child "_navi".
    Navi* getHostedNavi() const override { return namedNavi(this); }
    bool isTutorial() const { return _tutorial; }
    bool actionsRunning() const { return _busy; }
    bool isInputBlocked() const { return _inputBlocked; }
    bool isGameOver() const { return _gameOver; }
    bool isReplay() const { return _replay; }
    bool getItemPointsBonus() const { return _itemPointsBonus; }
    bool getItemTimeBonus() const { return _itemTimeBonus; }
    engine::Vec2 getBoxDestination() const { return _centre; }
    int getCorrect() const { return _correct; }
    int getPoints() const { return _points; }
    int getPairIndex() const { return _pairIndex; }
    TempGameContent* getContent() const { return _content.get(); }
    TimerNode* getTimer() const { return _timer; }
    Nutbar* getNutbar() const { return _nutbar; }
    ResultScreen* getResultScreen() const { return _resultScreen; }
    Avatar* getFeedbackAvatar() const { return _feedbackAvatar; }
    Speechbubble* getTutorialBubble() const { return _tutorialBubble; }
    const std::vector<AnswerBox*>& getTiles() const { return _tiles; }
    AnswerBox* getChosenTile() const { return _chosenTile; }
    Button* getTimeButton() const { return _boosterTime; }
    Button* get5050Button() const { return _booster5050; }

protected:
    VQ_CREATABLE;
    GameBase() = default;
    ~GameBase() override;

    virtual void _touchAction();
    virtual void _feedbackAction();
    virtual void _reloadAction();
    virtual void _reloadAnimation();
    virtual void _enableGame() {}
    virtual void _initGame();
    virtual void _resumeGameContent();
    virtual void _useBooster5050() {}

    /// Where a mode's first-game bubble stands: its size as shares of the
    /// screen, and how far above the avatar its lower edge sits, in bubble heights.
    struct BubbleLayout {
        float widthShare = 0.f;
        float heightShare = 0.f;
        float raise = 0.f;
    };

    /// create() of every mode: the new round (or null) takes the avatar the
    /// caller carried over, whose reference is released either way.
    static void _handOverCarried(GameBase* game, Avatar* carried);
    /// The whole scene: shared layout, the mode's tiles and overlay, the result screen.
    void _buildScene();
    void _initGUI();
    void _createGameDoneScreen();
    /// The start overlay of the mode app; the input stays blocked and the
    /// countdown held until the overlay leaves.
    void _addStartOverlay(int app);
    /// The (hidden) first-game bubble, one above the avatar.
    void _addTutorialBubble(const BubbleLayout& layout);
    /// The first game's hint: the dimming layer just under the avatar and the
    /// bubble showing text.
    void _showFirstGameHint(const char* text);
    /// The avatar's z order (also when there is no avatar).
    int _avatarZ() const;
    /// The judged answer on the tiles: a right chosen tile shrinks away; when
    /// wrong, every tile rises and vanishes and clouds burst where they met
    /// (scheduled under cloudKey).
    void _playAnswerResult(bool right, const char* cloudKey);
    /// Every tile flies in from its side of the screen to its home, row by
    /// row; onLanded runs once the last one is home.
    void _flyInTiles(const std::function<void()>& onLanded);
    /// Ends the joker tutorial at this joker: its pulse stops, joker and badge
    /// go back to their z orders, the dimming goes, the countdown runs again
    /// and the bubble hides.
    void _endJokerTutorial(Button* joker, const std::string& badgeName);
    /// Both boosters (and badges) slide off the screen and lock (out), or
    /// back in and unlock.
    void _slideBoosters(bool out);
    /// Item time / points bonus: an owned clothing item of the round's category.
    void _readItemBonuses();
    void _setFeedback(bool right);
    void _revertFeedback();
    void _removeFeedback() {}
    void _useBoosterTime();
    /// The combo hint (four right answers in a row at the start).
    void _showComboHint();
    void _dismissComboHint();
    void _timeBonusHandOver();
    /// The first step of a tap: while the item's time-bonus bubble waits, the tap hands the
    /// bonus over a moment later and is not claimed. True when it did.
    bool _takeTimeBonusTap();
    /// Hides the first-game bubble and its dimming layer.
    void _endFirstGameHint();
    Button* _createBooster(const std::string& picture, const std::string& name, const std::string& badgeName,
                           const std::string& countKey, bool left);
    void _updateBadge(const std::string& badgeName, int count);
    void _takeCarriedAvatar(Avatar* carried);
    /// The avatar's starting scale and position under the board.
    float _avatarScale() const;
    engine::Vec2 _avatarStart() const;
    /// Lowers the avatar's starting place (and the avatar) so that its top
    /// stays at or below y: the ears must not reach into the answer tiles.
    void _keepAvatarBelow(float y);

    // Round state, in the order a round reads them.
    bool _inputBlocked = true;
    bool _jokerTutorialShown = false;
    bool _timeBonusTutorialPending = false;
    // A time bonus landed before the task it is for began.
    bool _timeBonusBooked = false;
    float _avatarDrop = 0.f;
    bool _itemTimeBonus = false;
    bool _itemPointsBonus = false;
    bool _replay = false;
    int _category = 0;
    ExplainGameBase* _overlay = nullptr;  // child until it removes itself
    engine::Vec2 _centre;
    Speechbubble* _tutorialBubble = nullptr;  // child
    bool _tutorial = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    Navi* _navi = nullptr;  // child
    int _app = APP_TOPANSWER;
    ResultScreen* _resultScreen = nullptr;  // child
    std::unique_ptr<TempGameContent> _content;
    bool _gameOver = false;
    // Starts true: the board waits for the overlay, and the first game's
    // first tap (which only starts the clock) must see a busy board.
    bool _busy = true;
    int _correct = 0;
    int _pairIndex = 0;
    int _points = 0;
    engine::Node* _board = nullptr;             // child
    engine::Label* _boardLabel = nullptr;       // child of the board
    TimerNode* _timer = nullptr;                // child of the board
    AnswerBox* _firstTile = nullptr;            // children
    AnswerBox* _secondTile = nullptr;
    Avatar* _feedbackAvatar = nullptr;          // child
    // Every tile of the mode in list order (top-answer: the two of the pair;
    // a derived mode puts all of its tiles here). The shared steps (answer
    // animation, end of round, replay) work on this list only.
    std::vector<AnswerBox*> _tiles;
    AnswerBox* _chosenTile = nullptr;
    Nutbar* _nutbar = nullptr;                  // child
    Button* _booster5050 = nullptr;             // children
    Button* _boosterTime = nullptr;
    bool _used5050 = false;
};
