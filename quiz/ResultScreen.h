#pragma once
// The end of a single-player round: a full-screen node the game scene makes
// once, keeps hidden as "_gameDoneScreen" and shows when the round is over.
//
// States: hidden -> first screen (state 0: the nuts won, the bonus slots, the
// avatar's mood, the replay offer for 5 coins and the continue button) ->
// [berry game (state 1), after four or five nuts from level 4 on] -> second
// screen (state 2: nuts and bonuses fly into the experience bar, coins into
// the coin counter, the payout is saved) -> leaving the game scene. A replay
// goes back to hidden; the next round's setInformation keeps the best nuts.
//
// The payout itself, what it pays, its save and its flights, is the
// ResultPayout's (ResultPayout.h); the screen starts it, moves its own buttons
// out and leaves when it is done.
//
// Bonus slots (index: kind, available from level): 0 combo (always), 1 cloth
// (level 5), 2 berry (level 4). The cloth bonus pays whenever it is earned.
//
// Tree: "_avatar" (z 60), "_slotGame" (the berry game, once it exists),
// "_buttonOkay" (replay, z 1), "_buttonGiveUp" (continue, z 2), "_barAchieved"
// (nut row, z 2), "_barExtra" (bonus row, z 2), "_motivationLabel" (z 20), the
// try-again bubble (avatar z + 2), "_tutorialBubble" (first berry game).
//
// Touch: while shown the screen swallows every touch (scene-graph priority),
// so the game below gets none; its buttons have priority -2.
//
// Store keys: "first_game_done" (cache only), "comm_zero_points",
// "comm_good_game", "levelUp", "tut_extragame", "naviBack", "rating_done",
// "rating_count", "rating_shown". Anchor bottom-left, content size
// DISPLAY_WIDTH × DISPLAY_HEIGHT. Main thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "foundation/LockIds.h"
#include "quiz/ResultPayout.h"
#include "quiz/SlotGame.h"

namespace engine {
class Action;
class Event;
class EventListenerTouchOneByOne;
class Label;
class Touch;
}  // namespace engine

class Avatar;
class Button;
class GameBase;
class Navi;
class Speechbubble;

class ResultScreen : public engine::Node {
public:
    /// Screen states.
    static constexpr int STATE_FIRST = 0;
    static constexpr int STATE_BERRY_GAME = 1;
    static constexpr int STATE_SECOND = 2;

    static constexpr int kNutCount = ResultPayout::kNutCount;
    static constexpr int kBonusCount = 3;
    /// Bonus slot indices.
    static constexpr int kComboSlot = ResultPayout::kComboSlot;
    static constexpr int kClothSlot = ResultPayout::kClothSlot;
    static constexpr int kBerrySlot = ResultPayout::kBerrySlot;
    /// Coins of a replay.
    static constexpr int kReplayPrice = 5;
    /// First level of the berry game and the berry slot, and of the cloth slot.
    static constexpr int kBerryLevel = 4;
    static constexpr int kClothLevel = 5;
    /// From this level a round without nuts counts towards the try-again bubble.
    static constexpr int kZeroPointsLevel = 3;
    /// Experience of the bonuses.
    static constexpr int kComboXP = ResultPayout::kComboXP;
    static constexpr int kBerryXP = ResultPayout::kBerryXP;
    static constexpr int kClothXPPerNut = ResultPayout::kClothXPPerNut;
    /// Lock id of the screen's own locks.
    static constexpr int kLockId = LockIds::kScreen;
    /// Action tag of a button's bounce when a replay coin lands.
    static constexpr int kBounceTag = 0;

    static constexpr const char* kAvatarName = "_avatar";
    static constexpr const char* kSlotGameName = "_slotGame";
    static constexpr const char* kReplayButtonName = "_buttonOkay";
    static constexpr const char* kContinueButtonName = "_buttonGiveUp";
    static constexpr const char* kNutRowName = "_barAchieved";
    static constexpr const char* kBonusRowName = "_barExtra";
    static constexpr const char* kMotivationLabelName = "_motivationLabel";
    static constexpr const char* kTutorialBubbleName = "_tutorialBubble";
    static constexpr const char* kTryAgainBubbleName = "_tryAgainBubble";
    static constexpr const char* kReplayText = "Wiederholen! 5     ";
    static constexpr const char* kContinueText = "Weiter";
    static constexpr const char* kBerryGameText = "Zum Bonusspiel!";
    static constexpr const char* kPerfectText = "Yeah!";
    static constexpr const char* kZeroText = "Oh nein!";
    static constexpr const char* kTryAgainText = "Hey willst du das nicht nochmal versuchen?\n Du kannst das besser!";
    static constexpr const char* kBerryAnnounceText = "Zum Nuss-Eimer gibt es nun immer ein Hagebutten-Spiel dazu!";
    static constexpr const char* kBerryAnnounceNextText = "Beende diese Runde und gelange zum Bonus - Spiel!";
    /// The avatar's cheering loop on a replayed round, where the skeleton has it.
    static constexpr const char* kCheerAnimation = "euphidleblink";

