/*
 * Runs the update dialog: it builds the screen, picks a package, downloads it, checks its MD5 and
 * hands it to the host to install. A click leads to startDownLoad, which fetches the MD5 list if
 * needed and lets a worker probe the possible addresses; a second worker then downloads the first
 * one found. Both workers report back on the main thread, where downloadSuccess, patch or
 * downloadError go on. A failed patch falls back to a full package and a failed recommender
 * package to the official one, each time through startDownLoad(true). The two flags
 * m_bFullApkDownload and m_bOfficialApk record how far that has gone.
 */
#include "hall_ui/UpdateLayer.h"

#include <json/json.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/AudioEngine.h"
#include "core/Charset.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/JniUtils.h"
#include "core/NumberLabel.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Scale9Sprite.h"
#include "network/Qem.h"

namespace {

// Each kind of download has its own temporary file, so the bytes of one kind are not taken for
// those of another after a fallback.
constexpr const char* kPatchTemp = ".gamedownload_patch.tem";
constexpr const char* kRecommenderTemp = ".gamedownload_recom.tem";
constexpr const char* kOfficialTemp = ".gamedownload_offic.tem";
constexpr std::size_t kLineBytes = 90;

const char* appName() {
    const char* name = GameData::sharedGameData()->getGameConfig()->getAppName();
    return name ? name : "";
}

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

eng::Sprite* frame(const char* name) { return eng::Sprite::createWithSpriteFrameName(name); }

eng::Label* label(const std::string& text, float size, const eng::Color3B& colour) {
    eng::Label* l = eng::Label::create(text, "Arial", size);
    l->setColor(colour);
    return l;
}

void removeFile(const std::string& path) { eng::FileUtils::getInstance()->removeFile(path); }

}  // namespace

// These values are static, so they are shared by all dialogs: constructing a new one overwrites
// what an earlier one would still read.
std::string CUpdateLayer::m_strServerURL;
std::string CUpdateLayer::m_strGameServerVersion;
std::string CUpdateLayer::m_strDownDestPath;
std::string CUpdateLayer::m_strDownloadApkPath;
bool CUpdateLayer::m_bFullApkDownload = false;
bool CUpdateLayer::m_bOfficialApk = false;
int CUpdateLayer::m_nDownloadMode = 0;

// Guards m_dPercent and m_bStop, which the download worker and the main thread both use. The
// function-local static is made once, on first use, even when two threads come at the same time.
std::mutex& CUpdateLayer::mutex() {
    static std::mutex m;
    return m;
}

CUpdateLayer* CUpdateLayer::create(const char* serverUrl, const char* serverVersion, int updateWay, bool skippable,
                                   const char* description) {
    auto* layer = new CUpdateLayer(serverUrl, serverVersion, updateWay, skippable, description);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

CUpdateLayer::CUpdateLayer(const char* serverUrl, const char* serverVersion, int updateWay, bool skippable,
                           const char* description)
    : m_bSkippable(skippable), m_strDescription(description ? description : "") {
    m_strServerURL = serverUrl ? serverUrl : "";
    m_strGameServerVersion = serverVersion ? serverVersion : "";
    m_strDownDestPath.clear();
    m_strDownloadApkPath.clear();
    // Way 2 asks for a full package, way 3 for the official full package; any other value leaves
    // both flags false, so a patch is tried first.
    m_bFullApkDownload = updateWay == 2 || updateWay == 3;
    m_bOfficialApk = updateWay == 3;
    // The kind of an earlier download is read back here; init drops it again when its temporary
    // file is gone.
    m_nDownloadMode = eng::UserDefault::getInstance()->getIntegerForKey(kDownloadTypeKey, 0);
}

// The pointer is normally null by now: a running download holds a reference to the dialog, and its
// report deletes the downloader before giving that reference back.
CUpdateLayer::~CUpdateLayer() { delete m_pDownloader; }

// ---- files and URLs ----

void CUpdateLayer::getDownloadDestPath(std::string& out) {
    const char* common = JniUtils_getCommonFilePath();
    const char* package = JniUtils_getPackageName();
    out = std::string(common ? common : "") + (package ? package : "") + "/";
}

void CUpdateLayer::cleanupDownloadPath(bool withOldPackage) {
    // Without the host's folder there is no download folder to clean.
    const char* common = JniUtils_getCommonFilePath();
    if (!common || !*common) return;
    std::string folder;
    getDownloadDestPath(folder);
    removeFile(folder + "download.apk");
    removeFile(folder + "download.patch");
    // The copy of the installed package is needed only as the base of a patch, so onPackageProbed
    // keeps it for a patch and drops it for a full package. The temporary files are not touched
    // here.
    if (withOldPackage) removeFile(folder + "oldpackage.apk");
}

std::string CUpdateLayer::GetCurrentDownloadFileName() {
    switch (m_nDownloadMode) {
    case kModePatch: return kPatchTemp;
    case kModeRecommender: return kRecommenderTemp;
    case kModeOfficial: return kOfficialTemp;
    default: return "";
    }
}

bool CUpdateLayer::isFileExist(const std::string& path) { return eng::FileUtils::getInstance()->isFileExist(path); }

bool CUpdateLayer::isWebFileExist(std::string url, double& length) {
    if (url.empty()) return false;
    length = CurlDown::GetDownloadFileLength(url);
    // A length of -1 becomes -0.5 and is cut to 0, so it counts as not found, as does 0; from 1
    // byte on the file counts as there. The length is passed on for the storage check.
    return static_cast<long long>(length + 0.5) > 0;
}

bool CUpdateLayer::checkMD5(const std::string& path, const std::string& digest) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty digest, which getMD5String gives for a missing key, fails the check, so a package
    // the list does not name is refused. The texts are compared exactly, letter case included.
    return !digest.empty() && QemMD5Hex(bytes) == digest;
}

