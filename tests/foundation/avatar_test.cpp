// The squirrel: stages by level, dressing per stage, the companion, moods and
// their durations, idle and touch sounds, the duel text (also hostile text) and
// the mood restart after a moving action. Skeletons come from the baked pack.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/TransformActions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Scene.h"
#include "engine/skeleton/SkeletonData.h"
#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::testing::LogCapture;

constexpr float kFrameWidth = 720.f;
constexpr float kFrameHeight = 1280.f;
constexpr int kDpi = 320;
// Each constant is the first level of its stage: level 1 is a baby, 2 and 3 are teens, and from 4
// on the squirrel is an adult.
constexpr int kBabyLevel = 1;
constexpr int kTeenLevel = 2;
constexpr int kAdultLevel = 4;

/// A headless engine on the test clock with a running scene, the screen
/// globals of a 720 × 1280 phone, the level table, the catalogue, a fresh
/// store and the sound engine on the recording null backend with the baked
/// sound registry.
class AvatarTest : public engine::testing::EngineTest {
protected:
    // The screen globals come first because avatar sizes and positions are worked out from them.
    // The audio engine is reset before the sound engine starts on top of it. The record is emptied
    // last, so a count in a test covers only sounds started after set-up.
    void SetUp() override {
        setScreenGlobals(kFrameWidth, kFrameHeight, kDpi);
        fillLevelTable();
        // SHOP is a global that outlives a single test, so the catalogue is made once and then
        // shared. Tests may move its selected item but must not rely on which one is selected at
        // their start.
        if (!SHOP) SHOP = ShopConfig::create();
        Storage::init("varnokQuiz");
        engine::AudioEngine::reset();
        vn::SoundEngine::init();
        scene = engine::Scene::create();
        harness.runWithScene(scene);
        harness.frames(1);
        audio().clearRecord();
    }

    // Takes things down in the reverse order of SetUp: the sound engine goes before the audio
    // engine it plays through.
    void TearDown() override {
        vn::SoundEngine::deinit();
        engine::AudioEngine::reset();
    }

    // Dereferences the backend pointer without a check, so it is meant for use while the null
    // backend is active, between SetUp and TearDown.
    static engine::NullAudioBackend& audio() { return *engine::AudioEngine::getNullBackend(); }

    /// Effects started so far whose file name contains name.
    static size_t playedCount(const std::string& name) {
        // Each comparison adds 0 or 1. The match is on a part of the name, so a folder or file
        // ending around the sound's name does not matter. The count runs since the last
        // clearRecord.
        size_t n = 0;
        for (const auto& entry : audio().entriesOf(engine::AudioRecordEntry::Kind::PlayEffect))
            n += entry.name.find(name) != std::string::npos;
        return n;
    }

    /// An avatar of the level, added to the running scene.
    Avatar* inScene(Avatar* avatar) {
        // A null avatar is passed through, so the ASSERT_NE in the calling test reports it. Being
        // in the running scene is what lets the avatar's actions and schedules advance with the
        // harness clock.
        if (avatar) scene->addChild(avatar);
        return avatar;
    }

    // Sets all five wear fields, so nothing that createForLevel took from the store is left over,
    // and then calls reloadAvatar, which turns the fields into attachments. The numbers are
    // catalogue ids; -1 means an empty place, and 0 is a real item.
    static Avatar* dressed(int level, int hat, int face, int body, int other, bool companion) {
        Avatar* avatar = Avatar::createForLevel(level);
        if (!avatar) return nullptr;
        avatar->hat = hat;
        avatar->face = face;
        avatar->body = body;
        avatar->other = other;
        avatar->companion = companion;
        avatar->reloadAvatar();
        return avatar;
    }

    // Gives -1 for an animation the skeleton lacks. No duration returned by a mood setter may
    // equal that, so a wrong name fails the comparison instead of crashing.
    static float animationDuration(const Avatar* avatar, const std::string& name) {
        const engine::AnimationData* animation = avatar->getSkeletonData()->findAnimation(name);
        return animation ? animation->duration : -1.f;
    }

    engine::Scene* scene = nullptr;
};

// The adult's slots and their bare attachments.
const std::vector<std::pair<std::string, std::string>> kAdultBare = {
    {"AllArmR", "armadultr"},     {"AllarmL", "armadultl"},         {"AllBody", "bodyadult"},
    {"AllEyes", "empty1"},        {"Allheadaccessoires", "empty2"}, {"Neckaccessoires", "empty3"},
    {"AllAccessoires", "empty4"}, {"Allaccessoires", "empty5"},     {"brows", "empty6"},
    {"mustache", "empty1"},
};

