/*
 * Fetches the description of a start-up picture, then the picture itself, and tells whether that
 * picture can be used now. init sends the request and takes up the stored description; a usable
 * reply is written to disk and, when the stored picture does not match its MD5, starts the picture
 * download. The picture is stored as received and hashed whenever it is asked about, so a damaged
 * file counts as none. The queries answer from m_splash, while m_imageSign belongs to the picture
 * request sent last.
 */
#include "hall_ui/Splash.h"

#include <cctype>
#include <ctime>

#include "core/Charset.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/JsonFields.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/http/HttpClient.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"

Splash* Splash::s_Instance = nullptr;

namespace {

std::string bodyOf(eng::HttpResponse* response) {
    const std::vector<char>* data = response->getResponseData();
    return std::string(data->begin(), data->end());
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

Splash* Splash::getInstance() {
    if (!s_Instance) s_Instance = new Splash();
    return s_Instance;
}

// After this, getInstance makes a fresh object without a valid record, so init has to run on it
// again.
void Splash::purge() {
    if (s_Instance) s_Instance->release();
    s_Instance = nullptr;
}

void Splash::init() {
    requestSplash();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    bool ok = false;
    const std::string stored = files->getFileData(files->getWritablePath() + kDescriptionFile, &ok);
    MySplash record;
    if (ok && parseSplash(record, stored)) {
        m_splash = record;
        m_splash.valid = true;
    }
}

void Splash::requestSplash() {
    std::string base = zq::keys::getSetting(zq::keys::kStaticServer);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string url =
        base + "/static/splash/" + GameData::sharedGameData()->getGameConfig()->getAppName() + "/splash.json";
    eng::HttpClient::getInstance()->sendGet(url, "requestSplash", this,
                                            httpresponse_selector(Splash::onSplashCompleted));
}

void Splash::onSplashCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->isSucceed()) return;
    const std::string body = bodyOf(response);
    MySplash record;
    if (!parseSplash(record, body)) {
        eng::logDebug("splash: the description is not usable; the stored one is kept");
        return;
    }
    // A reply with the id already held leaves the record in memory as it is. Its text is still
    // written below, so the next init reads it.
    if (!m_splash.valid || m_splash.id != record.id) {
        m_splash = record;
        m_splash.valid = true;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files->writeFileAtomically(files->getWritablePath() + kDescriptionFile, body)) return;
    if (!checkSplashImage()) requestSplashImage(m_splash.link);
}

void Splash::requestSplashImage(const std::string& link) {
    // m_splash may change before the reply comes, so the sign is fixed at the request; it names
    // the file the bytes go to.
    m_imageSign = m_splash.sign;
    eng::HttpClient::getInstance()->sendGet(link, "requestSplashImage", this,
                                            httpresponse_selector(Splash::onSplashImageCompleted));
}

void Splash::onSplashImageCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response || !response->isSucceed()) return;
    const std::string path = picturePath(m_imageSign);
    if (path.empty()) return;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->createDirectory(path.substr(0, path.rfind('/')));
    if (!files->writeFileAtomically(path, bodyOf(response))) eng::logDebug("splash: the picture could not be stored");
}

bool Splash::parseSplash(MySplash& record, const std::string& text) {
    const Json::Value root = SimpleFileOperator::loadJsonFromString(text);
    if (!root.isObject()) return false;
    std::string sign = jsonf::textAt(root, "sign");
    if (!isMD5HexText(sign)) return false;
    // Compared with the lower-case MD5 of the picture.
    for (char& c : sign) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    MySplash parsed;
    parsed.delay = kDefaultDelay;
    if (jsonf::has(root, "delay")) parsed.delay = jsonf::intAt(root, "delay");
    parsed.id = jsonf::intAt(root, "id");
    parsed.name = jsonf::textAt(root, "name");
    parsed.startTime = jsonf::intAt(root, "startTime");
    parsed.endTime = jsonf::intAt(root, "endTime");
    parsed.link = jsonf::textAt(root, "link");
    parsed.sign = sign;
    // Validity is the caller's decision: the flag is carried over, and init and onSplashCompleted
    // set it after a successful parse.
    parsed.valid = record.valid;
    record = parsed;
    return true;
}

std::string Splash::picturePath(const std::string& sign) {
    if (!isMD5HexText(sign)) return "";
    const std::string common = JniUtils_getCommonFilePath();
    if (common.empty()) return "";
    return withSlash(common) + kPictureFolder + sign;
}

bool Splash::checkSplashImage() const {
    if (!m_splash.valid) return false;
    const std::string path = picturePath(m_splash.sign);
    if (path.empty()) return false;
    bool ok = false;
    // Reads and hashes the whole file on each call. isAvaiable and getSplashImageAbsolutePath both
    // come through here, so neither suits per-frame code.
    const std::string data = eng::FileUtils::getInstance()->getFileData(path, &ok);
    return ok && QemMD5Hex(data) == m_splash.sign;
}

bool Splash::isAvaiable() const {
    if (!checkSplashImage()) return false;
    const long long now = static_cast<long long>(std::time(nullptr));
    // Both ends count: with startTime 100 and endTime 200, the seconds 100 and 200 pass and 201
    // does not.
    return m_splash.startTime <= now && now <= m_splash.endTime;
}

std::string Splash::getSplashImageAbsolutePath() const { return checkSplashImage() ? picturePath(m_splash.sign) : ""; }
