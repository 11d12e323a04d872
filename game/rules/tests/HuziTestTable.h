// Huzi tables for tests: scenes of both variants that record what their
// notify objects hand them, wired to the variant's notify and request
// objects over an in-process client or a real one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "game/rules/MyNotify.h"
#include "game/rules/MyRequest.h"
#include "game/scenes/Game.h"
#include "game/scenes/zeltGame.h"
#include "network/Request.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/DeliverRequest.h"
#include "tests/support/FakeHallServer.h"
#include "tests/support/FileEnv.h"
#include "tests/support/GameSession.h"

namespace huzitest {

using Strings = std::vector<std::string>;

// Records the scene operations the Huzi notify objects call.
template <class Scene, class StartInfo, class WinResult>
class Recording : public Scene {
public:
    // Entries stand in the order of the calls. Many carry one or two values from the argument,
    // such as "NTF_GameStart(0)", and tests match the whole text.
    Strings calls;
    std::vector<std::string> gameMessages;  // "id:payload" of each free game message

    void rec(const std::string& s) { calls.push_back(s); }
    // Compares complete entries and says nothing about how often or when. A test that waits for a
    // second call of the same name has to clear the list first.
    bool called(const std::string& s) const {
        for (const auto& c : calls)
            if (c == s) return true;
        return false;
    }

    // Records without passing the call on. The game handlers below do the same, so the table
    // screens, which are not built here, are not touched.
    void NTF_GameStart(StartInfo* s) override { rec("NTF_GameStart(" + std::to_string(s->nBanker) + ")"); }
    void NTF_GameWin(WinResult* w) override { rec("NTF_GameWin(" + std::to_string(w->nWinner) + ")"); }
    void NTF_GameMsg(_tagGAME_MSG* m) override {
        rec("NTF_GameMsg(" + std::to_string(m->nMsgID) + ")");
        // The payload lies directly behind the header, hence m + 1. It is taken by nDatalen and
        // not up to a zero byte: message 19840342 with the 11 bytes "turn-record" is kept as
        // "19840342:turn-record".
        gameMessages.push_back(
            std::to_string(m->nMsgID) + ":" +
            std::string(reinterpret_cast<const char*>(m + 1), static_cast<std::size_t>(m->nDatalen)));
    }
    void NTF_WaitArrageTable() override { rec("NTF_WaitArrageTable"); }
    void NTF_PlayerUp(tagUpPlayerRes_t* r) override { rec("NTF_PlayerUp(" + std::to_string(r->nToChair) + ")"); }
    void NTF_ScoreCollect(tagScoreCollect_t* s) override { rec("NTF_ScoreCollect(" + std::to_string(s->nStars) + ")"); }
    void NTF_GainLastScore(tagScoreCollect_t* s) override {
        rec("NTF_GainLastScore(" + std::to_string(s->nStars) + ")");
    }
    void NTF_FinishTask(tagFinishTask_t* t) override { rec("NTF_FinishTask(" + std::to_string(t->nTaskIndex) + ")"); }
    void NTF_TaskInfo(tagTASK_INFO* t) override { rec("NTF_TaskInfo(" + std::to_string(t->nTaskCount) + ")"); }
    void NTF_TaskGain(tagTASK_GAIN* t) override { rec("NTF_TaskGain(" + std::to_string(t->nTaskID) + ")"); }
    void JudgeWelfare(int silver) override { rec("JudgeWelfare(" + std::to_string(silver) + ")"); }
    void onEnterGameOk() override {
        rec("onEnterGameOk");
        // Where a call is passed on, it goes straight to BaseGame and skips the variant scene's
        // own handler. The base runs before onEnter, so requests made in the hook go out after the
        // base's entry work.
        BaseGame::onEnterGameOk();
        if (onEnter) onEnter();
    }
    void OnEnterGameDXXW() override {
        rec("OnEnterGameDXXW");
        BaseGame::OnEnterGameDXXW();
    }
    void OnEnterGameIDLE() override {
        rec("OnEnterGameIDLE");
        BaseGame::OnEnterGameIDLE();
    }
    void OnStartSoloTable() override { rec("OnStartSoloTable"); }
    void onUserPosition(_tagUser_Position* p) override {
        // The entry is written before the base takes over the new position, so being recorded does
        // not by itself mean the data is updated; a wait that polls between frames sees both.
        rec("onUserPosition(" + std::to_string(p->nTableNO) + ")");
        BaseGame::onUserPosition(p);
    }
    void NTF_PlayerEnter(_tagSOLO_PLAYER* p) override { rec("NTF_PlayerEnter(" + std::to_string(p->nUserID) + ")"); }
    void socketConnect() override {
        rec("socketConnect");
        BaseGame::socketConnect();
    }
    void socketError() override {
        rec("socketError");
        BaseGame::socketError();
    }
    // This and the two calls after it are recorded only, so the test stays on its scene and can
    // inspect it after the connection has failed.
    void reconnectionFailed() override { rec("reconnectionFailed"); }
    void backToRoom() override { rec("backToRoom"); }
    void backToLoginScene() override { rec("backToLoginScene"); }
    void onNotify(REQUEST* r, int op) override {
        rec("onNotify(" + std::to_string(op) + ")");
        BaseGame::onNotify(r, op);
    }
    void OnAfterGetWelConfig(int ok, int, void*, int len) override {
        rec("OnAfterGetWelConfig(" + std::to_string(ok) + "," + std::to_string(len) + ")");
    }
    void OnAfterApplyWel(int ok, int, int, void*, int len) override {
        rec("OnAfterApplyWel(" + std::to_string(ok) + "," + std::to_string(len) + ")");
    }
    void onUserDepositEvent(_tagUser_DepositEvent* e) override {
        rec("onUserDepositEvent(" + std::to_string(e->nDeposit) + ")");
    }
    void stopUnexpectionAni() override {
        rec("stopUnexpectionAni");
        BaseGame::stopUnexpectionAni();
    }
    void showDialog(const char* text, OnPositiveClickListener*, OnNegativeClickListener*) override {
        // A null text is turned into an empty one, since appending a null pointer to a string is
        // undefined. The listeners are ignored, so no button of the dialog is ever pressed.
        rec(std::string("showDialog(") + (text ? text : "") + ")");
    }

