/*
 * Builds the squirrel from a level, dresses it, places it and plays its moods. createForLevel is
 * the common path: the level picks the stage, the stage picks the skeleton files and animation
 * names, and then clothes, mood, scale and position follow. The factories for the bare and the
 * duel avatar start from that result, overwrite the worn fields and dress again. Dressing reads
 * the shop catalogue, whose selected item is shared state: a lookup selects an item and the code
 * after it reads that selection. The current mood is remembered so that an action that moved the
 * avatar can be followed by the mood's loop.
 */
#include "foundation/Avatar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonData.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "foundation/WholeNumber.h"
#include "platform/SoundEngine.h"

namespace {

constexpr float kSkeletonScale = 1.f;
constexpr const char* kJsonSuffix = ".json";
constexpr const char* kAtlasSuffix = ".atlas";
constexpr int kTrack = 0;
constexpr float kSoundVolume = 1.f;
/// stage, hat, face, body, other, companion
constexpr size_t kDuelFieldCount = 6;

/// A (slot, attachment) pair of the bare figure.
struct SlotAttachment {
    const char* slot;
    const char* attachment;
};

// revertToDefault clears clothes by setting these slots and no others, so a slot that an adult
// item uses has to be listed here, or its attachment stays on after the item is taken off. Names
// differ by case alone in places: "AllAccessoires" and "Allaccessoires" are two entries.
constexpr SlotAttachment kAdultBare[] = {
    {"AllArmR", "armadultr"},     {"AllarmL", "armadultl"},         {"AllBody", "bodyadult"},
    {"AllEyes", "empty1"},        {"Allheadaccessoires", "empty2"}, {"Neckaccessoires", "empty3"},
    {"AllAccessoires", "empty4"}, {"Allaccessoires", "empty5"},     {"brows", "empty6"},
    {"mustache", "empty1"},
};

// The teen's bare slots show the attachment of the slot's own name.
constexpr const char* kTeenBare[] = {"Temptyt", "TarmL", "TarmR", "Tbody", "Tempty"};
constexpr SlotAttachment kTeenCap[] = {{"Temptyt", "Tcap"}};
// The shirt changes both arms and the body together. Like the cap and the glasses, it uses only
// slots that kTeenBare resets.
constexpr SlotAttachment kTeenShirt[] = {{"TarmL", "TarmLshirt"}, {"TarmR", "TarmRshirt"}, {"Tbody", "Tbodyshirt"}};
constexpr SlotAttachment kTeenGlasses[] = {{"Tempty", "tglasses"}};

// SHOP is looked up at each call, so it takes over as soon as it exists; the local catalogue is
// made once, on the first call without it. The selected item belongs to the returned object, so a
// lookup and the read after it must use the same one.
ShopConfig* catalogue() {
    if (SHOP) return SHOP;
    // Screens built before the start scene made SHOP (tests, tools) still dress.
    static ShopConfig* own = ShopConfig::create();
    return own;
}

// Compares each axis by itself: with tolerance 1, points that differ by (1, 1) still count as
// near.
bool isNear(const engine::Vec2& a, const engine::Vec2& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}


}  // namespace

// Animation names of one stage. The skeleton is a path without suffix, to which the loaders add
// ".json" or ".atlas". kTable fills the fields by position, so their order here and there must
// match.
struct Avatar::MoodAnimations {
    const char* skeleton;
    const char* idle;
    const char* positive;
    const char* negativeTransition;
    const char* negativeLoop;
    const char* sleepyTransition;
    const char* sleepyLoop;
};

const Avatar::MoodAnimations& Avatar::_animations() const { return _animationsOf(_stage); }

const Avatar::MoodAnimations& Avatar::_animationsOf(Stage stage) {
    // The rows are indexed by the Stage value and must stay in the order baby, teen, adult. The
    // teen's sleepy entries repeat its grumpy animations.
    static const MoodAnimations kTable[] = {
        {"avatar/BABY/Baby", "Idle", "euphoric jump", "Idle_to_grumpy", "grumpyidle", "yawning", "sleepy"},
        {"avatar/TEEN/TEEN", "Idle", "euphoricjump", "idle_to_grumpy_mo", "grumpyidle", "idle_to_grumpy_mo",
         "grumpyidle"},
        {"avatar/ADULT/ADULT", "idleextdblink", "euphjump", "idle_to_grumpy", "grumpyidle", "euphidleblinklong",
         "idlesleep"},
    };
    // There is no range check here, so a stage made from outside data has to be checked before the
    // cast, as parseAvatarString does.
    return kTable[stage];
}

