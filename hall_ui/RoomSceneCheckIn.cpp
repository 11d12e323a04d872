// The lobby's daily check-in: the period from the user's record of today or
// from the activity server, the dialog, and what a successful receive shows.
#include <string>
#include <vector>

#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "engine/RefPtr.h"
#include "engine/http/HttpClient.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/CheckInLayer.h"
#include "hall_ui/RoomScene.h"

namespace {

constexpr int kEventCheckedIn = 21;
constexpr int kZCheckIn = 103;
constexpr int kZCheckInSuccess = 100;
// Kinds of a check-in reward.
constexpr int kRewardSilver = 1;
constexpr int kRewardScore = 6;

bool todayWaits(const CheckIn& record) {
    for (const CheckIn::Reward& r : record.m_rewards)
        if (r.isCheck && !r.isRewarded) return true;
    return false;
}

}  // namespace

void RoomScene::checkIn() { openCheckIn(false); }

void RoomScene::openCheckIn(bool afterLogin) {
    if (!GameData::sharedGameData()->getGameConfig()->isCheckinSupport()) return;
    CheckIn& record = m_pHallCore->getCheckIn();
    if (record.IsNewDay()) record.RemoveCurrentRecord();
    const std::string cached = record.GetCurrentCheckInInfo();
    if (!cached.empty()) {
        record.parseGetCheckInData(cached);
        if (afterLogin && !todayWaits(record)) return;
        removeChildByTag(kTagCheckIn);
        if (CheckInLayer* dialog = CheckInLayer::create(this)) {
            dialog->setPosition(0, 0);
            addChild(dialog, kZCheckIn, kTagCheckIn);
        }
        return;
    }
    record.CleanCheckInInfo();
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setUrl(CheckInLayer::genCheckInUrl(CheckInLayer::kPeriodUrl));
    request->setRequestType(eng::HttpRequest::Type::GET);
    request->setTag(CheckInLayer::kRequestTag);
    // The lobby lives until the reply has been handled.
    eng::RefPtr<RoomScene> self(this);
    request->setResponseCallback([self, afterLogin](eng::HttpClient*, eng::HttpResponse* response) {
        std::string body;
        const bool ok = response && response->isSucceed();
        if (ok) body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        self->onGetCheckInCompleted(ok, body, afterLogin);
    });
    eng::HttpClient::getInstance()->send(request);
    // The check after a login runs unseen: it must not hold the lobby's
    // keys and buttons while the player did not ask for it.
    if (!afterLogin) showWaitingProcess(1.0f, 15.0f, 0);
}

void RoomScene::onGetCheckInCompleted(bool succeeded, const std::string& body, bool afterLogin) {
    if (!isRunning()) return;
    if (!afterLogin) hideWaitingProcess();
    if (!succeeded) return;
    CheckIn& record = m_pHallCore->getCheckIn();
    // A period is kept and shown. An empty answer opens the dialog without
    // cells and is kept as an empty record, which counts as none: the next
    // use asks again. Anything else is not kept and shows nothing.
    if (!body.empty() && !record.parseGetCheckInData(body)) return;
    record.AddRecordFileForCurrent(body);
    if (afterLogin && !todayWaits(record)) return;
    removeChildByTag(kTagCheckIn);
    if (CheckInLayer* dialog = CheckInLayer::create(this)) {
        dialog->setPosition(0, 0);
        addChild(dialog, kZCheckIn, kTagCheckIn);
    }
}

void RoomScene::onCheckInReceived() {
    CheckIn& record = m_pHallCore->getCheckIn();
    auto* dialog = dynamic_cast<CheckInLayer*>(getChildByTag(kTagCheckIn));
    if (record.m_nAddStatus != 1) {
        if (dialog) dialog->showSorry(record.m_strAddMessage);
        return;
    }
    HallInterface::recordHallEvent(kEventCheckedIn);
    removeChildByTag(kTagCheckIn);
    const int today = record.m_nTodayIndex;
    if (today < 0 || static_cast<std::size_t>(today) >= record.m_rewards.size()) return;
    const CheckIn::Reward& reward = record.m_rewards[static_cast<std::size_t>(today)];
    removeChildByTag(kTagCheckInSuccess);
    if (CheckinSuccessLayer* success = CheckinSuccessLayer::create(reward.silverNum, reward.type)) {
        success->setPosition(0, 0);
        addChild(success, kZCheckInSuccess, kTagCheckInSuccess);
    }
    if (reward.silverNum <= 0) return;
    if (reward.type == kRewardSilver) {
        // The server puts the silver in the safe box. It is taken out into
        // the game deposit when the box has no password (a take without the
        // password's key is refused); the box's answer decides.
        m_nCheckInSilver = reward.silverNum;
        m_pCore->querySafeDeposit(m_pCore->getUserId());
    } else if (reward.type == kRewardScore && m_pLevelLabel) {
        if (IUserGameInfo* info = m_pCore->getUserGameInfo()) {
            info->setScore(info->getScore() + reward.silverNum);
            m_pCore->updateUserGameInfo(info);
        }
        // The level shown is the player's own, which a score reward leaves
        // as it was (it is not the level of the reward's amount).
    }
}
