// The tables' sound settings and the hall's settings dialog.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MySettingUpPlane.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "tests/support/FileEnv.h"
#include "tests/support/StubFrames.h"

namespace {

TEST(GameAudioTest, SettingsAreLoadedOnFirstUseAndSaved) {
    testsupport::FileEnv files(HUZI_SOURCE_DIR "/assets");
    // The audio object goes before the stored defaults, because its purge saves settings and could
    // otherwise put an earlier test's values back.
    GameAudio::purgeGameAudio();
    eng::UserDefault::purge();
    // Nothing stored: the device's brightness.
    eng::HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "getScreenBrightness", "()I",
                                              eng::HostValue::ofInt(200));
    // The first call loads the settings, so the faked brightness has to be in place before it.
    GameAudio* audio = GameAudio::shareGameAudio();
    EXPECT_EQ(AudioEngine::setData.brightness, 200);
    eng::HostBridge::getInstance()->reset();
    // A second call returns the same object, so the settings are not loaded again.
    EXPECT_EQ(audio, GameAudio::shareGameAudio());
    EXPECT_EQ(audio->m_nVoice, 1);
    EXPECT_EQ(audio->m_nDialect, 0);
    EXPECT_EQ(audio->m_nUnvibrate, 0);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0.5);
    audio->m_nDialect = 1;
    AudioEngine::setData.effectVolume = 0.25;
    // Nothing here saves explicitly, so the dialect read back below shows that purging stores it.
    // The second purge finds no object and must do no harm.
    GameAudio::purgeGameAudio();
    GameAudio::purgeGameAudio();
    audio = GameAudio::shareGameAudio();
    EXPECT_EQ(audio->m_nDialect, 1);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.effectVolume, 0.25);
    GameAudio::purgeGameAudio();
    eng::UserDefault::purge();
}

TEST(GameAudioTest, TheHallSettingsDialogWorksOnTheGivenEngine) {
    // Checked before any art is set up, so the refusal comes from the null engine.
    EXPECT_EQ(CMyHallSettingUpPlane::create(nullptr, 0), nullptr);
    testsupport::FileEnv files(HUZI_SOURCE_DIR "/assets");
    testsupport::addSettingDialogStubFrames();
    CMyHallSettingUpPlane* plane = CMyHallSettingUpPlane::create(GameAudio::shareGameAudio(), 0);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getMode(), 0);
    EXPECT_EQ(plane->getAudioEngine(), GameAudio::shareGameAudio());
    EXPECT_EQ(plane->getColor4B().a, 124);
    GameAudio::purgeGameAudio();
    eng::Director::getInstance()->mainLoop();  // drains what was autoreleased
}

}  // namespace