    static ResultScreen* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    std::string getTypeName() const override { return "ResultScreen"; }

    /// The round is over: points (not used) and right answers (0-5). The screen keeps the best.
    void setInformation(int points, int rightAnswers);
    /// Kind 5 (cloth) or 1 (berry) earns that bonus; other kinds are ignored.
    void addExtraReward(SlotGame::ExtraRewards kind);
    /// Flips the visibility; returns the new one.
    bool toggleDisplay();
    /// The first screen's entry.
    void startAnimation();
    /// The continue button on the first screen.
    void quitFirstScreen();
    /// The berry game ended: on to the second screen.
    void quitSlotGame();
    void startSecondAnimation();
    /// Slides the game's joker buttons in (true) or out again.
    void animateBooster(bool in, float delay);
    /// The prize icon of a reward kind (height 0.9 × bonus row), or null for a kind without one.
    engine::Node* createIconForExtraReward(SlotGame::ExtraRewards kind);
    /// Resets the screen for the replayed round.
    void rollbackToDefault();
    /// The first berry game's announcement, second step (the first tap while it shows).
    void updateTut();

    // --- state, for the game scene and tests --------------------------------------
    int getPoints() const { return _points; }
    /// Right answers of the last round reported.
    int getCorrect() const { return _correct; }
    /// Best right answers of the rounds shown.
    int getNuts() const { return _nuts; }
    int getState() const { return _state; }
    bool isAnimationStarted() const { return _started; }
    const std::vector<int>& getExtraRewards() const { return _extraRewards; }
    bool isBonusEarned(int slot) const { return _bonusEarned.at(static_cast<size_t>(slot)); }
    bool isBonusAvailable(int slot) const { return _bonusAvailable.at(static_cast<size_t>(slot)); }
    int getBonusSlotsAvailable() const { return _bonusSlotsAvailable; }
    bool isTryAgainShown() const { return _tryAgainShown; }
    bool isBerryTutorial() const { return _berryTutorial; }
    /// The payout ran (experience and coins are saved).
    bool isPaidOut() const { return _paidOut; }
    /// The screen started its exit.
    bool isLeaving() const { return _leaving; }
    Button* getReplayButton() const { return _replayButton; }
    Button* getContinueButton() const { return _continueButton; }
    Avatar* getAvatar() const { return _avatar; }
    engine::Node* getNutRow() const { return _nutRow; }
    engine::Node* getBonusRow() const { return _bonusRow; }
    const std::vector<engine::Node*>& getNutContainers() const { return _nutContainers; }
    const std::vector<engine::Node*>& getNutOutlines() const { return _nutOutlines; }
    const std::vector<engine::Node*>& getBonusSlots() const { return _bonusSlots; }

    /// Experience and coins a payout gives (ResultPayout.h).
    static int experienceFor(int nuts, bool combo, bool cloth, bool berry) {
        return ResultPayout::experienceFor(nuts, combo, cloth, berry);
    }
    static int coinsFor(int nuts) { return ResultPayout::coinsFor(nuts); }

    // --- the exit's rating overlay and house-ad step (ResultScreenExit.cpp) --------
    /// The rating overlay, null until it is built (child "_ratingOverlay").
    engine::Node* getRatingOverlay() const { return _ratingOverlay; }
    /// Stars chosen on the overlay (0 before any choice).
    int getRating() const { return _rating; }
    /// The feedback form a rating of three stars or fewer opens.
    static std::string feedbackFormUrl();

protected:
    VQ_CREATABLE;
    ResultScreen() = default;
    ~ResultScreen() override;

