// The lobby's web services over HTTP GET: the welfare check with its three
// requests and the decision between the welfare dialog, the tip and
// nothing; the welfare application; the promotion present; the paid-task
// report; the scrolling announcement; the pay-activity poll with its badge;
// and the feedback service's new-reply badge.
//
// A reply that failed or is not a JSON object leaves the lobby as it was and
// ends its chain. In a welfare reply, a field that is missing or of another
// type reads as its default (0, false), as the service's other clients read
// them; an announcement is shown only with its text. A lobby that has left
// the stage acts on no reply: its successor asks again.
#include <ctime>
#include <string>

#include <json/value.h>

#include "core/AudioEngine.h"
#include "core/Charset.h"
#include "core/GameData.h"
#include "core/InfoDialog.h"
#include "core/JsonFields.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "core/VisibleArea.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/UrlEscape.h"
#include "engine/ui/ControlButton.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/ActivityScene.h"
#include "hall_ui/RoomScene.h"
#include "network/DeploymentKeys.h"
#include "network/Qem.h"
#include "pay/PayScene.h"

namespace {

// Set to 1 once the promotion service has answered.
constexpr const char* kAwardTaken = "lingjiang";
// The pay-activity poll's intervals, by the number of polls made.
constexpr float kPayActivityIntervals[] = {5.0f, 30.0f, 600.0f};

const char* text(const char* id) { return StringUtils::getStringById(id); }

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

// The reply's body as a JSON object; false when the reply failed or its body
// is not one.
bool replyObject(eng::HttpResponse* response, Json::Value* out) {
    // A missing response is handled like a failed one. Callers may use the value in out only when
    // this returns true.
    if (!response || !response->isSucceed()) return false;
    const std::vector<char>* body = response->getResponseData();
    *out = SimpleFileOperator::loadJsonFromString(std::string(body->begin(), body->end()));
    return out->isObject();
}

// Makes no check of its own: the caller must already know that the response exists and succeeded.
std::string replyText(eng::HttpResponse* response) {
    const std::vector<char>* body = response->getResponseData();
    return std::string(body->begin(), body->end());
}

// A base address without its trailing slashes, so that a path beginning
// with "/" follows it once.
std::string baseWithoutSlash(const char* setting) {
    // A setting ending in "//" loses both slashes. An empty setting stays empty, since the loop
    // tests for that before it looks at the last character.
    std::string base = zq::keys::getSetting(setting);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into the caller's own struct, so the result does not depend on the shared
    // buffer that localtime uses.
    localtime_r(&now, &local);
    return local;
}

// Today as the welfare receipts store it: (year mod 100) * 10000 + zero-based
// month * 100 + day.
int welfareDay() {
    // tm_year 124, tm_mon 2 and tm_mday 5 give 240000 + 200 + 5 = 240205. The value is at most six
    // digits, so it still fits an int after AddWelfareCount multiplies it by 100.
    const std::tm today = localNow();
    return (today.tm_year % 100) * 10000 + today.tm_mon * 100 + today.tm_mday;
}

// The user id is the key, so accounts that share a device keep separate counts.
std::string welfareKey() { return std::to_string(GameData::sharedGameData()->getUserId()); }

}  // namespace

void RoomScene::sendWebQuery(const std::string& url, const char* tag, eng::SEL_HttpResponse handler) {
    eng::HttpClient::getInstance()->sendGet(url, tag, this, handler);
}

// ---- welfare

std::string RoomScene::getWelfareUrlParas() {
    const int uid = GameData::sharedGameData()->getUserId();
    // The name goes into a query string, so characters such as "&" or a space must be escaped
    // first.
    const std::string name = eng::urlEscape(m_pCore->getLastUtf8Name());
    // Appending three zeros turns seconds into milliseconds as text: 5 becomes "5000". No
    // multiplication takes place, so a 32-bit long cannot overflow.
    const std::string stamp = std::to_string(static_cast<long>(std::time(nullptr))) + "000";
    const int act = config()->getWelfareActId();
    // The key is the MD5 of the activity id, the user id and the stamp, joined by "|": 7, 42 and
    // 5000 are hashed as "7|42|5000". Time must carry the same stamp that was hashed, so both use
    // the one variable.
    const std::string key = QemMD5Hex(std::to_string(act) + "|" + std::to_string(uid) + "|" + stamp);
    return "ActId=" + std::to_string(act) + "&Time=" + stamp + "&Key=" + key + "&UserId=" + std::to_string(uid) +
           "&UserName=" + name + "&SilverLocation=0&DeviceId=" + ActivityScene::deviceId() + "&input_charset=UTF-8";
}