// Reads the page names from the atlas alone; no avatar or skeleton is made for it.
std::vector<std::string> Avatar::getPictures(Stage stage) {
    return engine::SkeletonData::readAtlasPages(std::string(_animationsOf(stage).skeleton) + kAtlasSuffix);
}

// --- creation -----------------------------------------------------------------

Avatar::Stage Avatar::getStageForLevel(int level) {
    // The limits are tested upwards: level 3 fails the first test and passes the second, so it
    // gives the teen, while zero and negative levels give the baby.
    if (level < kTeenLevel) return STAGE_BABY;
    if (level < kAdultLevel) return STAGE_TEEN;
    return STAGE_ADULT;
}

float Avatar::getHeightShare(Stage stage) {
    switch (stage) {
        case STAGE_BABY: return kBabyHeightShare;
        case STAGE_TEEN: return kTeenHeightShare;
        case STAGE_ADULT: return kAdultHeightShare;
    }
    return 0.f;
}

Avatar* Avatar::createForLevel(int level) {
    Avatar* avatar = new (std::nothrow) Avatar();
    if (avatar && avatar->initWithLevel(level)) {
        avatar->autorelease();
        return avatar;
    }
    // Reached before autorelease, so the object is still owned here and is deleted directly.
    // Deleting null after a failed allocation does nothing.
    delete avatar;
    return nullptr;
}

Avatar* Avatar::createUserAvatar() {
    return createForLevel(User::getLevel());
}

Avatar* Avatar::createDefaultAvatar() {
    // The adult level fixes the stage, but createForLevel also puts on the player's stored
    // clothes. They are therefore overwritten and the figure is dressed a second time.
    Avatar* avatar = createForLevel(kAdultLevel);
    if (!avatar) return nullptr;
    avatar->hat = avatar->face = avatar->body = avatar->other = kNoItem;
    avatar->companion = false;
    avatar->reloadAvatar();
    return avatar;
}

bool Avatar::initWithLevel(int level) {
    // The stage must be set first, because _animations picks the skeleton path by it.
    initAvatar(level);
    const std::string base = _animations().skeleton;
    if (!initWithFiles(base + kJsonSuffix, base + kAtlasSuffix, kSkeletonScale)) return false;
    hat = Storage::read(kHatKey, kNoItem);
    face = Storage::read(kFaceKey, kNoItem);
    body = Storage::read(kBodyKey, kNoItem);
    other = Storage::read(kOtherKey, kNoItem);
    companion = Storage::read(kCompanionKey, false);
    // The companion stands beside the feet, which sit at the anchor point.
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    reloadAvatar();
    setDefaultState();
    setScale(getDefaultScale());
    setPosition(getDefaultPosition());
    return true;
}

// Dropping the companion node lets the next _companionInit build a fresh one. The skeleton itself
// is not reloaded here; initWithLevel does that right after.
void Avatar::initAvatar(int level) {
    _stage = getStageForLevel(level);
    _idleSounds = false;
    _stopIdleAction();
    if (_companionNode) {
        _companionNode->removeFromParent();
        _companionNode.reset();
    }
}

// --- duel text ------------------------------------------------------------------

std::string Avatar::getAvatarAsString() const {
    char text[96];
    // The stage and the companion take one character each, the four ids at most 11 each and the
    // commas six, so 52 characters and the ending zero fit easily. A bare adult without companion
    // gives "2,-1,-1,-1,-1,0,".
    std::snprintf(text, sizeof(text), "%d,%d,%d,%d,%d,%d,", static_cast<int>(_stage), hat, face, body, other,
                  companion ? 1 : 0);
    VQ_LOG("ret: %s", text);
    return Utils::b64Encode(text);
}

