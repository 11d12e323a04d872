// The Huzi settings dialogs: the in-game one and the one the lobby opens.
#pragma once

#include "framework/SettingUpPlane.h"

class CMyHallSettingUpPlane : public SettingUpPlane {
public:
    // Mode 0: opened from the hall.
    static CMyHallSettingUpPlane* create(AudioEngine* engine, int mode);
    bool init(AudioEngine* engine, int mode) override;

private:
    int m_nHallMode = 0;
};