// The path has to begin with "/", because the base has lost its own. The "?" is added here, so
// params must come without one.
std::string RoomScene::getWelfareUrl(const char* path, const std::string& params) {
    return baseWithoutSlash(zq::keys::kWelfareServer) + path + "?" + params;
}

void RoomScene::queryWelfare() {
    // This state records that the player asked, and it must be set before the chain starts. At the
    // end it decides between opening the dialog and merely showing or hiding the tip. A check
    // started through OnGetWelfareConfig alone leaves the state as it is.
    m_nWelfareState = kWelfareAsked;
    OnGetWelfareConfig();
}

void RoomScene::OnGetWelfareConfig() {
    if (!config()->isWelfareSupport()) return;
    queryWelfarePresentCount();
}

void RoomScene::queryWelfarePresentCount() {
    // The first request of the chain. Its reply starts the configuration request, and that reply
    // in turn asks for the safe deposit. Each step waits for the one before, since the decision
    // needs the values of all three.
    sendWebQuery(getWelfareUrl("/FloorReward/GetPresent", getWelfareUrlParas()), "GET welfarepresentcount",
                 httpresponse_selector(RoomScene::onQueryWelfarePresentCountCompleted));
}

void RoomScene::onQueryWelfarePresentCountCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    if (!isRunning() || !replyObject(response, &reply)) return;
    // The two floor-reward counts come as texts of integers.
    int floorCount = 0, floorUsers = 0;
    jsonf::readIntText(reply, "floorRewardCount", &floorCount);
    jsonf::readIntText(reply, "floorRewardUserCount", &floorUsers);
    m_nWelfarePresentCount = jsonf::intAt(reply, "Count");
    m_bWelfarePresentOpen = jsonf::boolAt(reply, "status");
    m_nFloorRewardCount = floorCount;
    m_nFloorRewardUserCount = floorUsers;
    // The next request goes out only after the counts and the open flag are stored, because the
    // final decision reads them from the members.
    onQueryWelfarePresentCountComplete();
}

void RoomScene::onQueryWelfarePresentCountComplete() { queryWelfareConfig(); }

void RoomScene::queryWelfareConfig() {
    sendWebQuery(getWelfareUrl("/FloorReward/GetFAConfig", getWelfareUrlParas()), "GET welfareconfig",
                 httpresponse_selector(RoomScene::onQueryWelfareConfigCompleted));
}

void RoomScene::onQueryWelfareConfigCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    if (!isRunning() || !replyObject(response, &reply)) return;
    // The dates and the per-user limit are not kept.
    const Json::Value& limit = jsonf::member(reply, "Limit");
    // The daily and upper limits are stored here. The status and the lower limit are handed to
    // onQueryWelfareConfigComplete, which stores the limit and acts on the status.
    m_nWelfareDailyLimit = jsonf::intAt(limit, "DailyLimitNum");
    m_nWelfareUpperLimit = jsonf::intAt(limit, "UpperLimit");
    onQueryWelfareConfigComplete(jsonf::intAt(reply, "Status"), jsonf::intAt(limit, "LowerLimit"));
}

void RoomScene::onQueryWelfareConfigComplete(int status, int lowerLimit) {
    m_nWelfareLowerLimit = lowerLimit;
    // With status 1 the decision still needs the amount in the player's safe, which
    // onQueryWelfareConfigSucceed takes as its argument.
    if (status == 1) {
        m_pCore->querySafeDeposit(m_pCore->getUserId());
        return;
    }
    // The message appears only when the player asked, and not while another message box is up. A
    // quiet check says nothing.
    if (m_nWelfareState == kWelfareAsked && !getChildByTag(kTagMessageBox))
        showDialog(text("HLS_WELFARE_NOT_OPENED"), nullptr, nullptr);
}

