#pragma once
// The scene shown once after the player reached a new level. It pays the
// rewards at once (init: +10 coins, energy refilled) and then presents them
// one at a time in a container that rises below the squirrel: the clothing
// item the new level opens (twice at level 3: that item, then item 7), the
// ten coins and the refilled berries (both fly into the top bar), and at
// level 4 the bonus game with an explaining bubble that waits for a tap. At
// levels 2 and 4 the squirrel grows into its next stage with a white flash
// (the old stage drawn into a render texture through "shaders/white.frag").
// The scene ends by replacing itself with a new lobby when the squirrel
// finishes an animation pass.
//
// A tap while coins or berries fly skips them: the pieces go, the counters
// show the real balance and the next reward comes. A tap during the bonus-game
// reward does nothing.
//
// Tree: "_background" (z 0), "_avatar" (z 5, the old stage), "_itemContainer"
// (z 7, with "rewardIcon"), "_navi" (z 10, type "LevelUp", top bar only),
// "_explainBubble" (z 15), "_headline" (z 100), flying pieces "anim" + i
// (z 101); during the growth "nextAv" (the new stage) and "whiteFaderFull".
//
// Store: "levelUp" := false and the new-item flags at start, "naviBack" :=
// true when it finishes. Main thread only.

#include <deque>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scene.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Label;
class RenderTexture;
class Touch;
}  // namespace engine

class Avatar;
class Navi;
class ShaderEffect;
class Speechbubble;

class LevelupScene : public engine::Scene {
public:
    enum LevelupReward : int {
        REWARD_COINS = 0,
        REWARD_ENERGY = 1,
        REWARD_ITEM = 2,
        REWARD_BONUS_GAME = 3,
        REWARD_NONE = 4,
    };

    /// Coins every level-up pays.
    static constexpr int kRewardCoins = 10;
    /// Item shown by the second item reward of level 3.
    static constexpr int kSecondItemLevel3 = 7;
    /// Levels at which the squirrel grows (teen at 2, adult at 4).
    static constexpr int kGrowthLevelTeen = 2;
    static constexpr int kGrowthLevelAdult = 4;
    /// Level with the bonus-game reward and its explain bubble.
    static constexpr int kBonusGameLevel = 4;
    /// Highest index of a flying piece ("anim" + 0 .. 14).
    static constexpr int kMaxPieces = 15;
    /// Touch priority of the scene's listener (fixed, not swallowing).
    static constexpr int kTouchPriority = -2;
    /// Action tag of the container's moves.
    static constexpr int kContainerMoveTag = 1;
    /// Action tag of a top-bar icon's pulse.
    static constexpr int kIconPulseTag = 0;

    static constexpr const char* kBackgroundName = "_background";
    static constexpr const char* kAvatarName = "_avatar";
    static constexpr const char* kNextAvatarName = "nextAv";
    static constexpr const char* kNaviName = "_navi";
    static constexpr const char* kHeadlineName = "_headline";
    static constexpr const char* kContainerName = "_itemContainer";
    static constexpr const char* kRewardIconName = "rewardIcon";
    static constexpr const char* kExplainBubbleName = "_explainBubble";
    static constexpr const char* kWhiteFaderName = "whiteFaderFull";
    static constexpr const char* kPiecePrefix = "anim";
    static constexpr const char* kShaderFile = "shaders/white.frag";
    static constexpr const char* kHeadlineText = "Level Up!";

    static LevelupScene* create();
    bool init() override;
    void onEnter() override;
    std::string getTypeName() const override { return "LevelupScene"; }

    // --- state, for tests ---------------------------------------------------------
    /// Rewards still to show, front first.
    const std::deque<LevelupReward>& getRewards() const { return _rewards; }
    LevelupReward getCurrentReward() const { return _currentReward; }
    bool isSkipEnabled() const { return _skipEnabled; }
    bool isGrowthPending() const { return _growthPending; }
    bool hasExplainBubble() const { return _hasExplainBubble; }
    int getShownItemId() const { return _shownItemId; }
    int getCoinsShown() const { return _coinsShown; }
    int getEnergyShown() const { return _energyShown; }
    float getWhiteness() const { return _whiteness; }
    /// Pieces in flight (their count; the list holds each until it lands or is skipped).
    size_t getFlyingPieceCount() const { return _pieces.size(); }
    /// True once the lobby is on its way (the scene is about to be replaced).
    bool isFinished() const { return _lobbyRequested; }
    Avatar* getAvatar() const { return _avatar; }
    Navi* getNavi() const { return _navi; }

    /// Rewards of a level, in showing order (item(s), coins, energy if below the cap, bonus game).
    /// shownItem is set to the item of the first item reward, or -1.
    static std::deque<LevelupReward> rewardsForLevel(int level, bool energyBelowCap, int& shownItem);
    /// The first clothing item (catalogue order, not duel/quest/premium) that opens at level, or -1.
    static int itemForLevel(int level);

protected:
    VQ_CREATABLE;
    LevelupScene() = default;
    ~LevelupScene() override;

    void _startup();
    void _startAnimation();
    void _toggleContainer();
    /// Starts the front reward's payout animation; seconds until the next step (0 = no reward left).
    float _actionContainer();
    void _fillExplainBubble();
    void doSpecialLevelup();
    void _finish();
    void _skip();
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);

private:
    void _arrival();
    void _explainStep();
    void _startHeadlinePulse();
    engine::Node* _makeRewardPicture(LevelupReward reward) const;
    engine::Node* _targetIcon(LevelupReward reward) const;
    float _targetIconScale(LevelupReward reward) const;
    void _removePieces();
    void _drawWhiteFrame(float dt);
    void _headlineGrowthTexts();
    void _goToLobby();

    bool _skipEnabled = false;
    engine::RefPtr<engine::RenderTexture> _renderTexture;  // also a child while the scene lives
    engine::RefPtr<ShaderEffect> _shaderEffect;
    float _whiteness = 0.f;
    bool _growthPending = false;
    Speechbubble* _explainBubble = nullptr;  // child
    int _shownItemId = -1;
    bool _hasExplainBubble = false;
    bool _explainBubbleClosable = false;
    std::deque<LevelupReward> _rewards;
    LevelupReward _currentReward = REWARD_NONE;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::Label* _headline = nullptr;  // child
    Avatar* _avatar = nullptr;           // child
    Navi* _navi = nullptr;               // child
    engine::Vec2 _containerRestPosition;
    engine::Vec2 _containerStartPosition;
    engine::Node* _container = nullptr;  // child
    engine::Node* _coinsIcon = nullptr;  // inside the top bar
    engine::Node* _energyIcon = nullptr;  // inside the top bar
    /// The icons' own scales: a pulse always returns to these, however many pieces land at once.
    float _coinsIconScale = 1.f;
    float _energyIconScale = 1.f;
    int _coinsShown = 0;
    int _energyShown = 0;

    /// The flying pieces still on screen (children of the scene); skip removes exactly these.
    std::vector<engine::RefPtr<engine::Node>> _pieces;
    int _secondItemShown = 0;
    bool _finishing = false;
    bool _lobbyRequested = false;
};
