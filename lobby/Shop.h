#pragma once
// Stand-in for the clothing shop scene until it is built; host events look for its duel hub child "_mpPopup".

#include <string>

#include "engine/core/Scene.h"

class Shop : public engine::Scene {
public:
    static Shop* create();
    bool init() override;
    std::string getTypeName() const override { return "Shop"; }

protected:
    VQ_CREATABLE;
    Shop() = default;
};
