/*
 * Adds voices and dialect to the shared audio engine behind one instance created on first use.
 * playEffect has gameVoicedName turn a bare sound name and a voice into a path below the sound
 * folder, and passes that on unless sound is quiet or the name is refused. The settings are read
 * when the instance is created and written back by clean, which purgeGameAudio runs before
 * deleting it.
 */
#include "game/panels/GameAudio.h"

#include "core/JniUtils.h"
#include "engine/UserDefault.h"

GameAudio* GameAudio::s_GpInstance = nullptr;

GameAudio* GameAudio::shareGameAudio() {
    if (!s_GpInstance) {
        s_GpInstance = new GameAudio();
        s_GpInstance->loadSetting();
    }
    return s_GpInstance;
}

void GameAudio::purgeGameAudio() {
    if (!s_GpInstance) return;
    s_GpInstance->clean();
    delete s_GpInstance;
    s_GpInstance = nullptr;
}

// The engine's load runs first, so the device brightness put into setData replaces whatever that
// load left there.
void GameAudio::loadSetting() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    AudioEngine::loadSetting();
    // The device's brightness when nothing is stored.
    if (!store->hasKey(kBrightnessKey)) setData.brightness = JniUtils_getScreenBrightness();
    m_nDialect = store->getIntegerForKey(kDialectKey, 0);
    m_nUnvibrate = store->getIntegerForKey(kUnvibrateKey, 0);
    m_nVoice = store->getIntegerForKey(kVoiceKey, 1);
}

// The engine's save goes last, so that its flush also covers the three keys written here.
void GameAudio::saveSetting() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kDialectKey, m_nDialect);
    store->setIntegerForKey(kUnvibrateKey, m_nUnvibrate);
    store->setIntegerForKey(kVoiceKey, m_nVoice);
    AudioEngine::saveSetting();
}

void GameAudio::clean() {
    saveSetting();
    stopBackgroundMusic();
    unLoadBackground();
}

namespace {

// A sound name is a relative name below the sound folder: no parent steps,
// no absolute or drive-like start, no separators other than '/'.
bool isPlainSoundName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find("..") != std::string::npos) return false;
    // Where char is signed, the cast keeps bytes from 0x80 up, as in UTF-8 names, from being
    // refused as control characters.
    for (const char c : name)
        if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

// With the dialect flag set, "22" becomes "FemaleSound/Dialect/female_dialect_22" for the female
// voice and "MaleSound/Dialect/dialect_22" for the male one, while kVoiceNone leaves it as "22". A
// voice value that is neither the female nor the none constant counts as male.
std::string GameAudio::gameVoicedName(const char* name, int voice) const {
    const std::string plain = name ? name : "";
    if (!isPlainSoundName(plain)) return "";
    std::string out;
    if (voice == kVoiceFemale) {
        out = "FemaleSound/";
        if (m_nDialect) out += "Dialect/";
        out += "female_";
        if (m_nDialect) out += "dialect_";
    } else if (voice != kVoiceNone) {
        out = "MaleSound/";
        if (m_nDialect) out += "Dialect/dialect_";
    }
    out += plain;
    // A cut name would play some other file: play none.
    if (out.size() > kMaxVoicedName) return "";
    return out;
}

unsigned GameAudio::playEffect(const char* name, int voice, bool loop) {
    if (isQuiet()) return 0;
    const std::string voiced = gameVoicedName(name, voice);
    if (voiced.empty()) return 0;
    return AudioEngine::playEffect(voiced.c_str(), loop);
}

std::vector<std::string> GameAudio::cardEffectNames() {
    std::vector<std::string> names;
    // Each n adds two names, the digit and the digit doubled: 2 gives "2" and "22", 9 gives "9"
    // and "99".
    for (int n = 2; n <= 9; ++n) {
        names.push_back("MaleSound/" + std::to_string(n));
        names.push_back("MaleSound/" + std::to_string(n * 11));
    }
    for (int n = 2; n <= 9; ++n) {
        names.push_back("FemaleSound/female_" + std::to_string(n));
        names.push_back("FemaleSound/female_" + std::to_string(n * 11));
    }
    static const char* const kNames[] = {"1010",      "A",    "AA", "D30", "D32",    "Da",   "Bujiao",
                                         "F1Huojian", "J",    "JJ", "K",   "KK",     "Joke", "Joke_s",
                                         "liandui",   "Pass", "Q",  "QQ",  "Shunzi", "F2",   "F3"};
    for (const char* prefix : {"sound/MaleSound/", "sound/FemaleSound/female_"})
        for (const char* name : kNames) names.push_back(std::string(prefix) + name);
    return names;
}

void GameAudio::unloadCardEffect() {
    for (const std::string& name : cardEffectNames()) unloadEffect(name.c_str());
}
