/*
 * Builds the feedback requests and turns their answers into calls on the receiving UI.
 * FeedbackProxy gathers parameters from the session and the host, lets the caller's extra entries
 * override them and hands the map to setClientParas, which computes both digests; that has to
 * happen before the first request. sendRequest then picks the action, the form body and the reply
 * handler. The handler parses the answer, reports it to the UI if one is attached and ends with
 * onRequestCallback. The map paras_ is shared by these steps: message, action and body are written
 * into it as a request goes out.
 */
#include "hall_ui/FeedbackClient.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>

#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/JsonFields.h"
#include "hall/HallCore.h"
#include "hall_ui/FeedbackUI.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"

namespace {

const char* const kSubmitFields = "action&uid&hardsign&gameid&msg&sign&gamever&sysver&system&brand&model&channelid";
const char* const kQueryFields = "action&uid&hardsign&gameid&msg&sign";
const char* const kPath = "client/mobilegameapi.aspx";
// The host's identifiers are cut to this many bytes.
constexpr std::size_t kIdBytes = kJniIdBufferSize - 1;

std::string valueOf(const HttpParams& params, const char* key) {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// Null gives an empty string. The limit kIdBytes is one below the buffer size, which leaves room
// for the terminator.
std::string cutId(const char* text) {
    if (!text) return std::string();
    const std::size_t length = std::strlen(text);
    return std::string(text, MyCharset::utf8CutLength(text, length, kIdBytes));
}

std::string hostId(void (*getter)(char*)) {
    // The buffer starts zeroed, so a getter that writes nothing yields an empty identifier.
    char buffer[kJniIdBufferSize] = {};
    getter(buffer);
    return cutId(buffer);
}

}  // namespace

std::string cutUtf8Chars(const std::string& text, int maxChars) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With maxChars 2,
        // the bytes 61 C3 A9 62 count 61 and C3, skip A9 and stop at 62, returning the first three
        // bytes. A text of exactly maxChars characters comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == maxChars) return text.substr(0, i);
    }
    return text;
}

void FeedbackClientDesign::setClientParas(const HttpParams& params) {
    // Replaces the whole map, so a message left from an earlier submission is dropped.
    paras_ = params;
    paras_["hardsign"] = QemMD5Hex(valueOf(params, "imeiID") + valueOf(params, "systemID") + valueOf(params, "wifiID"));
    // Needs the "hardsign" stored just above, so the order of the two digests matters. The key
    // enters the digest, but neither field list names it.
    paras_["sign"] = QemMD5Hex(valueOf(paras_, "uid") + paras_["hardsign"] + valueOf(paras_, "key"));
}

std::string FeedbackClient::getBaseUrl() {
    std::string base = zq::keys::getSetting(zq::keys::kFeedbackServer);
    // The emptiness test comes first because back() on an empty string is undefined. A setting
    // with or without the final slash leads to the same URL.
    if (base.empty() || base.back() != '/') base += '/';
    return base + kPath;
}

std::string FeedbackClient::getOpType(int type) {
    switch (type) {
    case kFeedbackSubmitMessage: return "submit_message";
    case kFeedbackGetList: return "get_list";
    case kFeedbackCheckNewReply: return "check_new_replay";
    default: return "";
    }
}

std::string FeedbackClient::getTag(int type) {
    switch (type) {
    case kFeedbackSubmitMessage: return "feedback_submit_message";
    case kFeedbackGetList: return "feedback_get_list";
    case kFeedbackCheckNewReply: return "feedback_check_new_replay";
    default: return "feedback_default_error";
    }
}

std::string FeedbackClient::getFeedbackPostData(int type) {
    return urls_.generatorUrlParaByParaList(paras_, type == kFeedbackSubmitMessage ? kSubmitFields : kQueryFields);
}

void FeedbackClient::submitFeedbackMessage(const std::string& text) {
    // The cut text stays in paras_, where the body, the failure report and the sent report read
    // it.
    paras_["msg"] = cutUtf8Chars(text, kMaxMessageChars);
    sendRequest(kFeedbackSubmitMessage, kPost);
}

void FeedbackClient::sendRequest(int type, int httpType) {
    (void)httpType;  // always a POST
    // A missing or non-numeric uid becomes 0 and counts as not logged in.
    const int uid = std::atoi(valueOf(paras_, "uid").c_str());
    if (uid <= 0) {
        // Only a submission reports the refusal, since the player is waiting for it; the two
        // queries end silently.
        if (type == kFeedbackSubmitMessage) {
            HttpParams failed{{"tag", "submitFeedbackMessage"},
                              {"feedbackType", "0"},
                              {"userID", valueOf(paras_, "uid")},
                              {"message", valueOf(paras_, "msg")}};
            HttpClientDesign::onSendRequestFailed(failed, std::string());
        }
        return;
    }
    const std::string url = getUrl(type);
    // The action must be in paras_ before the body is built, because the body is generated from
    // that map.
    paras_["action"] = getOpType(type);
    const std::string body = getFeedbackPostData(type);
    paras_["postData"] = body;
    setHttpType(kPost);
    setPostData(body);
    ReplyHandler handler = nullptr;
    switch (type) {
    case kFeedbackSubmitMessage: handler = static_cast<ReplyHandler>(&FeedbackClient::onSubmitFeedbackOk); break;
    case kFeedbackGetList: handler = static_cast<ReplyHandler>(&FeedbackClient::onObtainFeedbackMsgOk); break;
    case kFeedbackCheckNewReply: handler = static_cast<ReplyHandler>(&FeedbackClient::onObtainFeedbackStateOk); break;
    default: return;
    }
    HttpClientDesign::sendRequest(url, paras_, handler, getTag(type));
    // FeedbackUI::onRequestSent looks for feedbackType "0" and then shows the message as a row,
    // before the service has answered.
    if (type == kFeedbackSubmitMessage)
        HttpClientDesign::onRequestSent(HttpParams{{"feedbackType", "0"}, {"message", valueOf(paras_, "msg")}});
}

