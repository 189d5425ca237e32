#pragma once
// The experience bar at the top of the screen: a level badge, a clipped fill
// showing the experience gained inside the current level, a nut badge, and a
// next-level preview (a banner "Ab Stufe n" and a row of the rewards of level
// n) that slides in when the player touches the bar.
//
// Tree: "_backgroundSprite" (z 0, "ui/Bar_Top.png"), "_barBackground" (z 1,
// the frame "ui/Bar_XP_BG.png"), "_clipping" (z 2, a clipping node holding the
// fill container "_fill" with two scrolling "ui/Bar_XP_Fill_Light.png"
// sprites), "_levelBadge" (z 3, with "levelLabel"), "_nutBadge" (z 4) and
// "_preview" (z 5, hidden, holding "_banner" and "_rewards").
//
// Scaling: the bar never scales itself. setScale(s) lays the children out for
// s instead, and the bar's content size becomes the background's scaled size
// (its height capped at 0.08 × DISPLAY_HEIGHT), so getContentSize() is the
// bar's size on screen.
//
// Preview: disabled at creation; closed -> opening (0.6 s) -> open -> closing
// (0.6 s) -> closed. Built once for the level after the stored one.
//
// Touch: while in the running scene the bar has a swallowing one-by-one
// listener with scene-graph priority (made again on every entry). A touch on
// the bar is passed on and toggles the preview; a touch elsewhere is taken and
// closes an open preview. While the bars' energy popup or settings dialog is
// open, or the scene says a dialog or panel lies over the bar
// (NaviHost::blocksBarTouches: the lobby's duel hub or a busy panel), every
// touch is taken and ignored. Opening and closing the preview slides the
// scene's corner buttons away and back (NaviHost::toggleSocial of the bars'
// parent).

#include <string>

#include "engine/actions/ActionTween.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Event;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
class Touch;
}  // namespace engine

class ExpBar : public engine::Node, public engine::ActionTweenDelegate {
public:
    /// Action tags: the gain tween, its end callback, the glow, the glow's end.
    static constexpr int kUpdateTweenTag = 117;
    static constexpr int kUpdateEndTag = 50;
    static constexpr int kGlowTag = 58;
    static constexpr int kGlowEndTag = 87;
    /// Tween key of the gain animation and scheduler key of the fill's scroll.
    static constexpr const char* kUpdateKey = "updateXP";
    static constexpr const char* kActiveAnimationKey = "activeAnimation";

    static constexpr const char* kBackgroundPicture = "ui/Bar_Top.png";
    static constexpr const char* kFramePicture = "ui/Bar_XP_BG.png";
    static constexpr const char* kFillPicture = "ui/Bar_XP_Fill_Light.png";
    static constexpr const char* kLevelUpFillPicture = "ui/Bar_XP_Fill_Light_Levelup.png";
    static constexpr const char* kLevelBadgePicture = "ui/Circle_Bright.png";
    static constexpr const char* kNutBadgePicture = "ui/Circle_Dark.png";
    static constexpr const char* kNutPicture = "game/Icon_Nut.png";
    static constexpr const char* kBannerPicture = "game/Bar2_Top.png";
    static constexpr const char* kRewardPanelPicture = "game/Bar_Green_Middle.png";
    static constexpr const char* kEnergyPicture = "ui/Icon_Energy.png";
    static constexpr const char* kCoinPicture = "ui/QuizCoin.png";
    static constexpr const char* kBerryGamePicture = "icons/Berrygame.png";
    static constexpr const char* kTouchSound = "expbar_touch";

    /// Resting tint of the fill.
    static constexpr engine::Color3B kFillColor{176, 176, 176};
    /// Seconds of each half of the preview's slide.
    static constexpr float kSlideTime = 0.3f;
    /// Level whose preview also shows the berry game.
    static constexpr int kBerryGameLevel = 4;

    static ExpBar* create();
    bool init() override;

    std::string getTypeName() const override { return "ExpBar"; }