std::string CUpdateLayer::getMD5String(const std::string& list, const std::string& key) {
    // The list is a JSON object with package file names as keys and digests as values. A text that
    // is no object, a missing key and a value that is no string all give the empty digest.
    const Json::Value doc = SimpleFileOperator::loadJsonFromString(list);
    if (!doc.isObject() || !doc.isMember(key) || !doc[key].isString()) return "";
    return doc[key].asString();
}

bool CUpdateLayer::checkMD5WithKey(const std::string& path, const std::string& key) const {
    return checkMD5(path, getMD5String(m_strMD5List, key));
}

// For an app name of abc and the recommender number 12 the keys are abc_12.apk and, for the
// official package, abc.apk. They must agree with the file names at the end of the full package
// addresses.
std::string CUpdateLayer::recommenderKey() { return formatText("%s_%d.apk", {appName(), JniUtils_getRecommenderID()}); }
std::string CUpdateLayer::officialKey() { return formatText("%s.apk", {appName()}); }

std::string CUpdateLayer::patchUrl() const {
    int major = 0, minor = 0, build = 0;
    JniUtils_getVersionInfo(major, minor, build);
    // A patch fits just one installed version, so that version is part of the path. With app abc,
    // server version 2_0_0, host version 1.9.3 and recommender 12 the server address is followed
    // by abc/2_0_0/1_9_3/diff_abc_12.apk. The server address has to bring its own closing slash.
    return formatText("%s%s/%s/%d_%d_%d/diff_%s_%d.apk", {m_strServerURL, appName(), m_strGameServerVersion, major,
                                                          minor, build, appName(), JniUtils_getRecommenderID()});
}

std::string CUpdateLayer::recommenderUrl() const {
    // Without a usable server version the version folder is left out: abc/full/abc_12.apk instead
    // of abc/2_0_0/full/abc_12.apk. officialUrl makes the same choice.
    if (m_bNoVersion)
        return formatText("%s%s/full/%s_%d.apk", {m_strServerURL, appName(), appName(), JniUtils_getRecommenderID()});
    return formatText("%s%s/%s/full/%s_%d.apk",
                      {m_strServerURL, appName(), m_strGameServerVersion, appName(), JniUtils_getRecommenderID()});
}

std::string CUpdateLayer::officialUrl() const {
    if (m_bNoVersion) return formatText("%s%s/full/%s.apk", {m_strServerURL, appName(), appName()});
    return formatText("%s%s/%s/full/%s.apk", {m_strServerURL, appName(), m_strGameServerVersion, appName()});
}

std::string CUpdateLayer::md5ListUrl() const {
    return formatText("%s%s/%s/full/%s_%d.txt",
                      {m_strServerURL, appName(), m_strGameServerVersion, appName(), JniUtils_getRecommenderID()});
}

// ---- the screen ----

