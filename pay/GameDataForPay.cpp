#include "pay/GameDataForPay.h"

#include <cstring>
#include <memory>

#include <openssl/evp.h>

#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"

namespace {

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

}  // namespace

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
const char* GameDataForPay::makePayParams(const char* query) { return JniUtils_makePayParams(query ? query : ""); }
const char* GameDataForPay::MD5(const char* text) { return JniUtils_MD5(text ? text : ""); }
const char* GameDataForPay::getStringById(const char* id) { return StringUtils::getStringById(id ? id : ""); }

int GameDataForPay::decode(const unsigned char* input, unsigned length, unsigned char** output) {
    if (!output) return 0;
    *output = nullptr;
    if (!input || length == 0 || length > 0x40000000u) return 0;
    // Every 4 characters give at most 3 bytes; the codec may write one more
    // block than it reports before the final call.
    const std::size_t capacity = (static_cast<std::size_t>(length) + 3) / 4 * 3 + 3;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[capacity]);
    std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX*)> ctx(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
    if (!ctx) return 0;
    EVP_DecodeInit(ctx.get());
    int written = 0;
    if (EVP_DecodeUpdate(ctx.get(), bytes.get(), &written, input, static_cast<int>(length)) < 0) return 0;
    int tail = 0;
    if (EVP_DecodeFinal(ctx.get(), bytes.get() + written, &tail) != 1) return 0;
    const int total = written + tail;
    if (total <= 0) return 0;
    *output = bytes.release();
    return total;
}
