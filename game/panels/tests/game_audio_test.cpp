// The tables' sound settings and the hall's settings dialog.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "game/panels/GameAudio.h"
#include "game/panels/MySettingUpPlane.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "tests/support/FileEnv.h"

namespace {

TEST(GameAudioTest, SettingsAreLoadedOnFirstUseAndSaved) {
    testsupport::FileEnv files(HUZI_SOURCE_DIR "/assets");
    GameAudio::purgeGameAudio();
    eng::UserDefault::purge();
    // Nothing stored: the device's brightness.
    eng::HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "getScreenBrightness", "()I",
                                              eng::HostValue::ofInt(200));
    GameAudio* audio = GameAudio::shareGameAudio();
    EXPECT_EQ(AudioEngine::setData.brightness, 200);
    eng::HostBridge::getInstance()->reset();
    EXPECT_EQ(audio, GameAudio::shareGameAudio());
    EXPECT_EQ(audio->m_nVoice, 1);
    EXPECT_EQ(audio->m_nDialect, 0);
    EXPECT_EQ(audio->m_nUnvibrate, 0);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0.5);
    audio->m_nDialect = 1;
    AudioEngine::setData.effectVolume = 0.25;
    GameAudio::purgeGameAudio();
    GameAudio::purgeGameAudio();
    audio = GameAudio::shareGameAudio();
    EXPECT_EQ(audio->m_nDialect, 1);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.effectVolume, 0.25);
    GameAudio::purgeGameAudio();
    eng::UserDefault::purge();
}

TEST(GameAudioTest, TheHallSettingsDialogWorksOnTheGivenEngine) {
    EXPECT_EQ(CMyHallSettingUpPlane::create(nullptr, 0), nullptr);
    testsupport::FileEnv files(HUZI_SOURCE_DIR "/assets");
    CMyHallSettingUpPlane* plane = CMyHallSettingUpPlane::create(GameAudio::shareGameAudio(), 0);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->getMode(), 0);
    EXPECT_EQ(plane->getAudioEngine(), GameAudio::shareGameAudio());
    EXPECT_EQ(plane->getColor4B().a, 124);
    GameAudio::purgeGameAudio();
    eng::Director::getInstance()->mainLoop();  // drains what was autoreleased
}

}  // namespace
