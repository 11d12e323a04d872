#include "game/panels/MySettingUpPlane.h"

#include "core/TwoPhase.h"

CMyHallSettingUpPlane* CMyHallSettingUpPlane::create(AudioEngine* engine, int mode) {
    return createInited<CMyHallSettingUpPlane>(engine, mode);
}

bool CMyHallSettingUpPlane::init(AudioEngine* engine, int mode) {
    if (!SettingUpPlane::init(engine, mode)) return false;
    m_nHallMode = mode;
    return true;
}
