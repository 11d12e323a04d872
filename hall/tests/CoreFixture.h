// A hall client over in-process clients: requests are captured, replies are
// handed straight to the dispatch.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/GameConfig.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "hall/CoreImpl.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/DeliverRequest.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/RecordingCoreDelegate.h"

namespace halltest {

// The configuration without server overrides, with versions and names a
// test sets.
class TestConfig : public GameConfig {
public:
    int gameId = 1234;
    int hallMajor = 1, hallMinor = 2, hallBuild = 3;
    std::string appName = "zelt";

    bool getGameVersion(int& a, int& b, int& c) override {
        a = b = c = 0;
        return true;
    }
    bool getHallVersion(int& a, int& b, int& c) override {
        a = hallMajor;
        b = hallMinor;
        c = hallBuild;
        return true;
    }
    int getGameId() override { return gameId; }
    const char* getAppName() override { return appName.c_str(); }
    const char* getAppClientId() override { return "1"; }
};

template <typename T>
T as(const testsupport::CapturingClient::Sent* sent) {
    T out{};
    if (sent) std::memcpy(&out, sent->body.data(), std::min(sent->body.size(), sizeof out));
    return out;
}

// Hands one message to the hall client as its client would deliver it.
inline void deliverTo(CoreImpl* core, zq::ZQClient* client, int id, const std::string& body, int kind, int sequence) {
    testsupport::deliverRequest(core, client, id, body, kind, sequence);
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        StringUtils::purgeStringUtils();
        core_ = CoreImpl::create();
        core_->init(&d_, &config_);
        core_->setClients(&hall_, &room_);
    }
    void TearDown() override {
        core_->disconnectClients();  // stops the pulse
        core_->setClients(nullptr, nullptr);
        core_->release();
        eng::Director::getInstance()->mainLoop();  // drains what was autoreleased
        StringUtils::purgeStringUtils();
    }

    void deliver(testsupport::CapturingClient* client, int id, const std::string& body, int kind, int sequence) {
        deliverTo(core_, client, id, body, kind, sequence);
    }
    // The server's answer to the last request on the client.
    void answer(testsupport::CapturingClient& client, int id, const std::string& body = {}) {
        deliver(&client, id, body, 2, client.lastSequence());
    }
    void answerHall(int id, const std::string& body = {}) { answer(hall_, id, body); }
    void answerRoom(int id, const std::string& body = {}) { answer(room_, id, body); }
    // An unsolicited message on the client.
    void notice(testsupport::CapturingClient& client, int id, const std::string& body = {}) {
        deliver(&client, id, body, 1, 0);
    }
    std::string text(const char* id) const { return StringUtils::getStringById(id); }
    std::string standardText(int code) const {
        const char* t = StringUtils::getReturnString(static_cast<unsigned>(code));
        return t ? t : "";
    }

    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
    testsupport::RecordingCoreDelegate d_;
    testsupport::CapturingClient hall_;
    testsupport::CapturingClient room_;
    TestConfig config_;
    CoreImpl* core_ = nullptr;
};

}  // namespace halltest
