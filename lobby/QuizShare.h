#pragma once
// Stand-in for the share card until it is built: it keeps the operations the
// shop already calls, holds the callbacks it is given and shows nothing. The
// start callback is meant to run when the card has slid in, the remove
// callback when it has gone again; the stand-in never opens, so neither runs.

#include <functional>
#include <string>

#include "engine/core/Node.h"

class QuizShare : public engine::Node {
public:
    using Callback = std::function<void()>;

    static QuizShare* create();
    bool init() override;

    std::string getTypeName() const override { return "QuizShare"; }

    /// Run delay seconds after the card starts opening.
    void setStartCallback(const Callback& callback, float delay);
    /// Run delay seconds after the card starts closing.
    void setRemoveCallback(const Callback& callback, float delay);

    /// Rebuilds the card's background from the stored room picture.
    void initView();
    /// Dresses the card's squirrel in what the player wears now.
    void reloadAvatar();
    /// Opens the card (the stand-in only logs).
    void start();

    bool hasStartCallback() const { return static_cast<bool>(_startCallback); }
    bool hasRemoveCallback() const { return static_cast<bool>(_removeCallback); }
    float getStartDelay() const { return _startDelay; }
    float getRemoveDelay() const { return _removeDelay; }

protected:
    VQ_CREATABLE;
    QuizShare() = default;

private:
    Callback _startCallback;
    Callback _removeCallback;
    float _startDelay = 0.f;
    float _removeDelay = 0.f;
};