bool FeedbackClient::readObject(eng::HttpResponse* response, Json::Value* out) {
    if (!response || !response->isSucceed()) return false;
    // The body is a byte vector without a terminator, so the string is built from its two ends.
    const std::vector<char>* body = response->getResponseData();
    *out = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
    return out->isObject();
}

void FeedbackClient::onSubmitFeedbackOk(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    FeedbackUIDesign* ui = getFeedbackUI();
    if (readObject(response, &reply)) {
        if (ui) ui->onSubmitFeedbackOk(jsonf::boolAt(reply, "is_success"), jsonf::textAt(reply, "message"));
    } else if (ui) {
        // A submission has already put a row on the panel, so an unreadable answer must be
        // reported for that row to be taken back. The two query handlers leave the UI untouched in
        // that case.
        ui->onRespondFault();
    }
    onRequestCallback();
}

void FeedbackClient::onObtainFeedbackMsgOk(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    if (readObject(response, &reply)) {
        if (FeedbackUIDesign* ui = getFeedbackUI())
            ui->onObtainFeedbackMsgListOk(jsonf::boolAt(reply, "is_success"), jsonf::member(reply, "data"),
                                          jsonf::textAt(reply, "message"));
    }
    onRequestCallback();
}

void FeedbackClient::onObtainFeedbackStateOk(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    if (readObject(response, &reply)) {
        // A success must carry its state as a number: without it nothing is known.
        int state = -1;
        // The number is read only after a true is_success. A success with data 2 reports (true,
        // 2); a success without data reports (false, -1).
        const bool ok = jsonf::boolAt(reply, "is_success") && jsonf::readInt(reply, "data", &state);
        if (FeedbackUIDesign* ui = getFeedbackUI())
            ui->onObtainFeedbackStateOk(ok, ok ? state : -1, jsonf::textAt(reply, "message"));
    }
    onRequestCallback();
}

HttpParams FeedbackClientParaGettor::initFeedbackParas(GameData* data) {
    paras_.clear();
    GameConfig* config = data ? data->getGameConfig() : nullptr;
    const int uid = data ? data->getUserId() : 0;
    // A negative or absent user id becomes 0, which sendRequest refuses to send for.
    paras_["uid"] = std::to_string(uid < 0 ? 0 : uid);
    char hard[kJniIdBufferSize] = {};
    if (data) data->getHardId(hard);
    paras_["wifiID"] = cutId(hard);
    paras_["imeiID"] = hostId(&JniUtils_getImei);
    paras_["systemID"] = hostId(&JniUtils_getSystemId);
    paras_["gameid"] = std::to_string(config ? config->getGameId() : 0);
    // The session carries no channel number of its own.
    paras_["channelID"] = "0";
    paras_["key"] = zq::keys::getKeyText(zq::keys::kFeedbackKey);
    int major = 0, minor = 0, build = 0;
    if (config) config->getGameVersion(major, minor, build);
    char version[40];
    // Three ints take at most 11 characters each, so with two dots and the terminator 36 of the 40
    // bytes are used.
    std::snprintf(version, sizeof version, "%d.%d.%d", major, minor, build);
    paras_["gamever"] = version;
    paras_["sysver"] = std::to_string(HallCore::sharedHallCore()->getSysVer());
    paras_["system"] = JniUtils_isSimulator() ? "Simulator" : "Android";
    const char* brand = JniUtils_getPhoneBrand();
    const char* model = JniUtils_getPhoneModel();
    const char* channel = JniUtils_getClientChannelId();
    // A string must not be built from a null pointer, so a missing host value becomes empty text.
    paras_["brand"] = brand ? brand : "";
    paras_["model"] = model ? model : "";
    paras_["channelid"] = channel ? channel : "";
    return paras_;
}

FeedbackClient* FeedbackProxy::createFeedbackClient(FeedbackUIDesign* ui) {
    auto* client = new FeedbackClient();
    client->setUIDelegate(ui);
    return client;
}

FeedbackClient* FeedbackProxy::prepareClient(FeedbackUIDesign* ui, const HttpParams& extra) {
    FeedbackClient* client = createFeedbackClient(ui);
    FeedbackClientParaGettor gettor;
    HttpParams params = gettor.initFeedbackParas(GameData::sharedGameData());
    // The extra entries overwrite the session's and must be merged before setClientParas, which
    // derives the digests from the merged ids, uid and key.
    for (const auto& entry : extra) params[entry.first] = entry.second;
    client->setClientParas(params);
    return client;
}

FeedbackUI* FeedbackProxy::createFeedbackUI(FeedbackClientDesign* client, int touchPriority) {
    auto* ui = new FeedbackUI();
    // Both links are set before init, because init already fills the list and needs the client for
    // that and for the user's file name.
    if (client) client->setUIDelegate(ui);
    ui->setClientDelegate(client);
    if (!ui->init(touchPriority)) {
        // The panel has not been autoreleased yet, so it is deleted directly, after the client's
        // pointer to it is cleared.
        ui->reset();
        delete ui;
        return nullptr;
    }
    ui->autorelease();
    return ui;
}

void FeedbackProxy::releaseFeedbackClient(FeedbackClientDesign* client) {
    if (client) client->autoreleaseSelf();
}

void FeedbackProxy::releaseFeedbackUI(FeedbackUI* ui) {
    // Only cuts the link to the client; the panel's memory follows its reference count.
    if (ui) ui->reset();
}