// Compares each known adult slot with its bare picture and skips the slots named in dressedSlots;
// an empty list demands a wholly bare adult. The id only goes into the failure message. It knows
// adult slot names only, so it is no use for a baby or teen.
void expectBareAdultExcept(const Avatar& avatar, const std::vector<std::string>& dressedSlots, int id) {
    // "AllAccessoires" and "Allaccessoires" are two separate slots that differ in the case of one
    // letter, so slot names must be compared exactly.
    for (const auto& [slot, bare] : kAdultBare) {
        if (std::find(dressedSlots.begin(), dressedSlots.end(), slot) != dressedSlots.end()) continue;
        EXPECT_EQ(avatar.getAttachment(slot), bare) << "slot " << slot << " with item " << id;
    }
}

TEST_F(AvatarTest, StageSkeletonAndDefaultMoodFollowTheLevel) {
    struct Case {
        int level;
        Avatar::Stage stage;
        const char* skeleton;
        const char* idle;
        // Share of the screen height the avatar takes up. An adult's 0.40 of 1280 makes it 512
        // high, whatever height the skeleton data has.
        float heightShare;
    };
    // Levels 1 to 4 pin both borders between stages, 1 to 2 and 3 to 4. Level -3 shows that
    // numbers below the first level still give a baby, and 54 that a high level stays adult.
    const Case cases[] = {
        {-3, Avatar::STAGE_BABY, "avatar/BABY/Baby.json", "Idle", 0.30f},
        {1, Avatar::STAGE_BABY, "avatar/BABY/Baby.json", "Idle", 0.30f},
        {2, Avatar::STAGE_TEEN, "avatar/TEEN/TEEN.json", "Idle", 0.35f},
        {3, Avatar::STAGE_TEEN, "avatar/TEEN/TEEN.json", "Idle", 0.35f},
        {4, Avatar::STAGE_ADULT, "avatar/ADULT/ADULT.json", "idleextdblink", 0.40f},
        {54, Avatar::STAGE_ADULT, "avatar/ADULT/ADULT.json", "idleextdblink", 0.40f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Made anew for each case, so the zero check at the end of the loop body counts only the
        // lines of this one avatar.
        LogCapture log;
        Avatar* avatar = Avatar::createForLevel(c.level);
        ASSERT_NE(avatar, nullptr);
        ASSERT_TRUE(avatar->isValid()) << "the baked pack has the skeleton";
        EXPECT_EQ(avatar->getStage(), c.stage);
        const std::string source = avatar->getSkeletonData()->getSourceName();
        EXPECT_NE(source.find(c.skeleton), std::string::npos) << source;
        EXPECT_EQ(avatar->getMood(), Avatar::MOOD_DEFAULT);
        EXPECT_EQ(avatar->getCurrentAnimationName(), c.idle);
        // Idle sounds are opt-in: an avatar stays quiet until enableIdleSounds is called on it.
        EXPECT_FALSE(avatar->hasIdleSounds());

        const engine::Size data = avatar->getSkeletonData()->getSize();
        // The scale comes from the height alone and is used for both axes, which keeps the
        // proportions. The width then follows from the skeleton data.
        const float scale = kFrameHeight * c.heightShare / data.height;
        EXPECT_FLOAT_EQ(avatar->getDefaultScale(), scale);
        EXPECT_FLOAT_EQ(avatar->getScaleX(), scale);
        EXPECT_FLOAT_EQ(avatar->getScaleY(), scale);
        EXPECT_FLOAT_EQ(avatar->getPositionX(), kFrameWidth / 2.f);
        // The avatar's height is centred on 0.425 of the screen. For an adult that is 544 - 512 /
        // 2 = 288, for a baby 384 high it is 544 - 192 = 352, so small and large squirrels share
        // one middle line.
        EXPECT_FLOAT_EQ(avatar->getPositionY(), 0.425f * kFrameHeight - data.height * scale / 2.f);
        EXPECT_EQ(avatar->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);
        EXPECT_FLOAT_EQ(avatar->getAvatarSize().width, data.width * scale);
        EXPECT_FLOAT_EQ(avatar->getAvatarSize().height, data.height * scale);
        EXPECT_EQ(log.warnings() + log.errors(), 0u) << log.joined();
    }
}

TEST_F(AvatarTest, TheUserAvatarHasThePlayersLevelAndClothes) {
    Storage::write(Avatar::kHatKey, 3);
    Storage::write(Avatar::kBodyKey, 12);
    Storage::write(Avatar::kCompanionKey, true);
    // The XP that completes level 3 is where level 4 begins. The assertion below makes sure of
    // that before the stage is judged by it.
    User::setXP(User::getXPForLevel(kAdultLevel - 1));
    ASSERT_EQ(User::getLevel(), kAdultLevel);

    Avatar* avatar = Avatar::createUserAvatar();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getStage(), Avatar::STAGE_ADULT);
    EXPECT_EQ(avatar->hat, 3);
    // No face or other item was written to the fresh store, and an absent key reads as -1, the
    // empty place.
    EXPECT_EQ(avatar->face, -1);
    EXPECT_EQ(avatar->body, 12);
    EXPECT_EQ(avatar->other, -1);
    EXPECT_TRUE(avatar->companion);
    EXPECT_EQ(avatar->getAttachment("Allheadaccessoires"), "hatindie");
    EXPECT_EQ(avatar->getAttachment("AllBody"), "bodywalter");

    // The stored clothes stay as they are; only the XP drops, so the second avatar shows that the
    // stage follows the player's level and not what is worn.
    User::setXP(0);
    Avatar* baby = Avatar::createUserAvatar();
    ASSERT_NE(baby, nullptr);
    EXPECT_EQ(baby->getStage(), Avatar::STAGE_BABY);
}

