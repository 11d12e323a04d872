// The engine's audio: background music and sound effects. Headless: no sound
// is made; the engine keeps the state a real one would have and records
// every call for tests. Thread safe.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace eng {

struct SoundCall {
    std::string op;    // the operation's name, e.g. "playEffect"
    std::string path;  // file, when the operation takes one
    bool loop = false;
    unsigned id = 0;  // effect id, when the operation takes or returns one
    float value = 0;  // volume, when the operation takes one
};

class SoundEngine {
public:
    static SoundEngine* getInstance();
    // Stops everything and forgets all state and recorded calls.
    void reset();

    // Background music.
    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic() const { return true; }
    // Playing and not paused.
    bool isBackgroundMusicPlaying() const;
    std::string currentBackgroundMusic() const;
    bool isBackgroundMusicLoaded(const std::string& path) const;
    float getBackgroundMusicVolume() const;
    // Clamped to 0..1.
    void setBackgroundMusicVolume(float v);

    // Effects. playEffect returns a new id (never 0); an effect plays until it
    // is stopped (no sound, so no natural end).
    unsigned playEffect(const std::string& path, bool loop = false);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    // Stops the effects playing the file and drops its data.
    void unloadEffect(const std::string& path);
    bool isEffectPlaying(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    bool isEffectLoaded(const std::string& path) const;
    std::size_t playingEffectCount() const;
    float getEffectsVolume() const;
    void setEffectsVolume(float v);

    std::vector<SoundCall> calls() const;
    std::size_t callCount(const std::string& op) const;
    void clearCalls();

private:
    SoundEngine() = default;
    struct Effect {
        std::string path;
        bool loop;
        bool paused;
    };
    void record(const char* op, const std::string& path = std::string(), bool loop = false, unsigned id = 0,
                float value = 0);

    mutable std::mutex mutex_;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    std::set<std::string> musicLoaded_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
    std::map<unsigned, Effect> effects_;
    std::set<std::string> effectsLoaded_;
    std::vector<SoundCall> calls_;
};

}  // namespace eng