bool CUpdateLayer::init() {
    // Without a server address no download could be formed, so init fails and create returns null.
    if (m_strServerURL.empty()) return false;
    // A patch address needs a real target version. An empty one or 0_0_0 therefore forces a full
    // package and the addresses without a version folder.
    if (m_strGameServerVersion.empty() || m_strGameServerVersion == "0_0_0") {
        m_bFullApkDownload = true;
        m_bNoVersion = true;
    }
    if (!initWithColor(eng::Color4B(0, 0, 0, 77))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"h_info_dialog.plist", "base_all.plist", "update.plist", "update_number.plist"})
        frames->addSpriteFramesWithFile(sheet);

    const eng::Point c = visible_area::center();
    eng::Sprite* bg = frame("h_titledialog_bg.png");
    // The empty sprite stands in for a missing picture, because the positions of the title, the
    // box, the buttons and the bar are all worked out from this one.
    if (!bg) bg = eng::Sprite::create();
    bg->setPosition(c.x, c.y + 20);
    addChild(bg);
    const float bgTop = bg->getPositionY() + bg->getContentSize().height / 2;
    eng::Label* title = label(StringUtils::getStringById("HLS_UPDATE_TITLE"), 42, eng::Color3B(233, 209, 132));
    title->setPosition(bg->getPositionX(), bgTop - title->getContentSize().height / 2 - 25);
    addChild(title, 1);

    eng::Sprite* waiting = frame("update_waitting.png");
    // The box is sized after the waiting picture even when the description is shown instead.
    // Without that picture 400 by 60 is used, which makes the box 400 by 112.
    const eng::Size waitSize = waiting ? waiting->getContentSize() : eng::Size(400, 60);
    eng::Scale9Sprite* box = eng::Scale9Sprite::createWithSpriteFrameName("all_box.png");
    const eng::Size boxSize(waitSize.width, waitSize.height + 52);
    eng::Point boxAt(bg->getPositionX(), bgTop - 120);
    if (box) {
        box->setPreferredSize(boxSize);
        box->setAnchorPoint(eng::Point(0.5f, 1));
        box->setPosition(boxAt);
        addChild(box, 1);
    }
    if (m_strDescription.empty()) {
        if (waiting) {
            waiting->setAnchorPoint(eng::Point(0.5f, 0));
            waiting->setPosition(boxAt.x + 8, boxAt.y - boxSize.height);
            addChild(waiting, 2);
            m_pWaiting = waiting;
        }
    } else {
        eng::Label* heading =
            label(StringUtils::getStringById("HLS_UPDATE_CONTENT_TITLE"), 26, eng::Color3B(92, 59, 26));
        heading->setAnchorPoint(eng::Point(0, 1));
        heading->setPosition(boxAt.x - boxSize.width / 2 + 60, boxAt.y - 20);
        addChild(heading, 2);
        // Up to four lines, each cut to 90 bytes on a character boundary.
        std::size_t start = 0;
        // For the text ab, a line break and cd, the first round finds the break at 2 and moves
        // start to 4; the second finds none, takes cd and stops. The break must be the two bytes
        // CR LF, as a lone LF stays inside its line. A start equal to the size is still allowed,
        // so a closing break gives one empty line.
        for (int i = 0; i < 4 && start <= m_strDescription.size(); ++i) {
            std::size_t end = m_strDescription.find("\r\n", start);
            const std::string line =
                m_strDescription.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::size_t keep = MyCharset::utf8CutLength(line.data(), line.size(), kLineBytes);
            m_pLines[i] = label(line.substr(0, keep), 25, eng::Color3B(167, 113, 23));
            m_pLines[i]->setAnchorPoint(eng::Point(0, 1));
            m_pLines[i]->setPosition(heading->getPositionX(), heading->getPositionY() - 38 - 38 * i);
            addChild(m_pLines[i], 2);
            if (end == std::string::npos) break;
            start = end + 2;
        }
    }

    auto button = [&](const char* normal, const char* pressed, const char* textId, const eng::Color3B& colour,
                      eng::SEL_MenuHandler action, int tag, const eng::Point& at) {
        eng::MenuItemImage* item = eng::MenuItemImage::createWithFrames(normal, pressed, "", this, action);
        // A button whose pictures cannot be loaded comes back null and is left out of the menu, so
        // code that looks one up by its tag has to allow for null.
        if (!item) return static_cast<eng::MenuItem*>(nullptr);
        if (textId) {
            eng::Label* caption = label(StringUtils::getStringById(textId), 32, colour);
            caption->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
            item->addChild(caption, 1);
        }
        item->setPosition(at);
        item->setTag(tag);
        return static_cast<eng::MenuItem*>(item);
    };
    const eng::Point b = bg->getPosition();
    std::vector<eng::MenuItem*> items;
    for (eng::MenuItem* item :
         {button("update_btn_cancel.png", "update_btn_cancelpress.png",
                 m_bSkippable ? "HLS_UPDATE_TITLE_UPDATENEXTTIME" : "HLS_UPDATE_TITLE_UPDATECANCEL",
                 eng::Color3B(251, 241, 201), menu_selector(CUpdateLayer::onDownloadCancelClicked), kTagCancel,
                 eng::Point(b.x - 200, b.y - 170)),
          button("update_btn_update.png", "update_btn_updatepress.png", "HLS_UPDATE_TITLE_UPDATE",
                 eng::Color3B(248, 255, 224), menu_selector(CUpdateLayer::onDownloadClicked), kTagUpdate,
                 eng::Point(b.x + 200, b.y - 170)),
          button("update_btn_quit.png", "update_btn_quitpress.png", nullptr, eng::Color3B(255, 255, 255),
                 menu_selector(CUpdateLayer::onDownloadQuitClicked), kTagQuit, eng::Point(b.x + 280, b.y - 210))})
        if (item) items.push_back(item);
    eng::Menu* menu = eng::Menu::createWithItems(items);
    menu->setPosition(0, 0);
    // One step more urgent than the dialog, so the buttons get a touch before the layer does. The
    // tag 100 given below is how onDownloadClicked finds this menu again.
    menu->setTouchPriority(kTouchPriority - 1);
    addChild(menu, 3, 100);
    // Quit stays hidden until a download starts; it then takes the place of the other two buttons.
    if (eng::Node* quit = menu->getChildByTag(kTagQuit)) quit->setVisible(false);

    m_pProgressBg = frame("update_processbg.png");
    if (!m_pProgressBg) m_pProgressBg = eng::Sprite::create();
    m_pProgressBg->setPosition(b.x, b.y - 130);
    m_pProgressBg->setVisible(false);
    addChild(m_pProgressBg, 1);
    const eng::Point pbg = m_pProgressBg->getPosition();
    const eng::Size pbgSize = m_pProgressBg->getContentSize();
    if (eng::Sprite* bar = frame("update_download_process.png")) {
        m_pProgress = eng::ProgressTimer::create(bar);
        m_pProgress->setType(eng::ProgressTimerType::Bar);
        // With the midpoint at the left edge and a change in width only, the bar grows from left
        // to right.
        m_pProgress->setMidpoint(eng::Point(0, 0.5f));
        m_pProgress->setBarChangeRate(eng::Point(1, 0));
        m_pProgress->setPercentage(0);
        m_pProgress->setPosition(pbg);
        m_pProgress->setVisible(false);
        addChild(m_pProgress, 2);
    }
    m_pPatchBar = frame("update_patch_process.png");
    auto place = [&](eng::Sprite* s, const eng::Point& anchor, const eng::Point& at, int z) {
        if (!s) return;
        s->setAnchorPoint(anchor);
        s->setPosition(at);
        s->setVisible(false);
        addChild(s, z);
    };
    place(m_pPatchBar, eng::Point(0.5f, 0.5f), pbg, 2);
    const eng::Point labelAt(pbg.x - pbgSize.width / 2 + 35, pbg.y);
    m_pPreparing = frame("update_predownload.png");
    m_pDownloading = frame("update_downloading.png");
    m_pInstalling = frame("update_settingup.png");
    for (eng::Sprite* s : {m_pPreparing, m_pDownloading, m_pInstalling}) place(s, eng::Point(0, 0.5f), labelAt, 3);
    m_pPercentSign = frame("update_percent.png");
    place(m_pPercentSign, eng::Point(1, 0.5f), eng::Point(pbg.x + pbgSize.width / 2 - 35, pbg.y), 2);
    m_pPercentNumber = NumberLabel::create("update_number.plist", "update_number.png", "update_number_");
    if (m_pPercentNumber) {
        const float signWidth = m_pPercentSign ? m_pPercentSign->getContentSize().width : 0;
        m_pPercentNumber->setAnchorPoint(eng::Point(1, 0.5f));
        // The number ends just left of the percent sign, so it grows to the left as digits are
        // added. With the bar's right edge at 500 and a sign 30 wide, the sign ends at 465 and the
        // number at 430.
        m_pPercentNumber->setPosition(pbg.x + pbgSize.width / 2 - 35 - signWidth - 5, pbg.y);
        m_pPercentNumber->setVisible(false);
        addChild(m_pPercentNumber, 2);
    }
    if (eng::Sprite* alert = frame("update_alerticon.png")) {
        alert->setAnchorPoint(eng::Point(1, 0.5f));
        alert->setPosition(b.x - 305, b.y - 210);
        alert->setVisible(false);
        addChild(alert, 2, kTagAlertIcon);
    }

    getDownloadDestPath(m_strDownDestPath);
    // A remembered kind is only worth keeping while its temporary file exists. Otherwise both the
    // member and the setting are cleared, so that startDownLoad does not force a full package
    // because of it.
    if (!isFileExist(m_strDownDestPath + GetCurrentDownloadFileName())) {
        m_nDownloadMode = kModeNone;
        setDownloadType(kModeNone);
    }
    return true;
}

