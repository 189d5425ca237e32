#pragma once
// Root of a running node tree. Its content size is the frame size; game
// scenes derive from it.

#include "engine/core/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    std::string getTypeName() const override { return "Scene"; }

protected:
    VQ_CREATABLE;
    Scene() = default;
};

}  // namespace engine
