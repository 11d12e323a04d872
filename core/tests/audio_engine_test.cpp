/*
 * Tests AudioEngine through its effects on three shared objects: the sound player, the stored user
 * defaults and the host bridge that receives brightness calls. The settings live in the static
 * AudioEngine::setData, so the fixture resets that record as well as the shared objects around
 * each test. Tests change the record, call the engine, and then read back volumes, recorded calls
 * or stored keys.
 */
#include <gtest/gtest.h>

#include "core/AudioEngine.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "tests/support/FileEnv.h"

namespace {

using eng::HostBridge;
using eng::HostValue;

class AudioEngineTest : public ::testing::Test {
protected:
    // The order matters: the stores are emptied and the static record is reset before loadSetting,
    // so each test starts from defaults and not from values an earlier test left behind.
    void SetUp() override {
        eng::UserDefault::purge();
        eng::SoundEngine::getInstance()->reset();
        HostBridge::getInstance()->reset();
        // Registers an answer for the brightness call, so the host appears to support it.
        HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "setScreenBrightness", "(I)V",
                                             HostValue::null());
        AudioEngine::setData = AudioEngine::SetData();
        audio_ = AudioEngine::shareAudioEngine();
        audio_->loadSetting();
    }
    void TearDown() override {
        HostBridge::getInstance()->reset();
        eng::SoundEngine::getInstance()->reset();
        eng::UserDefault::purge();
    }
    // Returns the argument of the latest brightness call, or -1 when there was none, a value no
    // test here expects.
    static int lastBrightness() {
        auto calls = HostBridge::getInstance()->callsOf(eng::kHostCommonActivity, "setScreenBrightness", "(I)V");
        return calls.empty() ? -1 : static_cast<int>(calls.back().args[0].i);
    }
    eng::SoundEngine* player() { return eng::SoundEngine::getInstance(); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers all
    // use of the stored settings.
    testsupport::FileEnv env_;
    AudioEngine* audio_ = nullptr;
};

TEST_F(AudioEngineTest, AFreshInstallHasTheDefaults) {
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0.5);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.effectVolume, 0.5);
    EXPECT_EQ(AudioEngine::setData.brightness, 127);
    EXPECT_EQ(AudioEngine::setData.silence, 0);
    EXPECT_EQ(AudioEngine::setData.saveEnergy, 0);
    // Loading only fills the record; this call passes its values on to the player and the host.
    audio_->initCurrentEnv();
    EXPECT_FLOAT_EQ(player()->getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(player()->getEffectsVolume(), 0.5f);
    EXPECT_EQ(lastBrightness(), 127);
}

TEST_F(AudioEngineTest, SettingsSurviveASaveAndReload) {
    AudioEngine::setData.backgroundVolume = 0.25;
    AudioEngine::setData.effectVolume = 1.0;
    AudioEngine::setData.brightness = 200;
    AudioEngine::setData.silence = 1;
    audio_->saveSetting();
    eng::UserDefault::purge();  // as after a restart
    // Clearing the record ensures that the values checked below can come only from storage.
    AudioEngine::setData = AudioEngine::SetData();
    audio_->loadSetting();
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0.25);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.effectVolume, 1.0);
    EXPECT_EQ(AudioEngine::setData.brightness, 200);
    EXPECT_EQ(AudioEngine::setData.silence, 1);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("screen_bright", 0), 200);
}

// Energy saving and silence change what is applied, not what is recorded, so the user's own values
// return once a mode is switched off.
TEST_F(AudioEngineTest, EnergySavingAndSilenceAtStartUp) {
    AudioEngine::setData.saveEnergy = 1;
    AudioEngine::setData.brightness = 180;
    audio_->initCurrentEnv();
    EXPECT_EQ(lastBrightness(), AudioEngine::minScreen);
    EXPECT_FLOAT_EQ(player()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(player()->getEffectsVolume(), 0.0f);
    EXPECT_EQ(AudioEngine::setData.brightness, 180);  // the record keeps its values
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0.5);

    AudioEngine::setData.saveEnergy = 0;
    AudioEngine::setData.silence = 1;
    audio_->initCurrentEnv();
    // With energy saving off the recorded 180 applies again, while silence still holds the effects
    // at zero.
    EXPECT_EQ(lastBrightness(), 180);
    EXPECT_FLOAT_EQ(player()->getEffectsVolume(), 0.0f);
    // A host without brightness control is not an error.
    HostBridge::getInstance()->reset();
    audio_->initCurrentEnv();
}