int CUpdateLayer::getDescriptionLineCount() const {
    int n = 0;
    for (eng::Label* l : m_pLines) n += l ? 1 : 0;
    return n;
}

// The three status methods each set all seven progress parts, so they can follow one another in
// any order and leave nothing over from the last state. The parts may be null when a picture is
// missing. The still patch bar serves both preparing and installing, where no percentage is known.
void CUpdateLayer::startPreDownloadStatus() {
    if (m_pProgress) m_pProgress->setVisible(false);
    if (m_pPercentSign) m_pPercentSign->setVisible(false);
    if (m_pPercentNumber) m_pPercentNumber->setVisible(false);
    if (m_pPatchBar) m_pPatchBar->setVisible(true);
    if (m_pPreparing) m_pPreparing->setVisible(true);
    if (m_pDownloading) m_pDownloading->setVisible(false);
    if (m_pInstalling) m_pInstalling->setVisible(false);
}

void CUpdateLayer::startDownloadStatus() {
    // startDownLoad sets the percentage to 0 before it calls this, so a second download does not
    // open with the figure of the first.
    const double percent = getPercent();
    if (m_pProgress) {
        m_pProgress->setPercentage(static_cast<float>(percent));
        m_pProgress->setVisible(true);
    }
    if (m_pPercentSign) m_pPercentSign->setVisible(true);
    if (m_pPercentNumber) {
        m_pPercentNumber->setNumber(static_cast<int>(percent));
        m_pPercentNumber->setVisible(true);
    }
    if (m_pPatchBar) m_pPatchBar->setVisible(false);
    if (m_pPreparing) m_pPreparing->setVisible(false);
    if (m_pDownloading) m_pDownloading->setVisible(true);
    if (m_pInstalling) m_pInstalling->setVisible(false);
}

void CUpdateLayer::startPatchStatus() {
    if (m_pProgress) m_pProgress->setVisible(false);
    if (m_pPercentSign) m_pPercentSign->setVisible(false);
    if (m_pPercentNumber) m_pPercentNumber->setVisible(false);
    if (m_pPatchBar) m_pPatchBar->setVisible(true);
    if (m_pPreparing) m_pPreparing->setVisible(false);
    if (m_pDownloading) m_pDownloading->setVisible(false);
    if (m_pInstalling) m_pInstalling->setVisible(true);
}