// No presents left gives kWelfareUsedUp. A total at or above the lower limit gives
// kWelfareNotEligible. Below the limit, an open present gives kWelfareMayReceive and a closed one
// kWelfareInitial.
void RoomScene::onQueryWelfareConfigSucceed(int safe) {
    int outcome = kWelfareUsedUp;
    if (m_nWelfarePresentCount > 0) {
        outcome = kWelfareNotEligible;
        IUserGameInfo* info = m_pCore->getUserGameInfo();
        // The sum is made in 64 bits: 2000000000 in the safe and 1000000000 at hand would overflow
        // an int. Without user info only the safe counts.
        const long long total = static_cast<long long>(safe) + (info ? info->getDeposit() : 0);
        // The comparison is strict: with a lower limit of 1000, a total of 999 qualifies and 1000
        // does not.
        if (total < m_nWelfareLowerLimit) {
            if (m_bWelfarePresentOpen) {
                // The dialog opens in the state the player is in now.
                const bool asked = m_nWelfareState == kWelfareAsked;
                // This overwrites the state that tells whether the player asked, which is why that
                // was read first.
                m_nWelfareState = kWelfareMayReceive;
                if (asked) createWelfareLayer();
                else createWelfareNotice();
                // The flag serves one decision. The next one needs a fresh reply from GetPresent.
                m_bWelfarePresentOpen = false;
                return;
            }
            outcome = kWelfareInitial;
        }
    }
    // The outcome matters only to a player who asked. In a quiet check that found nothing to
    // receive, the state goes back to kWelfareNotEligible and the tip disappears.
    if (m_nWelfareState == kWelfareAsked) {
        m_nWelfareState = outcome;
        createWelfareLayer();
    } else {
        m_nWelfareState = kWelfareNotEligible;
        hideWelfareNotice();
    }
    m_bWelfarePresentOpen = false;
}

void RoomScene::createWelfareLayer() {
    // The tip gives way to the dialog. Its pointer is cleared along with it, so hideWelfareNotice
    // does not touch the removed sprite and createWelfareNotice builds a new one.
    if (m_pWelfareNotice) {
        m_pWelfareNotice->removeFromParent();
        m_pWelfareNotice = nullptr;
    }
    // One of the dialog's numbers depends on the state: the daily limit when the player is not
    // eligible or the presents are used up, otherwise the number of presents.
    const bool limitShown = m_nWelfareState == kWelfareNotEligible || m_nWelfareState == kWelfareUsedUp;
    WelfareLayer* dialog = WelfareLayer::create(m_nWelfareState, m_nWelfareLowerLimit, m_nWelfareUpperLimit,
                                                limitShown ? m_nWelfareDailyLimit : m_nWelfarePresentCount,
                                                m_nFloorRewardCount, m_nWelfareDailyLimit, m_nWelfarePresentCount);
    if (!dialog) return;
    dialog->setWelfareListener(this);
    // An earlier dialog is removed only after the new one exists, so a failed creation leaves the
    // old one in place.
    removeChildByTag(kTagWelfareDialog);
    dialog->setPosition(0, 0);
    addChild(dialog, WelfareLayer::kZInLobby, kTagWelfareDialog);
    dialog->setTouchPriority(WelfareLayer::kLobbyTouchPriority);
    // Keys should no longer act on the lobby while the dialog lies over it.
    setKeypadEnabled(false);
}

void RoomScene::createPresentDialog(bool granted) {
    dituiDialog* dialog = dituiDialog::create(granted);
    if (!dialog) return;
    removeChildByTag(kTagPresentDialog);
    dialog->setPosition(0, 0);
    addChild(dialog, dituiDialog::kZInLobby, kTagPresentDialog);
}

void RoomScene::createWelfareNotice() {
    // The tip is built once and afterwards only shown and hidden, so repeated checks do not add
    // more sprites.
    if (!m_pWelfareNotice) {
        m_pWelfareNotice = eng::Sprite::createWithSpriteFrameName("room_welfare_tipframe.png");
        if (!m_pWelfareNotice) return;
        const eng::Size s = m_pWelfareNotice->getContentSize();
        eng::Label* label = eng::Label::create(text("HLS_WELFARE_NOTICE"), "Arial", 24);
        label->setColor(eng::Color3B(140, 85, 0));
        label->setPosition(s.width / 2, s.height / 2 - 7);
        m_pWelfareNotice->addChild(label);
        m_pWelfareNotice->setAnchorPoint(eng::Point(0, 1));
        if (m_pWelfareButton) {
            const eng::Size b = m_pWelfareButton->getContentSize();
            const eng::Point anchor = m_pWelfareButton->getAnchorPoint();
            // Subtracting the anchor makes the offset count from the button's left edge. For a
            // button 100 by 100 at (200, 300) with anchor 0.5, the tip's top left corner goes to x
            // = 200 + 100 * 0.3 = 230 and y = 300 - 70 = 230.
            m_pWelfareNotice->setPosition(m_pWelfareButton->getPositionX() + b.width * (0.8f - anchor.x),
                                          m_pWelfareButton->getPositionY() - b.height * 0.7f);
        }
        addChild(m_pWelfareNotice, 1);
    }
    m_pWelfareNotice->setVisible(true);
}