    // Run inside onEnterGameOk, as the table scene's own entry requests.
    std::function<void()> onEnter;
};

// NTF_ZanInfo is added here and not in the template, because an override there would have to exist
// in both variants' scenes.
class RecordingGame : public Recording<Game, _tagGAME_START_INFO, _tagGAME_WIN_RESULT> {
public:
    void NTF_ZanInfo(tagZanInfo_t* z) override { rec("NTF_ZanInfo(" + std::to_string(z->nDailyLimit) + ")"); }
};
using RecordingZeltGame = Recording<zeltGame, _tagZELT_GAME_START_INFO, _tagZELT_GAME_WIN_RESULT>;

// The table objects of a variant as its scene makes them.
template <class Scene, class Notify, class Request, class App>
struct Table {
    // All three are null before make() or makeWith() and again after destroy(), so one Table can
    // be made several times within a test.
    Scene* scene = nullptr;
    Notify* notify = nullptr;
    Request* request = nullptr;

    void make(zq::ZQClient* client) {
        scene = new Scene();
        scene->BaseGame::init();  // the layer alone: the table screens are not built here
        notify = new Notify(scene);
        // The request object takes the client over; destroy() relies on that and does not delete
        // the client itself.
        request = new Request(client);
        scene->setConnect(request);
    }
    // Made around a client that needs the notify first.
    template <class MakeClient>
    void makeWith(MakeClient makeClient) {
        scene = new Scene();
        scene->BaseGame::init();  // the layer alone: the table screens are not built here
        notify = new Notify(scene);
        // The notify object must exist before makeClient runs, and the client before the request.
        // The scene learns of the request last.
        request = new Request(makeClient(notify));
        scene->setConnect(request);
    }
    void destroy() {
        // Without a scene there is nothing to undo, so a second call, such as TearDown after a
        // test's own destroy(), returns at once.
        if (!scene) return;
        // Timers go first, so none can fire on the scene once it is released.
        eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(scene);
        scene->release();  // deletes the request object, which destroys the client
        // The notify object outlives the client, which may still report to it while the scene's
        // release takes it down.
        delete notify;
        scene = nullptr;
        notify = nullptr;
        request = nullptr;
        App::purgeGpGameWinApp();
    }
    App* app() { return App::sharedGpGameWinApp(); }
};

using PlainTable = Table<RecordingGame, CMyNotify, CMyRequest, CMyGameWinApp>;
using ZeltTable = Table<RecordingZeltGame, CZeltNotify, CZeltRequest, CZeltGameWinApp>;

}  // namespace huzitest
