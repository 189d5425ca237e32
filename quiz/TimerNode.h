#pragma once
// The countdown of one task of a single-player round: a bar on the question
// board that shrinks from right to left as the time runs out (the bar picture
// seen through a stencil rectangle redrawn every frame), the seconds on the
// board's "timerLabel" ("17", "12", "10", then "09" down to "00") and the
// board's "timerClock", which pulse together with a blinking bar while less
// than half of the default length is left, and a warning sound that starts
// when its own playing time (minus a quarter second) is left.
//
// The label and the clock are siblings on the board, looked up by name each
// frame; the node does nothing to them when they are missing.
//
// The node calls into the game: at the first half time of its life the scene
// it stands in gets checkBoosterAction (the joker tutorial), at every half
// time the running game scene startBoosterAnim (the joker pulse, once per
// countdown until resetBoosterFlag), and at the end the running game scene
// onTimesUp. These hand-overs are protected virtual hooks so that the duel's
// timer can send them elsewhere.
//
// Running and paused: the countdown counts while the pause flag is clear and
// the node itself runs (the game scene also suspends the node as a whole with
// the engine's pause). unpauseTimer clears the flag AND resumes the node, so
// every call makes the countdown run again. Times are in seconds.
//
// Anchor bottom-left; content size is the bar's scaled size once the scene
// called setContainerSize after scaling the bar (getBar()). Main thread only.

#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/ClippingNode.h"

namespace engine {
class DrawNode;
class Sprite;
}  // namespace engine

class TimerNode : public engine::ClippingNode {
public:
    static constexpr const char* kTimelinePicture = "game/BG_Timeline.png";
    static constexpr const char* kBarPicture = "game/Timeline.png";
    static constexpr const char* kWarningSound = "timer_app_0";
    /// Names of the board's clock picture and seconds label.
    static constexpr const char* kClockName = "timerClock";
    static constexpr const char* kLabelName = "timerLabel";
    /// Default length after creation (the quiz mode's; the top-answer mode sets 12).
    static constexpr float kDefaultLength = 17.f;
    /// The warning sound starts when its playing time less this much is left.
    static constexpr float kWarningLeadTrim = 0.25f;
    /// Fraction of the length after which the half-time hand-overs happen.
    static constexpr float kHalfTime = 0.5f;
    /// Warning phase: less than this share of the default length left.
    static constexpr float kWarningShare = 0.5f;
    /// Bar blink: tint by -30 then +30 per channel, each this long.
    static constexpr float kTintDuration = 0.2f;
    static constexpr int kTintDelta = 30;
    /// Clock pulse in the warning phase.
    static constexpr float kPulseScale = 0.8f;
    static constexpr float kPulseDuration = 0.25f;
    /// Tags: the warning blink and pulse, the joker animation.
    static constexpr int kWarningActionTag = 0;
    static constexpr int kJokerActionTag = 1;
    /// Joker animation of clock and label.
    static constexpr float kJokerDelay = 0.1f;
    static constexpr float kJokerGrowScale = 1.55f;
    static constexpr float kJokerGrowDuration = 0.16f;
    static constexpr float kJokerGrowRate = 0.7f;
    static constexpr float kJokerShrinkDuration = 0.45f;
    /// Fade of the warning sound when it is stopped.
    static constexpr float kSoundFadeDuration = 0.5f;

    /// Default length and length 17 s, elapsed 0, running; null on failure.
    static TimerNode* create();

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    std::string getTypeName() const override { return "TimerNode"; }

    /// Arguments ignored: takes the bar's scaled size as content size.
    void setContainerSize(float width, float height);

    float getMaxTime() const { return _length; }
    /// Length of the current countdown only.
    void setMaxTime(float seconds) { _length = seconds; }
    float getDefaultMaxTime() const { return _defaultLength; }
    /// Sets the default and the current length.
    void setDefaultMaxTime(float seconds);
    /// Elapsed time of the current countdown (0 restarts it).
    float getCurrentTime() const { return _elapsed; }
    void setCurrentTime(float seconds) { _elapsed = seconds; }

    /// Bar back to white; length := default length.
    void toDefault();
    /// Sets the pause flag (the elapsed time stays); false when it was set.
    bool pauseTimer();
    /// Stops a started warning sound, clears the pause flag, resumes the node
    /// and schedules the per-frame update anew. Always true.
    bool unpauseTimer();
    /// Elapsed 0, pause flag cleared. Always true.
    bool startTimer();
    /// The per-frame update scheduled anew.
    void restartTimer();
    /// Fades the last warning sound out over 0.5 s and stops it.
    void stopTimerSound();
    /// The warning sound may start again in this countdown.
    void clearTimerFlag() { _warningStarted = false; }
    /// The half-time pulse may start again (before each task).
    void resetBoosterFlag() { _boosterAnimStarted = false; }
    /// The time joker's grow-and-shrink of clock and label.
    void timeAddAnimation();
    /// The end of the countdown: hands over to the scene's onTimesUp.
    void finishCallback();

    bool isTimerPaused() const { return _timerPaused; }
    bool isHalfTimeReached() const { return _halfTimeReached; }
    bool isBoosterAnimStarted() const { return _boosterAnimStarted; }
    bool isWarningStarted() const { return _warningStarted; }
    float getWarningLead() const { return _warningLead; }
    int getWarningSoundId() const { return _warningSoundId; }
    engine::Sprite* getBar() const { return _bar; }
    engine::DrawNode* getStencilShape() const { return _stencilShape; }
    float getBarWidth() const { return _barWidth; }
    float getBarHeight() const { return _barHeight; }

protected:
    VQ_CREATABLE;
    TimerNode() = default;

    /// Half time, first time in the node's life: the node's scene's checkBoosterAction.
    virtual void _onFirstHalfTime();
    /// Half time of a countdown: the running game scene's startBoosterAnim.
    virtual void _onBoosterAnim();
    /// The end: the running game scene's onTimesUp.
    virtual void _onTimesUp();

    // Pieces of the per-frame update that the duel's countdown shares.
    /// The bar back to white.
    void _resetTint();
    /// Plays the warning sound and remembers that it started.
    void _startWarningSound();
    /// The bar's tint blink, unless the bar runs an action already.
    void _blinkBar();
    /// Redraws the stencil: the bar shows fraction (0-1) of its width.
    void _drawBar(float fraction);
    /// The time joker's grow-and-shrink on clock and (when not null) label,
    /// unless the clock runs an action already.
    void _runJokerAnimation(engine::Node* clock, engine::Node* label);

private:
    void _startWarningEffects();
    void _updateLabel();

    float _defaultLength = kDefaultLength;
    float _length = kDefaultLength;
    engine::RefPtr<engine::Sprite> _timeline;  // made, not shown
    engine::Sprite* _bar = nullptr;             // child
    engine::DrawNode* _stencilShape = nullptr;  // the stencil, retained by the clipping node
    bool _boosterAnimStarted = false;
    std::string _warningSoundName;
    int _warningSoundId = -1;
    bool _warningStarted = false;
    float _warningLead = 0.f;
    bool _halfTimeReached = false;
    float _elapsed = 0.f;
    bool _timerPaused = false;
    float _barWidth = 0.f;
    float _barHeight = 0.f;
    float _tintDuration = kTintDuration;
};
