// A card table for the framework's tests: a session model over the session
// data with a settable game info, a scene that records what the connection
// hands it, and the request and notify objects bound to them over an
// in-process client.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "framework/GameConnect.h"
#include "framework/GameNotify.h"
#include "framework/GameWinApp.h"
#include "framework/SkGame.h"
#include "network/Request.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/DeliverRequest.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/GameSession.h"

namespace fwtest {

using Strings = std::vector<std::string>;

// Game info whose answers a test sets through plain fields. The deposit, score, bout and banker
// getters are fixed at 0, and the table-clearing and start notices change nothing, so a value a
// test has set stays until SetStatus, SetCurrentChairNO or the test itself changes it.
class TestInfo : public CGameInfo {
public:
    unsigned long status = 0;
    int ready[8] = {};
    int current = 0;
    // Only bit 0 of the status word decides: 0x101 counts as playing, 0x100 alone does not.
    int IsGamePlaying() override { return (status & 1) ? 1 : 0; }
    int IsForbidDesert() override { return 0; }
    // A chair outside 0..7 reads as not ready instead of indexing past the array.
    int IsChairReady(int c) override { return c >= 0 && c < 8 ? ready[c] : 0; }
    unsigned long GetStatus() override { return status; }
    // Replaces the whole word; bits set earlier are not merged in.
    void SetStatus(unsigned long s) override { status = s; }
    int GetBoutCount() override { return 0; }
    int GetBaseDeposit() override { return 0; }
    int GetBaseScore() override { return 0; }
    int GetCurrentChairNO() override { return current; }
    int GetBanker() override { return 0; }
    void ClearTableInfo() override {}
    void SetCurrentChairNO(int c) override { current = c; }
    void NTF_StartGame(_tagSTART_GAME*) override {}
    // Opens the inherited exit state to tests, which have no other setter for it here.
    void setExitState(int v) { m_nExitState = v; }
};

// Session model that hands out the settable info and owns the response record. The scene, the
// request object and the notify object of a fixture all point at one instance, so a change to info
// is seen by all three.
class TestWinApp : public CSKGameWinApp {
public:
    // pending points into this object, so the destructor clears it; its body runs before the
    // members go, and pending is therefore not left on a destroyed record.
    TestWinApp() { pending = &record; }
    ~TestWinApp() override { pending = nullptr; }
    int GetTableChairCount() override { return chairs; }
    CGameInfo* GetGameInfo() override { return &info; }
    // Keeps the length alone, so a 12-byte hand-over is recorded as "OnEnterGameOK:12"; the data
    // is not read.
    void OnEnterGameOK(void* data, unsigned long len) override {
        calls.push_back("OnEnterGameOK:" + std::to_string(len));
        (void)data;
    }

    int chairs = 3;
    TestInfo info;
    Response record;
    Strings calls;
};

// Records every entry point as "name" or "name(arguments)".
class RecordingScene : public SkGame {
public:
    Strings calls;
    TestWinApp* app = nullptr;
    bool recordOnly = true;  // dialogs and spinner are recorded, not run

    // Null until the fixture assigns app, which it does only after init(), so init() runs without
    // a session model.
    CGameWinApp* GetGameWinApp() override { return app; }
    void rec(const std::string& s) { calls.push_back(s); }
    // Compares whole entries, arguments included: "onGameAbort" does not match a recorded
    // "onGameAbort(2)".
    bool called(const std::string& s) const {
        for (const auto& c : calls)
            if (c == s) return true;
        return false;
    }