// Look is written only after the field count, the numbers and the stage have passed, so a false
// return leaves it as the caller passed it.
bool Avatar::parseAvatarString(const std::string& plain, Look& look) {
    std::vector<std::string> fields;
    size_t start = 0;
    // A field counts only when a comma ends it: "2,-1,-1,-1,-1,0" without the last comma yields
    // five fields and is refused.
    for (size_t comma = plain.find(','); comma != std::string::npos && fields.size() < kDuelFieldCount;
         comma = plain.find(',', start)) {
        fields.push_back(plain.substr(start, comma - start));
        start = comma + 1;
    }
    if (fields.size() < kDuelFieldCount) {
        VQ_WARN("Avatar: duel text has %zu of %zu fields, showing the default avatar", fields.size(), kDuelFieldCount);
        return false;
    }
    int values[kDuelFieldCount] = {};
    for (size_t i = 0; i < kDuelFieldCount; ++i) {
        const std::optional<int> value = WholeNumber::parse(fields[i]);
        if (!value) {
            VQ_WARN("Avatar: duel text field %zu is not a number, showing the default avatar", i);
            return false;
        }
        values[i] = *value;
    }
    // Must come before the cast, since the stage is later used as an index into kLevelOfStage and
    // the animation table.
    if (values[0] < STAGE_BABY || values[0] > STAGE_ADULT) {
        VQ_WARN("Avatar: duel text has stage %d, showing the default avatar", values[0]);
        return false;
    }
    look.stage = static_cast<Stage>(values[0]);
    // Kinds and places run in the order of the text, shifted by one for the stage: i = 2 takes
    // values[3] and checks it as a body item. A wrong id costs only its own place, not the whole
    // avatar.
    const char* kinds[] = {kHatKind, kFaceKind, kBodyKind, kOtherKind};
    int* places[] = {&look.hat, &look.face, &look.body, &look.other};
    for (size_t i = 0; i < 4; ++i) {
        const int id = values[i + 1];
        if (id == kNoItem || isItemOfKind(id, kinds[i])) {
            *places[i] = id;
        } else {
            VQ_WARN("Avatar: duel text wears %d as %s, which is no such item; nothing is worn there", id, kinds[i]);
            *places[i] = kNoItem;
        }
    }
    look.companion = values[5] == 1;
    return true;
}

Avatar* Avatar::createAvatarFromString(const std::string& plain) {
    Look look;
    if (!parseAvatarString(plain, look)) return createDefaultAvatar();
    // Each level leads back to its stage through getStageForLevel: 1 to the baby, 2 to the teen, 4
    // to the adult.
    constexpr int kLevelOfStage[] = {1, kTeenLevel, kAdultLevel};
    Avatar* avatar = createForLevel(kLevelOfStage[look.stage]);
    if (!avatar) return nullptr;
    // createForLevel has loaded this player's own clothes, so every worn field is replaced before
    // dressing again.
    avatar->hat = look.hat;
    avatar->face = look.face;
    avatar->body = look.body;
    avatar->other = look.other;
    avatar->companion = look.companion;
    avatar->reloadAvatar();
    return avatar;
}

// --- clothing -------------------------------------------------------------------

bool Avatar::isItemOfKind(int id, const std::string& kind) {
    ShopConfig* shop = catalogue();
    // Ids outside the catalogue, kNoItem among them, return before selectItem and leave the
    // previous selection as it was.
    if (!shop || id < 0 || id >= shop->count) return false;
    return shop->selectItem(id) && shop->category == kind;
}

// Changes only what is shown. The worn fields keep their values, so reloadAvatar can bring the
// clothes back.
void Avatar::revertToDefault() {
    switch (_stage) {
        case STAGE_ADULT:
            for (const SlotAttachment& bare : kAdultBare) setAttachment(bare.slot, bare.attachment);
            // The companion is hidden, not removed, so _companionInit can show the same node
            // again.
            if (_companionNode) _companionNode->setVisible(false);
            break;
        case STAGE_TEEN:
            for (const char* slot : kTeenBare) setAttachment(slot, slot);
            break;
        case STAGE_BABY: break;
    }
}

void Avatar::reloadAvatar() {
    switch (_stage) {
        case STAGE_ADULT: _dressAdult(); break;
        case STAGE_TEEN: _dressTeen(); break;
        case STAGE_BABY: break;
    }
}

