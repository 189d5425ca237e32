#pragma once
// The berry game ("Hagebutten-Magie!") between the result screen's first and
// second screen, after a round of four or five right answers from level 4 on.
// Three rose hips are laid out; the first pick is free, one more costs
// kPrice coins. Each pick rolls a prize: the round's berry bonus (5 experience
// at the payout), kCoinPrize coins, a 50:50 joker, a time joker or nothing.
// The prize icon flies to where the prize goes (the avatar, the coin counter,
// the joker button). The first berry game of a player is a tutorial whose free
// pick is always the berry bonus.
//
// The node is the result screen's child "_slotGame" (it looks its parent up as
// ResultScreen, the game scene above that): content size DISPLAY_WIDTH ×
// DISPLAY_HEIGHT, anchored in the middle at the centre of that size, so it
// covers its parent exactly.
//
// Payment: a prize is saved when it is rolled (coins and joker counts in the
// store, the berry bonus handed to the result screen); the flight only moves
// the counters on screen, so a game cut short never loses a prize. A bought
// pick is paid when the buy button is pressed; the buy and end buttons hold
// lock -1 while its coins fly, and a pick paid for must be made before the
// game can end, so no pick is paid twice or lost.
//
// Tree: "_buyButton" (z 1), "_cancelButton" (z 2), the berries (z 2, tags
// 0-2), "_pickLabelNode" (z 4), "_animationLabelNode" (z 5),
// "_explainLabelNode" (z 10), "_tutBubble" (z 11, tutorial only),
// "resultIcon" (z 20, while a prize flies).
//
// Touch: while in the scene (also while hidden) a one-by-one listener with
// fixed priority -3 that claims every touch without swallowing it (the
// tutorial's taps); the buttons and berries have priority -2.
//
// Store keys written: "coins", "booster5050", "boosterTime". Main thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "foundation/LockIds.h"

namespace engine {
class Action;
class Event;
class EventListenerTouchOneByOne;
class Label;
class Touch;
}  // namespace engine

class Button;
class GameBase;
class Navi;
class ResultScreen;
class Speechbubble;

class SlotGame : public engine::Node {
public:
    /// Bonus and prize kinds, shared with the result screen. A roll yields
    /// BERRY_BONUS, COINS, JOKER_5050, JOKER_TIME or NOTHING.
    enum ExtraRewards : int {
        COMBO_BONUS = 0,
        BERRY_BONUS = 1,
        COINS = 2,
        JOKER_5050 = 3,
        JOKER_TIME = 4,
        CLOTH_BONUS = 5,
        NOTHING = 6,
    };
    /// The first-prize field before the first pick.
    static constexpr int NO_PRIZE_YET = 7;

    static constexpr int kBerryCount = 3;
    /// Coins of a bought pick.
    static constexpr int kPrice = 3;
    /// Coins of a coin prize.
    static constexpr int kCoinPrize = 5;
    static constexpr int kLockId = LockIds::kScreen;
    static constexpr int kTouchPriority = -3;
    static constexpr int kButtonPriority = -2;
    /// Action tag of the buy button's bounce when a coin lands.
    static constexpr int kBounceTag = 0;

    static constexpr const char* kBuyButtonName = "_buyButton";
    static constexpr const char* kCancelButtonName = "_cancelButton";
    static constexpr const char* kHeadlineName = "_animationLabelNode";
    static constexpr const char* kPickBubbleName = "_pickLabelNode";
    static constexpr const char* kResultBubbleName = "_explainLabelNode";
    static constexpr const char* kTutorialBubbleName = "_tutBubble";
    static constexpr const char* kResultIconName = "resultIcon";
    static constexpr const char* kTutorialIconsName = "tutContainer";
    static constexpr const char* k5050CountKey = "booster5050";
    static constexpr const char* kTimeCountKey = "boosterTime";

    static constexpr const char* kHeadlineText = "Hagebutten-Magie!";
    static constexpr const char* kPickText = "Wähle eine Hagebutte!";
    static constexpr const char* kTutorialPickText = "Wähle eine Gratis-\nHagebutte und gewinne\nmit etwas Glück!";
    static constexpr const char* kWonText = "Gewonnen!";
    static constexpr const char* kLostText = "Schade!\nDas war nichts.";
    static constexpr const char* kMoreText = "Mehr Magie?";
    static constexpr const char* kBuyText = "Weitere Hagebutte!  3  ";
    static constexpr const char* kEndText = "Beenden";
    static constexpr const char* kTutorialText =
        "Gewonnen!\n\n   Der          -Bonus  \n\ngibt dir Extra-Nüsse\n\n\n";

    /// Prize chances in percent of a pick; nothing takes the rest of 100.
    struct Odds {
        int berry = 0;
        int joker = 0;
        int coins = 0;
        int nothing() const { return 100 - berry - joker - coins; }
    };
    /// The reward table: a free pick by level bands (up to 5, 6-13, 14-23,
    /// 24-33, from 34), a bought pick by whether the first prize was the berry bonus.
    static Odds oddsFor(bool freePick, int level, int firstPrize);
    /// The prize of a roll d (0-100): d < nothing gives nothing, then the berry
    /// bonus, d >= 100 - coins gives coins (so coins take coins + 1 of the 101
    /// values); the rest are jokers, jokerCoin 0 the 50:50 and 1 the time joker.
    static ExtraRewards rewardForRoll(const Odds& odds, int d, int jokerCoin);
    /// A roll through the engine's seeded generator: d uniform in 0-100, and
    /// for a joker a second draw of 0 or 1.
    static ExtraRewards drawReward(const Odds& odds);