void RoomScene::hideWelfareNotice() {
    if (m_pWelfareNotice) m_pWelfareNotice->setVisible(false);
}

void RoomScene::OnApplyWelfare() {
    // The parameters are built anew for each request, so the stamp and its key belong to this
    // application and not to the earlier check.
    sendWebQuery(getWelfareUrl("/FloorReward/SendSilver", getWelfareUrlParas()), "GET applywelfare",
                 httpresponse_selector(RoomScene::onQueryApplyWelfareCompleted));
}

void RoomScene::onQueryApplyWelfareCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    if (!isRunning() || !replyObject(response, &reply)) return;
    onQueryApplyWelfareComplete(jsonf::intAt(reply, "status"));
}

void RoomScene::onQueryApplyWelfareComplete(int status) {
    // The dialog goes before the result is shown, whether the application was granted or refused.
    if (eng::Node* dialog = getChildByTag(kTagWelfareDialog)) dialog->removeFromParent();
    m_nWelfareState = kWelfareNotEligible;
    // A negative status is a refusal. It leaves the day's count alone and does not ask for the
    // player's data again.
    if (status < 0) {
        showDialog(text("HLS_WELFARE_UNSATISEFIED"), nullptr, nullptr);
        return;
    }
    // The amount named in the message is the upper limit kept from the configuration reply.
    showDialog(formatTextId("HLS_WELFARE_GET_SUCCEEDED", {m_nWelfareUpperLimit}).c_str(), nullptr, nullptr);
    // The player's data is asked for again after a grant, since the deposit held here dates from
    // before it.
    m_pHallCore->queryUserGameInfo();
    AddWelfareCount();
}

// The stored value is the day times 100 plus the count: 24020503 splits into day 240205 and count
// 3. A value from another day counts as 0, and so does a missing entry, which reads as 0 and
// matches no day.
int RoomScene::GetWelfareCount() {
    const int stored = eng::UserDefault::getInstance()->getIntegerForKey(welfareKey().c_str(), 0);
    return stored / 100 == welfareDay() ? stored % 100 : 0;
}

void RoomScene::AddWelfareCount() {
    // The count takes two digits of the stored value.
    int count = GetWelfareCount() + 1;
    // A count of 100 would carry into the day: 240205 * 100 + 100 is 24020600, which reads as day
    // 240206 with count 0.
    if (count > 99) count = 99;
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(welfareKey().c_str(), welfareDay() * 100 + count);
    store->flush();
}

// ---- promotion present

void RoomScene::onPresent(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    const std::string url = baseWithoutSlash(zq::keys::kActivityServer) +
                            formatText("/Promote/EActiveAwardPrizes?actid=%d&username=%s",
                                       {config()->getDaituiID(), eng::urlEscape(m_pCore->getLastUtf8Name())});
    // The waiting display goes up before the request is sent, and onCheckPresentCompleted takes it
    // down.
    showWaitingProcess(1.0f, 15.0f, 0);
    sendWebQuery(url, "GET DITUI", httpresponse_selector(RoomScene::onCheckPresentCompleted));
}

void RoomScene::onCheckPresentCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // Comes before the checks, so a failed reply ends the waiting display too.
    hideWaitingProcess();
    if (!isRunning() || !response || !response->isSucceed()) return;
    // A reply that succeeded replaces the present button with the check-in button and sets the
    // stored flag, whichever way the present was decided.
    if (m_pPresentButton) m_pPresentButton->setVisible(false);
    if (m_pCheckInButton) m_pCheckInButton->setVisible(true);
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kAwardTaken, 1);
    store->flush();
    // The body is searched as plain text, not parsed: the present counts as granted unless "false"
    // occurs somewhere in it.
    const bool granted = replyText(response).find("false") == std::string::npos;
    Toast::dismiss(this);
    createPresentDialog(granted);
}

// ---- paid task

