// The program's sound and screen choices over the engine's sound player:
// background-music and effect volumes, screen brightness, silence and
// energy-saving modes, kept in one process-wide record that is loaded from and
// saved to the settings store; and the hall's music and effects, played from
// fixed folders, with the click of every button.
#pragma once

#include <string>

class AudioEngine {
public:
    struct SetData {
        double backgroundVolume = 0.5;  // 0..1
        double effectVolume = 0.5;      // 0..1
        int brightness = 127;           // the host's brightness scale
        int silence = 0;                // 1 = on
        int saveEnergy = 0;             // 1 = on
    };

    // Brightness used in energy-saving mode.
    static constexpr int minScreen = 30;
    static constexpr const char* kDefaultMusic = "hall_bg.mp3";
    static constexpr const char* kBackgroundVolumeKey = "background_vol";
    static constexpr const char* kEffectVolumeKey = "game_vol";
    static constexpr const char* kSaveEnergyKey = "save_energine";
    static constexpr const char* kSilenceKey = "silence_mode";
    static constexpr const char* kBrightnessKey = "screen_bright";
    // Longest voiced effect name.
    static constexpr std::size_t kMaxVoicedName = 59;

    // The process-wide settings record.
    static SetData setData;

    // The singleton; created (and the record loaded) on first use.
    static AudioEngine* shareAudioEngine();
    // cleanup() and destroy the singleton.
    static void purgeAudioEngine();
    virtual ~AudioEngine() = default;

    void loadSetting();
    // Writes the record back under its keys and flushes the store.
    static void saveSetting();
    // The low-battery choices: half volumes, energy saving and silence on and
    // brightness 182, taken into the record too (so the next save keeps
    // them) and saved.
    static void saveLowPower();
    // Applies the record: volumes and host brightness, then energy saving
    // (brightness minScreen, volumes 0) and silence (volumes 0). The record
    // itself is not changed.
    void initCurrentEnv();

    bool isQuiet() const { return setData.silence == 1 || setData.saveEnergy == 1; }

    // Plays "sound/" + name looping, unless quiet or music is already playing.
    void startBackgroundMusic(const char* name);
    // The music of the program's own screens (the game replaces it).
    virtual void startBackgroundMusic() { startBackgroundMusic(kDefaultMusic); }
    void stopBackgroundMusic();
    void unLoadBackground();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();

    // Voice 1 plays "FemaleSound/female_" + name, voice 2 the name as it is,
    // other voices "MaleSound/" + name; 0 and nothing played when quiet.
    unsigned playEffect(const char* name, int voice, bool loop);
    // "sound/android/" + name + ".mp3", whatever the switches say.
    unsigned playEffect(const char* name, bool loop);
    // "sound/android/hall/" + name + ".mp3"; 0 when quiet.
    unsigned playHallEffect(const char* name, bool loop);
    // The click of every button.
    unsigned playPressEffect();
    void preloadEffect(const char* name);
    void unloadEffect(const char* name);
    void stopEffect(unsigned id);
    // Saves the settings, stops and releases the music and stops every effect.
    void cleanup();

    // The voiced name of an effect (at most kMaxVoicedName characters).
    static std::string voicedName(const char* name, int voice);
    static std::string effectPath(const char* name);

protected:
    AudioEngine() = default;
};
