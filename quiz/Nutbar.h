#pragma once
// The five-slot progress bar at the top of a single-player round. After each
// answered task the game calls updateProgress(right): a nut flies from the
// tiles into the next slot (right) or a bad-answer icon appears there
// (wrong), the solved part of the bar grows, the round's item bonuses show
// and the item time bonus gives the next task 5 s more. The combo icon over
// the fifth slot stays while every answer is right; five right answers end
// in a star shower.
//
// Tips ("Nuss-Tipp"): with the feature on (quiz mode from level 3) a wrong
// slot can be tapped to open the tips dialog, which shows that question and
// its right answer for one tip. Tips live in the store ("showbooster"); a
// rewarded video gives 2, 5 coins buy 10, the quiz mode's tutorial gives 5.
// The questions and the tutorial come from a game scene that also is a
// Nutbar::TipsGame (the quiz mode); without one the dialog never opens.
//
// While the dialog is open the countdown is paused; closing it puts the
// countdown and the board back exactly as the dialog found them. The bar
// acts only on video results of a request it sent itself.
//
// Tree: the bottom picture (z 0), "game/Questions_Unsolved.png" (z 1), the
// clipping node with "game/Questions_Solved.png" (z 2), the combo icon (z 3),
// "bonusIcon" + slot (z 4), the slot buttons (z 5, tag = slot), "dialog"
// (z 20, the TipsDialog). Anchor middle; content size 0.95 W-ish × 0.1 H.
//
// The bar keeps a pointer to the game scene it entered; it lives as long as
// that scene. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionTween.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace engine {
class ClippingNode;
class DrawNode;
class EventCustom;
class EventListenerCustom;
class Sprite;
}  // namespace engine

class Button;
class GameBase;
class TipsDialog;

class Nutbar : public engine::Node, public engine::ActionTweenDelegate {
public:
    /// What the bar needs from a mode with tips (the quiz mode's scene).
    class TipsGame {
    public:
        virtual ~TipsGame() = default;
        virtual bool gameFinished() const = 0;
        virtual bool hintTutorialActive() const = 0;
        /// The walk-through has not ended yet (its last step may still be due).
        virtual bool hintTutorialRunning() const { return hintTutorialActive(); }
        virtual void startHintTutorial() = 0;
        virtual void triggerHintTutorial() = 0;
        /// Question and right answer of task i (0-4).
        virtual std::string getQuestion(int i) const = 0;
        virtual std::string getAnswer(int i) const = 0;
    };

    static constexpr int kSlots = 5;
    /// Extra seconds the game waits before its end screen after five right answers.
    static constexpr float kSuccessSeconds = 3.1f;
    /// Seconds the next task gains from the item time bonus.
    static constexpr float kTimeBonusSeconds = 5.f;
    static constexpr const char* kBottomPicture = "game/Bar_Bottom.png";
    static constexpr const char* kBarPicture = "game/Questions_Unsolved.png";
    static constexpr const char* kSolvedPicture = "game/Questions_Solved.png";
    static constexpr const char* kComboPicture = "icons/combo_bonus.png";
    static constexpr const char* kNutPicture = "game/Icon_Nut.png";
    static constexpr const char* kWrongPicture = "game/Icon_BadAnswer.png";
    static constexpr const char* kLockedPicture = "game/tipp_locked.png";
    static constexpr const char* kUnlockedPicture = "game/tipp_unlocked.png";
    static constexpr const char* kTipsKey = "showbooster";
    static constexpr const char* kTipsTutorialKey = "tutorial_hintfeature";
    static constexpr const char* kTimeBonusTutorialKey = "tutorial_item_time_bonus";
    static constexpr const char* kDialogName = "dialog";
    static constexpr const char* kStatusIconName = "statusIcon";
    static constexpr const char* kBonusIconPrefix = "bonusIcon";
    static constexpr const char* kTimeBonusName = "timeBonusChicken";
    static constexpr const char* kNoVideoMessage = "Im Moment sind leider keine Videos verfügbar.";
    /// Tween key of the solved part.
    static constexpr const char* kWidthKey = "width";
    /// Action tag of a slot's pulse.
    static constexpr int kPulseTag = 0;