    void _initButtons();
    /// The continue button's text, fitted between its ends.
    void _setContinueText(const std::string& text);
    void _initBars();
    void _initLabels();
    void _initNutContainers();
    void _setState();
    /// The payout; also the continue button's callback during the berry game.
    void _giveUp();
    /// What the round shown earned, for the payout.
    ResultPayout::Round _round() const;
    /// The replay button: 5 coins, then the same round again.
    void _restartGame();
    void _initTutorial();
    /// The end of the payout: leaves the game scene.
    void _showKeepPlaying();
    /// Starts the berry game. Until the game exists, the screen goes on to its
    /// second screen at once, as after a berry game without prize.
    void _startBerryGame();
    /// Chooses the next scene and starts the exit: the level-up scene after a
    /// level rise, else the lobby; the scene changes when the avatar finishes
    /// its current animation cycle.
    void _leaveScene();
    /// Whether the rating request is due; counts every "no".
    bool _checkRatingScreen();
    /// The whole exit in its order: level-up scene, rating overlay, house-ad
    /// screen, lobby (the first and last through _leaveScene).
    void _startExit();
    /// The exit has begun (once, whichever way it goes): the leaving state,
    /// the lobby's back-from-a-round flag, both buttons locked and shrinking.
    void _beginLeaving();
    /// The avatar (not null) goes back to its own scale at to and plays its
    /// default mood faster, so that its current pass ends soon.
    void _sendAvatarBack(const engine::Vec2& to);
    /// Whether the house-ad screen is due; counts every check.
    bool _checkAds();
    void _switchToAds();
    /// Builds and shows the rating overlay once; later calls do nothing.
    void _initRatingScreen();
    /// A star button (0-4) was pressed; -1 resets to no stars.
    void _setRatingStars(int index);
    /// "Bewerten!": store page for four or five stars, else the feedback form.
    void _doRating();
    /// "Später bewerten!", also the end of _doRating: the overlay goes, then the next scene.
    void _exitRatingScreen();

    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);

private:
    GameBase* _game() const;
    Navi* _navi() const;
    void _startMotivation();
    void _stopMotivation();
    /// Starts the button's pulse unless it runs already.
    void _startPulse(Button* button);
    void _stopPulses();
    void _replaceScene(bool levelUp);
    float _buttonHeight() const;
    void _layoutReplayLabel(float coinWidth);

    std::vector<engine::Node*> _nutOutlines;     // children of the nut row
    std::vector<engine::Node*> _nutContainers;   // children of the nut row
    std::vector<std::vector<engine::Node*>> _coinsPerNut;  // children of the nut row
    Speechbubble* _tryAgainBubble = nullptr;     // child
    int _bonusSlotsAvailable = 0;
    engine::RefPtr<engine::Action> _motivationAction;
    Speechbubble* _tutorialBubble = nullptr;  // child, or null
    bool _berryTutorial = false;
    int _state = STATE_FIRST;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::Node* _nutRow = nullptr;    // child
    engine::Node* _bonusRow = nullptr;  // child
    std::vector<engine::Node*> _bonusSlots;  // children of the bonus row
    std::vector<SlotGame::ExtraRewards> _bonusKinds;
    std::vector<bool> _bonusEarned;
    std::vector<bool> _bonusAvailable;
    engine::Node* _replayCoinIcon = nullptr;  // child of the replay button's content
    Button* _replayButton = nullptr;          // child
    engine::Label* _replayLabel = nullptr;
    Button* _continueButton = nullptr;  // child
    engine::Label* _continueLabel = nullptr;
    Avatar* _avatar = nullptr;  // child
    int _nuts = 0;
    bool _tryAgainShown = false;
    engine::Label* _motivationLabel = nullptr;  // child

    int _points = 0;
    int _correct = 0;
    std::vector<int> _extraRewards;
    bool _started = false;
    bool _berryGameReached = false;
    bool _paidOut = false;
    bool _leaving = false;
    bool _sceneReplaced = false;
    /// The second screen's payout (its flights run on the rows above).
    ResultPayout _payout;

    // The rating overlay (ResultScreenExit.cpp).
    engine::Node* _ratingOverlay = nullptr;  // child, or null
    int _rating = 0;
    std::vector<engine::RefPtr<engine::Node>> _chosenStars;  // full stars "rateStar" + i + "_0"
    std::vector<engine::RefPtr<engine::Node>> _starButtons;  // star buttons "rateStar" + i + "_1"
    bool _ratingClosing = false;
};