    // The entry is written before the base method runs, so whatever the base calls in turn is
    // listed after it. The other overrides that forward to BaseGame keep the same order.
    void onEnterGameOk() override {
        rec("onEnterGameOk");
        BaseGame::onEnterGameOk();
    }
    void OnEnterGameDXXW() override {
        rec("OnEnterGameDXXW");
        BaseGame::OnEnterGameDXXW();
    }
    void OnEnterGameIDLE() override {
        rec("OnEnterGameIDLE");
        BaseGame::OnEnterGameIDLE();
    }
    // Recorded without calling the base, so the real handling of a failed entry does not run. The
    // same holds for each override below that has no BaseGame call.
    void enterGameFailed() override { rec("enterGameFailed"); }
    void OnStartSoloTable() override { rec("OnStartSoloTable"); }
    void onUserPosition(_tagUser_Position* p) override { rec("onUserPosition(" + std::to_string(p->nTableNO) + ")"); }
    void onUserDepositEvent(_tagUser_DepositEvent* e) override {
        rec("onUserDepositEvent(" + std::to_string(e->nDeposit) + ")");
    }
    void onGameAbort(_tagGAME_ABORT* a) override { rec("onGameAbort(" + std::to_string(a->nChairNO) + ")"); }
    void onPlayerAbort(_tagGAME_ABORT* a) override { rec("onPlayerAbort(" + std::to_string(a->nUserID) + ")"); }
    void onChatFromTable(_tagCHAT_FROM_TABLE* c) override { rec(std::string("onChatFromTable(") + c->szChatMsg + ")"); }
    void onStartFailed(int missing, int excess) override {
        rec("onStartFailed(" + std::to_string(missing) + "," + std::to_string(excess) + ")");
    }
    void leaveGameOk() override { rec("leaveGameOk"); }
    void leaveGameTooFast(int n) override { rec("leaveGameTooFast(" + std::to_string(n) + ")"); }
    void leaveGameFailed() override { rec("leaveGameFailed"); }
    void socketConnect() override {
        rec("socketConnect");
        BaseGame::socketConnect();
    }
    void socketError() override { rec("socketError"); }
    void reconnectionFailed() override { rec("reconnectionFailed"); }
    void backToRoom() override { rec("backToRoom"); }
    void backToLoginScene() override { rec("backToLoginScene"); }
    void getTableInfoFailed() override { rec("getTableInfoFailed"); }
    void stopUnexpectionAni() override {
        rec("stopUnexpectionAni");
        BaseGame::stopUnexpectionAni();
    }
    // The fixed fields a safe-box handler reads (+4, +8 and the 64-bit +8).
    static int fieldsOf(const void* body) {
        // The body must hold at least 16 bytes. Copying with memcpy avoids reading through a
        // misaligned pointer.
        int a, b;
        long long c;
        std::memcpy(&a, static_cast<const char*>(body) + 4, 4);
        std::memcpy(&b, static_cast<const char*>(body) + 8, 4);
        std::memcpy(&c, static_cast<const char*>(body) + 8, 8);
        // The int at +8 is also the first half of the 64-bit value, so it counts twice when that
        // value is small. On a little-endian machine, 1 at +4 and a 64-bit 5 at +8 give 1 + 5 + 5
        // = 11.
        return a + b + static_cast<int>(c);
    }
    // Stays -1 until a handler has read a body, which tells "not read" from a sum of 0.
    int lastFields = -1;
    // The fields are summed before the base gets the request. Unlike safeBoxFailed, there is no
    // null check, so a test must deliver a body of 16 bytes or more.
    void onNotify(REQUEST* r, int op) override {
        rec("onNotify(" + std::to_string(op) + ")");
        lastFields = fieldsOf(r->body);
        BaseGame::onNotify(r, op);
    }
    void safeBoxFailed(unsigned int code, void* body) override {
        rec("safeBoxFailed(" + std::to_string(code) + ")");
        if (body) lastFields = fieldsOf(body);
    }
    void OnAfterGetWelConfig(int ok, int, void*, int len) override {
        rec("OnAfterGetWelConfig(" + std::to_string(ok) + "," + std::to_string(len) + ")");
    }
    void OnAfterApplyWel(int ok, int, int, void*, int len) override {
        rec("OnAfterApplyWel(" + std::to_string(ok) + "," + std::to_string(len) + ")");
    }
    void showDialog(const char* text, OnPositiveClickListener* p, OnNegativeClickListener* n) override {
        // A letter marks each listener given and a dash each one missing: text "hi" with only a
        // positive listener becomes "showDialog(hi|p-)".
        rec(std::string("showDialog(") + (text ? text : "") + "|" + (p ? "p" : "-") + (n ? "n" : "-") + ")");
        // A daily-limit listener adds a second entry with its amount, directly after the dialog's
        // own, so tests can check the limit without pressing the button.
        if (p && dynamic_cast<GameDepositLimitDaily*>(p))
            rec("limit(" + std::to_string(static_cast<GameDepositLimitDaily*>(p)->getAmount()) + ")");
    }
    void ShowDialogInfo_UTF8(const char* gb) override { rec(std::string("dialogInfo(") + gb + ")"); }
    // Takes exactly len bytes, so the text needs no terminating zero but len must not be negative.
    void ShowToast_UTF8(const char* gb, int len, int seconds) override {
        rec("toast(" + std::string(gb, static_cast<std::size_t>(len)) + "," + std::to_string(seconds) + ")");
    }
    // Card game.
    void NTF_PlayerEnter(_tagSOLO_PLAYER* p) override { rec("NTF_PlayerEnter(" + std::to_string(p->nUserID) + ")"); }
    void NTF_PlayerAbort(_tagGAME_ABORT* a) override { rec("NTF_PlayerAbort(" + std::to_string(a->nUserID) + ")"); }
    void NTF_CardsThrow(_tagCARDS_THROW* t) override { rec("NTF_CardsThrow(" + std::to_string(t->nChairNO) + ")"); }
    void NTF_CardsPass(_tagCARDS_PASS* p) override { rec("NTF_CardsPass(" + std::to_string(p->nChairNO) + ")"); }
    void NTF_StartGame(_tagSTART_GAME* s) override { rec("NTF_StartGame(" + std::to_string(s->nChairNO) + ")"); }
    void RSP_CardsThrow() override { rec("RSP_CardsThrow"); }
    void RSP_CardsPass() override { rec("RSP_CardsPass"); }
    void askRandomTableOk() override { rec("askRandomTableOk"); }
    void onBankerAuction(_tagBANKER_AUCTION*) override { rec("onBankerAuction"); }
    void onAuctionFinished(_tagAUCTION_FINISHED*) override { rec("onAuctionFinished"); }
    void NTF_WaitArrageTable() override { rec("NTF_WaitArrageTable"); }
};

// Request object that looks up the test's session model instead of the program's; app must be set
// before a request needs it.
class TestConnect : public CSKGameConnect {
public:
    using CSKGameConnect::CSKGameConnect;
    TestWinApp* app = nullptr;
    CGameWinApp* GetGameWinApp() override { return app; }
};

// Notify object with the same substitution, so incoming messages change the test's session model.
class TestNotify : public CSKGameNotify {
public:
    using CSKGameNotify::CSKGameNotify;
    TestWinApp* app = nullptr;
    CGameWinApp* GetGameWinApp() override { return app; }
    // The enter-game hand-over is seen through the session model.
};

// A table over an in-process client with the session set up.
class TableTest : public ::testing::Test {
protected:
    // The order matters: the session is set up before the scene is built, and the notify object
    // comes last because it takes the scene in its constructor.
    void SetUp() override {
        // The retry count belongs to the class, not to an object, so it is reset here to keep one
        // test's reconnects out of the next.
        CGameNotify::resetReconnectTries();
        session.setUp(roomConfigs(), testsupport::GameSession::kOptionPlayDeposit);
        scene = new RecordingScene();
        scene->init();
        scene->app = &app;
        connect = new TestConnect(&client);
        connect->app = &app;
        // The scene receives the request object here, and TearDown deletes only notify, not
        // connect.
        scene->setConnect(connect);
        notify = new TestNotify(scene);
        notify->app = &app;
    }
    void TearDown() override {
        // Goes first, while the scene it was constructed with still exists.
        delete notify;
        // Timers are removed before the release, so the loop pass below cannot fire one on the
        // scene.
        eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(scene);
        scene->release();
        // One pass after the release lets the loop finish its pending work while the session is
        // still set up.
        eng::Director::getInstance()->mainLoop();
        session.tearDown();
    }
    // Read once during SetUp, so a derived fixture has to override it; changing a value in the
    // test body comes too late.
    virtual int roomConfigs() { return 0; }

    // Hands a message to the notify object as the client would.
    void deliver(int id, const std::string& body = {}, int kind = 1, int sequence = 0) {
        // The defaults make an unrequested message: kind 1, sequence 0. answer() passes kind 2 and
        // the client's last sequence number instead, so it must follow the request it replies to.
        testsupport::deliverRequest(notify, &client, id, body, kind, sequence);
    }
    // The server's answer to the last request.
    void answer(int code, const std::string& body = {}) { deliver(code, body, 2, client.lastSequence()); }
    void event(int id) { deliver(id); }

    // Declared first, so it is constructed before the session and client and destroyed after them.
    testsupport::FileEnv files{HUZI_SOURCE_DIR "/assets"};
    testsupport::GameSession session;
    testsupport::CapturingClient client;
    TestWinApp app;
    RecordingScene* scene = nullptr;
    TestConnect* connect = nullptr;
    TestNotify* notify = nullptr;
};

}  // namespace fwtest
