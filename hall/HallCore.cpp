#include "hall/HallCore.h"

#include "core/BaseScene.h"
#include "hall/ICore.h"

HallCore* HallCore::sharedHallCore() {
    static HallCore* instance = new HallCore();
    return instance;
}

HallCore::HallCore() : core_(ICore::sharedCore()) {}

void HallCore::init(GameDelegate* delegate) { gameDelegate_ = delegate; }

void HallCore::showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    if (currentScene_) currentScene_->showDialog(text, positive, negative);
}

void HallCore::logout() { clearFlag(kFlagLoggedOn); }

void HallCore::onResume() {
    if (currentScene_) currentScene_->onResume();
}
