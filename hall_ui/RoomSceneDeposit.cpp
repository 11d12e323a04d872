// The lobby's side of moving silver: the safe-box dialog with a proposed
// amount, the offers after a room entry refused for the deposit, the safe-box
// and salary replies of the hall, the offer to play in another room, the pay
// centre with its results, and the pay-task move that takes bought silver
// out of the safe box by itself.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/DepositPackages.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/Toast.h"
#include "engine/Log.h"
#include "engine/Objects.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/MoneyBoxPlane.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/SalaryDialog.h"
#include "hall_ui/TaskDepositMove.h"
#include "pay/OqaMobilePay.h"

namespace {

// Silver moves here are split between a request and a reply that arrives later, with members
// carrying the state between them. A request method stores its amount, shows the safe box and asks
// for its sum; onQuerySafeDepositSucceed then works out who asked. It looks first for a refused
// room entry, then an open safe-box dialog, then check-in silver, and last falls through to the
// welfare check. A completed take is booked from m_nMoveAmount, so that member must still hold the
// amount when the reply comes. A purchase uses the same member and starts a timer that drives
// m_move.
constexpr int kEventShortfallTake = 75;
constexpr int kEventShortfallPay = 76;

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

// An amount for a request: never negative, never past what an int holds.
int requestAmount(long long amount) { return static_cast<int>(std::min<long long>(std::max(0LL, amount), INT_MAX)); }

}  // namespace

// ---- the safe box

void RoomScene::popupSaveBox(int safeBoxSum, int gameDeposit, int take, int save) {
    // The new box is created before the old one is removed, so a failed create leaves the screen
    // as it was. Only one box stays under the tag, which is how the reply handlers find it.
    MoneyBoxPlane* box = MoneyBoxPlane::create(safeBoxSum, gameDeposit, take, save, m_pHallCore);
    if (!box) return;
    Toast::dismiss(this);
    removeChildByTag(kTagSafeBox);
    box->setPosition(0, 0);
    addChild(box, kZSafeBox, kTagSafeBox);
}

// Gives 0 when the core has no user info, so callers can calculate without a null test.
static int gameDeposit(ICore* core) {
    IUserGameInfo* info = core->getUserGameInfo();
    return info ? info->getDeposit() : 0;
}

void RoomScene::showSafeBox() {
    // Cleared so that a box opened without a proposal does not inherit amounts from an earlier
    // one.
    m_nMoveAmount = m_nTransferAmount = m_nSafeDeposit = 0;
    // The box opens with a sum of 0 and gets the real one through updateBoxDeposit. It must be on
    // screen before the reply, which looks it up by tag.
    popupSaveBox(0, gameDeposit(m_pCore), 0, 0);
    m_pCore->querySafeDeposit(m_pCore->getUserId());
}

void RoomScene::onMoveDepositPositiveClick(int shortfall) {
    HallInterface::recordHallEvent(kEventShortfallTake);
    // Makes the handler of the completed take go on into the current room.
    m_bEnterAfterMove = true;
    HallInterface::logEvent("dne_safe_box", nullptr);
    // The amount serves twice: as the take proposed in the box and as what
    // onMoveSafeDepositSucceed reports afterwards. A shortfall of -200 becomes 0.
    m_nMoveAmount = requestAmount(shortfall);
    m_nTransferAmount = 0;
    popupSaveBox(0, gameDeposit(m_pCore), m_nMoveAmount, 0);
    m_pCore->querySafeDeposit(m_pCore->getUserId());
}

void RoomScene::onTransferDepositPositiveClick(int surplus) {
    // Only one direction is proposed at a time: a surplus of 5000 opens the box with take 0 and
    // save 5000.
    m_nMoveAmount = 0;
    m_nTransferAmount = requestAmount(surplus);
    popupSaveBox(0, gameDeposit(m_pCore), 0, m_nTransferAmount);
    m_pCore->querySafeDeposit(m_pCore->getUserId());
}

void RoomScene::onDepositLimitPositiveClick(int amount) {
    // The cast gives null when no box is open, so an answer that comes after closing does nothing.
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateEditDeposit(amount);
}