    static SlotGame* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    std::string getTypeName() const override { return "SlotGame"; }

    /// The result screen sets 1 (the free pick) before the game starts.
    void setFreeTrys(int trys);
    int getFreeTrys() const { return _freeTrys; }
    /// Shows the game: headline, the berries flying to their places, the pick
    /// bubble; the berries take taps delay + 2.25 s later. Runs once.
    void startAnimation(float delay);
    /// Prepares the tutorial (first berry game): the free pick is the berry bonus.
    void setTutorial(bool on);
    /// The end button: to the result screen's second screen. Runs once, and
    /// not while a bought pick's coins fly or its berry is still to be picked.
    void quitSlotGame();
    /// Locks (true) or unlocks every remaining berry with id -1.
    void lockBerry(bool lock);
    /// Every remaining berry, after delay, dips to 0.75 and back (0.4 s).
    void bounceBerrys(float delay);
    /// The tutorial's step after the prize explanation (the first tap).
    void updateTut();
    /// The tutorial's taps; claims every touch without swallowing it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    // --- state, for the result screen and tests ------------------------------
    /// The first pick's prize, or NO_PRIZE_YET.
    int getFirstPrize() const { return _firstPrize; }
    /// The prizes rolled so far, in order.
    const std::vector<ExtraRewards>& getPrizes() const { return _prizes; }
    int getPicksMade() const { return _picksMade; }
    bool isTutorial() const { return _tutorial; }
    bool isStarted() const { return _started; }
    /// The game handed back to the result screen.
    bool hasEnded() const { return _ended; }
    /// A bought pick's coins are in the air.
    bool isBuying() const { return _buying; }
    /// The berries not yet picked.
    const std::vector<Button*>& getBerries() const { return _berries; }
    /// Berry by tag (0-2), picked or not; null for another tag.
    Button* getBerry(int tag) const;
    Button* getBuyButton() const { return _buyButton; }
    Button* getCancelButton() const { return _cancelButton; }
    Speechbubble* getPickBubble() const { return _pickBubble; }
    Speechbubble* getResultBubble() const { return _resultBubble; }
    Speechbubble* getTutorialBubble() const { return _tutBubble; }

protected:
    VQ_CREATABLE;
    SlotGame() = default;
    ~SlotGame() override;

    void _initButtons();
    void _initLabels();
    void _initBerrys();
    /// A berry's click (index = its tag).
    void _pickBerry(int index);
    void _setReward();
    ExtraRewards _rollReward();
    void _startRewardAnimation(ExtraRewards kind, float moveFactor, float wait);
    /// The buy button: kPrice coins for one more pick.
    void _buyFreeTry();

private:
    ResultScreen* _result() const;
    GameBase* _game() const;
    Navi* _navi() const;
    /// Saves a prize at once (coins, joker counts, the berry bonus).
    void _payPrize(ExtraRewards kind);
    /// The prize's landing: sound and the counter on screen.
    void _showPrizeArrival(ExtraRewards kind);
    /// Where a prize icon flies, in this node's space.
    engine::Vec2 _prizeTarget(ExtraRewards kind) const;
    /// All coins of a bought pick have landed.
    void _onBuyCoinsArrived();
    float _buyHeight() const;
    void _setResultText(const std::string& text, float labelShare);
    /// Centres the buy button's text and coin together, the coin after the price.
    void _layoutBuyLabel(engine::Label* label, engine::Node* coin, const engine::Size& content);
    /// Height of the berry-bonus icon in the tutorial bubble of size bubble.
    float _tutIconY(const engine::Size& bubble) const;

    bool _tutStepPending = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::RefPtr<engine::Action> _wobble;
    bool _tutorial = false;
    Speechbubble* _tutBubble = nullptr;  // child, or null
    int _firstPrize = NO_PRIZE_YET;
    int _freeTrys = 0;
    int _price = kPrice;
    std::vector<Button*> _berries;      // children not yet picked
    std::vector<Button*> _allBerries;   // children, by tag
    std::vector<engine::Vec2> _places;  // berry places, by tag
    float _animationUnit = 0.f;
    Speechbubble* _pickBubble = nullptr;    // child
    Speechbubble* _resultBubble = nullptr;  // child
    engine::Label* _headline = nullptr;     // child
    Button* _buyButton = nullptr;           // child
    Button* _cancelButton = nullptr;        // child
    engine::Vec2 _buyHome;
    engine::Vec2 _cancelHome;

    std::vector<ExtraRewards> _prizes;
    int _picksMade = 0;
    bool _lastPickFree = true;
    bool _started = false;
    bool _buying = false;
    int _buyCoinsLanded = 0;
    bool _ended = false;
};
