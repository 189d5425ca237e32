#pragma once
// The wait overlay the lobby and the shop show while the game services set a
// duel up: a black layer over the whole screen, the loading spinner and
// "Bitte warten" with a cycling count of dots ("Bitte warten.." when it
// appears, then three, none, one and two dots, once a second from 0.6 s on).
//
// Two kinds. WAIT_FOR_MATCH (0) waits for a match the player set up (an
// invitation sent or accepted) and closes itself after kMatchWaitSeconds.
// RANDOM_SEARCH (1) waits for a random opponent: it has a close button that
// cancels the search, and after kRandomWaitSeconds without an opponent it
// cancels the search with the game services and starts a duel against the
// computer instead. A match room that connects first replaces the scene.
//
// Opening again restarts the wait. The holder opens and closes the overlay
// through its setBlockscreenVisible (DuelHubHost), which also locks the duel
// hub's buttons while it shows; close() frees them again. What the scene
// draws over everything (the lobby's squirrel) goes behind it meanwhile.
//
// Tree: the black layer (z 0), the spinner "spinner" (z 15), the label
// "label", the close button "_closeButton" (z 20, hidden and locked with the
// screen's id unless a random search shows). create() makes it hidden; the
// lobby puts it at z 1000, the shop at z 999. Main thread only.

#include <string>

#include "engine/core/Node.h"
#include "foundation/LockIds.h"

namespace engine {
class Label;
class LayerColor;
class SkeletonAnimation;
}  // namespace engine

class Button;

class MPBlockscreen : public engine::Node {
public:
    enum Type : int {
        WAIT_FOR_MATCH = 0,
        RANDOM_SEARCH = 1,
    };

    static constexpr float kMatchWaitSeconds = 5.f;
    static constexpr float kRandomWaitSeconds = 20.f;
    /// The dots change first after this, then once every kDotSeconds.
    static constexpr float kFirstDotSeconds = 0.6f;
    static constexpr float kDotSeconds = 1.f;
    static constexpr int kMostDots = 3;

    static constexpr const char* kWaitText = "Bitte warten";
    static constexpr const char* kLabelName = "label";
    static constexpr const char* kSpinnerName = "spinner";
    static constexpr const char* kCloseButtonName = "_closeButton";
    /// The wait's end and the dots, as scheduler keys.
    static constexpr const char* kCloseKey = "close";
    static constexpr const char* kDotsKey = "pointsUpdate";

    /// The close button's lock while no random search shows.
    static constexpr int kCloseLockId = LockIds::kScreen;
    static constexpr int kCloseTouchPriority = -21;

    static MPBlockscreen* create();
    bool init() override;
    std::string getTypeName() const override { return "MPBlockscreen"; }

    /// Shows the overlay of type and (re)starts its wait.
    void open(Type type);
    void open() { open(WAIT_FOR_MATCH); }
    /// Hides it, frees the duel hub's buttons; a random search is cancelled
    /// with the game services. Nothing when it is not showing.
    void close();

    Type getType() const { return _type; }
    int getDotCount() const { return _dotCount; }
    engine::Label* getLabel() const { return _label; }
    Button* getCloseButton() const { return _closeButton; }

protected:
    VQ_CREATABLE;
    MPBlockscreen() = default;

private:
    void _updateDots();
    void _timeOut();

    Type _type = WAIT_FOR_MATCH;
    engine::Label* _label = nullptr;               // child
    engine::SkeletonAnimation* _spinner = nullptr;  // child
    engine::LayerColor* _layer = nullptr;          // child
    Button* _closeButton = nullptr;                // child
    int _dotCount = 0;
};