void RoomScene::SaveTaskData() {
    sendWebQuery(PayScene::saveTaskUrl(m_pCore->getUserId()), "SAVETASKDATA",
                 httpresponse_selector(RoomScene::onSaveTaskDataCompleted));
}

// ---- announcement

void RoomScene::useHttpTimeouts() {
    // The HTTP client is one shared instance, so these limits also apply to requests made outside
    // the lobby.
    eng::HttpClient::getInstance()->setTimeoutForConnect(kHttpConnectSeconds);
    eng::HttpClient::getInstance()->setTimeoutForRead(kHttpReadSeconds);
}

void RoomScene::getAnnouncement() {
    if (!config()->isActivitySupport()) return;
    // The path is appended without a leading slash, so the base address must end in one, unlike
    // the bases from baseWithoutSlash.
    sendWebQuery(ActivityScene::getPayActivityUrl() +
                     "Lottery/GetTelChargeUser?GameCode=" + eng::urlEscape(config()->getAppName()),
                 "GET pay activity", httpresponse_selector(RoomScene::onAnnouncementCompleted));
}

void RoomScene::onAnnouncementCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    Json::Value reply;
    if (!isRunning() || !replyObject(response, &reply)) return;
    int code = 0;
    std::string message;
    // Only a text to show makes an announcement.
    if (!jsonf::readInt(reply, "result_code", &code) || code != 1) return;
    if (!jsonf::readText(reply, "result_msg", &message)) return;
    // The text is kept in a member because showAnnouncement reads it from there, both for a new
    // strip and for one already on show.
    m_strAnnouncementText = message;
    showAnnouncement();
}

void RoomScene::showAnnouncement() {
    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();
    if (m_pAnnouncementLabel) {
        // A later announcement replaces the text of the strip already shown.
        m_pAnnouncementLabel->setString(m_strAnnouncementText);
        return;
    }
    eng::LayerColor* strip =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, 127), visible.width, static_cast<float>(kAnnouncementHeight));
    // The strip's origin is its lower left corner, so its height is taken off to make it touch the
    // top of the visible area.
    strip->setPosition(origin.x, origin.y + visible.height - kAnnouncementHeight);
    addChild(strip, 0);
    m_pAnnouncementLabel = eng::Label::create(m_strAnnouncementText, "Arial", 28);
    m_pAnnouncementLabel->setColor(eng::Color3B(255, 255, 255));
    m_pAnnouncementLabel->setAnchorPoint(eng::Point(0, 0));
    // The label starts just past the strip's right edge and scrolls in from there. The vertical
    // offset centres it: a label 28 high in a strip 40 high sits at 6.
    m_pAnnouncementLabel->setPosition(visible.width,
                                      (kAnnouncementHeight - m_pAnnouncementLabel->getContentSize().height) / 2);
    strip->addChild(m_pAnnouncementLabel);
    // Scheduled once, with the strip. Later announcements return earlier, so the text never runs
    // at double speed.
    schedule(schedule_selector(RoomScene::announcementUpdate));
}

void RoomScene::announcementUpdate(float) {
    if (!m_pAnnouncementLabel) return;
    // Moves the text one unit left per call and keeps it on whole units: from 1280 to 1279.
    float x = static_cast<float>(static_cast<int>(m_pAnnouncementLabel->getPositionX() - 1));
    // The text starts over at the right only when its full width has left the strip: a label 300
    // wide does so at x = -300. The width is read on each call, so a replaced text wraps at its
    // own length.
    if (x <= -m_pAnnouncementLabel->getContentSize().width)
        x = static_cast<float>(static_cast<int>(visible_area::size().width));
    m_pAnnouncementLabel->setPositionX(x);
}

// ---- pay activity

void RoomScene::getPayActivity(float) {
    // A visible badge already reports an award, so nothing is asked while it shows. The next poll
    // is still scheduled, so asking resumes once the badge is hidden.
    if (m_pActivityBadge && !m_pActivityBadge->isVisible()) checkPayActivity();
    // A poll run early (the pay centre closed) restarts the wait.
    unschedule(schedule_selector(RoomScene::getPayActivity));
    const int last = static_cast<int>(sizeof kPayActivityIntervals / sizeof kPayActivityIntervals[0]) - 1;
    // The first poll is followed by a wait of 5 seconds, the second by 30, and every later one by
    // 600. The index is held at the last entry, 2.
    const float interval = kPayActivityIntervals[m_nPayActivityPolls < last ? m_nPayActivityPolls : last];
    scheduleOnce(schedule_selector(RoomScene::getPayActivity), interval);
    // The counter stops at 3, one past the last index, so it cannot grow without bound in a long
    // session.
    if (m_nPayActivityPolls <= last) ++m_nPayActivityPolls;
}