void CUpdateLayer::showAlertInfo(const char* text, float seconds) {
    if (!text || !*text) return;
    eng::Node* icon = getChildByTag(kTagAlertIcon);
    if (icon) icon->setVisible(true);
    eng::Label* alert = eng::Label::create(text, "Arial", 28, eng::Size(500, 50), eng::TextHAlignment::Left,
                                           eng::TextVAlignment::Center);
    alert->setColor(eng::Color3B(177, 61, 6));
    // The text takes its place from the icon, so without the icon it is not added to the dialog.
    if (icon) {
        alert->setAnchorPoint(eng::Point(0, 0.5f));
        alert->setPosition(icon->getPositionX() + 5, icon->getPositionY());
        addChild(alert, 2, kTagAlertText);
    }
    scheduleOnce(schedule_selector(CUpdateLayer::hideAlertInfo), seconds);
}

void CUpdateLayer::hideAlertInfo(float) {
    if (eng::Node* icon = getChildByTag(kTagAlertIcon)) icon->setVisible(false);
    if (eng::Node* alert = getChildByTag(kTagAlertText)) alert->removeFromParentAndCleanup(true);
}

void CUpdateLayer::updateFailed(int code) {
    static const char* kTexts[] = {nullptr,
                                   "HLS_UPDATE_ERRORCONTENT_STORAGELIMITED",
                                   "HLS_UPDATE_ERRORCONTENT_DOWNLOADFILENOTFOUND",
                                   "HLS_UPDATE_ERRORCONTENT_OFFICIALAPKERROR",
                                   "HLS_UPDATE_ERRORCONTENT_PATCHRENAMEERROR",
                                   "HLS_UPDATE_ERRORCONTENT_PATCHFAILED",
                                   "HLS_UPDATE_ERRORCONTENT_RECOMMENDERAPKERROR"};
    // A code outside 1 to 6, such as 0 or 7, gets the general text and never indexes the table.
    const char* id = code >= 1 && code <= 6 ? kTexts[code] : "HLS_UPDATE_ERRORCONTENT_UNKNOWN";
    const char* text = StringUtils::getStringById(id);
    // Codes 1 to 3 are final and go to the listener with their text. The others only show an alert
    // for five seconds, and the callers then go on with the next kind of package.
    if (code >= 1 && code <= 3) {
        if (m_pListener) m_pListener->OnCloseLayerWithError(text);
    } else {
        showAlertInfo(text, 5);
    }
}

// ---- buttons ----

void CUpdateLayer::onDownloadClicked(eng::Ref*) {
    press();
    if (eng::Node* menu = getChildByTag(100)) {
        if (eng::Node* n = menu->getChildByTag(kTagCancel)) n->setVisible(false);
        if (eng::Node* n = menu->getChildByTag(kTagUpdate)) n->setVisible(false);
        if (eng::Node* n = menu->getChildByTag(kTagQuit)) n->setVisible(true);
    }
    if (m_pProgressBg) m_pProgressBg->setVisible(true);
    showAlertInfo(StringUtils::getStringById("HLS_UPDATE_START_DOWNLOAD"), 3);
    // The download starts from the scheduler and not inside the click handler, so the button and
    // its menu are finished with the touch first.
    scheduleOnce(schedule_selector(CUpdateLayer::downloadStart), 0);
}

void CUpdateLayer::onDownloadCancelClicked(eng::Ref*) {
    {
        // The worker reads the flag in onProgress, hence the lock. It is held only for this one
        // assignment and not during the calls to the listener below.
        std::lock_guard<std::mutex> lock(mutex());
        m_bStop = true;
    }
    press();
    // An update that cannot be skipped leaves no way into the game: cancelling it quits. A
    // skippable one records the choice in the settings and closes the dialog.
    if (!m_bSkippable) return onQuitGame();
    eng::UserDefault::getInstance()->setIntegerForKey(kRemindUpdateKey, 0);
    eng::UserDefault::getInstance()->flush();
    CloseLoginLayer();
}

void CUpdateLayer::onDownloadQuitClicked(eng::Ref*) {
    press();
    onQuitGame();
}

void CUpdateLayer::CloseLoginLayer() {
    if (m_pListener) m_pListener->OnCloseUpdateLayer();
}

void CUpdateLayer::onQuitGame() {
    if (m_pListener) m_pListener->OnQuitGame();
}

void CUpdateLayer::downloadStart(float) { startDownLoad(false); }

void CUpdateLayer::setDownloadType(int type) {
    eng::UserDefault::getInstance()->setIntegerForKey(kDownloadTypeKey, type);
    eng::UserDefault::getInstance()->flush();
}

bool CUpdateLayer::installIfValid(const std::string& path, bool recommenderKeyFirst, bool officialToo) {
    // The flags say which digests may vouch for the file: a package left from an earlier run is
    // accepted with either, a fresh download only with that of its own kind. The host is not
    // called unless a digest matches, and the result is true only when the host call succeeds as
    // well.
    const bool valid = (recommenderKeyFirst && checkMD5WithKey(path, recommenderKey())) ||
                       (officialToo && checkMD5WithKey(path, officialKey()));
    return valid && JniUtils_initallApk(path.c_str());
}

// ---- choosing and starting a download ----