void RoomScene::onKeepDepositPositiveClick(int amount) {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateTransferDeposit(amount);
}

void RoomScene::onGetRndKeySucceed(int key) {
    // The open box carries on the move with this key; if it has been closed, the key is dropped
    // and no move follows from here.
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->moveDeposit(key);
}

void RoomScene::onQuerySafeDepositSucceed(int sum, int passwordFlag) {
    sum = std::max(0, sum);
    if (m_nDepositCheckPending == 1) {
        // The query was made for a refused room entry.
        m_nDepositCheckPending = 0;
        // Stored before the call below, which adds it to the game deposit when it tests the
        // welfare limits.
        m_nSafeDeposit = sum;
        if (!bIsShowDepositNotEnoughDialog()) {
            m_nWelfareState = kWelfareAsked;
            OnGetWelfareConfig();
            return;
        }
        // The sums are kept in long long so that the subtraction cannot overflow before
        // requestAmount clamps it.
        const long long deposit = gameDeposit(m_pCore);
        IRoom* room = m_pHallCore->getCurrentRoom();
        const long long minimum = room ? room->getMinDeposit() : 0;
        // A minimum of 10000 with 3500 in the game deposit gives a shortfall of 6500. The take
        // offer proposes that 6500, while the pay offer is given the whole minimum.
        const int shortfall = requestAmount(minimum - deposit);
        const std::string text = formatTextId("HLS_DEPOSIT_NOTENOUGH_ROOM", {static_cast<int>(minimum), shortfall});
        showDepositNotEnoughDialog(text.c_str(), MoveSafeBoxDeposit::create(this, shortfall),
                                   StartupSkyPay::create(this, static_cast<int>(minimum)));
        return;
    }
    // Asked for the silver of a check-in: a box with a password keeps it, and
    // so does an open safe-box dialog, which shows it.
    const int checkInSilver = m_nCheckInSilver;
    // Cleared before the branches so that one reply uses it up; otherwise a later query could
    // start a second take.
    m_nCheckInSilver = 0;
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) {
        box->updateBoxDeposit(sum, passwordFlag);
        return;
    }
    if (checkInSilver > 0) {
        // Any flag other than 0 leaves the silver in the box, and the welfare check is skipped as
        // well.
        if (passwordFlag == 0) m_pHallCore->onMoveSaveDeposit(checkInSilver, 0);
        return;
    }
    // Asked by the welfare check.
    onQueryWelfareConfigSucceed(sum);
}

void RoomScene::onQueryBackDepositSucceed(int sum) {
    sum = std::max(0, sum);
    // This reply has no password flag, so the box is given 0 for it. A pending refused entry is
    // not looked at here.
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateBoxDeposit(sum, 0);
    else onQueryWelfareConfigSucceed(sum);
}

void RoomScene::onMoveSafeDepositSucceed() {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateMoveDeposit();
    // Must come before the amount is cleared, or 0 would be reported.
    m_pHallCore->onUpdateDeposit(m_nMoveAmount, 0);
    m_nMoveAmount = 0;
    // The reply does not say whether the player or the pay-task move made the take, so m_move is
    // told either way.
    m_move.moved();
    m_pHallCore->queryUserGameInfo();
    if (m_bEnterAfterMove) {
        IRoom* room = m_pHallCore->getCurrentRoom();
        enterRoom(room ? room->getRoomId() : -1);
    }
}

void RoomScene::onMoveBackDepositSucceed() {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateMoveDeposit();
    // Redraws from the user info the core already holds, whereas onMoveSafeDepositSucceed sends a
    // new query.
    onQueryUserGameInfo();
    if (m_bEnterAfterMove) {
        IRoom* room = m_pHallCore->getCurrentRoom();
        enterRoom(room ? room->getRoomId() : -1);
    }
}

void RoomScene::onTransferSafeDepositSucceed() {
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updateTransferDeposit();
    onQueryUserGameInfo();
}

void RoomScene::onTransferBackDepositSucceed() { onTransferSafeDepositSucceed(); }

// ---- deposit not enough