void RoomScene::checkPayActivity() {
    // Without a name or a positive user id no request is sent. getPayActivity schedules the next
    // poll regardless, so the check happens once the player is known.
    if (!config()->isActivitySupport() || m_pCore->getLastUtf8Name().empty() || m_pCore->getUserId() <= 0) return;
    sendWebQuery(
        ActivityScene::signedQuery("MobileGameActivity/HasAwardByGameAbbr", static_cast<long>(std::time(nullptr))),
        "GET pay activity", httpresponse_selector(RoomScene::onGetPayActivityCompleted));
}

void RoomScene::onGetPayActivityCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // The badge is hidden before the reply is examined, so it never outlives an answer that does
    // not confirm it. Being hidden also lets the next poll ask again.
    hideActivitN();
    Json::Value reply;
    if (!isRunning() || !replyObject(response, &reply)) return;
    bool award = false;
    if (jsonf::readBool(reply, "HasAward", &award) && award) showActivityN();
}

void RoomScene::showActivityN() {
    if (!m_pActivityBadge) return;
    m_pActivityBadge->setVisible(true);
    // Stops an earlier animation first; two running together would add up their moves.
    m_pActivityBadge->stopAllActions();
    const eng::Point up(0, 20), down(0, -20);
    // One round is a second of rest and two hops, 1.4 seconds in all. The moves add up to zero (20
    // - 20 + 20 - 20), so the badge does not drift as the round repeats.
    m_pActivityBadge->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(1.0f), eng::MoveBy::create(0.1f, up), eng::MoveBy::create(0.1f, down),
         eng::MoveBy::create(0.1f, up), eng::MoveBy::create(0.1f, down)})));
}

void RoomScene::hideActivitN() {
    if (!m_pActivityBadge) return;
    m_pActivityBadge->stopAllActions();
    m_pActivityBadge->setVisible(false);
}

// ---- feedback badge

void RoomScene::createFeedbackClient() {
    // The client must exist before the periodic check starts; obtainFeedbackState does nothing
    // without one.
    m_pFeedbackClient = FeedbackProxy::createFeedbackClient(this);
    obtainFeedbackStatePeriodically(kFeedbackStateSeconds);
}

bool RoomScene::isDebug() { return config()->isFeedbackDebug(); }

void RoomScene::obtainFeedbackStatePeriodically(float interval) {
    // The first check runs after one second rather than after a full interval, so a waiting reply
    // shows soon after the lobby opens.
    schedule(schedule_selector(RoomScene::obtainFeedbackState), interval, eng::Scheduler::kRepeatForever, 1.0f);
}

void RoomScene::obtainFeedbackState(float) {
    if (m_pFeedbackClient) m_pFeedbackClient->obtainFeedbackState();
}

void RoomScene::onObtainFeedbackStateOk(bool ok, int state, const std::string&) {
    // A failed check changes neither the stored state nor the badge.
    if (!ok) return;
    m_pHallCore->setFeedbackState(state);
    // States 1 and 3 take the badge away and 2 puts it up. Another value is stored but leaves the
    // badge as it is.
    if (state == 1 || state == 3) dismissNewFeedbackReply();
    else if (state == 2) markNewFeedbackReply();
}

void RoomScene::markNewFeedbackReply() {
    // The badge's tag doubles as the sign that it is already there, so repeated checks in state 2
    // add no second one.
    if (!m_pServiceButton || m_pServiceButton->getChildByTag(kTagFeedbackBadge)) return;
    eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName("room_n.png");
    if (!badge) return;
    const eng::Size s = m_pServiceButton->getContentSize();
    // The offsets are measured from the button's lower left corner: on a button 100 by 100 the
    // badge sits at (71, 86), near the upper right.
    badge->setPosition(0.76f * s.width - 5, 0.76f * s.height + 10);
    m_pServiceButton->addChild(badge, 1, kTagFeedbackBadge);
}

void RoomScene::dismissNewFeedbackReply() {
    if (m_pServiceButton) m_pServiceButton->removeChildByTag(kTagFeedbackBadge);
}
