// The game side of the hall for programs without a game: every question is
// answered with nothing, and hall events are dropped. Header only.
#pragma once

#include "framework/GameDelegate.h"

namespace testsupport {

class QuietGameDelegate : public GameDelegate {
public:
    void onNotifyAdminMsgToRoom(const char*) override {}
    eng::Layer* getSettingLayer() override { return nullptr; }
    const char* getPointLevel(int) override { return ""; }
    const char* getDepositLevel(int) override { return ""; }
    int GetQuickStartRoomID(eng::Array*) override { return -2000; }
    void recordHallEvent(int) override {}
};

}  // namespace testsupport