void RoomScene::showDepositNotEnoughDialog(int, int) {
    // Both arguments are ignored. The flag steers the reply into the refused-entry branch, which
    // works out the shortfall from the current room, so it is set before the query goes out.
    m_nDepositCheckPending = 1;
    m_pCore->querySafeDeposit(m_pCore->getUserId());
}

void RoomScene::showDepositNotEnoughDialog(const char* text, OnPositiveClickListener* positive,
                                           OnNegativeClickListener* negative) {
    dismissDialog();
    if (DepositNotDlg* dialog = DepositNotDlg::create(text, positive, negative)) {
        dialog->setPosition(0, 0);
        addChild(dialog, kZMessageBox, kTagMessageBox);
    }
}

bool RoomScene::bIsShowDepositNotEnoughDialog() {
    if (!config()->isWelfareSupport()) return true;
    // Welfare replaces the dialog only if the count and the total are both below their limits.
    // With an upper limit of 1000, 300 in the game and 800 in the box make 1100, so the dialog is
    // shown.
    const long long total = static_cast<long long>(gameDeposit(m_pCore)) + m_nSafeDeposit;
    return !(GetWelfareCount() < m_nWelfareDailyLimit && total < m_nWelfareUpperLimit);
}

void RoomScene::onStartupSkyPayPositiveClick(int) {
    HallInterface::recordHallEvent(kEventShortfallPay);
    createPayLayer();
}

void RoomScene::showDepositOverFlowForArea(int, int) {
    showDialog(StringUtils::getStringById("HLS_DEPOSIT_OVERFLOW"), nullptr, nullptr);
}

void RoomScene::onTransferDepositPositiveClickForArea(int amount, int deposit) {
    IRoom* current = m_pHallCore->getCurrentRoom();
    IArea* area = current ? m_pHallCore->findAreaById(current->getAreaId()) : nullptr;
    if (!area) return;
    bool anyHolds = false;
    for (std::size_t i = 0; i < area->getRoomCount(); ++i) {
        IRoom* room = area->getRoomAt(i);
        // For a deposit of 50000, a room with a maximum of 20000 is skipped and one for 30000 to
        // 100000 is entered. A room for 60000 to 200000 is not entered but still sets anyHolds.
        if (!room || room->getMaxDeposit() < deposit) continue;
        anyHolds = true;
        if (room->getRoomId() != current->getRoomId() && room->getMinDeposit() <= deposit) {
            enterRoom(room->getRoomId());
            return;
        }
    }
    // Reached when no other room fits. Saving the surplus is offered only if some room's maximum
    // covers the deposit; otherwise nothing happens.
    if (anyHolds) onTransferDepositPositiveClick(amount);
}

// ---- salary

void RoomScene::showSalary() {
    SalaryDialog* dialog = SalaryDialog::create(m_pHallCore->getUnitSalary());
    if (!dialog) return;
    Toast::dismiss(this);
    removeChildByTag(kTagSalary);
    dialog->setPosition(0, 0);
    addChild(dialog, kZSalary, kTagSalary);
    // Sent once the dialog is in place, because the reply finds it by tag.
    m_pCore->querySalaryDeposit(m_pCore->getUserId());
}

void RoomScene::onQuerySalaryDepositSucceed(int salary) {
    // An open salary dialog takes the figure; the safe box gets it only when there is no such
    // dialog.
    if (auto* dialog = dynamic_cast<SalaryDialog*>(getChildByTag(kTagSalary))) dialog->setSalaryDeposit(salary);
    else if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updatePlaneSalary(salary);
}

void RoomScene::onTakeSalaryDepositSucceed() {
    removeChildByTag(kTagSalary);
    Toast::show(StringUtils::getStringById("HLS_SALARY_GOT"), Toast::kShort, this);
    if (auto* box = dynamic_cast<MoneyBoxPlane*>(getChildByTag(kTagSafeBox))) box->updatePlaneSalary(0);
}

// ---- another room

