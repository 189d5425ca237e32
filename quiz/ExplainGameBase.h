#pragma once
// The mode start overlay every single-player round begins with: a full-screen
// cover with the mode's headline ("Topantwort" or "Quiz") between two mode
// symbols, and a speech bubble with the category's picture and name and the
// rule of the mode.
//
// An ordinary round leaves it 3.2 s after it enters or at the first tap. The
// first round of a mode walks the player through two steps: "Wir starten in
// dieser Kategorie:" with the category, then the rule; each is ended by a tap
// once the bubble pulses (2.1 s after entering, then 1.1 s after the first
// tap). Leaving records the mode's first round as done ("tutorial_app_" + app
// type, written only then, so a round left earlier shows the walk-through
// again), hides the cover and 0.65 s later frees the game's input, starts its
// countdown (not in the first round, whose own hint waits for a tap) and
// removes the cover.
//
// Tree: "_background" (z 0), "_headlineLabel" (z 2), "_bubble" (z 3) with
// "_categorySymbol" (z 4) and "catLabel" (z 5), "appSymbolLeft" and
// "appSymbolRight" (z 5, added on entering), and "_avatar" (z 3) when the
// round was made with a carried avatar. The game adds it as "_explainScreen"
// at z 100; its touch listener (scene-graph priority) swallows every touch.
// Made once per round, never reused. Main thread only.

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

    int getState() const { return _state; }
    bool isTapReady() const { return _tapReady; }
    bool isExplained() const { return _explained; }
    int getAppType() const { return _appType; }

private:
    VQ_CREATABLE;
    ExplainGameBase() = default;

    void _changeExplainState(int state);
    void _quitExplain();
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    std::string _ruleText() const;
    bool _firstRound() const;
    void _showCategory(bool shown);
    void _placeCategoryPicture();
    void _addAppSymbols();

    bool _tapReady = false;
    bool _explained = false;
    int _category = 0;
    bool _leaving = false;
    GameBase* _game = nullptr;  // the scene the overlay stands in, from onEnter
    int _appType = 0;
    int _state = -1;
    engine::Label* _headline = nullptr;  // children
    Speechbubble* _bubble = nullptr;
    engine::Node* _categorySymbol = nullptr;  // children of the bubble
    engine::Label* _categoryLabel = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
};