void CUpdateLayer::startDownLoad(bool restart) {
    // downloadSuccess and downloadError clear this setting, so a full kind still stored here
    // belongs to a download that did not reach its end. It is taken up as a full package again
    // instead of going back to a patch.
    const int stored = eng::UserDefault::getInstance()->getIntegerForKey(kDownloadTypeKey, 0);
    if (stored == kModeRecommender) m_bFullApkDownload = true;
    if (stored == kModeOfficial) m_bFullApkDownload = m_bOfficialApk = true;
    const std::string apk = m_strDownDestPath + "download.apk";
    const std::string old = m_strDownDestPath + "oldpackage.apk";
    // Only the first call, from the button, looks at files left on disk and prepares the patch
    // base. Later calls pass true, because the list reply or the failed attempt has already dealt
    // with those files.
    if (!restart) {
        if (isFileExist(apk)) {
            // A package left on disk cannot be judged without the list, so the work stops here;
            // onMD5FileDownloadCompleted makes the same check when the list has come.
            if (m_strMD5List.empty()) return requestMD5();
            if (installIfValid(apk, true, true)) return CloseLoginLayer();
            removeFile(apk);
            if (!m_bFullApkDownload && !m_bOfficialApk) {
                CurlDown::createDirectory(m_strDownDestPath.c_str());
                if (!JniUtils_onCopyOldPackage(old.c_str())) m_bFullApkDownload = true;
            }
        } else if (!m_bFullApkDownload && !m_bOfficialApk) {
            CurlDown::createDirectory(m_strDownDestPath.c_str());
            // The patch is applied to this copy of the installed package, so it has to exist
            // before a patch is chosen. If the copy fails, the full package is the only way left
            // and the call goes on with it.
            if (JniUtils_onCopyOldPackage(old.c_str())) return requestMD5();
            m_bFullApkDownload = true;
            if (m_pListener) m_pListener->LoadUpdateLayerFinished();
        }
    }
    // Every package is checked against the published list before the host
    // gets it: fetch the list first when there is none yet. Without a list
    // no package could be installed, so none is fetched.
    if (m_strMD5List.empty() && !m_bMD5Requested) return requestMD5();
    // Ends the round trip when the list could not be had: the reply handler calls
    // startDownLoad(true), the list is still empty, but m_bMD5Requested is set, so it is not asked
    // for again and the update fails here.
    if (!hasDigests()) return updateFailed(kUpdateFileNotFound);

    {
        // updateUI sets the stop flag when it sees 100. Both values must be reset before another
        // attempt, or updateUI would end at once on the old percentage and onProgress would stop
        // the new downloader at its first report.
        std::lock_guard<std::mutex> lock(mutex());
        m_dPercent = 0;
        m_bStop = false;
    }
    startDownloadStatus();
    schedule(schedule_selector(CUpdateLayer::updateUI));
    m_strDownloadApkPath.clear();
    // The kinds in their order of preference, probed on the worker.
    std::vector<Candidate> candidates;
    // With neither flag set the order is patch, recommender, official; with the full flag alone it
    // is recommender, official; with the official flag only the official package remains.
    if (!m_bFullApkDownload && !m_bOfficialApk) candidates.push_back({kModePatch, patchUrl()});
    if (!m_bOfficialApk) candidates.push_back({kModeRecommender, recommenderUrl()});
    candidates.push_back({kModeOfficial, officialUrl()});
    probeStart(std::move(candidates));
}

bool CUpdateLayer::hasDigests() const {
    const Json::Value doc = SimpleFileOperator::loadJsonFromString(m_strMD5List);
    return doc.isObject() && !doc.empty();
}

void CUpdateLayer::probeStart(std::vector<Candidate> candidates) {
    // One worker at a time: m_bWorker covers both the probing and the download, and a call during
    // either does nothing.
    if (m_pDownloader || m_bWorker) return;
    m_bWorker = true;
    // The worker keeps the dialog alive until its result has been handed over.
    retain();
    // The length request runs off the main thread so that the screen keeps moving. The worker uses
    // its own copies of the addresses and touches no member, so it needs no lock.
    std::thread([this, candidates = std::move(candidates)] {
        Candidate found{kModeNone, ""};
        double length = 0;
        for (const Candidate& c : candidates) {
            if (isWebFileExist(c.url, length)) {
                found = c;
                break;
            }
        }
        // The result goes to the main thread because it changes nodes, timers and settings. The
        // worker flag is cleared first, since threadStart would otherwise refuse to start, and
        // release comes last because it may destroy the dialog.
        eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([this, found, length] {
            m_bWorker = false;
            onPackageProbed(found, length);
            release();
        });
    }).detach();
}

