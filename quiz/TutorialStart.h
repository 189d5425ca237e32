#pragma once
// Stand-in for the first-start tutorial until it is built; the start screen's routes already lead here,
// and a tap starts the first top-answer game with the player's avatar.

#include <string>

#include "engine/core/Scene.h"

class TutorialStart : public engine::Scene {
public:
    static TutorialStart* create();
    bool init() override;
    std::string getTypeName() const override { return "TutorialStart"; }

protected:
    VQ_CREATABLE;
    TutorialStart() = default;

private:
    bool _leaving = false;
};
