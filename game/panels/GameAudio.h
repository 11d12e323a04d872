// The Huzi tables' sound singleton: the hall's audio engine with the game's
// own settings (dialect voice, spoken card names, vibration off) and the
// table's background music. Volumes, brightness, silence and energy saving
// are the shared record of the hall's audio engine.
#pragma once

#include <string>
#include <vector>

#include "core/AudioEngine.h"

class GameAudio : public AudioEngine {
public:
    static constexpr const char* kMusic = "BG.mp3";
    static constexpr const char* kDialectKey = "dialect";
    static constexpr const char* kVoiceKey = "yuyin";
    static constexpr const char* kUnvibrateKey = "unvibrate";
    // Voices of playEffect: the speaker's sex as the session keeps it, or
    // kVoiceNone for sounds spoken by nobody.
    static constexpr int kVoiceMale = 0;
    static constexpr int kVoiceFemale = 1;
    static constexpr int kVoiceNone = 2;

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

    // Plays the effect in the speaker's folder (dialect recordings when the
    // dialect flag is set); the engine's effect id, 0 when quiet or when the
    // name is not a plain sound name.
    unsigned playEffect(const char* name, int voice, bool loop);
    using AudioEngine::playEffect;
    // The effect's name below "sound/android/" for a voice; "" when the name
    // is empty, would leave the sound folder, or the whole name would not
    // fit the 59 characters a sound name may have.
    std::string gameVoicedName(const char* name, int voice) const;
    // Releases the cached card and phrase voices of both speakers.
    void unloadCardEffect();
    // The names unloadCardEffect releases, in its order.
    static std::vector<std::string> cardEffectNames();

    int m_nDialect = 0;
    int m_nVoice = 1;
    int m_nUnvibrate = 0;

    static GameAudio* s_GpInstance;

private:
    GameAudio() = default;
};
