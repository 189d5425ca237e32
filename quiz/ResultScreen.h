#pragma once
// Stand-in for the result screen until it is built: it keeps what the round
// reports and, when the round hands over (startAnimation), goes back to the
// lobby. Hidden until toggleDisplay shows it.
//
// Anchor bottom-left, content size W × H (the game centres it on the screen).

#include <vector>

#include "engine/core/Node.h"

class ResultScreen : public engine::Node {
public:
    static ResultScreen* create();
    bool init() override;
    std::string getTypeName() const override { return "ResultScreen"; }

    /// The round's points and right answers.
    void setInformation(int points, int correct);
    /// A bonus or prize of kind SlotGame::ExtraRewards.
    void addExtraReward(int kind);
    /// Shows the screen when hidden, hides it when shown.
    void toggleDisplay();
    /// Until the real screen exists: on to the lobby at once.
    void startAnimation();

    int getPoints() const { return _points; }
    int getCorrect() const { return _correct; }
    const std::vector<int>& getExtraRewards() const { return _extraRewards; }
    bool isAnimationStarted() const { return _started; }

protected:
    VQ_CREATABLE;
    ResultScreen() = default;

private:
    int _points = 0;
    int _correct = 0;
    std::vector<int> _extraRewards;
    bool _started = false;
};
