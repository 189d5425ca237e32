#pragma once
// Stand-in for the level-up scene until it is built; the start screen's routes already lead here.

#include <string>

#include "engine/core/Scene.h"

class LevelupScene : public engine::Scene {
public:
    static LevelupScene* create();
    bool init() override;
    std::string getTypeName() const override { return "LevelupScene"; }

protected:
    VQ_CREATABLE;
    LevelupScene() = default;
};
