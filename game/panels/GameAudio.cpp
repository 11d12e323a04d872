#include "game/panels/GameAudio.h"

#include "core/JniUtils.h"
#include "engine/UserDefault.h"

GameAudio* GameAudio::s_GpInstance = nullptr;

GameAudio* GameAudio::shareGameAudio() {
    if (!s_GpInstance) {
        s_GpInstance = new GameAudio();
        s_GpInstance->loadSetting();
    }
    return s_GpInstance;
}

void GameAudio::purgeGameAudio() {
    if (!s_GpInstance) return;
    s_GpInstance->clean();
    delete s_GpInstance;
    s_GpInstance = nullptr;
}

void GameAudio::loadSetting() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    AudioEngine::loadSetting();
    // The device's brightness when nothing is stored.
    if (!store->hasKey(kBrightnessKey)) setData.brightness = JniUtils_getScreenBrightness();
    m_nDialect = store->getIntegerForKey(kDialectKey, 0);
    m_nUnvibrate = store->getIntegerForKey(kUnvibrateKey, 0);
    m_nVoice = store->getIntegerForKey(kVoiceKey, 1);
}

void GameAudio::saveSetting() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kDialectKey, m_nDialect);
    store->setIntegerForKey(kUnvibrateKey, m_nUnvibrate);
    store->setIntegerForKey(kVoiceKey, m_nVoice);
    AudioEngine::saveSetting();
}

void GameAudio::clean() {
    saveSetting();
    stopBackgroundMusic();
    unLoadBackground();
}
