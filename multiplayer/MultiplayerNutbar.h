#pragma once
// The duel's two-row nut bar at the top of the match: the own row above, the
// opponent's below, each with the player's picture in a round seat at its
// start and five slots that fill, one answer at a time, with a right nut or a
// wrong cross. A row takes five answers; more change nothing.
//
// Tree (nut bar space, origin bottom-left; anchor middle, content size the
// bar's, W × H/9): the wooden bar "game/Bar_Bottom.png" (z 0, flipped), the
// panel "mp/game/Questions_Multiplayer_Unsolved.png" centred on it (z 1,
// scale d to fit W × H/9), the two fills (z 2): clipping nodes that show the
// "solved" picture only inside a rectangle whose width the tweens "widthSelf"
// and "widthEnemy" drive, the two seats (clipping nodes with a round stencil
// of radius 0.225 × segment; own z 11, opponent z 10) holding the picture
// "icon", and the answer symbols (z 10). One answer fills one segment of
// 210 × d.
//
// Pictures: a URL of more than three characters is fetched once by HTTP;
// only status 200 with a picture that decodes replaces the placeholder, and
// an answer that comes after the nut bar has gone is dropped. Otherwise the
// placeholder stays ("mp/icon_mulitplayer_solo.png", and the darker
// "..._dark.png" for the opponent).
//
// The own right nut flies from the match's tile area (the parent's
// getBoxDestination) into its slot with stars and "buy_positive" (volume
// 0.6), then "game_nut". Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/actions/ActionTween.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "multiplayer/DuelPlayer.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Sprite;
}  // namespace engine

class MultiplayerNutbar : public engine::Node, public engine::ActionTweenDelegate {
public:
    using Player = DuelPlayer;

    static constexpr const char* kPanelPicture = "mp/game/Questions_Multiplayer_Unsolved.png";
    static constexpr const char* kSolvedPicture = "mp/game/Questions_Multiplayer_Solved.png";
    static constexpr const char* kBarPicture = "game/Bar_Bottom.png";
    static constexpr const char* kWrongPicture = "game/Icon_BadAnswer.png";
    static constexpr const char* kNutPicture = "game/Icon_Nut.png";
    static constexpr const char* kOwnPlaceholder = "mp/icon_mulitplayer_solo.png";
    static constexpr const char* kOpponentPlaceholder = "mp/icon_mulitplayer_solo_dark.png";
    static constexpr const char* kIconName = "icon";
    static constexpr const char* kOwnTweenKey = "widthSelf";
    static constexpr const char* kOpponentTweenKey = "widthEnemy";
    /// Answers a row shows.
    static constexpr int kAnswers = 5;
    /// A URL this long or shorter is no picture (the computer's is empty).
    static constexpr size_t kShortestUrl = 3;

    static MultiplayerNutbar* create();
    bool init() override;
    std::string getTypeName() const override { return "MultiplayerNutbar"; }

    /// One more answer of p: its symbol and, a moment later, its segment.
    void updateProgress(bool right, Player p);
    /// Right answers / answers shown in p's row.
    int getAnswersRight(Player p) const;
    int getAnsweredAmount(Player p) const;
    /// The opponent has given all five answers.
    bool isEnemyFinished() const { return _enemyCount > kAnswers - 1; }
    /// p's picture from url (see above).
    void setPlayerSprite(Player p, const std::string& url);
    /// "widthSelf" / "widthEnemy": the row's fill shows value of the panel.
    void updateTweenAction(float value, const std::string& key) override;

    // For the match's layout and tests.
    engine::ClippingNode* getIconHolder(Player p) const { return p == PLAYER_OWN ? _ownIconHolder : _enemyIconHolder; }
    float getSegmentWidth() const { return _segmentWidth; }
    /// The last fill width of p's row (0 before any answer).
    float getFillWidth(Player p) const { return p == PLAYER_OWN ? _ownFillWidth : _enemyFillWidth; }
    /// Centre of p's answer slot n (1-5) in nut bar space.
    engine::Vec2 getSlotCentre(Player p, int n) const;

    ~MultiplayerNutbar() override;

protected:
    VQ_CREATABLE;
    MultiplayerNutbar() = default;

private:
    engine::ClippingNode* _makeFill(engine::DrawNode*& stencil);
    engine::ClippingNode* _makeSeat(const char* placeholder, const engine::Vec2& centre);
    void _showSymbol(bool right, Player p, int count);
    void _flyOwnNut(engine::Node* nut, const engine::Vec2& slot);
    void _drawFill(engine::DrawNode* stencil, float width, float bottom, float top);
    void _pictureArrived(Player p, engine::Sprite* picture);

    std::vector<bool> _ownAnswers;
    std::vector<bool> _enemyAnswers;
    int _ownCount = 0;
    int _enemyCount = 0;
    engine::ClippingNode* _ownIconHolder = nullptr;    // child
    engine::ClippingNode* _enemyIconHolder = nullptr;  // child
    float _ownInset = 0.f;
    float _enemyInset = 0.f;
    float _segmentWidth = 0.f;
    engine::ClippingNode* _enemyFill = nullptr;  // child
    engine::ClippingNode* _ownFill = nullptr;    // child
    engine::DrawNode* _ownStencil = nullptr;     // retained by its fill
    engine::DrawNode* _enemyStencil = nullptr;   // retained by its fill
    engine::Size _solvedSize;
    engine::Sprite* _panel = nullptr;  // child
    engine::Sprite* _bar = nullptr;    // child
    float _scale = 1.f;                // d: the panel's scale
    float _ownFillWidth = 0.f;
    float _enemyFillWidth = 0.f;
    uint64_t _pictureRequests[2] = {0, 0};  // the download under way per player, or 0
};
