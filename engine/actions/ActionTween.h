#pragma once
// Drives any property a node chooses by name: the target implements
// ActionTweenDelegate and receives every value from `from` to `to`.
//
//   class Bar : public Node, public ActionTweenDelegate { ... };
//   bar->runAction(ActionTween::create(0.5f, "width", 0.f, 120.f));

#include <string>

#include "engine/actions/ActionInterval.h"

namespace engine {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    /// value runs from the tween's start to its end value (exactly the end
    /// value last); eased tweens may overshoot.
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

/// Tweens value from `from` to `to` over duration seconds on the key. A target
/// that is no ActionTweenDelegate gets an error log and nothing else.
/// Reverse: the tween from `to` back to `from`.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionTween* clone() const override;
    ActionTween* reverse() const override;

    const std::string& getKey() const { return _key; }

protected:
    VQ_CREATABLE;
    ActionTween() = default;
    bool init(float duration, const std::string& key, float from, float to);

private:
    std::string _key;
    float _from = 0.f;
    float _to = 0.f;
    ActionTweenDelegate* _delegate = nullptr;
};

}  // namespace engine