// Uses the catalogue itself as the list of expectations: every wearable item is put on alone, its
// own slots must show its pictures, and all other slots must stay bare.
TEST_F(AvatarTest, TheAdultShowsEveryWornItemInItsSlots) {
    int shown = 0;
    for (int id = 0; id < SHOP->count; ++id) {
        // SHOP holds one selected item at a time, and selectItem loads its category, slots and
        // attachments. They are copied into pairs before the avatar is dressed, so the
        // expectations do not depend on what SHOP has selected afterwards.
        ASSERT_TRUE(SHOP->selectItem(id));
        const std::string kind = SHOP->category;
        if (kind != "hat" && kind != "face" && kind != "body" && kind != "other") continue;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [slot, attachment] :
             {std::pair{SHOP->firstSlot, SHOP->firstAttachment}, std::pair{SHOP->secondSlot, SHOP->secondAttachment},
              std::pair{SHOP->thirdSlot, SHOP->thirdAttachment}}) {
            // An item can fill up to three slots. kNone marks a place it does not use, which would
            // otherwise be looked up as a slot name.
            if (slot != ShopConfig::kNone) pairs.emplace_back(slot, attachment);
        }
        SCOPED_TRACE("item " + std::to_string(id) + " (" + kind + ")");
        LogCapture log;
        // The id goes into the one place that fits its category, and the other three get -1, so
        // any extra picture must come from this item.
        Avatar* avatar = dressed(kAdultLevel, kind == "hat" ? id : -1, kind == "face" ? id : -1,
                                 kind == "body" ? id : -1, kind == "other" ? id : -1, false);
        ASSERT_NE(avatar, nullptr);
        std::vector<std::string> slots;
        for (const auto& [slot, attachment] : pairs) {
            EXPECT_EQ(avatar->getAttachment(slot), attachment) << "slot " << slot;
            slots.push_back(slot);
        }
        expectBareAdultExcept(*avatar, slots, id);
        EXPECT_EQ(log.warnings() + log.errors(), 0u) << "every attachment is in the skeleton\n" << log.joined();
        ++shown;
    }
    // The count guards the loop against passing without having looked at anything. The catalogue
    // has 43 items, ids 0 to 42; taking away two backgrounds and the companion leaves 40.
    EXPECT_EQ(shown, 40) << "all but the two backgrounds and the companion are worn";
}

TEST_F(AvatarTest, TheAdultWearsAllFourPlacesAtOnceAndUndresses) {
    // Duel-reward body 27 crosses its arms: "_R" goes to the left arm slot.
    Avatar* avatar = dressed(kAdultLevel, 4, 7, 27, 23, false);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getAttachment("Allheadaccessoires"), "hairprofessor");
    EXPECT_EQ(avatar->getAttachment("AllEyes"), "glassesadult") << "the face is put on after the hat's brows";
    EXPECT_EQ(avatar->getAttachment("AllarmL"), "10_R");
    EXPECT_EQ(avatar->getAttachment("AllArmR"), "10_L");
    EXPECT_EQ(avatar->getAttachment("AllBody"), "10_T");
    EXPECT_EQ(avatar->getAttachment("mustache"), "mustache");

    avatar->hat = avatar->face = avatar->body = avatar->other = -1;
    // An empty place names no picture to put on, so reloadAvatar has to bring the bare attachments
    // back itself. A slot it left alone would still show the arms of item 27 or the professor's
    // hair.
    avatar->reloadAvatar();
    expectBareAdultExcept(*avatar, {}, -1);
}

TEST_F(AvatarTest, AnItemInTheWrongPlaceIsNotWorn) {
    LogCapture log;
    // A body as hat, a hat as face, the background and companion as other, an id past the catalogue.
    Avatar* avatar = dressed(kAdultLevel, 11, 0, 43, 39, false);
    ASSERT_NE(avatar, nullptr);
    expectBareAdultExcept(*avatar, {}, -1);
    // One warning for each refused item: 11 as hat, 0 as face, 43 as body and 39 as other. An
    // empty place with -1 is normal and logs nothing.
    EXPECT_EQ(log.warnings(), 4u) << log.joined();

    // Id 42 is the companion's catalogue entry. Putting it in the other place must neither dress a
    // slot nor create the bird.
    avatar->other = 42;
    avatar->reloadAvatar();
    expectBareAdultExcept(*avatar, {}, 42);
    EXPECT_EQ(avatar->getCompanionNode(), nullptr) << "the companion shows through its flag only";

    // A picture the skeleton lacks is left out with a log line, the slot keeps what it shows.
    log.clear();
    // Two ways to fail: the first slot exists but the picture belongs to the teen, and in the
    // second call the slot itself is a teen slot. Each returns false and logs one line.
    EXPECT_FALSE(avatar->setAttachment("Allheadaccessoires", "Tcap"));
    EXPECT_FALSE(avatar->setAttachment("Temptyt", "Tcap"));
    EXPECT_EQ(avatar->getAttachment("Allheadaccessoires"), "empty2");
    EXPECT_EQ(log.warnings() + log.errors(), 2u) << log.joined();
}

