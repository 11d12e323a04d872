#include "pay/PayWrap.h"

#include "core/GameData.h"
#include "hall/ICore.h"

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
