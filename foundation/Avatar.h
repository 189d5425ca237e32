#pragma once
// The player's squirrel: a skeleton in one of three growth stages chosen by the
// level, dressed with the catalogue items it wears, optionally with its
// companion bird beside it, showing one of four moods as looping animations.
//
// Placement: the skeleton's origin (the feet) sits at the anchor point, which
// is the middle of the content size; the default position puts the figure's
// centre at 0.425 × DISPLAY_HEIGHT in the middle of the screen.
//
// Clothing: other screens may set hat, face, body, other and companion and call
// reloadAvatar. An id shows only when it is a catalogue item of that kind (a
// hat id in hat, ...); anything else shows nothing there. The adult shows the
// items' own attachments, the teen one generic cap, shirt and pair of glasses,
// the baby nothing. The companion (item 42) shows on the adult only.
//
// Duel text: getAvatarAsString gives the base64 form the duel sends;
// createAvatarFromString rebuilds an avatar from the decoded text. That text
// comes from the other device and is checked: a bad stage or a short or
// garbled text gives the bare default adult, a wrong item id is not worn.
//
// Sounds go through vn::SoundEngine; the snoring loop runs as an action on the
// avatar and ends when the avatar wakes up or leaves the scene.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {
class Action;
}

class Avatar : public engine::SkeletonAnimation {
public:
    /// Growth stage; fixed for the avatar's life (a level-up makes a new avatar).
    enum Stage : int {
        STAGE_BABY = 0,
        STAGE_TEEN = 1,
        STAGE_ADULT = 2,
    };

    enum avatarMood : int {
        MOOD_POSITIVE = 0,
        MOOD_DEFAULT = 1,
        MOOD_NEGATIVE = 2,
        MOOD_SLEEPY = 3,
    };

    /// The duel text in numbers, after checking (see parseAvatarString).
    struct Look {
        Stage stage = STAGE_ADULT;
        int hat = -1;
        int face = -1;
        int body = -1;
        int other = -1;
        bool companion = false;
    };

    /// First level of the teen and of the adult.
    static constexpr int kTeenLevel = 2;
    static constexpr int kAdultLevel = 4;
    /// Catalogue id of the companion.
    static constexpr int kCompanionItem = 42;
    /// No item worn in a place.
    static constexpr int kNoItem = -1;

    static constexpr const char* kCompanionSkeleton = "avatar/companion/skeleton";
    static constexpr const char* kCompanionAnimation = "idle1";
    /// Local z of the companion in the avatar.
    static constexpr int kCompanionZ = 50;
    /// Companion's feet left of the avatar's feet, as a share of the skeleton data width.
    static constexpr float kCompanionOffsetShare = 0.325f;
    /// Global z of the companion above the avatar's (except at z 0, where both are 0).
    static constexpr float kCompanionGlobalZStep = 0.01f;

    /// Share of DISPLAY_HEIGHT each stage's skeleton height is scaled to.
    static constexpr float kBabyHeightShare = 0.30f;
    static constexpr float kTeenHeightShare = 0.35f;
    static constexpr float kAdultHeightShare = 0.40f;
    /// The default position's figure centre sits this share of DISPLAY_HEIGHT up.
    static constexpr float kDefaultCentreHeightShare = 0.425f;
    /// Key of the one-shot callback that restarts the mood after a moving action.
    static constexpr const char* kResetAnimationKey = "resetAvatarAnimation";
    /// Points the avatar must have moved for the mood animation to restart.
    static constexpr float kMoveTolerance = 1.f;

    static constexpr const char* kTouchSound = "avatar_normal_2";
    static constexpr const char* kTouchSleepingSound = "avatar_sleeping_3";
    static constexpr const char* kSnoreSound = "avatar_sleeping_4";
    /// Pause after each snore beyond its registered duration, seconds.
    static constexpr float kSnorePause = 0.1f;

    /// Worn places, as the catalogue and the store name them.
    static constexpr const char* kHatKind = "hat";
    static constexpr const char* kFaceKind = "face";
    static constexpr const char* kBodyKind = "body";
    static constexpr const char* kOtherKind = "other";
    static constexpr const char* kCompanionKind = "companion";

    /// Store keys of what the player wears (ints, −1 = nothing; companion a bool).
    static constexpr const char* kHatKey = "av_hat";
    static constexpr const char* kFaceKey = "av_face";
    static constexpr const char* kBodyKey = "av_body";
    static constexpr const char* kOtherKey = "av_other";
    static constexpr const char* kCompanionKey = "av_companion";

    // --- creation -------------------------------------------------------------

    /// The stage of the level, dressed from the store's "av_*" keys, idle sounds
    /// off, anchor middle, default mood, default scale and position. Autoreleased;
    /// null only when memory runs out (a missing skeleton gives an empty avatar).
    static Avatar* createForLevel(int level);
    /// createForLevel with the player's level.
    static Avatar* createUserAvatar();
    /// An adult wearing nothing, without companion: what a bad duel text shows.
    static Avatar* createDefaultAvatar();
    /// The other player's avatar from the decoded duel text (never null unless
    /// memory runs out). Bad text gives createDefaultAvatar; see parseAvatarString.
    static Avatar* createAvatarFromString(const std::string& plain);