// The teen has one cap, one pair of glasses and one shirt. Any valid hat, face or body id switches
// on the same picture, and the other item and the companion change nothing.
TEST_F(AvatarTest, TheTeenShowsTheGenericCapShirtAndGlasses) {
    struct Case {
        int hat, face, body, other;
        const char* cap;
        const char* glasses;
        const char* shirt;
    };
    // The second row matters because hat id 0 must count as worn, so a check for a non-zero id
    // would be wrong. The last row has a body as hat, a hat as face and a face as body, and each
    // must be refused just as on the adult.
    const Case cases[] = {
        {-1, -1, -1, -1, "Temptyt", "Tempty", "Tbody"},
        {0, -1, -1, -1, "Tcap", "Tempty", "Tbody"},
        {5, 10, 27, -1, "Tcap", "tglasses", "Tbodyshirt"},
        {36, 7, 40, 19, "Tcap", "tglasses", "Tbodyshirt"},
        {-1, 8, 12, 24, "Temptyt", "tglasses", "Tbodyshirt"},
        {12, 0, 7, -1, "Temptyt", "Tempty", "Tbody"},  // each id in another item's place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hat " + std::to_string(c.hat) + " face " + std::to_string(c.face) + " body " +
                     std::to_string(c.body));
        Avatar* teen = dressed(kTeenLevel, c.hat, c.face, c.body, c.other, true);
        ASSERT_NE(teen, nullptr);
        EXPECT_EQ(teen->getAttachment("Temptyt"), c.cap);
        EXPECT_EQ(teen->getAttachment("Tempty"), c.glasses);
        EXPECT_EQ(teen->getAttachment("Tbody"), c.shirt);
        // The shirt is three pictures, one for the body and one for each arm. They must change
        // together, or bare arms would stick out of a shirt.
        const bool shirt = std::string(c.shirt) == "Tbodyshirt";
        EXPECT_EQ(teen->getAttachment("TarmL"), shirt ? "TarmLshirt" : "TarmL");
        EXPECT_EQ(teen->getAttachment("TarmR"), shirt ? "TarmRshirt" : "TarmR");
        // The companion flag was set for this avatar, but a teen gets no bird node at all, not
        // even a hidden one.
        EXPECT_EQ(teen->getCompanionNode(), nullptr);
    }
    // Taking the clothes off again gives the bare teen.
    Avatar* teen = dressed(kTeenLevel, 0, 7, 11, -1, false);
    teen->hat = teen->face = teen->body = -1;
    teen->reloadAvatar();
    // For the bare teen each of these slots shows an attachment with the slot's own name.
    for (const char* slot : {"Temptyt", "TarmL", "TarmR", "Tbody", "Tempty"})
        EXPECT_EQ(teen->getAttachment(slot), slot);
}

TEST_F(AvatarTest, TheBabyWearsNothing) {
    Avatar* bare = Avatar::createForLevel(kBabyLevel);
    // Gets a valid item in every place and the companion, so the equality below cannot come from
    // ids being refused.
    Avatar* baby = dressed(kBabyLevel, 3, 8, 17, 25, true);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(baby, nullptr);
    // Goes through the slots of the skeleton itself and compares with an undressed baby, so no
    // slot names or bare pictures have to be kept in a list here.
    for (const engine::SlotData& slot : bare->getSkeletonData()->getSlots())
        EXPECT_EQ(baby->getAttachment(slot.name), bare->getAttachment(slot.name)) << slot.name;
    EXPECT_EQ(baby->getCompanionNode(), nullptr);
    EXPECT_EQ(baby->getChildrenCount(), 0u);
}

