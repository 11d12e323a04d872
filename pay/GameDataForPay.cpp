/*
 * Passes each question of the pay library on to the session data, the configuration, the host
 * functions or the text table. The object holds no state of its own. Text pointers and caller
 * buffers go through uncopied, so their lifetime and size are a matter between the two ends.
 * Base64 decoding is the exception, as it allocates a result for the caller.
 */
#include "pay/GameDataForPay.h"

#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"

namespace {

// Fetched on every call, so no pointer to the configuration is kept. The session data and its
// configuration must exist before the library asks.
GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

}  // namespace

// Delete the result through a GameDataForPay pointer; the destructor of IGameData is protected.
GameDataForPay* GameDataForPay::create() { return new GameDataForPay(); }

const char* GameDataForPay::getAppName() { return config()->getAppName(); }
void GameDataForPay::getHardId(char* buffer) { GameData::sharedGameData()->getHardId(buffer); }
std::string GameDataForPay::getLastOperatePwd() { return GameData::sharedGameData()->getLastOperatePwd(); }
int GameDataForPay::getMobileCarriersID() { return JniUtils_getMobileCarriersID(); }
std::string GameDataForPay::getWostoreAppid() { return config()->getWostoreAppid(); }
std::string GameDataForPay::getEgamesAppid() { return config()->getEgamesAppid(); }
std::string GameDataForPay::getMobileMMAppid() { return config()->getMobileMMAppid(); }
std::string GameDataForPay::getWostoreThirdchannelid() { return config()->getWostoreThirdchannelid(); }
std::string GameDataForPay::getWechatPaychannelid() { return config()->getWechatPaychannelid(); }
int GameDataForPay::getBD1GameId() { return config()->getGameId(); }
int GameDataForPay::getSDKGameId() { return config()->getGameId(); }
const char* GameDataForPay::getClientChannelId() { return JniUtils_getClientChannelId(); }
void GameDataForPay::getImei(char* buffer) { JniUtils_getImei(buffer); }
void GameDataForPay::getSystemId(char* buffer) { JniUtils_getSystemId(buffer); }
int GameDataForPay::getRecommenderID() { return JniUtils_getRecommenderID(); }
int GameDataForPay::getVersionCode() { return JniUtils_getVersionCode(); }
const char* GameDataForPay::getPayExtraInfo() { return JniUtils_getPayExtraInfo(); }
const char* GameDataForPay::getVersionName() { return JniUtils_getVersionName(); }
const char* GameDataForPay::getMD5UUID() { return JniUtils_getMD5UUID(); }
// This call and the two below turn a null argument into an empty text before passing it on.
const char* GameDataForPay::makePayParams(const char* query) { return JniUtils_makePayParams(query ? query : ""); }
const char* GameDataForPay::MD5(const char* text) { return JniUtils_MD5(text ? text : ""); }
const char* GameDataForPay::getStringById(const char* id) { return StringUtils::getStringById(id ? id : ""); }

// The output is nulled before the input is checked, so after a failure the caller never sees a
// stale pointer. For example, the four characters "TWFu" give the three bytes "Man" and a return
// value of 3.
int GameDataForPay::decode(const unsigned char* input, unsigned length, unsigned char** output) {
    if (!output) return 0;
    *output = nullptr;
    if (!input || length == 0) return 0;
    std::string bytes;
    // A decode that yields no bytes counts as a failure, so a result of 0 means there is nothing
    // to free.
    if (!base64Decode(std::string(reinterpret_cast<const char*>(input), length), bytes) || bytes.empty()) return 0;
    // The buffer has exactly the decoded size with no terminating zero, so the caller must rely on
    // the returned count.
    auto* copy = new unsigned char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    *output = copy;
    return static_cast<int>(bytes.size());
}
