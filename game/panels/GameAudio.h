// The Huzi tables' sound singleton: the hall's audio engine with the game's
// own settings (dialect voice, spoken card names, vibration off) and the
// table's background music. Volumes, brightness, silence and energy saving
// are the shared record of the hall's audio engine.
#pragma once

#include "core/AudioEngine.h"

class GameAudio : public AudioEngine {
public:
    static constexpr const char* kMusic = "BG.mp3";
    static constexpr const char* kDialectKey = "dialect";
    static constexpr const char* kVoiceKey = "yuyin";
    static constexpr const char* kUnvibrateKey = "unvibrate";

    // Created, with its settings loaded, on first use.
    static GameAudio* shareGameAudio();
    // Saves the settings, releases the music and destroys the instance.
    static void purgeGameAudio();

    // The shared record and the game's three settings from the settings store.
    void loadSetting();
    // All of them back, then a flush.
    void saveSetting();
    void clean();

    using AudioEngine::startBackgroundMusic;
    // The table's music, unless quiet or music already plays.
    void startBackgroundMusic() override { startBackgroundMusic(kMusic); }

    int m_nDialect = 0;
    int m_nVoice = 1;
    int m_nUnvibrate = 0;

    static GameAudio* s_GpInstance;

private:
    GameAudio() = default;
};