void Avatar::_wear(int id, const char* kind) {
    if (id == kNoItem) return;
    if (!isItemOfKind(id, kind)) {
        VQ_WARN("Avatar: %d is not a %s item, nothing is worn there", id, kind);
        return;
    }
    // isItemOfKind left the item selected.
    const ShopConfig& item = *catalogue();
    // These point into the selected catalogue item, so no other item may be selected until the
    // loop is done.
    const std::string* pairs[][2] = {{&item.firstSlot, &item.firstAttachment},
                                     {&item.secondSlot, &item.secondAttachment},
                                     {&item.thirdSlot, &item.thirdAttachment}};
    for (const auto& pair : pairs) {
        // An unused pair is skipped rather than ending the loop, so a pair after it still applies.
        if (*pair[0] == ShopConfig::kNone) continue;
        setAttachment(*pair[0], *pair[1]);
    }
}

void Avatar::_dressAdult() {
    // Starting from the bare figure makes items that are no longer worn disappear. Where two items
    // use the same slot, the one put on later wins, in the order hat, face, body, other.
    revertToDefault();
    _wear(hat, kHatKind);
    _wear(face, kFaceKind);
    _wear(body, kBodyKind);
    _wear(other, kOtherKind);
    if (companion) _companionInit();
}

// The ids only decide whether a generic piece shows. An empty place fails isItemOfKind quietly,
// and the other and companion fields are not read for this stage.
void Avatar::_dressTeen() {
    revertToDefault();
    auto put = [this](const auto& pairs) {
        for (const SlotAttachment& pair : pairs) setAttachment(pair.slot, pair.attachment);
    };
    if (isItemOfKind(hat, kHatKind)) put(kTeenCap);
    if (isItemOfKind(body, kBodyKind)) put(kTeenShirt);
    if (isItemOfKind(face, kFaceKind)) put(kTeenGlasses);
}

void Avatar::_companionInit() {
    if (!_companionNode) {
        const std::string base = kCompanionSkeleton;
        _companionNode =
            engine::SkeletonAnimation::createWithFiles(base + kJsonSuffix, base + kAtlasSuffix, kSkeletonScale);
        // When the bird cannot be loaded the avatar goes on without it, and the next dressing
        // tries again.
        if (!_companionNode) return;
        addChild(_companionNode.get(), kCompanionZ);
        setCascadeOpacityEnabled(true);
        // Setting the avatar's own value again runs the override, which now finds the new child
        // and gives it its step: an avatar at 5 puts the bird at 5.01.
        setGlobalZOrder(getGlobalZOrder());
    }
    const engine::SkeletonData* data = getSkeletonData();
    const float width = data ? data->getSize().width : 0.f;
    const engine::Vec2 feet = getAnchorPointInPoints();
    // The child's position is in the avatar's own space, so the unscaled data width is right here:
    // a width of 400 puts the bird 130 left of the feet.
    _companionNode->setPosition(engine::Vec2(feet.x - kCompanionOffsetShare * width, feet.y));
    _companionNode->setVisible(true);
    _companionUpdate();
}

void Avatar::_companionUpdate() {
    if (_companionNode) _companionNode->setAnimation(kTrack, kCompanionAnimation, true);
}

// --- geometry -------------------------------------------------------------------

float Avatar::getSkeletonHeight() const {
    const engine::SkeletonData* data = getSkeletonData();
    return data ? data->getSize().height : 0.f;
}

float Avatar::getDefaultScale() const {
    const float height = getSkeletonHeight();
    // Written as a negation so that a NaN height also ends here, not just zero or a negative one.
    if (!(height > 0.f)) return 1.f;
    return DISPLAY_HEIGHT * getHeightShare(_stage) / height;
}

engine::Vec2 Avatar::getDefaultPosition() const {
    // The feet go half a figure below the wanted centre. With DISPLAY_HEIGHT 1000 and an adult
    // skeleton 800 high, the scale is 0.5 and y is 425 - 200 = 225. The default scale is used, so
    // a changed node scale does not move the result.
    return engine::Vec2(DISPLAY_WIDTH / 2.f,
                        kDefaultCentreHeightShare * DISPLAY_HEIGHT - getSkeletonHeight() * getDefaultScale() / 2.f);
}

engine::Size Avatar::getAvatarSize() const {
    const engine::SkeletonData* data = getSkeletonData();
    if (!data) return engine::Size();
    return engine::Size(data->getSize().width * getScaleX(), data->getSize().height * getScaleY());
}

// --- moods ----------------------------------------------------------------------

float Avatar::setDefaultState() {
    _mood = MOOD_DEFAULT;
    // An awake squirrel does not snore.
    _stopIdleAction();
    setAnimation(kTrack, _animations().idle, true);
    return getCurrentAnimationDuration(kTrack);
}

