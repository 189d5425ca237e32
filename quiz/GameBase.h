#pragma once
// Stand-in base of the single-player game scenes until they are built: the platform module hands store ratings to it.

#include <string>

#include "engine/core/Scene.h"

class GameBase : public engine::Scene {
public:
    static GameBase* create();
    bool init() override;
    std::string getTypeName() const override { return "GameBase"; }
    /// A store rating the host reported while this game scene runs.
    virtual void saveRating(int rating);

protected:
    VQ_CREATABLE;
    GameBase() = default;
};
