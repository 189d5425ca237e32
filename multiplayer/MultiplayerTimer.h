#pragma once
// The duel's countdown: the single-player countdown bar (TimerNode) with the
// duel's rules. Its clock and seconds label are the question panel's
// (MultiplayerQuestion::getClock/getClockLabel); no half-time calls reach the
// scene; the warning sound "timer_app_0" starts once per countdown near its
// end, and only while the match is active; in the warning phase the clock
// alone pulses and the bar blinks; the label reads "17" .. "10", "09" .. "01",
// then "0"; the end calls the running match's onTimesUp and nothing else
// (the match pauses the countdown when it takes the time-out).
//
// It stands in its question panel, whose parent is the match scene.

#include <string>

#include "engine/base/Types.h"
#include "quiz/TimerNode.h"

class MultiplayerQuestion;

class MultiplayerTimer : public TimerNode {
public:
    /// A running countdown of 17 s whose bar is size's width; null on failure.
    static MultiplayerTimer* create(const engine::Size& size);
    bool init(const engine::Size& size);

    std::string getTypeName() const override { return "MultiplayerTimer"; }

    void onEnter() override;
    void update(float dt) override;
    /// The end: the running match's onTimesUp.
    void finishCallback();
    /// The time joker's grow-and-shrink of the panel's clock (with its label inside).
    void timeAddAnimation();

    /// The label text for the seconds left: "0" before single digits except at 0.
    static std::string labelText(float secondsLeft);

protected:
    VQ_CREATABLE;
    MultiplayerTimer() = default;

    void _onFirstHalfTime() override {}
    void _onBoosterAnim() override {}

private:
    bool _matchActive() const;

    MultiplayerQuestion* _question = nullptr;  // the parent, once entered
};
