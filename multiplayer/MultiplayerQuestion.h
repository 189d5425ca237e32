#pragma once
// The duel's question panel: the question text over "game/BG_Questions.png",
// the countdown (MultiplayerTimer) in its track "game/BG_Timeline.png" along
// the panel's lower edge, and the clock "game/BG_Timer.png" with the seconds
// in the middle of the track.
//
// The panel's origin is its centre (its children lie around it), so the
// match places it by its centre and folds it by scaling about it. Sizes are
// shares of the panel's size; t = 0.95 × width ÷ the track picture's width
// scales the track and the clock.

#include <string>

#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "multiplayer/DuelGameMode.h"

namespace engine {
class Label;
}

class MultiplayerTimer;

class MultiplayerQuestion : public engine::Node {
public:
    static constexpr const char* kBackgroundPicture = "game/BG_Questions.png";
    static constexpr const char* kClockPicture = "game/BG_Timer.png";
    static constexpr const char* kLabelName = "label";
    static constexpr const char* kTimerName = "_timer";
    static constexpr const char* kClockName = "clock";
    static constexpr const char* kClockLabelName = "clockLabel";
    /// The top-answer duel's countdown; the quiz duel keeps the timer's 17 s.
    static constexpr float kTopAnswerSeconds = 12.f;

    /// null on failure.
    static MultiplayerQuestion* create(const engine::Size& size, DuelGameMode mode);
    bool init(const engine::Size& size, DuelGameMode mode);

    std::string getTypeName() const override { return "MultiplayerQuestion"; }

    MultiplayerTimer* getTimer() const { return _timer; }
    engine::Label* getLabel() const { return _label; }
    engine::Node* getClock() const { return _clock; }
    engine::Label* getClockLabel() const { return _clockLabel; }

protected:
    VQ_CREATABLE;
    MultiplayerQuestion() = default;

private:
    MultiplayerTimer* _timer = nullptr;     // child
    engine::Label* _label = nullptr;        // child
    engine::Node* _clock = nullptr;         // child
    engine::Label* _clockLabel = nullptr;   // child of the clock
};
