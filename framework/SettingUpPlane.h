// The settings dialog of music, effects and brightness: a dimmed modal
// layer working on the audio settings record through an audio engine.
#pragma once

#include "engine/Layer.h"

class AudioEngine;

class SettingUpPlane : public eng::LayerColor {
public:
    // Mode 1 at a table (changes may restart the game's music), 0 in the hall.
    static SettingUpPlane* create(AudioEngine* engine, int mode);
    virtual bool init(AudioEngine* engine, int mode);

    int getMode() const { return m_nMode; }
    AudioEngine* getAudioEngine() const { return m_pAudioEngine; }

protected:
    int m_nMode = 0;
    AudioEngine* m_pAudioEngine = nullptr;

private:
    using LayerColor::init;
};
