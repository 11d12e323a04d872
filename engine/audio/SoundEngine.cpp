/*
 * Models background music and effects purely as state: one music slot with playing and paused
 * flags, and a map of effects by id. Each playback, loading or volume operation takes mutex_,
 * changes the state and appends a SoundCall through record(), even if it had nothing to change.
 * Queries take the same lock and leave no record. Loaded files are tracked in sets apart from what
 * is playing, so stopping a sound does not by itself unload its file.
 */
#include "engine/audio/SoundEngine.h"

#include <algorithm>

namespace eng {

namespace {

float clamp01(float v) {
    // NaN fails every comparison, so the negated test catches it; v <= 0 would let it through both
    // checks. 1.5 gives 1 and -0.2 gives 0.
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

SoundEngine* SoundEngine::getInstance() {
    // The language makes this initialisation run once even with several threads calling. Nothing
    // here deletes the object, so it stays usable during program exit.
    static SoundEngine* instance = new SoundEngine();
    return instance;
}

// The caller must already hold mutex_. Locking here as well would lock a non-recursive mutex twice
// in one thread.
void SoundEngine::record(const char* op, const std::string& path, bool loop, unsigned id, float value) {
    SoundCall c;
    c.op = op;
    c.path = path;
    c.loop = loop;
    c.id = id;
    c.value = value;
    calls_.push_back(std::move(c));
}

void SoundEngine::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    music_.clear();
    musicPlaying_ = musicPaused_ = false;
    musicLoaded_.clear();
    musicVolume_ = effectsVolume_ = 1.0f;
    // Ids start over, so an id kept from before the reset can name a new effect.
    nextId_ = 1;
    effects_.clear();
    effectsLoaded_.clear();
    calls_.clear();
}

void SoundEngine::preloadBackgroundMusic(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicLoaded_.insert(path);
    record("preloadBackgroundMusic", path);
}

// Replaces the current music without recording a stop, and the earlier file stays loaded. The loop
// flag goes only into the record.
void SoundEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    music_ = path;
    musicLoaded_.insert(path);
    musicPlaying_ = true;
    musicPaused_ = false;
    record("playBackgroundMusic", path, loop);
}

void SoundEngine::stopBackgroundMusic(bool releaseData) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicPlaying_ = musicPaused_ = false;
    if (releaseData) {
        // Must come before the clear, since music_ is the key to erase. Without releaseData the
        // name stays, and currentBackgroundMusic() still returns the stopped file.
        musicLoaded_.erase(music_);
        music_.clear();
    }
    // The record's loop field carries releaseData here: stopBackgroundMusic(true) is recorded with
    // loop set to true.
    record("stopBackgroundMusic", "", releaseData);
}

void SoundEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The check keeps the rule that paused is set only while playing is set too.
    if (musicPlaying_) musicPaused_ = true;
    record("pauseBackgroundMusic");
}

void SoundEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Does not start stopped music, as musicPlaying_ stays false.
    musicPaused_ = false;
    record("resumeBackgroundMusic");
}

void SoundEngine::rewindBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // No play position is kept, so there is no state to change.
    record("rewindBackgroundMusic");
}

bool SoundEngine::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPlaying_ && !musicPaused_;
}

std::string SoundEngine::currentBackgroundMusic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_;
}

bool SoundEngine::isBackgroundMusicLoaded(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicLoaded_.count(path) != 0;
}

float SoundEngine::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicVolume_;
}

void SoundEngine::setBackgroundMusicVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = clamp01(v);
    // Records the clamped value: a request for 1.5 shows up as 1.
    record("setBackgroundMusicVolume", "", false, 0, musicVolume_);
}

unsigned SoundEngine::playEffect(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    const unsigned id = nextId_++;
    // When the counter wraps round from the largest unsigned value it skips 0, so 0 is never
    // handed out as an id.
    if (nextId_ == 0) nextId_ = 1;
    effects_[id] = Effect{path, loop, false};
    effectsLoaded_.insert(path);
    record("playEffect", path, loop, id);
    return id;
}

void SoundEngine::pauseEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    // An unknown or stopped id changes nothing but is still recorded.
    if (it != effects_.end()) it->second.paused = true;
    record("pauseEffect", "", false, id);
}

void SoundEngine::resumeEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
    record("resumeEffect", "", false, id);
}

void SoundEngine::stopEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.erase(id);
    record("stopEffect", "", false, id);
}

void SoundEngine::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Affects only effects present now; one started later begins unpaused.
    for (auto& e : effects_) e.second.paused = true;
    record("pauseAllEffects");
}

void SoundEngine::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Also resumes effects that were paused one by one with pauseEffect().
    for (auto& e : effects_) e.second.paused = false;
    record("resumeAllEffects");
}

void SoundEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The files stay in effectsLoaded_.
    effects_.clear();
    record("stopAllEffects");
}

void SoundEngine::preloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsLoaded_.insert(path);
    record("preloadEffect", path);
}

void SoundEngine::unloadEffect(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = effects_.begin(); it != effects_.end();) {
        // erase() returns the next valid iterator; advancing the erased one would be undefined.
        // These stops leave no stopEffect records, just the one unloadEffect.
        if (it->second.path == path) it = effects_.erase(it);
        else ++it;
    }
    effectsLoaded_.erase(path);
    record("unloadEffect", path);
}

bool SoundEngine::isEffectPlaying(unsigned id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    // For a stopped or unknown id both this and isEffectPaused() are false, so one is not the
    // opposite of the other.
    return it != effects_.end() && !it->second.paused;
}

bool SoundEngine::isEffectPaused(unsigned id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.paused;
}

bool SoundEngine::isEffectLoaded(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsLoaded_.count(path) != 0;
}

// Paused effects are left out: three started and one paused gives 2.
std::size_t SoundEngine::playingEffectCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(effects_.begin(), effects_.end(), [](const auto& e) { return !e.second.paused; }));
}

float SoundEngine::getEffectsVolume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectsVolume_;
}

void SoundEngine::setEffectsVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = clamp01(v);
    record("setEffectsVolume", "", false, 0, effectsVolume_);
}

std::vector<SoundCall> SoundEngine::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // recording.
    return calls_;
}

std::size_t SoundEngine::callCount(const std::string& op) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const SoundCall& c) { return c.op == op; }));
}

// Unlike reset(), keeps playback state, volumes and the id counter, so a test can count calls from
// this point on.
void SoundEngine::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

}  // namespace eng