void CUpdateLayer::onPackageProbed(const Candidate& found, double length) {
    // The dialog went while the server was asked: nothing is started.
    if (!isRunning()) return;
    if (found.mode == kModeNone) {
        setDownloadType(kModeNone);
        // No kind is left to try. The cleanup and the closing message follow from the scheduler,
        // through neverFoundPackage.
        m_bFullApkDownload = m_bOfficialApk = true;
        unschedule(schedule_selector(CUpdateLayer::updateUI));
        scheduleOnce(schedule_selector(CUpdateLayer::neverFoundPackage), 0);
        return;
    }
    m_strDownloadApkPath = found.url;
    // The flags follow what was really found, which may be a later choice than the one wanted.
    // They decide which digest downloadSuccess uses and which kind comes next after a failure.
    if (found.mode != kModePatch) m_bFullApkDownload = true;
    if (found.mode == kModeOfficial) m_bOfficialApk = true;
    setDownloadType(found.mode);
    // This must be set before threadStart, which takes the temporary file's name from it.
    m_nDownloadMode = found.mode;
    cleanupDownloadPath(m_bFullApkDownload);
    // The space is measured after the cleanup, so what the old files took up is already free.
    if (isExternalMemoryFull(length)) {
        unschedule(schedule_selector(CUpdateLayer::updateUI));
        return updateFailed(kUpdateStorageLimited);
    }
    threadStart();
}

bool CUpdateLayer::isExternalMemoryFull(double bytes) {
    // Compares in units of 1048576 bytes. A package of 52428800 bytes is 50 units: it is refused
    // when the host reports 49 and accepted at 50. Only the package itself is counted.
    return bytes / 1048576.0 > static_cast<double>(JniUtils_getAvailableExternalMemorySize());
}

void CUpdateLayer::neverFoundPackage(float) {
    cleanupDownloadPath(true);
    updateFailed(kUpdateFileNotFound);
}

// ---- the MD5 list ----

void CUpdateLayer::requestMD5() {
    // Set before the reply is known, so that a failed request counts as made and startDownLoad
    // does not ask over and over.
    m_bMD5Requested = true;
    startPreDownloadStatus();
    eng::HttpRequest* request = new eng::HttpRequest();
    request->setUrl(md5ListUrl());
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setResponseCallback(this, httpresponse_selector(CUpdateLayer::onMD5FileDownloadCompleted));
    request->setTag("requestMD5");
    eng::HttpClient::getInstance()->send(request);
    request->release();
}

void CUpdateLayer::onMD5FileDownloadCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    const std::string apk = m_strDownDestPath + "download.apk";
    const std::string old = m_strDownDestPath + "oldpackage.apk";
    const std::vector<char>* body = response ? response->getResponseData() : nullptr;
    if (!response || !response->isSucceed() || body->empty()) {
        // Without the list neither a package on disk nor a patched one could be checked, so both
        // files go. The call below then ends in the failure message.
        m_bFullApkDownload = true;
        removeFile(apk);
        removeFile(old);
        startDownLoad(true);
    } else {
        m_strMD5List.assign(body->begin(), body->end());
        if (isFileExist(apk)) {
            // The package left from an earlier run gets its check here, now that the digests are
            // known. If it fails it is removed, and the patch base is copied anew unless a full
            // package is wanted already.
            if (installIfValid(apk, true, true)) {
                CloseLoginLayer();
            } else {
                removeFile(apk);
                if (!m_bFullApkDownload && !JniUtils_onCopyOldPackage(old.c_str())) m_bFullApkDownload = true;
                startDownLoad(true);
            }
        } else {
            startDownLoad(true);
        }
    }
    if (m_pListener) m_pListener->LoadUpdateLayerFinished();
}

// ---- the worker ----

void CUpdateLayer::threadStart() {
    if (m_pDownloader || m_bWorker) return;
    // The address, the folder and the file name are handed over at construction, so the flags and
    // the mode can change later without affecting this download.
    m_pDownloader = new CurlDown(m_strDownloadApkPath, m_strDownDestPath, GetCurrentDownloadFileName());
    m_pDownloader->setDelegate(this);
    m_bWorker = true;
    // The worker keeps the dialog alive until its report has been handed over.
    retain();
    CurlDown* downloader = m_pDownloader;
    std::thread([downloader] { downloader->downloadControler(); }).detach();
}

double CUpdateLayer::getPercent() const {
    // The mutex is not recursive, so this must not be called by code that already holds it.
    // updateUI therefore reads the percentage first and locks again later.
    std::lock_guard<std::mutex> lock(mutex());
    return m_dPercent;
}

bool CUpdateLayer::isStopRequested() const {
    std::lock_guard<std::mutex> lock(mutex());
    return m_bStop;
}

void CUpdateLayer::onProgress(double percent, void* downloader, std::string) {
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(mutex());
        // Once a stop is asked for the percentage stays as it was, and the downloader is told to
        // stop at its next report. The flag is copied so that the call into the downloader happens
        // outside the lock.
        stop = m_bStop;
        if (!stop) m_dPercent = percent;
    }
    if (stop && downloader) static_cast<CurlDown*>(downloader)->setStopDown();
}

void CUpdateLayer::onSuccess(std::string) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([this] {
        // The order matters: downloadSuccess may start the next attempt at once, and both
        // probeStart and threadStart refuse while a downloader or a worker is recorded. The
        // reference is given back last, as nothing may use the dialog after it.
        delete m_pDownloader;
        m_pDownloader = nullptr;
        m_bWorker = false;
        downloadSuccess(0);
        release();
    });
}

void CUpdateLayer::onError(int) {
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([this] {
        // The timer is stopped before downloadError, which may call startDownLoad and so schedule
        // it afresh for the next kind.
        unschedule(schedule_selector(CUpdateLayer::updateUI));
        delete m_pDownloader;
        m_pDownloader = nullptr;
        m_bWorker = false;
        downloadError(0);
        release();
    });
}

