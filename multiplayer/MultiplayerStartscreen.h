#pragma once
// The duel's versus screen. It covers the match from the scene's creation
// until the rounds start: "Verbindungsaufbau..." while the devices find each
// other, then both squirrels, the mode's headline and text, the category,
// and the berry the duel costs flying to "VS"; 4.7 s into that animation (or
// at a tap once everything is known) the match's startGame hides it.
//
// Building it charges the duel's berry: at full energy the refill clock
// starts now; the energy never goes below 0 (a room that connects at 0
// energy costs nothing more).
//
// Tree: "_navi" (z 10, the bars, locked, bottom hidden), the room's
// background, "_titleLabel" "Virazu - Revoz" (z 5), "_vsLabel" "VS" (z 10),
// "iconLeft"/"iconRight" (z 20, sliding in from the sides), the squirrels
// (z 5), "_bubble" (z 10) with its "headline", the mode pictures and the
// category. The poll "startAnimation" asks every second whether to begin.

#include <string>

#include "engine/core/Node.h"
#include "foundation/Utils.h"

namespace engine {
class Label;
}

class Avatar;
class Navi;
class Speechbubble;

class MultiplayerStartscreen : public engine::Node {
public:
    static constexpr const char* kConnectingText = "Verbindungsaufbau...";
    static constexpr const char* kTitleText = "Virazu - Revoz";
    static constexpr const char* kVsText = "VS";
    static constexpr const char* kQuizHeadline = "Quiz";
    static constexpr const char* kQuizText = "Wähle die richtige Antwort und besiege deinen Gegner!";
    static constexpr const char* kTopAnswerHeadline = "TopAntwort";
    static constexpr const char* kTopAnswerText = "Wähle immer die meistgenannte Antwort und besiege deinen Gegner!";
    static constexpr const char* kPollKey = "startAnimation";
    static constexpr const char* kBubbleName = "_bubble";
    static constexpr const char* kHeadlineName = "headline";
    static constexpr const char* kTitleName = "_titleLabel";
    static constexpr const char* kVsName = "_vsLabel";
    static constexpr const char* kLeftIconName = "iconLeft";
    static constexpr const char* kRightIconName = "iconRight";
    static constexpr const char* kCategoryName = "category";
    static constexpr const char* kCategoryLabelName = "categoryLabel";
    static constexpr const char* kModePictureName = "modePicture";
    /// Seconds from the animation's start until the match begins.
    static constexpr float kStartDelay = 4.7f;

    std::string getTypeName() const override { return "MultiplayerStartscreen"; }
    bool init() override;

    /// The squirrels from their duel texts (base64); the opponent's once.
    void setPlayerAvatar(const std::string& base64);
    void setEnemyAvatar(const std::string& base64);
    /// The mode's headline, text and pictures (once).
    void setGameMode(int mode);
    /// The category's picture and name (once).
    void setCategory(Categorys category);
    /// The opponent's look and the mode are known.
    bool isEverythingSet() const;
    /// Runs once, when the look and the mode are known: berry, "VS", icons,
    /// title, and the match's startGame 4.7 s later.
    void startAnimation();

    bool hasAnimationStarted() const { return _animationStarted; }
    int getMode() const { return _mode; }
    Navi* getNavi() const { return _navi; }
    Avatar* getPlayerAvatar() const { return _playerAvatar; }
    Avatar* getEnemyAvatar() const { return _enemyAvatar; }
    Speechbubble* getBubble() const { return _bubble; }

protected:
    VQ_CREATABLE;
    MultiplayerStartscreen() = default;

private:
    Avatar* _placeAvatar(const std::string& base64, float scaleShare, float xShift);
    void _chargeEnergy();
    /// The mode's text, smaller where it would reach the headline or the category below it.
    void _fitModeText();

    bool _enemySet = false;
    bool _modeSet = false;
    bool _animationStarted = false;
    int _mode = -1;
    Navi* _navi = nullptr;                // child
    Avatar* _playerAvatar = nullptr;      // child, or null
    Avatar* _enemyAvatar = nullptr;       // child, or null
    engine::Label* _titleLabel = nullptr;  // child
    engine::Label* _vsLabel = nullptr;     // child
    Speechbubble* _bubble = nullptr;       // child
    engine::Node* _categoryNode = nullptr;  // child of the bubble, or null
};
