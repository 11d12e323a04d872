#include "hall_ui/TaskDepositMove.h"

#include "core/DepositPackages.h"
#include "engine/UserDefault.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/HallMessages.h"

int TaskDepositMove::depositForPrice(int price) { return depositpackages::silverForPrice(price); }

void TaskDepositMove::start(int amount) {
    amount_ = amount;
    ticks_ = 0;
    sequence_ = 0;
    markUnderWay();
}

void TaskDepositMove::markUnderWay() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(kMoveKey, true);
    settings->setBoolForKey(kMoveDoneKey, false);
    settings->flush();
}

void TaskDepositMove::clearKeys() {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(kMoveKey, false);
    settings->setBoolForKey(kMoveDoneKey, false);
    settings->flush();
}

bool TaskDepositMove::awaiting() const {
    const CoreImpl* impl = CoreImpl::sharedCoreImpl();
    // Any move the hall client waits for, this one's or the safe box's.
    if (impl->pendingHallOperation() == hallmsg::kOpMoveSafeDeposit && impl->pendingHallSequence() != 0) return true;
    // Ours, also when a later request took its place as the awaited one:
    // until a reply carries its number, or the hall gives its waits up.
    return sequence_ > 0 && epoch_ == impl->hallWaitEpoch() && !impl->hallAnswered(sequence_);
}

bool TaskDepositMove::tick() {
    ++ticks_;
    if (eng::UserDefault::getInstance()->getBoolForKey(kMoveDoneKey, false)) {
        clearKeys();
        return false;
    }
    if (ticks_ >= kTicks) {
        clearKeys();
        ticks_ = 0;
        return false;
    }
    if (amount_ <= 0 || awaiting()) return true;
    HallCore::sharedHallCore()->onMoveSaveDeposit(amount_, 0);
    const CoreImpl* impl = CoreImpl::sharedCoreImpl();
    sequence_ = impl->pendingHallOperation() == hallmsg::kOpMoveSafeDeposit ? impl->pendingHallSequence() : 0;
    epoch_ = impl->hallWaitEpoch();
    return true;
}