float Avatar::setPositiveState() {
    _mood = MOOD_POSITIVE;
    _stopIdleAction();
    setAnimation(kTrack, _animations().positive, true);
    return getCurrentAnimationDuration(kTrack);
}

float Avatar::setNegativeState(bool loop) {
    _mood = MOOD_NEGATIVE;
    _stopIdleAction();
    if (loop) {
        setAnimation(kTrack, _animations().negativeLoop, true);
    } else {
        // Nothing is queued behind the transition, unlike in setSleepyState; the grumpy loop needs
        // a call with loop true or a replay of the mood.
        setAnimation(kTrack, _animations().negativeTransition, false);
    }
    return getCurrentAnimationDuration(kTrack);
}

float Avatar::setSleepyState(bool direct) {
    _mood = MOOD_SLEEPY;
    const MoodAnimations& animations = _animations();
    if (direct) {
        setAnimation(kTrack, animations.sleepyLoop, true);
    } else {
        setAnimation(kTrack, animations.sleepyTransition, false);
        addAnimation(kTrack, animations.sleepyLoop, true);
    }
    // After an indirect start this is the length of the transition, not of the loop queued behind
    // it.
    const float duration = getCurrentAnimationDuration(kTrack);
    if (_idleSounds && _stage != STAGE_TEEN) _startSnoring();
    return duration;
}

// The negative mood comes back as its loop, without the transition. The sleepy mood is left alone,
// so a transition still playing and the loop queued behind it are not cut off.
void Avatar::_replayMood() {
    const MoodAnimations& animations = _animations();
    switch (_mood) {
        case MOOD_POSITIVE: setAnimation(kTrack, animations.positive, true); break;
        case MOOD_DEFAULT: setAnimation(kTrack, animations.idle, true); break;
        case MOOD_NEGATIVE: setAnimation(kTrack, animations.negativeLoop, true); break;
        case MOOD_SLEEPY: break;
    }
}

// --- sounds ---------------------------------------------------------------------

void Avatar::touchAvatar() {
    vn::SoundEngine::play(_mood == MOOD_SLEEPY ? kTouchSleepingSound : kTouchSound, false, kSoundVolume);
}

void Avatar::_startSnoring() {
    // Ends an earlier loop first, so repeated sleepy calls do not stack snores.
    _stopIdleAction();
    // The sound call takes no time in the sequence, so the delay has to cover the snore itself: a
    // 2 s sound starts again every 2.1 s.
    const float pause = vn::SoundEngine::getDuration(kSnoreSound) + kSnorePause;
    auto* snore = engine::CallFunc::create([] { vn::SoundEngine::play(kSnoreSound, false, kSoundVolume); });
    auto* loop = engine::RepeatForever::create(engine::Sequence::create(snore, engine::DelayTime::create(pause)));
    if (!loop) return;
    _idleAction = loop;
    runAction(loop);
}

void Avatar::_stopIdleAction() {
    if (!_idleAction) return;
    stopAction(_idleAction.get());
    _idleAction.reset();
}

// --- engine hooks -----------------------------------------------------------------

void Avatar::setGlobalZOrder(float z) {
    engine::SkeletonAnimation::setGlobalZOrder(z);
    if (_companionNode) _companionNode->setGlobalZOrder(z == 0.f ? 0.f : z + kCompanionGlobalZStep);
}

void Avatar::onExit() {
    engine::SkeletonAnimation::onExit();
    // The mood stays sleepy, but entering a scene again does not restart the snoring; that takes
    // another setSleepyState.
    _stopIdleAction();
}

engine::Action* Avatar::runAction(engine::Action* action) {
    engine::Action* running = engine::SkeletonAnimation::runAction(action);
    // Instant actions have no duration to wait for and get no callback.
    auto* interval = dynamic_cast<engine::ActionInterval*>(action);
    if (!interval) return running;
    const engine::Vec2 before = getPosition();
    // The node's scheduled callbacks end with the node, so this cannot outlive it.
    scheduleOnce(
        [this, before](float) {
            // Only the start and end positions are compared. A pure scale, or a jump that lands
            // within a point of its start, does not restart the animation.
            if (!isNear(getPosition(), before, kMoveTolerance)) _replayMood();
        },
        interval->getDuration(), kResetAnimationKey);
    return running;
}