TEST_F(AvatarTest, TheCompanionStandsLeftOfTheAdultOnly) {
    // createForLevel takes the companion flag from the store, so it has to be written before the
    // avatars are made.
    Storage::write(Avatar::kCompanionKey, true);
    EXPECT_EQ(Avatar::createForLevel(kBabyLevel)->getCompanionNode(), nullptr);
    EXPECT_EQ(Avatar::createForLevel(kTeenLevel)->getCompanionNode(), nullptr);

    Avatar* adult = inScene(Avatar::createForLevel(kAdultLevel));
    ASSERT_NE(adult, nullptr);
    engine::SkeletonAnimation* bird = adult->getCompanionNode();
    ASSERT_NE(bird, nullptr);
    ASSERT_TRUE(bird->isValid());
    EXPECT_EQ(bird->getParent(), adult);
    EXPECT_EQ(bird->getLocalZOrder(), Avatar::kCompanionZ);
    EXPECT_TRUE(bird->isVisible());
    EXPECT_EQ(bird->getCurrentAnimationName(), "idle1");
    EXPECT_TRUE(adult->isCascadeOpacityEnabled());
    // The bird is a child of the adult, so its position is in the adult's own unscaled space. That
    // is why the skeleton's raw width is used here and not getAvatarSize, which already has the
    // scale in it.
    const engine::Vec2 feet = adult->getAnchorPointInPoints();
    const float width = adult->getSkeletonData()->getSize().width;
    EXPECT_FLOAT_EQ(bird->getPositionX(), feet.x - 0.325f * width);
    EXPECT_FLOAT_EQ(bird->getPositionY(), feet.y);
    EXPECT_LT(bird->convertToWorldSpace(engine::Vec2::ZERO).x, adult->getPositionX()) << "at the squirrel's left";

    // The bird follows the adult's global order one hundredth higher, 5.01 for 5, and so stays
    // just in front. At 0 it gets exactly 0, without the extra step.
    adult->setGlobalZOrder(5.f);
    EXPECT_FLOAT_EQ(bird->getGlobalZOrder(), 5.01f);
    adult->setGlobalZOrder(0.f);
    EXPECT_EQ(bird->getGlobalZOrder(), 0.f);

    adult->companion = false;
    adult->reloadAvatar();
    // Taking the companion off hides the node but keeps it, so the pointer stays good and the same
    // bird is shown again when the flag returns.
    EXPECT_FALSE(bird->isVisible());
    adult->companion = true;
    adult->reloadAvatar();
    EXPECT_EQ(adult->getCompanionNode(), bird) << "made once, shown again";
    EXPECT_TRUE(bird->isVisible());
}

TEST_F(AvatarTest, MoodsPlayTheirAnimationsAndReturnTheirDurations) {
    struct Case {
        int level;
        const char* positive;
        const char* negativeTransition;
        const char* sleepyTransition;
        const char* sleepyLoop;
    };
    // The teen uses one transition for both grumpy and sleepy, and "grumpyidle" as its sleepy
    // loop. The animation name alone cannot tell those moods apart, so the mood is compared as
    // well.
    const Case cases[] = {
        {kBabyLevel, "euphoric jump", "Idle_to_grumpy", "yawning", "sleepy"},
        {kTeenLevel, "euphoricjump", "idle_to_grumpy_mo", "idle_to_grumpy_mo", "grumpyidle"},
        {kAdultLevel, "euphjump", "idle_to_grumpy", "euphidleblinklong", "idlesleep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LogCapture log;
        Avatar* avatar = inScene(Avatar::createForLevel(c.level));
        ASSERT_NE(avatar, nullptr);
        const std::string idle = avatar->getCurrentAnimationName();

        // The setter runs while the arguments are evaluated, so the avatar has already changed its
        // animation when the body looks at it. The returned seconds must be the length of the
        // animation now playing, since callers can time their next step by it.
        auto expectPlaying = [&](float returned, const std::string& name, Avatar::avatarMood mood) {
            EXPECT_EQ(avatar->getCurrentAnimationName(), name);
            EXPECT_GT(returned, 0.f) << name;
            EXPECT_FLOAT_EQ(returned, animationDuration(avatar, name)) << name;
            EXPECT_EQ(avatar->getMood(), mood);
        };
        expectPlaying(avatar->setPositiveState(), c.positive, Avatar::MOOD_POSITIVE);
        // With false the mood starts with its transition, with true it goes straight to the loop.
        // The sleepy setter below takes its argument the same way.
        expectPlaying(avatar->setNegativeState(false), c.negativeTransition, Avatar::MOOD_NEGATIVE);
        expectPlaying(avatar->setNegativeState(true), "grumpyidle", Avatar::MOOD_NEGATIVE);
        expectPlaying(avatar->setDefaultState(), idle, Avatar::MOOD_DEFAULT);
        expectPlaying(avatar->setSleepyState(true), c.sleepyLoop, Avatar::MOOD_SLEEPY);

        // The sleepy transition plays once, then the sleepy loop follows on its own.
        const float transition = avatar->setSleepyState(false);
        expectPlaying(transition, c.sleepyTransition, Avatar::MOOD_SLEEPY);
        // The extra 0.1 s carries the clock past the end of the transition, so the loop has taken
        // over whatever the rounding to frames does.
        harness.advance(transition + 0.1);
        EXPECT_EQ(avatar->getCurrentAnimationName(), c.sleepyLoop);
        // Two full lengths of the loop: an animation queued to play only once would have ended by
        // then.
        harness.advance(2.0 * animationDuration(avatar, c.sleepyLoop));
        EXPECT_EQ(avatar->getCurrentAnimationName(), c.sleepyLoop) << "and keeps looping";
        EXPECT_EQ(log.warnings() + log.errors(), 0u) << log.joined();
        avatar->removeFromParent();
    }
}

TEST_F(AvatarTest, TheSleepingAdultAndBabySnoreWithIdleSoundsOnly) {
    const float snore = vn::SoundEngine::getDuration(Avatar::kSnoreSound);
    ASSERT_GT(snore, 0.f) << "the baked registry has the snore";
    struct Case {
        int level;
        bool idleSounds;
        size_t snores;  // in three snore periods
    };
    const Case cases[] = {
        {kAdultLevel, true, 3},
        {kBabyLevel, true, 3},
        {kTeenLevel, true, 0},
        {kAdultLevel, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.idleSounds ? " with" : " without") + " idle sounds");
        // playedCount counts everything since the last clear, so without this the snores of the
        // case before would be added.
        audio().clearRecord();
        Avatar* avatar = inScene(Avatar::createForLevel(c.level));
        ASSERT_NE(avatar, nullptr);
        if (c.idleSounds) avatar->enableIdleSounds();
        avatar->setSleepyState(true);
        // The first snore at once, then one every duration + 0.1 s.
        harness.advance(2.5 * (snore + Avatar::kSnorePause));
        EXPECT_EQ(playedCount(Avatar::kSnoreSound), c.snores);
        // In the silent cases no loop is running at all; it is not a loop that merely plays
        // nothing.
        EXPECT_EQ(avatar->getIdleAction() != nullptr, c.snores > 0);
        avatar->removeFromParent();
    }
}