TEST_F(AudioEngineTest, QuietModesPlayNothing) {
    // Mode 0 sets silence and mode 1 sets saveEnergy; the fresh record makes sure only one switch
    // is on at a time.
    for (int mode = 0; mode < 2; ++mode) {
        AudioEngine::setData = AudioEngine::SetData();
        (mode == 0 ? AudioEngine::setData.silence : AudioEngine::setData.saveEnergy) = 1;
        // The plain playEffect at the end of the first round is recorded too, so without this
        // reset the zero count would fail in the second.
        player()->reset();
        EXPECT_EQ(audio_->playPressEffect(), 0u);
        EXPECT_EQ(audio_->playHallEffect("open", false), 0u);
        EXPECT_EQ(audio_->playEffect("hu", 1, false), 0u);
        audio_->startBackgroundMusic();
        EXPECT_FALSE(player()->isBackgroundMusicPlaying());
        EXPECT_EQ(player()->callCount("playEffect"), 0u);
        // The plain form checks no switch: its callers do.
        EXPECT_NE(audio_->playEffect("Snd_Throw", false), 0u);
    }
}

TEST_F(AudioEngineTest, MusicStartsOnce) {
    audio_->startBackgroundMusic();
    EXPECT_TRUE(player()->isBackgroundMusicPlaying());
    EXPECT_EQ(player()->currentBackgroundMusic(), "sound/hall_bg.mp3");
    // Music is already playing, so the new name is ignored and the count stays at 1. Only after
    // stopBackgroundMusic does another file start.
    audio_->startBackgroundMusic("other.mp3");
    EXPECT_EQ(player()->callCount("playBackgroundMusic"), 1u);
    audio_->pauseBackgroundMusic();
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(player()->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic();
    audio_->startBackgroundMusic("table.mp3");
    EXPECT_EQ(player()->currentBackgroundMusic(), "sound/table.mp3");
}

// Voice 1 adds a folder and a "female_" prefix, voice 2 uses the bare name, and the other values
// tried, 3 and 0, use the male folder.
TEST_F(AudioEngineTest, VoicePathRules) {
    struct Case {
        const char* name;
        int voice;
        const char* path;
    } cases[] = {
        {"x", 1, "sound/android/FemaleSound/female_x.mp3"},
        {"x", 2, "sound/android/x.mp3"},
        {"x", 3, "sound/android/MaleSound/x.mp3"},
        {"x", 0, "sound/android/MaleSound/x.mp3"},
        {"KeypressStandard", 2, "sound/android/KeypressStandard.mp3"},
    };
    for (const Case& c : cases) {
        player()->clearCalls();
        unsigned id = audio_->playEffect(c.name, c.voice, false);
        EXPECT_NE(id, 0u);
        auto calls = player()->calls();
        // An assertion that ends the test, because the next line reads calls[0] and would run past
        // an empty list.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].path, c.path);
    }
    // The voiced name is cut to 59 characters.
    EXPECT_EQ(AudioEngine::voicedName(std::string(80, 'n').c_str(), 1).size(), AudioEngine::kMaxVoicedName);
    // Drops the calls recorded by the loop, so that index 0 below is the hall effect.
    player()->clearCalls();
    audio_->playHallEffect("click", true);
    EXPECT_EQ(player()->calls()[0].path, "sound/android/hall/click.mp3");
    EXPECT_TRUE(player()->calls()[0].loop);
    unsigned press = audio_->playPressEffect();
    EXPECT_TRUE(player()->isEffectPlaying(press));
    audio_->stopEffect(press);
    EXPECT_FALSE(player()->isEffectPlaying(press));
    // Preloading and unloading take the short name but must reach the player with the same full
    // path, or the unload would miss the loaded file.
    audio_->preloadEffect("Snd_pu");
    EXPECT_TRUE(player()->isEffectLoaded("sound/android/Snd_pu.mp3"));
    audio_->unloadEffect("Snd_pu");
    EXPECT_FALSE(player()->isEffectLoaded("sound/android/Snd_pu.mp3"));
}

TEST_F(AudioEngineTest, CleanupSavesAndStops) {
    audio_->startBackgroundMusic();
    audio_->playEffect("loop", true);
    AudioEngine::setData.effectVolume = 0.75;
    audio_->cleanup();
    EXPECT_FALSE(player()->isBackgroundMusicPlaying());
    EXPECT_EQ(player()->playingEffectCount(), 0u);
    // Forces the value to be read back from storage. The fallback is 0, so 0.75 shows that cleanup
    // saved it.
    eng::UserDefault::purge();
    EXPECT_FLOAT_EQ(eng::UserDefault::getInstance()->getFloatForKey("game_vol", 0), 0.75f);
}

}  // namespace
