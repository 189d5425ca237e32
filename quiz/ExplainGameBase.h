#pragma once
// Stand-in for the mode start overlay until it is built: a full-screen cover
// with the mode's headline and a bubble with the rule. An ordinary round
// leaves it 3.2 s after it enters or at the first tap; the first round of a
// mode takes two taps (each accepted once the bubble is ready: 2.1 s after
// entering, then 1.1 s after the first tap). Leaving records the mode's first
// round as done ("tutorial_app_" + app type), hides the cover and 0.65 s later
// frees the game's input, starts its countdown (not in the first round, whose
// own hint waits for a tap) and removes the cover.

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Label;
class Touch;
}  // namespace engine

class GameBase;
class Speechbubble;

class ExplainGameBase : public engine::Node {
public:
    static constexpr const char* kTopAnswerRule = "Wähle immer die meistgenannte Antwort und erhalte Nüsse!";
    static constexpr const char* kQuizRule = "Wähle die richtige Antwort und sammle Nüsse!";
    static constexpr const char* kFirstRoundText = "Wir starten in dieser Kategorie:";
    static constexpr float kQuitDelay = 3.2f;
    static constexpr float kHandOverDelay = 0.65f;
    static constexpr float kSetupDelay = 1.f;
    static constexpr float kStepDelay = 1.1f;
    static constexpr float kTapStepDelay = 0.25f;

    static ExplainGameBase* create();
    bool init() override;
    std::string getTypeName() const override { return "ExplainGameBase"; }

    /// 0 top-answer, 1 quiz.
    void setAppType(int type) { _appType = type; }
    /// Headline for the app type; the walk-through starts 1 s later.
    void setup();

    void onEnter() override;
    void onExit() override;

    int getState() const { return _state; }
    bool isTapReady() const { return _tapReady; }

private:
    VQ_CREATABLE;
    ExplainGameBase() = default;

    void _changeExplainState(int state);
    void _quitExplain();
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    std::string _ruleText() const;
    bool _firstRound() const;

    bool _tapReady = false;
    bool _explained = false;
    bool _leaving = false;
    GameBase* _game = nullptr;  // the scene the overlay stands in, from onEnter
    int _appType = 0;
    int _state = -1;
    engine::Label* _headline = nullptr;  // children
    Speechbubble* _bubble = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
};