TEST_F(AvatarTest, SnoringEndsWhenTheAvatarWakesOrLeaves) {
    const float period = vn::SoundEngine::getDuration(Avatar::kSnoreSound) + Avatar::kSnorePause;
    Avatar* avatar = inScene(Avatar::createForLevel(kAdultLevel));
    ASSERT_NE(avatar, nullptr);
    avatar->enableIdleSounds();

    // Falling asleep twice keeps one snoring loop.
    avatar->setSleepyState(false);
    avatar->setSleepyState(true);
    // Half a period holds exactly one snore if one loop is running. Two loops side by side would
    // give two snores and two running actions.
    harness.advance(0.5 * period);
    EXPECT_EQ(playedCount(Avatar::kSnoreSound), 1u) << "the second call replaced the first loop before it snored";
    EXPECT_EQ(avatar->getNumberOfRunningActions(), 1u);

    // The plus sign turns each captureless lambda into a plain function pointer. Without it the
    // three would have different types and could not stand in one list.
    for (auto wake : {+[](Avatar* a) { a->setPositiveState(); }, +[](Avatar* a) { a->setDefaultState(); },
                      +[](Avatar* a) { a->setNegativeState(true); }}) {
        avatar->setSleepyState(true);
        // Makes sure that a loop was running before the wake-up; otherwise the null below would
        // prove nothing.
        ASSERT_NE(avatar->getIdleAction(), nullptr);
        wake(avatar);
        EXPECT_EQ(avatar->getIdleAction(), nullptr);
        // Emptied after waking, because falling asleep may already have started a snore that is
        // not the waking avatar's doing. Three periods then leave room for three snores if the
        // loop had survived.
        audio().clearRecord();
        harness.advance(3.0 * period);
        EXPECT_EQ(playedCount(Avatar::kSnoreSound), 0u) << "an awake squirrel does not snore";
    }

    avatar->setSleepyState(true);
    avatar->removeFromParent();
    EXPECT_EQ(avatar->getIdleAction(), nullptr) << "leaving the scene ends the loop";
}

TEST_F(AvatarTest, TouchingPlaysTheSoundOfTheMood) {
    Avatar* avatar = inScene(Avatar::createForLevel(kAdultLevel));
    ASSERT_NE(avatar, nullptr);
    // One touch awake and one asleep, in this order, so entry 0 must be the normal sound and entry
    // 1 the sleeping one.
    avatar->touchAvatar();
    avatar->setSleepyState(true);
    avatar->touchAvatar();
    const auto played = audio().entriesOf(engine::AudioRecordEntry::Kind::PlayEffect);
    ASSERT_EQ(played.size(), 2u) << "idle sounds are off: no snore";
    EXPECT_NE(played[0].name.find(Avatar::kTouchSound), std::string::npos) << played[0].name;
    EXPECT_NE(played[1].name.find(Avatar::kTouchSleepingSound), std::string::npos) << played[1].name;
    for (const auto& entry : played) {
        EXPECT_FALSE(entry.loop);
        EXPECT_FLOAT_EQ(entry.volume, 1.f);
    }
}