    /// Shows level and the fill current / max (current and max are the
    /// experience inside the level). A full bar takes the level-up look and glows.
    void setXp(float current, float max, int level);
    /// Counts the fill from the current value to target over duration seconds
    /// after delay seconds, glowing meanwhile. A running count first jumps to
    /// its end value.
    void updateXP(int target, float duration, float delay);
    /// The value a running count heads for, else the value shown.
    float getXp() const;
    float getMax() const { return _max; }
    int getLevel() const { return _level; }
    /// Shown fill share 0..1 (the drawn stencil's width over the full width).
    float getFillFraction() const { return _fraction; }

    /// "updateXP" shows min(ceil(value), max); other keys are ignored.
    void updateTweenAction(float value, const std::string& key) override;

    /// Both fill sprites take the level-up texture.
    void setSpecialBar();
    /// Glow (tint pulses) and endless scroll of the fill for duration seconds
    /// after delay seconds; nothing while the scroll is already scheduled.
    void doActiveAnimation(float delay, float duration);

    /// At the top level there is no next level to preview: it stays off.
    void setPreviewEnabled(bool enabled) { _previewEnabled = enabled && hasNextLevel(); }
    /// The player's level is below the last one, so the preview has a level to announce.
    bool hasNextLevel() const;
    bool isPreviewEnabled() const { return _previewEnabled; }
    /// The preview is open or opening.
    bool isActive() const { return _active; }
    /// The preview's open or close animation runs.
    bool previewActionRunning() const { return _actionRunning; }
    void openPreview();
    void closePreview();
    /// Level the preview was built for.
    int getPreviewLevel() const { return _previewLevel; }

    /// Lays the bar out for scale (the node itself keeps scale 1).
    void setScale(float scale) override;
    using engine::Node::setScale;

    void onEnter() override;
    ~ExpBar() override;

    engine::Node* getPreviewContainer() const { return _previewContainer; }
    engine::Node* getBanner() const { return _banner; }
    engine::Node* getRewardPanel() const { return _rewardPanel; }
    engine::Node* getLevelBadge() const { return _levelBadge; }
    engine::Sprite* getFrame() const { return _frame; }
    engine::Label* getLevelLabel() const { return _levelLabel; }
    engine::Sprite* getFillSprite(int index) const { return _fillSprites[index == 0 ? 0 : 1]; }

protected:
    VQ_CREATABLE;
    ExpBar() = default;

private:
    void _buildBar();
    void _buildPreview();
    void _layout(float scale);
    void _placePreview();
    void _drawStencil();
    void _scrollFill(float dt);
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    /// The bars' dialogs or the scene's dialogs and panels own the screen.
    bool _touchesBlocked() const;
    void _togglePreviewSocial(bool hide);

    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
    bool _actionRunning = false;
    engine::Node* _previewContainer = nullptr;  // child
    engine::Node* _banner = nullptr;            // child of the preview container
    engine::Node* _rewardPanel = nullptr;       // child of the preview container
    bool _previewEnabled = false;
    bool _active = false;
    int _previewLevel = 0;

    int _level = 0;
    float _current = 0.f;
    float _max = 0.f;
    float _fraction = 0.f;
    float _updateStart = 0.f;
    float _updateDelta = 0.f;

    engine::Node* _levelBadge = nullptr;  // child
    engine::Node* _nutBadge = nullptr;    // child
    engine::Sprite* _background = nullptr;  // child
    engine::Sprite* _frame = nullptr;       // child
    engine::Node* _fillContainer = nullptr;  // child of the clipping node
    float _fillOffsetFactor = 1.f;
    engine::Sprite* _fillSprites[2] = {nullptr, nullptr};
    engine::Color3B _fillColor = kFillColor;
    engine::ClippingNode* _clipping = nullptr;  // child
    engine::DrawNode* _stencil = nullptr;       // retained by the clipping node
    engine::Label* _levelLabel = nullptr;       // child of the level badge
};
