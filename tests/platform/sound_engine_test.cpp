/*
 * Runs SoundEngine on the null audio backend and checks two things side by side: the list of
 * running sounds that SoundEngine keeps, and the record of what reached the backend. A sound is
 * started by its registered name and then followed by its id through muting, fading, pausing and
 * stopping. Fades and the removal of played-out sounds advance with frames, so the tests step the
 * harness by a known number of frames or seconds. Each test starts from the registry files, the
 * initialised engine and the empty record that SetUp leaves behind.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/HostCall.h"
#include "foundation/EventData.h"
#include "platform/SoundEngine.h"
#include "platform/SoundEngineImpl.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace vn {
namespace {

using engine::AudioEngine;
using engine::AudioRecordEntry;
using engine::NullAudioBackend;
using engine::testing::EngineHarness;
using engine::testing::LogCapture;
using Kind = AudioRecordEntry::Kind;

constexpr float kDt = static_cast<float>(EngineHarness::FRAME_DT);

/// A small registry with its sound files, the null audio backend, and the
/// host's audio helper registered as the desktop program does, so per-effect
/// volumes reach the recorded mixer. Frames run on an empty scene.
class SoundEngineTest : public engine::testing::EngineTest {
protected:
    // Order matters: the search root and the registry files have to be in place before
    // SoundEngine::init reads them, and the record is cleared last so that the preloading done by
    // init does not show up in a test.
    void SetUp() override {
        AudioEngine::reset();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchRoot(harness.writablePath());
        files->createDirectory("music");
        files->createDirectory("sounds");
        files->writeStringToFile("game_loop;28800\nlobby_loop;20000\n", "music/metadata.csv");
        // The second field is in milliseconds, so short;300 lasts 0.3 s. no_file has a row here
        // but gets no sound file below, which makes it a known name that cannot be played.
        files->writeStringToFile("button_positive;280\ntimer_app_0;2500\nshort;300\nno_file;100\n",
                                 "sounds/metadata.csv");
        for (const char* file : {"music/game_loop.ogg", "music/lobby_loop.ogg", "sounds/button_positive.ogg",
                                 "sounds/timer_app_0.ogg", "sounds/short.ogg"}) {
            files->writeStringToFile("ogg", file);
        }
        SoundEngine::init();
        AudioEngine::registerHostAudioHelper(SoundEngineImpl::HOST_CLASS_NAME);
        harness.runWithScene(engine::Scene::create());
        audio().clearRecord();
    }
    void TearDown() override {
        // The test for deinit has already called it by the time this runs, so a second deinit has
        // to be harmless.
        SoundEngine::deinit();
        AudioEngine::reset();
    }

    NullAudioBackend& audio() { return *AudioEngine::getNullBackend(); }
    // A missing effect adds a failure and gives -1, which matches no volume used here, instead of
    // reading through a null pointer. ASSERT_NE cannot be used in a function that returns a value.
    float effectVolume(int id) {
        const NullAudioBackend::EffectState* effect = audio().findEffect(id);
        EXPECT_NE(effect, nullptr) << "effect " << id << " is not running";
        return effect ? effect->volume : -1.f;
    }
    size_t musicEntries() {
        size_t n = 0;
        for (const auto& sound : SoundEngine::getRunningSounds()) n += sound.music;
        return n;
    }
    // Application events share one dispatcher name, and the name that tells them apart travels
    // inside the data. The data is a local variable, so listeners may use it during the dispatch
    // but must not keep the pointer.
    void sendApplicationEvent(const std::string& name) {
        EventData data(name, "{}");
        harness.director()->getEventDispatcher()->dispatchCustomEvent(SoundEngine::EVENT_APPLICATION, &data);
    }
};

TEST_F(SoundEngineTest, UnknownNamesAndMissingFilesPlayNothing) {
    LogCapture log;
    EXPECT_EQ(SoundEngine::play("nope", false, 1.f), SoundEngine::INVALID_ID);
    // The repeat shows that an unknown name is reported once, not at each attempt.
    EXPECT_EQ(SoundEngine::play("nope", false, 1.f), SoundEngine::INVALID_ID);
    EXPECT_EQ(SoundEngine::play("no_file", false, 1.f), SoundEngine::INVALID_ID);
    EXPECT_EQ(SoundEngine::play("no_file", false, 1.f), SoundEngine::INVALID_ID);
    EXPECT_TRUE(audio().entriesOf(Kind::PlayEffect).empty());
    EXPECT_TRUE(SoundEngine::getRunningSounds().empty());
    EXPECT_EQ(log.warnings(), 1u) << "the unregistered name; the missing file was reported at preload\n"
                                  << log.joined();
}

TEST_F(SoundEngineTest, MusicPlaysByNameWithLoopAndVolume) {
    EXPECT_EQ(SoundEngine::play("game_loop", true, 0.25f), SoundEngine::MUSIC_ID);
    EXPECT_EQ(audio().getMusicName(), "music/game_loop.ogg");
    EXPECT_TRUE(audio().isMusicLooping());
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.25f);
    const SoundEngine::Sound* music = SoundEngine::findRunningSound(SoundEngine::MUSIC_ID);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->music);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->duration, 28.8f);
}

TEST_F(SoundEngineTest, ASecondMusicStopsTheFirst) {
    SoundEngine::play("game_loop", true, 0.25f);
    SoundEngine::play("lobby_loop", false, 0.5f);
    EXPECT_EQ(musicEntries(), 1u);
    const SoundEngine::Sound* music = SoundEngine::findRunningSound(SoundEngine::MUSIC_ID);
    EXPECT_FALSE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);

    const auto& record = audio().getRecord();
    std::vector<Kind> musicKinds;
    for (const auto& e : record) {
        if (e.kind == Kind::PlayMusic || e.kind == Kind::StopMusic) musicKinds.push_back(e.kind);
    }
    EXPECT_EQ(musicKinds, (std::vector<Kind>{Kind::PlayMusic, Kind::StopMusic, Kind::PlayMusic}));
    // Replacing the music does not ask for its data to be released, whereas deinit does.
    EXPECT_FALSE(audio().lastOf(Kind::StopMusic)->releaseData);
    EXPECT_EQ(audio().getMusicName(), "music/lobby_loop.ogg");
}

TEST_F(SoundEngineTest, EffectsGetTheirOwnIdsAndStopForgetsThem) {
    const int a = SoundEngine::play("button_positive", false, 1.f);
    const int b = SoundEngine::play("button_positive", true, 0.6f);
    // The backend knows the effect by the same id that play returned, so findEffect can be called
    // with it. Two runs of the same name still get two ids.
    ASSERT_GT(a, 0);
    EXPECT_NE(a, b);
    const AudioRecordEntry* played = audio().lastOf(Kind::PlayEffect);
    EXPECT_EQ(played->name, "sounds/button_positive.ogg");
    EXPECT_TRUE(played->loop);
    EXPECT_FLOAT_EQ(played->volume, 0.6f);
    EXPECT_FLOAT_EQ(played->pitch, 1.f);
    EXPECT_FLOAT_EQ(played->pan, 0.f);

    SoundEngine::stop(a);
    EXPECT_EQ(SoundEngine::findRunningSound(a), nullptr);
    EXPECT_EQ(audio().findEffect(a), nullptr);
    audio().clearRecord();
    // By now a has been forgotten, and 12345 belongs to no running sound, so neither call may
    // reach the backend.
    SoundEngine::stop(a);
    SoundEngine::stop(12345);
    EXPECT_TRUE(audio().getRecord().empty()) << "ids not in the list are left alone";
    EXPECT_EQ(SoundEngine::getRunningSounds().size(), 1u);
}

TEST_F(SoundEngineTest, MutedMusicStillStartsSilentlyAndUnmuteRestoresIt) {
    SoundEngine::muteMusic();
    // Muting is a switch, not a counter: two calls are undone by the single unmuteMusic below.
    SoundEngine::muteMusic();
    EXPECT_EQ(SoundEngine::play("game_loop", true, 0.25f), SoundEngine::MUSIC_ID);
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.f);
    // The list keeps the requested 0.25 while the backend plays at 0, and that kept value is what
    // unmuting restores.
    EXPECT_FLOAT_EQ(SoundEngine::findRunningSound(SoundEngine::MUSIC_ID)->volume, 0.25f);
    SoundEngine::unmuteMusic();
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.25f);
    EXPECT_FALSE(SoundEngine::isMusicMuted());

    SoundEngine::muteMusic();
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.f) << "muting silences the running music at once";
    SoundEngine::unmuteMusic();
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.25f);
}

TEST_F(SoundEngineTest, MutedEffectsStartAtZeroAndGetTheirVolumeBack) {
    const int before = SoundEngine::play("timer_app_0", true, 0.8f);
    SoundEngine::play("game_loop", true, 0.25f);
    SoundEngine::muteSounds();
    EXPECT_FLOAT_EQ(effectVolume(before), 0.f);
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.25f) << "the music is not an effect";
    // Started under mute, so the backend gets 0 while 0.7 is kept for unmuting.
    const int during = SoundEngine::play("button_positive", false, 0.7f);
    EXPECT_FLOAT_EQ(audio().lastOf(Kind::PlayEffect)->volume, 0.f);

    SoundEngine::unmuteSounds();
    EXPECT_FLOAT_EQ(effectVolume(before), 0.8f);
    EXPECT_FLOAT_EQ(effectVolume(during), 0.7f);
    audio().clearRecord();
    SoundEngine::unmuteSounds();
    EXPECT_TRUE(audio().getRecord().empty()) << "unmuting twice changes nothing";
}

TEST_F(SoundEngineTest, WithoutTheHostHelperEffectVolumesStayAsTheyAre) {
    // Removes the helper that SetUp registered. Volume changes of a running effect go through it,
    // so muting now leaves the effect at 0.8 and records nothing. The starting volume still
    // arrives without it.
    engine::HostCall::unregisterAll();
    const int id = SoundEngine::play("timer_app_0", true, 0.8f);
    SoundEngine::muteSounds();
    EXPECT_FLOAT_EQ(effectVolume(id), 0.8f);
    EXPECT_TRUE(audio().entriesOf(Kind::EffectVolume).empty());
    SoundEngine::unmuteSounds();
    SoundEngine::play("game_loop", true, 0.3f);
    SoundEngine::muteMusic();
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.f) << "music volume needs no host";
}

TEST_F(SoundEngineTest, FadeIsLinearAndStopAfterFadeForgetsTheSound) {
    const int id = SoundEngine::play("timer_app_0", true, 1.f);
    audio().clearRecord();
    // 0.5 s is 30 frames of 1/60 s, so the volume falls by 1/30 with each frame: about 0.967 after
    // the first and 0.5 after the fifteenth.
    SoundEngine::fadeVolumeTo(id, 0.f, 0.5f, true);
    harness.frames(15);
    EXPECT_NEAR(effectVolume(id), 0.5f, 1e-4f);
    const auto steps = audio().entriesOf(Kind::EffectVolume);
    ASSERT_EQ(steps.size(), 15u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i].volume, 1.f - static_cast<float>(i + 1) * kDt / 0.5f, 1e-4f) << "frame " << i + 1;
    }

    // Makes 31 frames in all, one more than the fade needs, so a sum of frame times that ends just
    // short of 0.5 s does not fail the test.
    harness.frames(16);
    EXPECT_EQ(SoundEngine::findRunningSound(id), nullptr);
    EXPECT_EQ(audio().findEffect(id), nullptr);
    EXPECT_FLOAT_EQ(audio().lastOf(Kind::EffectVolume)->volume, 0.f) << "the target is reached exactly";
    EXPECT_EQ(audio().entriesOf(Kind::StopEffect).size(), 1u);
}

TEST_F(SoundEngineTest, FadeWithoutStopKeepsTheSoundAtItsTarget) {
    const int id = SoundEngine::play("timer_app_0", true, 0.2f);
    SoundEngine::fadeVolumeTo(id, 0.8f, 0.25f, false);
    harness.advance(0.5);
    const SoundEngine::Sound* sound = SoundEngine::findRunningSound(id);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->fading);
    EXPECT_FLOAT_EQ(sound->volume, 0.8f);
    EXPECT_FLOAT_EQ(effectVolume(id), 0.8f);

    // Comparisons such as less-than are false for NaN, so a plain test for a length of zero or
    // less would not catch it and the NaN could spread into the volume.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SoundEngine::fadeVolumeTo(id, 0.1f, nan, false);
    harness.frames(1);
    EXPECT_FLOAT_EQ(effectVolume(id), 0.1f) << "a fade of no length lands at once";
    SoundEngine::fadeVolumeTo(999, 0.f, 1.f, true);  // unknown id: nothing
}

TEST_F(SoundEngineTest, FadingWhileMutedMovesTheRecordedVolumeOnly) {
    const int id = SoundEngine::play("timer_app_0", true, 1.f);
    SoundEngine::muteSounds();
    // The fade goes on under mute while the backend stays at 0. Unmuting then gives 0.4, the point
    // the fade has reached, not the 1 from before it.
    SoundEngine::fadeVolumeTo(id, 0.4f, 0.1f, false);
    harness.advance(0.2);
    EXPECT_FLOAT_EQ(effectVolume(id), 0.f);
    SoundEngine::unmuteSounds();
    EXPECT_FLOAT_EQ(effectVolume(id), 0.4f);
}

TEST_F(SoundEngineTest, OneShotSoundsLeaveTheListOneSecondAfterTheirDuration) {
    const int shortId = SoundEngine::play("short", false, 1.f);
    const int looped = SoundEngine::play("short", true, 1.f);
    // 0.3 s registered + 1 s: 78 frames of 1/60 s.
    harness.frames(77);
    EXPECT_NE(SoundEngine::findRunningSound(shortId), nullptr);
    // 77 frames are about 1.283 s and 79 about 1.317 s. That brackets the limit of 1.3 s without
    // depending on the exact frame in which the rounded sum crosses it.
    harness.frames(2);
    EXPECT_EQ(SoundEngine::findRunningSound(shortId), nullptr);
    EXPECT_TRUE(audio().entriesOf(Kind::StopEffect).empty()) << "a played-out sound gets no stop";
    harness.advance(5.0);
    EXPECT_NE(SoundEngine::findRunningSound(looped), nullptr) << "looping sounds stay";
}

TEST_F(SoundEngineTest, BackgroundPausesAllAndFreezesTheBookkeeping) {
    const int effect = SoundEngine::play("timer_app_0", false, 1.f);
    SoundEngine::play("game_loop", true, 0.25f);
    SoundEngine::fadeVolumeTo(effect, 0.f, 1.f, false);
    harness.frames(6);
    const float elapsed = SoundEngine::findRunningSound(effect)->elapsed;
    const float volume = effectVolume(effect);

    sendApplicationEvent(SoundEngine::EVENT_ENTER_BACKGROUND);
    EXPECT_TRUE(SoundEngine::isAllPaused());
    EXPECT_TRUE(audio().findEffect(effect)->paused);
    EXPECT_TRUE(audio().isMusicPaused());
    sendApplicationEvent(SoundEngine::EVENT_ENTER_BACKGROUND);
    EXPECT_EQ(audio().entriesOf(Kind::PauseEffect).size(), 1u) << "a second background pauses nothing twice";

    // Ten seconds would be enough to finish the fade of 1 s and to drop the sound, which is due to
    // leave the list after 2.5 s plus 1 s. Unchanged values therefore show that paused time is not
    // counted.
    harness.advance(10.0);
    EXPECT_FLOAT_EQ(SoundEngine::findRunningSound(effect)->elapsed, elapsed);
    EXPECT_FLOAT_EQ(effectVolume(effect), volume);
    const int late = SoundEngine::play("button_positive", false, 1.f);
    EXPECT_TRUE(audio().findEffect(late)->paused) << "started in the background: paused at once";

    // A name that is neither background nor foreground leaves the pause as it is.
    sendApplicationEvent("somethingElse");
    EXPECT_TRUE(SoundEngine::isAllPaused());
    sendApplicationEvent(SoundEngine::EVENT_ENTER_FOREGROUND);
    EXPECT_FALSE(SoundEngine::isAllPaused());
    EXPECT_FALSE(audio().findEffect(effect)->paused);
    EXPECT_FALSE(audio().findEffect(late)->paused);
    EXPECT_FALSE(audio().isMusicPaused());
    // One frame is enough to show that the elapsed time and the fade go on from where they
    // stopped.
    harness.frames(1);
    EXPECT_GT(SoundEngine::findRunningSound(effect)->elapsed, elapsed);
    EXPECT_LT(effectVolume(effect), volume);
}

// The listener has to check the pointer before it reads a name from it; a null one is logged and
// changes nothing.
TEST_F(SoundEngineTest, ApplicationEventWithoutDataIsIgnored) {
    LogCapture log;
    harness.director()->getEventDispatcher()->dispatchCustomEvent(SoundEngine::EVENT_APPLICATION, nullptr);
    EXPECT_FALSE(SoundEngine::isAllPaused());
    EXPECT_EQ(log.warnings(), 1u);
}

TEST_F(SoundEngineTest, DeinitShutsTheAudioDownAndStopsListening) {
    SoundEngine::play("game_loop", true, 0.25f);
    SoundEngine::play("timer_app_0", true, 1.f);
    SoundEngine::deinit();
    EXPECT_TRUE(audio().hasEnded());
    EXPECT_TRUE(audio().lastOf(Kind::StopMusic)->releaseData);
    EXPECT_EQ(audio().getRunningEffectCount(), 0u);
    EXPECT_TRUE(SoundEngine::getRunningSounds().empty());
    auto* dispatcher = harness.director()->getEventDispatcher();
    EXPECT_EQ(dispatcher->getListenerCount(SoundEngine::EVENT_APPLICATION), 0u);
    // Both listeners have to go, the one for application events and the one called after an
    // update, or they would act on an engine that has been shut down.
    EXPECT_EQ(dispatcher->getListenerCount(engine::Director::EVENT_AFTER_UPDATE), 0u);
    sendApplicationEvent(SoundEngine::EVENT_ENTER_BACKGROUND);
    EXPECT_FALSE(SoundEngine::isAllPaused());
}

TEST_F(SoundEngineTest, ADirectorResetLeavesNoDanglingListener) {
    harness.director()->reset();
    // The reset comes first, so deinit must cope with a director that was reset under it. A count
    // of 1 after the new init shows that the listener is neither lost nor doubled.
    SoundEngine::deinit();
    SoundEngine::init();
    EXPECT_EQ(harness.director()->getEventDispatcher()->getListenerCount(SoundEngine::EVENT_APPLICATION), 1u);
}

}  // namespace
}  // namespace vn
