#include "framework/SettingUpPlane.h"

#include "core/TwoPhase.h"

SettingUpPlane* SettingUpPlane::create(AudioEngine* engine, int mode) {
    return createInited<SettingUpPlane>(engine, mode);
}

bool SettingUpPlane::init(AudioEngine* engine, int mode) {
    if (!engine || !initWithColor(eng::Color4B(0, 0, 0, 124))) return false;
    m_pAudioEngine = engine;
    m_nMode = mode;
    return true;
}
