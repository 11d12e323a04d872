/*
 * Keeps the sound and screen choices in one static record and plays music and effects through the
 * engine's sound player. The record is loaded when the singleton is first created, and changes to
 * it reach the store only through saveSetting. Player volumes and host brightness change only in
 * initCurrentEnv, so whoever edits the record has to call that as well. The quiet test, by
 * contrast, reads the record directly and follows an edit at once.
 */
#include "core/AudioEngine.h"

#include "core/JniUtils.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"

AudioEngine::SetData AudioEngine::setData;

namespace {

AudioEngine* g_audio = nullptr;

eng::SoundEngine* player() { return eng::SoundEngine::getInstance(); }

// Turns null into an empty string, since building a std::string from a null pointer is undefined.
std::string text(const char* s) { return s ? s : ""; }

}  // namespace

AudioEngine* AudioEngine::shareAudioEngine() {
    if (!g_audio) {
        g_audio = new AudioEngine();
        g_audio->loadSetting();
    }
    return g_audio;
}

void AudioEngine::purgeAudioEngine() {
    if (!g_audio) return;
    // Saving comes before deletion, so the next shareAudioEngine call, which reloads the record
    // from the store, finds the current choices.
    g_audio->cleanup();
    delete g_audio;
    g_audio = nullptr;
}

void AudioEngine::loadSetting() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    setData.backgroundVolume = store->getFloatForKey(kBackgroundVolumeKey, 0.5f);
    setData.effectVolume = store->getFloatForKey(kEffectVolumeKey, 0.5f);
    setData.saveEnergy = store->getIntegerForKey(kSaveEnergyKey, 0);
    setData.silence = store->getIntegerForKey(kSilenceKey, 0);
    setData.brightness = store->getIntegerForKey(kBrightnessKey, 127);
}

void AudioEngine::saveSetting() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setFloatForKey(kBackgroundVolumeKey, static_cast<float>(setData.backgroundVolume));
    store->setFloatForKey(kEffectVolumeKey, static_cast<float>(setData.effectVolume));
    store->setIntegerForKey(kSaveEnergyKey, setData.saveEnergy);
    store->setIntegerForKey(kSilenceKey, setData.silence);
    store->setIntegerForKey(kBrightnessKey, setData.brightness);
    store->flush();
}

// Changes only the record and the store: music already playing goes on until initCurrentEnv or a
// stop call.
void AudioEngine::saveLowPower() {
    setData.backgroundVolume = 0.5;
    setData.effectVolume = 0.5;
    setData.saveEnergy = 1;
    setData.silence = 1;
    setData.brightness = 182;
    saveSetting();
}

// Works on local copies, so the chosen values survive the special modes. After saveLowPower, for
// example, the record holds brightness 182 and volumes 0.5, but 30 and 0 are applied. Silence
// alone leaves the brightness as chosen.
void AudioEngine::initCurrentEnv() {
    float music = static_cast<float>(setData.backgroundVolume);
    float effects = static_cast<float>(setData.effectVolume);
    int brightness = setData.brightness;
    if (setData.saveEnergy == 1) {
        brightness = minScreen;
        music = effects = 0;
    }
    if (setData.silence == 1) music = effects = 0;
    player()->setBackgroundMusicVolume(music);
    player()->setEffectsVolume(effects);
    JniUtils_setScreenBrightness(brightness);
}

void AudioEngine::startBackgroundMusic(const char* name) {
    // While music is playing the new name is ignored, so changing tracks needs stopBackgroundMusic
    // first.
    if (isQuiet() || player()->isBackgroundMusicPlaying()) return;
    player()->playBackgroundMusic("sound/" + text(name), true);
}

void AudioEngine::stopBackgroundMusic() { player()->stopBackgroundMusic(true); }
void AudioEngine::unLoadBackground() { player()->stopBackgroundMusic(true); }
void AudioEngine::pauseBackgroundMusic() { player()->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { player()->resumeBackgroundMusic(); }

std::string AudioEngine::voicedName(const char* name, int voice) {
    std::string out;
    if (voice == 1) {
        out = "FemaleSound/female_";
    } else if (voice != 2) {
        out = "MaleSound/";
    }
    out += text(name);
    // The prefix counts towards the limit: "FemaleSound/female_" takes 19 of the 59 characters and
    // leaves 40 for the name. effectPath adds the folder and extension afterwards, so the cut
    // never removes ".mp3".
    if (out.size() > kMaxVoicedName) out.resize(kMaxVoicedName);
    return out;
}

std::string AudioEngine::effectPath(const char* name) { return "sound/android/" + text(name) + ".mp3"; }

unsigned AudioEngine::playEffect(const char* name, int voice, bool loop) {
    if (isQuiet()) return 0;
    // The temporary string lives until the full call ends, so the pointer stays valid while the
    // path is built.
    return playEffect(voicedName(name, voice).c_str(), loop);
}

unsigned AudioEngine::playEffect(const char* name, bool loop) { return player()->playEffect(effectPath(name), loop); }

unsigned AudioEngine::playHallEffect(const char* name, bool loop) {
    if (isQuiet()) return 0;
    return player()->playEffect("sound/android/hall/" + text(name) + ".mp3", loop);
}

// Voice 2 adds no prefix, which gives "sound/android/KeypressStandard.mp3".
unsigned AudioEngine::playPressEffect() { return playEffect("KeypressStandard", 2, false); }

// Takes no voice, so a voiced effect must be named by the result of voicedName for the path to
// match the one played.
void AudioEngine::preloadEffect(const char* name) { player()->preloadEffect(effectPath(name)); }
void AudioEngine::unloadEffect(const char* name) { player()->unloadEffect(effectPath(name)); }
void AudioEngine::stopEffect(unsigned id) { player()->stopEffect(id); }

void AudioEngine::cleanup() {
    saveSetting();
    player()->stopBackgroundMusic(true);
    player()->stopAllEffects();
}