void CUpdateLayer::updateUI(float) {
    const double percent = getPercent();
    if (m_pProgress) m_pProgress->setPercentage(static_cast<float>(percent));
    if (m_pPercentNumber) m_pPercentNumber->setNumber(static_cast<int>(percent));
    // The fraction is cut off, so 99.9 still counts as 99 and the timer runs on until a full 100
    // is reported.
    if (static_cast<int>(percent) >= 100) {
        {
            std::lock_guard<std::mutex> lock(mutex());
            m_bStop = true;
        }
        unschedule(schedule_selector(CUpdateLayer::updateUI));
    }
}

// ---- after the download ----

void CUpdateLayer::downloadSuccess(float) {
    setDownloadType(kModeNone);
    // Clearing the setting above does not touch m_nDownloadMode, so this still names the temporary
    // file of the kind just downloaded.
    const std::string temp = m_strDownDestPath + GetCurrentDownloadFileName();
    const std::string apk = m_strDownDestPath + "download.apk";
    const std::string patchFile = m_strDownDestPath + "download.patch";
    // The targets are removed first so that the renames below do not meet a file from an earlier
    // run.
    removeFile(apk);
    removeFile(patchFile);
    if (m_bFullApkDownload) {
        const bool official = m_bOfficialApk;
        // Only a package that matches its published digest reaches the host.
        if (JniUtils_rename(temp.c_str(), apk.c_str()) && installIfValid(apk, !official, official))
            return CloseLoginLayer();
        removeFile(apk);
        removeFile(temp);
        // A bad official package ends the update. A bad recommender package shows its alert and is
        // followed by the official one.
        if (official) return updateFailed(kUpdateOfficialApkError);
        updateFailed(kUpdateRecommenderApkError);
        m_bOfficialApk = true;
        return startDownLoad(true);
    }
    // The patch itself has no digest in the list: the package it makes is
    // checked before it is installed.
    if (JniUtils_rename(temp.c_str(), patchFile.c_str())) return patch();
    // The patch could not be put in place, so the update goes on with a full package.
    updateFailed(kUpdatePatchRenameError);
    m_bFullApkDownload = true;
    removeFile(patchFile);
    startDownLoad(true);
}

void CUpdateLayer::patch() {
    startPatchStatus();
    // The observer is added before the host is called, so the result cannot be posted unheard. The
    // host makes download.apk out of the old package and the patch.
    eng::NotificationCenter::getInstance()->addObserver(this, notification_selector(CUpdateLayer::onFinishPatch),
                                                        kHallUtilsPatch);
    JniUtils_patch((m_strDownDestPath + "oldpackage.apk").c_str(), (m_strDownDestPath + "download.apk").c_str(),
                   (m_strDownDestPath + "download.patch").c_str());
}

void CUpdateLayer::onFinishPatch(void* object) {
    // Removed at once, so that a later patch registers a single observer and is not answered
    // twice.
    eng::NotificationCenter::getInstance()->removeObserver(this, kHallUtilsPatch);
    auto* result = static_cast<PatchResultInfo*>(object);
    if (!result) return;
    const std::string apk = m_strDownDestPath + "download.apk";
    // A finished patch is not enough: the package it made must also match the digest of the
    // recommender package. Only then is the host asked to install it.
    if (result->code == 0 && checkMD5WithKey(apk, recommenderKey()) && JniUtils_initallApk(apk.c_str())) {
        removeFile(m_strDownDestPath + "download.patch");
        removeFile(m_strDownDestPath + "oldpackage.apk");
        return CloseLoginLayer();
    }
    removeFile(m_strDownDestPath + "download.patch");
    removeFile(m_strDownDestPath + "oldpackage.apk");
    removeFile(apk);
    // Runs from the scheduler, after the notification has returned, and starts the full download
    // there.
    scheduleOnce(schedule_selector(CUpdateLayer::patchFailed), 0);
}

void CUpdateLayer::patchFailed(float) {
    updateFailed(kUpdatePatchFailed);
    m_bFullApkDownload = true;
    startDownLoad(true);
}

void CUpdateLayer::downloadError(float) {
    setDownloadType(kModeNone);
    // The old package goes too, since no later attempt is a patch.
    cleanupDownloadPath(true);
    if (m_bOfficialApk) return updateFailed(kUpdateOfficialApkError);
    updateFailed(kUpdatePatchRenameError);
    // Each failure moves one step on, so the chain ends: after a patch the full flag is set, after
    // a recommender package the official flag, and after an official package the line above has
    // already returned.
    if (m_bFullApkDownload) m_bOfficialApk = true;
    else m_bFullApkDownload = true;
    startDownLoad(true);
}

void CUpdateLayer::onExit() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // Only the two sheets for the update pictures are dropped; h_info_dialog.plist and
    // base_all.plist, which init loads as well, stay in the cache.
    frames->removeSpriteFramesFromFile("update.plist");
    frames->removeSpriteFramesFromFile("update_number.plist");
    // A patch may still be running in the host; without this its result would be delivered to a
    // dialog that has left the screen.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    LayerColor::onExit();
}
