/*
 * Forwards the pay centre's requests to shared objects: wealth queries and exchanges go to the
 * hall core under its current user id, and the member refresh goes to the game data. These calls
 * return nothing, so a caller learns the outcome later. The purchase report takes another path: it
 * builds a keyed GET request here and hands it to the shared HTTP client, whose completion
 * callback does nothing.
 */
#include "pay/PayWrap.h"

#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/TextFormat.h"
#include "engine/http/HttpClient.h"
#include "engine/http/UrlEscape.h"
#include "hall/ICore.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "pay/PayConfig.h"

PayWrap* PayWrap::create() {
    auto* wrap = new PayWrap();
    wrap->autorelease();
    return wrap;
}

void PayWrap::queryWealth() {
    ICore* core = ICore::sharedCore();
    core->queryWealth(core->getUserId());
}

void PayWrap::exchangeWealth(double amount) {
    ICore* core = ICore::sharedCore();
    core->exchangeWealth(core->getUserId(), amount);
}

void PayWrap::updateMemberInfo() { GameData::sharedGameData()->updateMemberInfo(); }

void PayWrap::notifyPayActivity(const char* orderId, int payWayId) {
    GameData* data = GameData::sharedGameData();
    char hard[32] = {}, imei[32] = {}, system[32] = {};
    data->getHardId(hard);
    JniUtils_getImei(imei);
    JniUtils_getSystemId(system);
    // The last byte of each buffer is forced to zero, so an id that fills all 32 bytes still ends
    // as a C string.
    hard[31] = imei[31] = system[31] = '\0';
    const std::string device = formatText("%s,%s,%s", {hard, imei, system});
    ICore* core = ICore::sharedCore();
    const int user = core->getUserId();
    const int now = static_cast<int>(payNow());
    // The key hashes the same device, user and time that the query repeats below, so all three
    // must come from these locals. Writing "000" after the number multiplies it by 1000 without
    // overflowing an int.
    const std::string key = QemMD5Hex(formatText("%s|%d|%d000", {device, user, now}));
    const std::string name = eng::urlEscape(Charset::convertToString(Charset::kGbkToUtf8, core->getLastGbName()));
    const std::string url =
        zq::keys::getSetting(zq::keys::kActivityServer) +
        formatText(
            "MobileGameActivity/SubmitPayInfo?Key=%s&MobileDeviceID=%s&MobileGameAbbr=%s&UserName=%s"
            "&Time=%d000&UID=%d&OrderID=%s&PayWeayID=%d",
            {key, device, data->getGameConfig()->getAppName(), name, now, user, eng::urlEscape(orderId ? orderId : ""),
             payWayId});
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(url);
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, httpresponse_selector(PayWrap::onNotifyActivityCompleted));
    request->setTag("GET pay activity");
    eng::HttpClient::getInstance()->send(request);
    request->release();
}