TEST_F(AvatarTest, TheDuelTextOfAFreshAdult) {
    // The "ret:" line is informational, so the capture is opened at Info level to see it.
    LogCapture log(engine::LogLevel::Info);
    Avatar* avatar = Avatar::createForLevel(kAdultLevel);
    ASSERT_NE(avatar, nullptr);
    const std::string text = avatar->getAvatarAsString();
    // The encoded text is pinned as well as the decoded one. A change to the encoding would
    // otherwise go unseen as long as encoder and decoder still agreed with each other.
    EXPECT_EQ(text, "MiwtMSwtMSwtMSwtMSwwLAA=");
    // The fields are stage, hat, face, body, other and companion, each closed by a comma, the last
    // one too. 2 is the adult stage, -1 an empty place and 0 no companion.
    EXPECT_EQ(Utils::b64Decode(text), "2,-1,-1,-1,-1,0,");
    EXPECT_TRUE(log.contains("ret: 2,-1,-1,-1,-1,0,")) << log.joined();

    // The text is built from the fields and not from the attachments, so it follows a changed
    // field even before reloadAvatar.
    avatar->hat = 0;
    EXPECT_EQ(Utils::b64Decode(avatar->getAvatarAsString()), "2,0,-1,-1,-1,0,");
}

TEST_F(AvatarTest, ADressedAvatarCrossesTheDuelWire) {
    struct Case {
        int level, hat, face, body, other;
        bool companion;
    };
    const Case cases[] = {
        {kAdultLevel, 3, 10, 27, 24, true},
        {kAdultLevel, 36, 38, 40, 37, false},
        {kTeenLevel, 1, 9, 18, -1, false},
        {kBabyLevel, -1, -1, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " hat " + std::to_string(c.hat));
        Avatar* mine = dressed(c.level, c.hat, c.face, c.body, c.other, c.companion);
        ASSERT_NE(mine, nullptr);
        // The receiver wears its own clothes; the text must replace them all.
        Storage::write(Avatar::kHatKey, 2);
        Storage::write(Avatar::kFaceKey, 8);
        Storage::write(Avatar::kBodyKey, 13);
        Storage::write(Avatar::kOtherKey, 26);
        // The opposite of the sender's flag, so a companion value leaking from the receiver's
        // store shows up whether the sender has a bird or not.
        Storage::write(Avatar::kCompanionKey, !c.companion);
        // The whole trip of a look: fields to text, base64 decoding on the other side, then an
        // avatar built from the plain text.
        Avatar* theirs = Avatar::createAvatarFromString(Utils::b64Decode(mine->getAvatarAsString()));
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(theirs->getStage(), mine->getStage());
        EXPECT_EQ(theirs->hat, c.hat);
        EXPECT_EQ(theirs->face, c.face);
        EXPECT_EQ(theirs->body, c.body);
        EXPECT_EQ(theirs->other, c.other);
        EXPECT_EQ(theirs->companion, c.companion);
        for (const engine::SlotData& slot : mine->getSkeletonData()->getSlots())
            EXPECT_EQ(theirs->getAttachment(slot.name), mine->getAttachment(slot.name)) << slot.name;
        // The node may exist but be hidden, so a shown bird needs both a node and visibility. The
        // flag itself crosses for every stage, while only an adult shows the bird.
        const bool birdShown = theirs->getCompanionNode() && theirs->getCompanionNode()->isVisible();
        EXPECT_EQ(birdShown, c.companion && c.level >= kAdultLevel);
    }
}