    /// Reads the decoded duel text: at least six comma-ended decimal integers
    /// (stage, hat, face, body, other, companion; more fields and text after the
    /// last comma are ignored). False, with a warning, when there are fewer
    /// fields, a field is not a number in int range, or the stage is not 0-2.
    /// An item id that is not a catalogue item of its kind becomes −1 (warned);
    /// the companion is on only for the value 1.
    static bool parseAvatarString(const std::string& plain, Look& look);

    /// 0 below level 2, 1 below level 4, else 2.
    static Stage getStageForLevel(int level);
    /// The picture files of a stage's skeleton (its atlas pages), for preloading.
    static std::vector<std::string> getPictures(Stage stage);
    /// Whether id is a catalogue item of that kind ("hat", "face", ...). Selects
    /// the item in SHOP, as every catalogue reader does.
    static bool isItemOfKind(int id, const std::string& kind);

    // --- clothing -------------------------------------------------------------

    int hat = kNoItem;
    int face = kNoItem;
    int other = kNoItem;
    int body = kNoItem;
    bool companion = false;

    /// Stage from the level; idle sounds off; no idle action, no companion node.
    void initAvatar(int level);
    /// Dresses the figure from hat, face, body, other and companion (see above).
    void reloadAvatar();
    /// The bare attachments of the stage (nothing for the baby); hides the companion.
    void revertToDefault();

    // --- geometry -------------------------------------------------------------

    /// DISPLAY_HEIGHT × the stage's height share ÷ skeleton data height
    /// (1 when the data has no height).
    float getDefaultScale() const;
    /// (DISPLAY_WIDTH / 2, 0.425 × DISPLAY_HEIGHT − skeleton data height × default scale / 2).
    engine::Vec2 getDefaultPosition() const;
    /// Skeleton data height, unscaled (0 without data).
    float getSkeletonHeight() const;
    /// Skeleton data width and height times the node's x and y scale.
    engine::Size getAvatarSize() const;
    /// Share of DISPLAY_HEIGHT the stage's skeleton height is scaled to.
    static float getHeightShare(Stage stage);

    // --- moods ----------------------------------------------------------------
    // Each returns the duration in seconds of the animation now on track 0.
    // The awake moods (default, positive, negative) end a snoring loop.

    /// The default loop.
    float setDefaultState();
    /// The euphoric jump, looping.
    float setPositiveState();
    /// loop false: the transition to grumpy once; loop true: "grumpyidle" looping.
    float setNegativeState(bool loop);
    /// direct: the sleepy loop at once; else the transition once, then the loop.
    /// With idle sounds on (baby and adult) a snore repeats until the next mood.
    float setSleepyState(bool direct);

    avatarMood getMood() const { return _mood; }
    Stage getStage() const { return _stage; }

    // --- sounds ---------------------------------------------------------------

    /// Idle sounds on (the lobby's avatar snores while asleep).
    void enableIdleSounds() { _idleSounds = true; }
    bool hasIdleSounds() const { return _idleSounds; }
    /// The touch sound: a sleepy murmur while sleepy, else a chirp.
    void touchAvatar();

    // --- duel -----------------------------------------------------------------

    /// base64 of "stage,hat,face,body,other,companion," plus a terminating zero
    /// byte (the plain text is logged as "ret: ...").
    std::string getAvatarAsString() const;

    // --- parts, for screens and tests -------------------------------------------

    /// The companion's skeleton once it was first shown, else null.
    engine::SkeletonAnimation* getCompanionNode() const { return _companionNode.get(); }
    /// The running snoring loop, or null.
    engine::Action* getIdleAction() const { return _idleAction.get(); }

    // --- engine hooks -----------------------------------------------------------

    /// Also gives the companion z + 0.01 (exactly 0 when z is 0).
    void setGlobalZOrder(float z) override;
    /// Also stops and forgets the snoring loop.
    void onExit() override;
    /// An interval action that moves the avatar restarts the mood animation
    /// when it ends (sleepy excepted), so a jump or walk ends in the mood's loop.
    engine::Action* runAction(engine::Action* action) override;

    std::string getTypeName() const override { return "Avatar"; }

protected:
    Avatar() = default;
    bool initWithLevel(int level);

private:
    struct MoodAnimations;
    const MoodAnimations& _animations() const;
    static const MoodAnimations& _animationsOf(Stage stage);
    void _dressAdult();
    void _dressTeen();
    void _wear(int id, const char* kind);
    void _companionInit();
    void _companionUpdate();
    /// The current mood's loop again (nothing while sleepy).
    void _replayMood();
    void _stopIdleAction();
    void _startSnoring();

    engine::RefPtr<engine::SkeletonAnimation> _companionNode;
    bool _idleSounds = false;
    engine::RefPtr<engine::Action> _idleAction;
    Stage _stage = STAGE_BABY;
    avatarMood _mood = MOOD_DEFAULT;
};