    static Nutbar* create();
    bool init() override;
    void onEnter() override;
    std::string getTypeName() const override { return "Nutbar"; }

    /// "width": the solved part shows up to x (bar-picture space).
    void updateTweenAction(float value, const std::string& key) override;

    /// Records the next answer (ignored once five are recorded).
    void updateProgress(bool right);
    /// 3.1 when five answers are recorded and all are right, else 0.
    float checkSuccessAnimation();
    void doSuccessAnimation();
    /// Empties the bar for a new or replayed round.
    void reset();
    void setFeatureEnabled(bool enabled) { _featureEnabled = enabled; }
    bool isEnabled() const { return _featureEnabled; }
    bool dialogVisible() const;

    /// Opens the tips dialog for a slot (nothing unless the game allows tips and the feature is on).
    void openDialog(int slot);
    void closeDialog();
    void watchVideo();
    /// The most recently recorded slot pulses without end.
    void triggerHintTutorial();

    // --- state, for the game scene and tests --------------------------------------
    const std::vector<bool>& getResults() const { return _results; }
    const std::vector<bool>& getRevealed() const { return _revealed; }
    const std::vector<Button*>& getSlotButtons() const { return _slotButtons; }
    const std::vector<engine::Node*>& getLockIcons() const { return _lockIcons; }
    bool isSuccess() const { return _success; }
    int getCount() const { return _count; }
    int getDialogSlot() const { return _dialogSlot; }
    TipsDialog* getDialog() const { return _dialog; }
    engine::Sprite* getComboIcon() const { return _comboIcon; }
    /// The bar waits for the result of a video it asked for.
    bool isVideoRequested() const { return _videoRequested; }
    /// Centre of slot i in the bar's space.
    engine::Vec2 slotCentre(int slot) const;

protected:
    VQ_CREATABLE;
    Nutbar() = default;
    ~Nutbar() override;

    void _init();
    void _initExtended();
    void _initDialog();
    void _buyTipps();
    void _onVideoStateChanged(engine::EventCustom* event);

private:
    TipsGame* _tipsGame() const;
    void _placeCombo();
    void _growSolved(int n);
    void _rightAnswer(Button* button, int slot);
    void _wrongAnswer(Button* button, int slot, bool tappable, engine::Node* lockIcon);
    void _timeBonusFlight(Button* button, bool tutorial, int slot);
    /// The bonus earned by the answer in slot lands on the countdown.
    void _applyTimeBonus(int slot);
    void _endCheck(int slot);
    void _startTipsTutorial(Button* button, engine::Node* lockIcon);
    void _freeTips();
    void _flyLights(const engine::Vec2& from, int count, const std::function<void()>& done);
    engine::Action* _pulse() const;

    int _dialogSlot = 0;
    bool _success = false;
    bool _featureEnabled = false;
    TipsDialog* _dialog = nullptr;  // child
    int _count = 0;
    engine::Size _slotSize;
    float _slotGap = 0.f;
    engine::Sprite* _bottom = nullptr;     // child
    engine::Sprite* _bar = nullptr;        // child
    engine::Sprite* _comboIcon = nullptr;  // child
    engine::Size _solvedSize;
    engine::ClippingNode* _clipping = nullptr;  // child
    engine::Sprite* _solved = nullptr;          // child of the clipping node
    engine::DrawNode* _stencil = nullptr;       // kept by the clipping node
    std::vector<bool> _revealed;
    std::vector<bool> _results;
    std::vector<Button*> _slotButtons;      // children
    std::vector<engine::Node*> _lockIcons;  // in the slot buttons, or null
    GameBase* _game = nullptr;
    engine::RefPtr<engine::EventListenerCustom> _adsListener;
    bool _videoRequested = false;
    // openDialog runs: the walk-through's own opening of the dialog inside it is the same opening.
    bool _openingDialog = false;
    // What the dialog found when it opened, put back when it closes.
    bool _openedBusy = false;
    bool _timerWasPaused = false;
};