TEST_F(AvatarTest, HostileDuelTextsGiveASafeAvatar) {
    // The receiver's own clothes never show on the other player's squirrel.
    Storage::write(Avatar::kHatKey, 2);
    Storage::write(Avatar::kBodyKey, 13);
    Storage::write(Avatar::kCompanionKey, true);
    using Look = Avatar::Look;
    struct Case {
        // A std::string and not a C string, because one case has a zero byte in the middle and
        // gives its length of 16 so that nothing is cut off.
        std::string plain;
        bool valid;  // false: the bare default adult (a default Look)
        Look look;
    };
    // A text of the wrong form is refused whole: an unknown stage, a missing comma, letters, a
    // space, or a number too large for an int. A well-formed text with an unfit id loses only that
    // place: "2,0,7,41,39,1," keeps hat 0 and face 7, while body and other become -1. A companion
    // value of 2 counts as none. Fields after the sixth are ignored, and a baby keeps its ids
    // although it shows none.
    const Case cases[] = {
        {"9,-1,-1,-1,-1,0,", false, {}},
        {"-1,0,7,11,19,1,", false, {}},
        {"2,42,-1,-1,-1,0,", true, Look{Avatar::STAGE_ADULT, -1, -1, -1, -1, false}},
        {"2,11,0,3,7,2,", true, Look{Avatar::STAGE_ADULT, -1, -1, -1, -1, false}},
        {"2,0,7,41,39,1,", true, Look{Avatar::STAGE_ADULT, 0, 7, -1, -1, true}},
        {"1,5,-7,2147483647,-2147483648,0,", true, Look{Avatar::STAGE_TEEN, 5, -1, -1, -1, false}},
        {"0,1,7,12,19,1,extra,9,", true, Look{Avatar::STAGE_BABY, 1, 7, 12, 19, true}},
        {"2,0,7,11,19,1", false, {}},  // the companion field has no comma
        {"2,-1,-1,", false, {}},
        {"", false, {}},
        {",,,,,,", false, {}},
        {"2,x,-1,-1,-1,0,", false, {}},
        {"2,0 ,-1,-1,-1,0,", false, {}},
        {"2,99999999999,-1,-1,-1,0,", false, {}},
        {"2,-,-1,-1,-1,0,", false, {}},
        {std::string("2,0,-1,\0-1,-1,0,", 16), false, {}},
        {Utils::b64Decode("not base64 at all!"), false, {}},
        {Utils::b64Decode("%%%%"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.plain + "\"");
        LogCapture log;
        Avatar* avatar = Avatar::createAvatarFromString(c.plain);
        ASSERT_NE(avatar, nullptr);
        ASSERT_TRUE(avatar->isValid());
        EXPECT_EQ(avatar->getStage(), c.look.stage);
        EXPECT_EQ(avatar->hat, c.look.hat);
        EXPECT_EQ(avatar->face, c.look.face);
        EXPECT_EQ(avatar->body, c.look.body);
        EXPECT_EQ(avatar->other, c.look.other);
        EXPECT_EQ(avatar->companion, c.look.companion);
        Avatar::Look parsed;
        // Parsing is also called directly, because the avatar alone cannot tell a refused text
        // from a valid one that describes a bare adult.
        EXPECT_EQ(Avatar::parseAvatarString(c.plain, parsed), c.valid);
        if (!c.valid) {
            expectBareAdultExcept(*avatar, {}, -1);
            // The store asks for a companion, so a bird node may have been made; it just must not
            // be visible.
            EXPECT_TRUE(avatar->getCompanionNode() == nullptr || !avatar->getCompanionNode()->isVisible());
            EXPECT_GE(log.warnings(), 1u) << "a rejected text is logged";
        }
    }
}

// Running an action on the avatar schedules a check under kResetAnimationKey. When the action is
// over the check goes away, and the mood animation starts again only if the avatar has really
// moved.
TEST_F(AvatarTest, AMoveRestartsTheMoodAnimationWhenItEnds) {
    Avatar* avatar = inScene(Avatar::createForLevel(kAdultLevel));
    ASSERT_NE(avatar, nullptr);
    constexpr float kActionTime = 0.5f;

    // Actions are made after the waiting frames: the frame's autorelease would take them.
    auto trackTimeAfter = [&](const std::function<engine::Action*()>& make) {
        // A second of play separates the two outcomes clearly: after the action a restarted track
        // is only about 0.05 s old, while one that ran on has gained about 0.55 s.
        harness.advance(1.0);
        const float before = avatar->getTrackTime();
        avatar->runAction(make());
        EXPECT_TRUE(avatar->isScheduled(Avatar::kResetAnimationKey));
        // The 0.05 s beyond the action's end give the scheduled check a few frames to notice it
        // and remove itself.
        harness.advance(kActionTime + 0.05);
        EXPECT_FALSE(avatar->isScheduled(Avatar::kResetAnimationKey));
        return std::pair{before, avatar->getTrackTime()};
    };
    // Returns a maker and not an action, so that trackTimeAfter can create the action right before
    // running it. x and y are captured by value because the maker is called after moveBy has
    // returned.
    auto moveBy = [](float x, float y) {
        return [x, y]() -> engine::Action* { return engine::MoveBy::create(kActionTime, engine::Vec2(x, y)); };
    };

    // Moved: the loop starts over when the move ends.
    auto [movedBefore, movedAfter] = trackTimeAfter(moveBy(80.f, 0.f));
    // Confirms that the loop had really been playing for a while; only then does a small track
    // time afterwards mean a restart.
    EXPECT_GT(movedBefore, 0.9f);
    EXPECT_LT(movedAfter, 0.2f);
    EXPECT_EQ(avatar->getCurrentAnimationName(), "idleextdblink");

    // Scaled in place, or moved by less than a point: the loop plays on.
    const std::function<engine::Action*()> still[] = {
        [] { return engine::ScaleTo::create(kActionTime, 0.3f); },
        moveBy(0.5f, -0.5f),
    };
    for (const auto& make : still) {
        auto [before, after] = trackTimeAfter(make);
        // The clock went on for 0.55 s and the bound is before + 0.45, so 0.1 s is left for frame
        // rounding. A restart would land far below it.
        EXPECT_GT(after, before + kActionTime - 0.05f);
    }

    // The negative mood comes back as its loop; sleepy is left alone.
    avatar->setNegativeState(false);
    // The times do not matter here. The mood was entered through its transition, but the restart
    // must pick the grumpy loop and not play the transition again.
    trackTimeAfter(moveBy(-80.f, 0.f));
    EXPECT_EQ(avatar->getCurrentAnimationName(), "grumpyidle");
    avatar->setSleepyState(true);
    auto [sleepBefore, sleepAfter] = trackTimeAfter(moveBy(80.f, 0.f));
    // The sleepy track runs on although the squirrel moved as far as in the first case, which did
    // restart.
    EXPECT_GT(sleepAfter, sleepBefore + kActionTime - 0.05f);
}

}  // namespace