namespace {

// Voice 1 is the female speaker, 0 and -1 come out as male, and 2 is a sound without a speaker,
// which ignores the dialect.
struct VoiceCase {
    const char* name;
    int voice;
    int dialect;
    const char* path;  // "" when nothing may play
};

TEST(GameAudioTest, EffectsPlayFromTheSpeakersFolderAndNeverLeaveIt) {
    testsupport::FileEnv files(HUZI_SOURCE_DIR "/assets");
    eng::UserDefault::purge();
    GameAudio* audio = GameAudio::shareGameAudio();
    // Either flag would silence every case below, so both are turned off first.
    AudioEngine::setData.silence = 0;
    AudioEngine::setData.saveEnergy = 0;
    // Dialect 1 adds both a Dialect folder and a dialect_ part to the file name; for the female
    // voice the female_ prefix stays in front. The overlong name at the end has 51 characters.
    const VoiceCase cases[] = {
        {"cardtype_small3", 1, 0, "sound/android/FemaleSound/female_cardtype_small3.mp3"},
        {"cardtype_small3", 1, 1, "sound/android/FemaleSound/Dialect/female_dialect_cardtype_small3.mp3"},
        {"cardtype_small3", 0, 0, "sound/android/MaleSound/cardtype_small3.mp3"},
        {"cardtype_small3", 0, 1, "sound/android/MaleSound/Dialect/dialect_cardtype_small3.mp3"},
        {"cardtype_small3", -1, 0, "sound/android/MaleSound/cardtype_small3.mp3"},
        {"Snd_Throw", 2, 1, "sound/android/Snd_Throw.mp3"},
        // Names that would leave the sound folder, or not fit, play nothing.
        {"../../secret", 2, 0, ""},
        {"/etc/passwd", 2, 0, ""},
        {"a\\b", 0, 0, ""},
        {"", 2, 0, ""},
        {"x12345678901234567890123456789012345678901234567890", 1, 1, ""},
    };
    eng::SoundEngine* sound = eng::SoundEngine::getInstance();
    for (const VoiceCase& c : cases) {
        // Drops the calls of the case before, so exactly one call is expected when something
        // plays.
        sound->clearCalls();
        audio->m_nDialect = c.dialect;
        const unsigned id = audio->playEffect(c.name, c.voice, false);
        const auto calls = sound->calls();
        // An empty path marks a case that must be refused, with id 0 and no call reaching the
        // sound engine.
        if (*c.path) {
            EXPECT_NE(id, 0u) << c.name;
            ASSERT_EQ(calls.size(), 1u) << c.name;
            EXPECT_EQ(calls[0].path, c.path);
        } else {
            EXPECT_EQ(id, 0u) << c.name;
            EXPECT_TRUE(calls.empty()) << c.name;
        }
    }
    // Quiet: nothing for any voice.
    AudioEngine::setData.silence = 1;
    sound->clearCalls();
    EXPECT_EQ(audio->playEffect("Snd_Throw", 2, false), 0u);
    // Silence is turned off again before energy saving is turned on, so the checks that follow
    // depend on energy saving alone. It has to stop the background music as well as effects.
    AudioEngine::setData.silence = 0;
    AudioEngine::setData.saveEnergy = 1;
    EXPECT_EQ(audio->playEffect("x", 1, false), 0u);
    audio->startBackgroundMusic();
    EXPECT_EQ(sound->callCount("playEffect") + sound->callCount("playBackgroundMusic"), 0u);
    // setData is static and outlives this test, so the flag is put back for the ones that follow.
    AudioEngine::setData.saveEnergy = 0;
    GameAudio::purgeGameAudio();
    eng::UserDefault::purge();
}

// The first 16 names are the male voice, each digit from 2 to 9 single and then doubled, so index
// 0 is 2, index 1 is 22 and index 15 is 99. The female names follow from index 16 and the
// remaining 42 from index 32, 74 in all.
TEST(GameAudioTest, CardVoicesAreReleasedByTheirFixedNames) {
    const std::vector<std::string> names = GameAudio::cardEffectNames();
    ASSERT_EQ(names.size(), 16u + 16u + 42u);
    EXPECT_EQ(names[0], "MaleSound/2");
    EXPECT_EQ(names[1], "MaleSound/22");
    EXPECT_EQ(names[15], "MaleSound/99");
    EXPECT_EQ(names[16], "FemaleSound/female_2");
    EXPECT_EQ(names[32], "sound/MaleSound/1010");
    EXPECT_EQ(names.back(), "sound/FemaleSound/female_F3");
    eng::SoundEngine* sound = eng::SoundEngine::getInstance();
    sound->clearCalls();
    GameAudio::shareGameAudio()->unloadCardEffect();
    // Expects one unload per name, in list order, with each name turned into a path by the
    // sound/android/ folder in front and .mp3 behind.
    EXPECT_EQ(sound->callCount("unloadEffect"), names.size());
    EXPECT_EQ(sound->calls()[0].path, "sound/android/MaleSound/2.mp3");
    GameAudio::purgeGameAudio();
}

}  // namespace