void RoomScene::onNeedDXXWPositiveClick(int roomId) {
    IRoom* room = m_pHallCore->getRoomById(roomId);
    if (!room) return;
    m_pHallCore->setCurrentRoomById(roomId);
    m_pCore->connectRoom(m_pHallCore->getRoomIp().c_str(), m_pHallCore->getRoomPort().c_str());
    m_pCore->enterRoom(room->getAreaId(), room->getRoomId(), room->getGameVid());
    m_bRoomEntering = true;
    m_bGameStartRequested = false;
}

// ---- the pay centre

void RoomScene::showPayCentre() { createPayLayer(); }

void RoomScene::createPayLayer() {
    m_nPayActivityPolls = 0;
    IUserGameInfo* info = m_pCore->getUserGameInfo();
    // One bit for each supported tab: deposits alone give 1, membership alone 2, both 3, neither
    // 0.
    const int tabs = (config()->isDepositSupport() ? 1 : 0) + (config()->isMemberSupport() ? 2 : 0);
    eng::Layer* pay = OqaMobilePay::sharedOqaMobilePay()->payLayer(
        m_pCore->getUserId(), info ? info->getBout() : 0, config()->getAppClientId(), this, tabs, m_nPayWantedTab);
    // The wanted tab counts for one opening, even if no layer comes back.
    m_nPayWantedTab = 0;
    if (!pay) return;
    removeChildByTag(kTagPayCentre);
    pay->setPosition(0, 0);
    int z = kZPayCentre;
    if (eng::Node* success = getChildByTag(kTagCheckInSuccess)) {
        // Directly under the check-in success animation.
        z = success->getZOrder() - 1;
        eng::log("pay layyer zorder is : %d", z);
    }
    addChild(pay, z, kTagPayCentre);
    pay->setTouchPriority(kPayCentrePriority);
    // Done last, so that a failed payLayer does not switch the keys off with no layer whose
    // removal would bring them back in onLayerRemoved.
    setKeypadEnabled(false);
}

void RoomScene::onBuyVipResultFailed() {
    showDialog(StringUtils::getStringById("HLS_PAY_FOR_VIP_FAILED"), nullptr, nullptr);
}

void RoomScene::onLayerRemoved() {
    setKeypadEnabled(true);
    getPayActivity(0);
}

// Start and finish share this test so that each hide belongs to a show.
static bool quietPayRequest(int code) { return code == 4 || code == 5; }

void RoomScene::onRequestStart(int code) {
    if (!quietPayRequest(code)) showWaitingProcess(1.0f, 30.0f, 0);
}

void RoomScene::onRequestFinish(int code) {
    if (!quietPayRequest(code)) hideWaitingProcess();
}

// Holds the lobby for the length of the request; onRequestFinishQuiet gives the reference back.
// Starts and finishes must pair up: a lost finish keeps the lobby alive, an extra one frees it too
// early.
void RoomScene::onRequestStartQuiet(int) { retain(); }

void RoomScene::onRequestFinishQuiet(int) { autorelease(); }

// ---- the pay-task move

void RoomScene::calcSafeDeposit(int price, int& amount) {
    // The amount is left untouched when the price has no package, which is why onSuccess sets it
    // to 0 beforehand.
    if (const int silver = depositpackages::silverForPrice(price)) amount = silver;
}

void RoomScene::onSuccess(const char* price, bool exchange) {
    // An exchange of owned coins bought nothing to take out of the safe box,
    // and it is no paid task.
    if (exchange) return;
    m_nMoveAmount = 0;
    // Only leading whole digits count: "30" gives 30, "6.5" gives 6, and a null price gives 0.
    calcSafeDeposit(price ? std::atoi(price) : 0, m_nMoveAmount);
    // Each try waits for its answer; every purchase gets its full ten ticks.
    m_move.start(m_nMoveAmount);
    schedule(schedule_selector(RoomScene::moveSafeDeposit), kMoveTickSeconds);
    SaveTaskData();
}

void RoomScene::moveSafeDeposit(float) {
    // The timer runs until tick returns false and then removes itself; the next purchase schedules
    // it again.
    if (!m_move.tick()) unschedule(schedule_selector(RoomScene::moveSafeDeposit));
}
