#pragma once
// Stand-in for the round's five-slot progress bar until it is built: the bar
// pictures across the top of the screen and a nut (right) or an empty slot
// (wrong) per recorded answer, plus the calls the game scene makes. No tips,
// no flying nuts, no bonuses.
//
// Anchor middle; content size W × 0.1 H (W, H = DISPLAY_WIDTH, DISPLAY_HEIGHT).

#include <vector>

#include "engine/core/Node.h"

class Nutbar : public engine::Node {
public:
    static constexpr int kSlots = 5;
    /// Extra seconds the game waits before its end screen after five right answers.
    static constexpr float kSuccessSeconds = 3.1f;
    static constexpr float kHeightShare = 0.1f;
    static constexpr const char* kBottomPicture = "game/Bar_Bottom.png";
    static constexpr const char* kBarPicture = "game/Questions_Unsolved.png";
    static constexpr const char* kNutPicture = "icons/Nut.png";

    static Nutbar* create();
    bool init() override;
    std::string getTypeName() const override { return "Nutbar"; }

    /// Records the next answer (ignored once five are recorded).
    void updateProgress(bool right);
    /// 3.1 when five answers are recorded and all are right, else 0.
    float checkSuccessAnimation();
    /// Empties the bar.
    void reset();
    void setFeatureEnabled(bool enabled) { _featureEnabled = enabled; }
    bool isEnabled() const { return _featureEnabled; }
    /// The tips dialog is open (never in the stand-in).
    bool dialogVisible() const { return false; }

    const std::vector<bool>& getResults() const { return _results; }
    bool isSuccess() const { return _success; }

protected:
    VQ_CREATABLE;
    Nutbar() = default;

private:
    std::vector<bool> _results;
    std::vector<engine::Node*> _slotIcons;  // children
    bool _success = false;
    bool _featureEnabled = false;
};
