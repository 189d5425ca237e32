/*
 * Checks the audio facade by reading back what reached its backend. Calls go through AudioEngine's
 * static functions; the null backend records them and keeps the state of running effects, so most
 * checks need no sound hardware. Some tests switch to the silent session backend, where effects
 * end as frames pass, or to the SDL backend, whose driver is picked through an environment
 * variable. The engine's state is static and outlives a test, which is why the fixture resets it
 * before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/HostCall.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using Kind = AudioRecordEntry::Kind;
using testing::EngineTest;
using testing::LogCapture;

/// A short mono 16-bit WAV; SDL_mixer reads WAV like Ogg, and the test needs no encoder.
std::vector<uint8_t> makeWav(int samples) {
    constexpr uint32_t kRate = 22050;
    constexpr int kAmplitude = 8000;
    constexpr double kTone = 440.0;
    std::vector<uint8_t> out;
    // Both writers put the low byte first, as the RIFF format requires whatever the host's byte
    // order: the rate 22050 is 0x5622 and goes out as 22 56 00 00.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size field leaves out the eight bytes of the tag and of itself, so 36 of the 44 header
    // bytes count. For 64 samples that is 36 + 128 = 164.
    u32(36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, bytes per sample frame and bits per sample follow from mono 16-bit sound,
    // so the three have to change together with the format.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataSize);
    for (int i = 0; i < samples; ++i) {
        // The amplitude is about a quarter of the 16-bit range, so the cast cannot overflow. One
        // period takes about 50 samples, so even the 64-sample files hold a full wave.
        const auto s = static_cast<int16_t>(kAmplitude * std::sin(2.0 * M_PI * kTone * i / kRate));
        u16(static_cast<uint16_t>(s));
    }
    return out;
}

/// Sound files in the harness's temporary folder, which is also the asset root.
class AudioEngineTest : public EngineTest {
protected:
    void SetUp() override {
        // Tests that expect the first id to be 1 rely on this reset when several tests share one
        // process.
        AudioEngine::reset();
        FileUtils* files = FileUtils::getInstance();
        files->setSearchRoot(harness.writablePath());
        files->createDirectory("sounds");
        files->createDirectory("music");
        // These files hold WAV data under Ogg names. Their 64 samples last under 3 ms, less than a
        // frame, and the long session test depends on that.
        for (const char* name : {"sounds/a.ogg", "sounds/b.ogg", "music/loop.ogg"}) {
            ASSERT_TRUE(files->writeDataToFile(makeWav(64), name));
        }
    }
    void TearDown() override { AudioEngine::reset(); }

    // Asks the engine for the backend at each call, because a test may switch backends and a
    // stored reference would then be stale. Use it only while a null backend is active.
    NullAudioBackend& record() {
        NullAudioBackend* backend = AudioEngine::getNullBackend();
        EXPECT_NE(backend, nullptr);
        return *backend;
    }

    std::vector<Kind> kinds() {
        std::vector<Kind> out;
        for (const auto& e : record().getRecord()) out.push_back(e.kind);
        return out;
    }
};

TEST_F(AudioEngineTest, RecordsMusicCallsInOrderWithLoopAndVolume) {
    ASSERT_TRUE(AudioEngine::playBackgroundMusic("music/loop.ogg", true));
    AudioEngine::setBackgroundMusicVolume(0.25f);
    AudioEngine::pauseBackgroundMusic();
    EXPECT_TRUE(record().isMusicPaused());
    AudioEngine::resumeBackgroundMusic();
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_EQ(record().getMusicName(), "music/loop.ogg");
    EXPECT_TRUE(record().isMusicLooping());
    EXPECT_FLOAT_EQ(AudioEngine::getBackgroundMusicVolume(), 0.25f);
    AudioEngine::stopBackgroundMusic();

    // Asking for the playing state or the volume leaves no entry, so the record holds just the
    // five commands in the order they were given.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::PlayMusic, Kind::MusicVolume, Kind::PauseMusic, Kind::ResumeMusic,
                                          Kind::StopMusic}));
    EXPECT_FALSE(record().lastOf(Kind::StopMusic)->releaseData) << "a plain stop keeps the music loaded";
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, EffectsGetGrowingIdsAndTheirOwnState) {
    // The last two arguments are pan and gain: -0.5 turns up below as the pan of the entry, and
    // 0.8 as the volume of the running effect.
    const int a = AudioEngine::playEffect("sounds/a.ogg", false, 1.f, -0.5f, 0.8f);
    const int b = AudioEngine::playEffect("sounds/b.ogg", true);
    ASSERT_GT(a, 0);
    EXPECT_GT(b, a);

    // lastOf gives the newest entry of a kind, so this is the second effect, while the first is at
    // index 0 of entriesOf. findEffect looks at running effects instead and gives null once one
    // has stopped.
    const AudioRecordEntry* played = record().lastOf(Kind::PlayEffect);
    EXPECT_EQ(played->name, "sounds/b.ogg");
    EXPECT_TRUE(played->loop);
    EXPECT_FLOAT_EQ(record().entriesOf(Kind::PlayEffect)[0].pan, -0.5f);
    EXPECT_FLOAT_EQ(record().findEffect(a)->volume, 0.8f);

    AudioEngine::pauseEffect(a);
    EXPECT_TRUE(record().findEffect(a)->paused);
    EXPECT_FALSE(record().findEffect(b)->paused);
    AudioEngine::setEffectVolume(b, 0.3f);
    EXPECT_FLOAT_EQ(record().findEffect(b)->volume, 0.3f);
    AudioEngine::resumeEffect(a);
    EXPECT_FALSE(record().findEffect(a)->paused);

    AudioEngine::stopEffect(a);
    EXPECT_EQ(record().findEffect(a), nullptr);
    AudioEngine::stopEffect(a);  // twice: harmless
    const int c = AudioEngine::playEffect("sounds/a.ogg");
    EXPECT_GT(c, b) << "a stopped id is never handed out again";
    EXPECT_EQ(record().getRunningEffectIds(), (std::vector<int>{b, c}));

    AudioEngine::pauseAllEffects();
    EXPECT_TRUE(record().findEffect(b)->paused && record().findEffect(c)->paused);
    AudioEngine::resumeAllEffects();
    EXPECT_FALSE(record().findEffect(b)->paused || record().findEffect(c)->paused);
    AudioEngine::stopAllEffects();
    EXPECT_EQ(record().getRunningEffectCount(), 0u);
}

TEST_F(AudioEngineTest, VolumesGainsAndPansAreClamped) {
    struct Case {
        float given;
        float gain;
        float pan;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One input is tried as gain, as pan and as music volume. Gains are held to 0..1 and pans to
    // -1..1, so -1 becomes gain 0 but stays a pan of -1. NaN fails every ordered comparison and
    // can slip through a plain clamp, so it has to be turned into 0 explicitly.
    const Case cases[] = {{2.f, 1.f, 1.f}, {-1.f, 0.f, -1.f}, {nan, 0.f, 0.f}, {0.4f, 0.4f, 0.4f}};
    for (const Case& c : cases) {
        const int id = AudioEngine::playEffect("sounds/a.ogg", false, 1.f, c.given, c.given);
        // The entry belongs to the record, so it is read before the calls below add to it.
        const AudioRecordEntry* e = record().lastOf(Kind::PlayEffect);
        EXPECT_FLOAT_EQ(e->volume, c.gain) << "gain " << c.given;
        EXPECT_FLOAT_EQ(e->pan, c.pan) << "pan " << c.given;
        // The limits hold for later changes too, not just for the values an effect starts with.
        AudioEngine::setEffectVolume(id, c.given);
        EXPECT_FLOAT_EQ(record().findEffect(id)->volume, c.gain);
        AudioEngine::setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(AudioEngine::getBackgroundMusicVolume(), c.gain);
    }
}

TEST_F(AudioEngineTest, MissingFileWarnsOnceAndPlaysNothing) {
    LogCapture log;
    EXPECT_EQ(AudioEngine::playEffect("sounds/missing.ogg"), AudioEngine::INVALID_ID);
    EXPECT_EQ(AudioEngine::playEffect("sounds/missing.ogg"), AudioEngine::INVALID_ID);
    AudioEngine::preloadEffect("sounds/missing.ogg");
    EXPECT_FALSE(AudioEngine::playBackgroundMusic("music/missing.ogg", true));
    // Four calls named two missing files, so the warnings are counted per file and not per call. A
    // preload shares that memory with a play.
    EXPECT_EQ(log.warnings(), 2u) << log.joined();
    EXPECT_TRUE(log.contains("sounds/missing.ogg"));
    EXPECT_TRUE(record().getRecord().empty());
    // Tried after the warnings were counted, so this path, which leads out of the asset root, may
    // log or not.
    EXPECT_EQ(AudioEngine::playEffect("../escape.ogg"), AudioEngine::INVALID_ID);

    EXPECT_EQ(AudioEngine::playEffect("sounds/a.ogg"), 1) << "failed plays use up no ids";
}

TEST_F(AudioEngineTest, FinishedCallbackRunsForPlayedOutEffectsOnly) {
    std::vector<int> finished;
    AudioEngine::setEffectFinishedCallback([&finished](int id) { finished.push_back(id); });
    const int a = AudioEngine::playEffect("sounds/a.ogg");
    const int b = AudioEngine::playEffect("sounds/b.ogg");
    // A stopped effect is no longer running, so finishing it must report nothing; the other still
    // runs and is reported once.
    AudioEngine::stopEffect(a);
    record().finishEffect(a);
    record().finishEffect(b);
    EXPECT_EQ(finished, std::vector<int>{b});

    // Null takes the callback away. If the old one were kept, the third id would be added to the
    // list.
    AudioEngine::setEffectFinishedCallback(nullptr);
    const int c = AudioEngine::playEffect("sounds/a.ogg");
    record().finishEffect(c);
    EXPECT_EQ(finished, std::vector<int>{b});
}

TEST_F(AudioEngineTest, ASessionsOneShotsPlayOutAfterTheirLength) {
    AudioEngine::useSilentBackend();
    std::vector<int> finished;
    AudioEngine::setEffectFinishedCallback([&finished](int id) { finished.push_back(id); });
    // 2205 samples at 22050 Hz: a tenth of a second.
    ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(makeWav(2205), "sounds/tenth.ogg"));
    const int shortOne = AudioEngine::playEffect("sounds/tenth.ogg");
    const int paused = AudioEngine::playEffect("sounds/tenth.ogg");
    const int looping = AudioEngine::playEffect("sounds/tenth.ogg", true);
    AudioEngine::pauseEffect(paused);
    // After 0.05 s the sounds are half through, and after 0.15 s the unpaused one is past its 0.1
    // s. The paused one still has its whole length ahead, so the 0.15 s after its resume are
    // enough to end it.
    harness.advance(0.05);
    EXPECT_TRUE(finished.empty());
    harness.advance(0.1);
    EXPECT_EQ(finished, std::vector<int>{shortOne});
    EXPECT_NE(record().findEffect(paused), nullptr) << "paused time does not count";
    EXPECT_NE(record().findEffect(looping), nullptr) << "a loop runs until stopped";
    AudioEngine::resumeEffect(paused);
    harness.advance(0.15);
    EXPECT_EQ(finished, (std::vector<int>{shortOne, paused}));
    EXPECT_EQ(record().getRunningEffectIds(), std::vector<int>{looping});
}

TEST_F(AudioEngineTest, ASessionsOggEffectsEndAfterTheirRecordedLength) {
    // The baked pack's effects are Ogg Vorbis; "button_positive" lasts 0.28 s.
    FileUtils::getInstance()->setSearchRoot(VQ_ASSET_DIR);
    AudioEngine::useSilentBackend();
    const int id = AudioEngine::playEffect("sounds/button_positive.ogg");
    ASSERT_GT(id, 0);
    // The length is caught between two checks: 0.25 s is short of it, and 0.25 + 0.06 = 0.31 s is
    // past it.
    harness.advance(0.25);
    EXPECT_NE(record().findEffect(id), nullptr);
    harness.advance(0.06);
    EXPECT_EQ(record().findEffect(id), nullptr);
}

TEST_F(AudioEngineTest, ALongSilentSessionStaysTheSameSize) {
    // An hour of a headless run at a sound every few frames: the backend
    // keeps a bounded record and only the effects that still play.
    AudioEngine::useSilentBackend();
    const size_t limit = NullAudioBackend::sessionOptions().recordLimit;
    // A sound starts in every third frame, 6667 in all. The record may swell to twice the limit,
    // which leaves room for trimming in batches, but trimming must not leave fewer than the limit
    // at the end.
    for (int frame = 0; frame < 20000; ++frame) {
        if (frame % 3 == 0) AudioEngine::playEffect(frame % 2 == 0 ? "sounds/a.ogg" : "sounds/b.ogg");
        if (frame % 600 == 0) {
            AudioEngine::pauseAllEffects();
            AudioEngine::resumeAllEffects();
        }
        harness.frames(1);
        ASSERT_LE(record().getRecord().size(), 2 * limit);
    }
    EXPECT_GE(record().getRecord().size(), limit) << "the newest calls can still be read";
    // The last sound starts in frame 19998, while the last pause and resume come in frame 19800,
    // so a play is the newest entry.
    EXPECT_EQ(record().getRecord().back().kind, Kind::PlayEffect);
    // Each sound is shorter than a frame, so at most the one started last can still be running.
    EXPECT_LE(record().getRunningEffectCount(), 1u);
}

TEST_F(AudioEngineTest, EndStopsEverythingAndReleasesTheMusic) {
    AudioEngine::preloadEffect("sounds/a.ogg");
    EXPECT_TRUE(record().isPreloaded("sounds/a.ogg"));
    AudioEngine::playBackgroundMusic("music/loop.ogg", true);
    AudioEngine::playEffect("sounds/a.ogg", true);
    AudioEngine::end();
    const auto& entries = record().getRecord();
    ASSERT_GE(entries.size(), 3u);
    // Counting from the back skips whatever was recorded before the end. Effects stop first, then
    // the music, then the backend itself; unlike a plain stop, this one also releases the music
    // data.
    EXPECT_EQ(entries[entries.size() - 3].kind, Kind::StopAllEffects);
    EXPECT_EQ(entries[entries.size() - 2].kind, Kind::StopMusic);
    EXPECT_TRUE(entries[entries.size() - 2].releaseData);
    EXPECT_EQ(entries.back().kind, Kind::End);
    EXPECT_TRUE(record().hasEnded());
    EXPECT_EQ(record().getRunningEffectCount(), 0u);
}

TEST_F(AudioEngineTest, HostHelperSetsTheVolumeOfOneEffect) {
    const int a = AudioEngine::playEffect("sounds/a.ogg");
    const int b = AudioEngine::playEffect("sounds/b.ogg");
    // Nothing is registered under this class name yet, so the call reports false. After the
    // registration the same name and method reach the engine.
    EXPECT_FALSE(HostCall::call("test/Host", AudioEngine::HOST_SET_EFFECT_VOLUME, a, 0.f));
    AudioEngine::registerHostAudioHelper("test/Host");
    EXPECT_TRUE(HostCall::call("test/Host", AudioEngine::HOST_SET_EFFECT_VOLUME, a, 0.2f));
    EXPECT_FLOAT_EQ(record().findEffect(a)->volume, 0.2f);
    EXPECT_FLOAT_EQ(record().findEffect(b)->volume, 1.f);
}

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied into a string, because the text getenv points to may change or
        // go away once setenv runs.
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (_had) {
            setenv(_name, _old.c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Not copied, so the name has to outlive this object; the tests pass string literals.
    const char* _name;
    std::string _old;
    // Tells a variable that was set to empty text from one that was not set: the first is written
    // back, the second is removed.
    bool _had = false;
};

TEST_F(AudioEngineTest, WithoutAnAudioDeviceTheSdlBackendFallsBackToSilence) {
    // Set before the backend opens, because SDL reads the driver's name when audio is initialised.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    LogCapture log(LogLevel::Info);
    EXPECT_FALSE(AudioEngine::useSdlBackend());
    EXPECT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("No audio device"));
    // A false result still leaves a usable engine: a null backend has taken over, and ids start at
    // 1 as usual.
    ASSERT_NE(AudioEngine::getNullBackend(), nullptr);
    EXPECT_EQ(AudioEngine::playEffect("sounds/a.ogg"), 1) << "the game goes on with silent sounds";
}

TEST_F(AudioEngineTest, SdlBackendPlaysOnTheDummyDriver) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // SDL can be built without this driver, so its absence skips the test instead of failing it.
    if (!AudioEngine::useSdlBackend()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    ASSERT_STREQ(AudioEngine::getBackend()->getName(), "sdl");
    AudioBackend* opened = AudioEngine::getBackend();
    EXPECT_TRUE(AudioEngine::useSdlBackend());
    EXPECT_EQ(AudioEngine::getBackend(), opened) << "asking again keeps the open mixer";
    LogCapture log;

    // The music loader goes by the file name's extension, so the WAV is named as one.
    ASSERT_TRUE(FileUtils::getInstance()->writeDataToFile(makeWav(4096), "music/tone.wav"));
    ASSERT_TRUE(AudioEngine::playBackgroundMusic("music/tone.wav", true)) << log.joined();
    AudioEngine::setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    AudioEngine::pauseBackgroundMusic();
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying()) << "paused music still counts as playing";
    AudioEngine::resumeBackgroundMusic();

    AudioEngine::preloadEffect("sounds/a.ogg");
    const int a = AudioEngine::playEffect("sounds/a.ogg", true, 1.f, 0.5f, 0.7f);
    const int b = AudioEngine::playEffect("sounds/b.ogg", true);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    AudioEngine::setEffectVolume(a, 0.1f);
    AudioEngine::pauseEffect(a);
    AudioEngine::resumeEffect(a);
    AudioEngine::stopEffect(a);
    AudioEngine::stopEffect(a);
    AudioEngine::pauseAllEffects();
    AudioEngine::resumeAllEffects();

    // A file that is there but is no sound: one warning, no id.
    FileUtils::getInstance()->writeStringToFile("not a sound", "sounds/broken.ogg");
    EXPECT_EQ(AudioEngine::playEffect("sounds/broken.ogg"), AudioEngine::INVALID_ID);
    EXPECT_EQ(AudioEngine::playEffect("sounds/broken.ogg"), AudioEngine::INVALID_ID);
    EXPECT_EQ(log.warnings(), 1u) << log.joined();
    FileUtils::getInstance()->writeStringToFile("not music", "music/broken.ogg");
    // The looping tone was playing until this call, so a failed start also ends the music before
    // it. The warning count below is a running total: one for the broken effect, one for the
    // broken music.
    EXPECT_FALSE(AudioEngine::playBackgroundMusic("music/broken.ogg", false));
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_EQ(log.warnings(), 2u) << log.joined();

    harness.frames(2);
    AudioEngine::end();
    EXPECT_FALSE(AudioEngine::isBackgroundMusicPlaying());
    // This effect was looping when the engine ended, so its id now names nothing.
    AudioEngine::stopEffect(b);  // after the end: harmless
}

}  // namespace
}  // namespace engine
