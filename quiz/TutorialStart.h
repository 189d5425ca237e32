#pragma once
// The scene a new player sees once, from the start screen's play button while
// "tutorial" is unset: a sleeping squirrel (a skeleton of its own,
// "tutorial/skeleton") drops into the lobby room, snores, wakes, greets the
// player in a speech bubble and then offers a pulsing play button. The button
// writes "tutorial" = 1 and starts the first top-answer game with the
// player's avatar.
//
// Timeline (seconds after the scene is built): 0 drop-in and snoring, 3.85
// the snore fades out, 5.48 waking sound, 6.18 the animation swings forward
// and backward at half speed, 7.8 the bubble, 11.3 the play button.
//
// Touch: the scene swallows every touch the play button (priority -1) does not
// take. Tree: "_background" (z 0), "_goButton" (z 2), "_speechBubble" (z 20),
// "_skeleton" (z 50). Main thread only.

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/Scene.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class SkeletonAnimation;
class Sprite;
class Touch;
}  // namespace engine

class Button;
class Speechbubble;

class TutorialStart : public engine::Scene {
public:
    static constexpr const char* kBackgroundName = "_background";
    static constexpr const char* kBubbleName = "_speechBubble";
    static constexpr const char* kButtonName = "_goButton";
    static constexpr const char* kSkeletonName = "_skeleton";
    static constexpr const char* kSkeletonJson = "tutorial/skeleton.json";
    static constexpr const char* kSkeletonAtlas = "tutorial/skeleton.atlas";
    static constexpr const char* kBubbleText =
        "Hey Du!\nIch bin dein Hörnchen! Spiel mit mir, damit ich groß und schlau werde!";
    /// Seconds from the start until the bubble shows, and until the play button shows.
    static constexpr float kBubbleTime = 7.8f;
    static constexpr float kButtonTime = kBubbleTime + 3.5f;

    static TutorialStart* create();
    bool init() override;
    void onEnter() override;
    std::string getTypeName() const override { return "TutorialStart"; }

    /// The play button: "tutorial" := 1, then the first game with the player's avatar.
    void moveToNextStep();

    Button* getPlayButton() const { return _playButton; }
    Speechbubble* getSpeechBubble() const { return _speechBubble; }
    engine::SkeletonAnimation* getSkeleton() const { return _skeleton; }

protected:
    VQ_CREATABLE;
    TutorialStart() = default;
    ~TutorialStart() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

private:
    void _initTutorialStart();
    void _startInitAnimation();
    void _wakeUpAvatar();
    void _showButton();

    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::Sprite* _background = nullptr;          // child
    Button* _playButton = nullptr;                  // child
    Speechbubble* _speechBubble = nullptr;          // child
    engine::SkeletonAnimation* _skeleton = nullptr;  // child
    int _sleepSound = -1;
    bool _leaving = false;
};
