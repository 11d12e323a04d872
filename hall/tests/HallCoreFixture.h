// The hall controller bound to the program's hall client over in-process
// clients, with a hall scene and a game delegate that record what reaches
// them.
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/BaseScene.h"
#include "core/DialogListeners.h"
#include "core/GameData.h"
#include "core/StringUtils.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "framework/GameDelegate.h"
#include "hall/CoreImpl.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall/tests/CoreFixture.h"
#include "pay/PayWrap.h"
#include "tests/support/CapturingClient.h"
#include "tests/support/FileEnv.h"

namespace halltest {

using Strings = std::vector<std::string>;

// Gives the readable C++ name of a type, as in "KickedOff" for a listener class in the global
// namespace. If demangling fails, the raw name from type_info is returned, so the result is usable
// in a comparison either way.
inline std::string demangled(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so the deleter has to be std::free and not
    // delete. The caller gets a std::string copy, made before the buffer goes.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

// "-" for none; the class name, with the value or address it carries.
template <class Listener>
std::string listenerName(Listener* l) {
    // Null has to be handled before typeid, because typeid of a dereferenced null pointer throws
    // std::bad_typeid.
    if (!l) return "-";
    std::string name = demangled(typeid(*l));
    // Takes the result of a dynamic_cast, appends ":value" when the cast matched and returns
    // whether it did. The || chain below stops at the first match, so at most one number is added:
    // a KeepDeposit holding 3000 becomes "KeepDeposit:3000".
    auto value = [&](auto* typed) {
        if (typed) name += ":" + std::to_string(typed->getValue());
        return typed != nullptr;
    };
    (void)(value(dynamic_cast<MoveSafeBoxDeposit*>(l)) || value(dynamic_cast<StartupSkyPay*>(l)) ||
           value(dynamic_cast<DepositOverFlow*>(l)) || value(dynamic_cast<RoomNeedDXXW*>(l)) ||
           value(dynamic_cast<DepositLimitDaily*>(l)) || value(dynamic_cast<KeepDeposit*>(l)));
    if (auto* active = dynamic_cast<ActiveListener*>(l)) name += ":" + active->getUrl();
    return name;
}

// Records every hall callback that reaches it as "name(arguments)".
class RecordingScene : public BaseScene {
public:
    // In order of arrival. Tests compare the whole list, so an extra or repeated callback fails
    // them as surely as a lost one, and they clear it between steps.
    Strings calls;
    void rec(const std::string& s) { calls.push_back(s); }
    // The calls without the waiting overlay's.
    Strings events() const {
        // showWaitingProcess is recorded with its arguments and so is matched by prefix, while
        // hideWaitingProcess has none and is matched whole. Tests of request flows use this list
        // because the overlay comes and goes around the requests.
        Strings out;
        for (const auto& c : calls)
            if (c.rfind("showWaitingProcess", 0) != 0 && c != "hideWaitingProcess") out.push_back(c);
        return out;
    }
    static std::string n(int v) { return std::to_string(v); }
    // Cuts the fraction off, so 15.0f is recorded as "15"; std::to_string on the float itself
    // would give "15.000000".
    static std::string f(float v) { return std::to_string(static_cast<int>(v)); }

    // The listeners are only named, never invoked, so recording a dialog has no effect on the
    // hall. A null text is recorded as empty, because std::string must not be built from a null
    // pointer.
    void showDialog(const char* text, OnPositiveClickListener* p, OnNegativeClickListener* q) override {
        rec("showDialog(" + std::string(text ? text : "") + "|" + listenerName(p) + "|" + listenerName(q) + ")");
    }
    // Both overloads record under the same name. The arguments tell them apart: this one leaves
    // two numbers, "(100,200)", the other a text and two listener names separated by bars.
    void showDepositNotEnoughDialog(int a, int b) override {
        rec("showDepositNotEnoughDialog(" + n(a) + "," + n(b) + ")");
    }
    void showDepositNotEnoughDialog(const char* text, OnPositiveClickListener* p, OnNegativeClickListener* q) override {
        rec("showDepositNotEnoughDialog(" + std::string(text ? text : "") + "|" + listenerName(p) + "|" +
            listenerName(q) + ")");
    }
    void showWaitingProcess(float a, float b, int c) override {
        rec("showWaitingProcess(" + f(a) + "," + f(b) + "," + n(c) + ")");
    }
    void hideWaitingProcess() override { rec("hideWaitingProcess"); }
    void processConnectError() override { rec("processConnectError"); }
    void onGetRoomsFinished() override { rec("onGetRoomsFinished"); }
    void onUpdateSpecifyUserInfoDataError() override { rec("onUpdateSpecifyUserInfoDataError"); }
    void onQueryMemberSucceed(int a, int b, int c) override {
        rec("onQueryMemberSucceed(" + n(a) + "," + n(b) + "," + n(c) + ")");
    }
    void onBuyVipResultFailed() override { rec("onBuyVipResultFailed"); }
    void onLogonSucceed() override { rec("onLogonSucceed"); }
    void onGetAreasSucceed() override { rec("onGetAreasSucceed"); }
    void onQuerySafeDepositSucceed(int a, int b) override {
        rec("onQuerySafeDepositSucceed(" + n(a) + "," + n(b) + ")");
    }
    void onQueryBackDepositSucceed(int a) override { rec("onQueryBackDepositSucceed(" + n(a) + ")"); }
    void onQuerySalaryDepositSucceed(int a) override { rec("onQuerySalaryDepositSucceed(" + n(a) + ")"); }
    void onMoveSafeDepositSucceed() override { rec("onMoveSafeDepositSucceed"); }
    void onMoveBackDepositSucceed() override { rec("onMoveBackDepositSucceed"); }
    void onTransferSafeDepositSucceed() override { rec("onTransferSafeDepositSucceed"); }
    void onTransferBackDepositSucceed() override { rec("onTransferBackDepositSucceed"); }
    void onTakeSalaryDepositSucceed() override { rec("onTakeSalaryDepositSucceed"); }
    void onGetRndKeySucceed(int k) override { rec("onGetRndKeySucceed(" + n(k) + ")"); }
    void onCheckVersionSucceed() override { rec("onCheckVersionSucceed"); }
    void onQueryUserNameSucceed() override { rec("onQueryUserNameSucceed"); }
    void onModifyUserNameSucceed() override { rec("onModifyUserNameSucceed"); }
    void onQueryUserGameInfoSucceed() override { rec("onQueryUserGameInfoSucceed"); }
    void onGetNewTableSucceed() override { rec("onGetNewTableSucceed"); }
    void onResetPasswordSucceed() override { rec("onResetPasswordSucceed"); }
    void onRegNickInfoSucceed() override { rec("onRegNickInfoSucceed"); }
    void onEnterRoomOk() override { rec("onEnterRoomOk"); }
    void onEnterCloakingRoomOk() override { rec("onEnterCloakingRoomOk"); }
    void onRegUserOk() override { rec("onRegUserOk"); }
    void onQueryUserNameObjectNotExsit() override { rec("onQueryUserNameObjectNotExsit"); }
    void onSignUpObjectExist() override { rec("onSignUpObjectExist"); }
    void onModifyUserNameObjectExist() override { rec("onModifyUserNameObjectExist"); }
    void onQueryWelfareConfigComplete(int a, int b) override {
        rec("onQueryWelfareConfigComplete(" + n(a) + "," + n(b) + ")");
    }
    void onQueryWelfarePresentCountComplete() override { rec("onQueryWelfarePresentCountComplete"); }
    void onQueryApplyWelfareComplete(int a) override { rec("onQueryApplyWelfareComplete(" + n(a) + ")"); }
    void onLoginObjectNotExsit() override { rec("onLoginObjectNotExsit"); }
    void onLoginPasswordWrong() override { rec("onLoginPasswordWrong"); }
    void onContinueReg() override { rec("onContinueReg"); }
    // Each conditional needs its parentheses, since + binds tighter than ?:. The bool goes through
    // n and is recorded as 1 or 0.
    void updateApk(const char* a, const char* b, int c, bool d, const char* e) override {
        rec("updateApk(" + std::string(a ? a : "") + "," + (b ? b : "") + "," + n(c) + "," + n(d) + "," + (e ? e : "") +
            ")");
    }
    void onResume() override { rec("onResume"); }
};

// Records what the hall hands to the game.
class RecordingGame : public GameDelegate {
public:
    Strings calls;
    void onNotifyKickedOffAgainLogin() override { calls.push_back("onNotifyKickedOffAgainLogin"); }
    void onNotifyKickedOffByAdmin() override { calls.push_back("onNotifyKickedOffByAdmin"); }
    // The text goes straight into std::string here, without the null check the scene's recorders
    // have, so the hall must pass a real string.
    void onNotifyAdminMsgToRoom(const char* text) override {
        calls.push_back("onNotifyAdminMsgToRoom(" + std::string(text) + ")");
    }
    void onNotifyQuerySalary(int v) override { calls.push_back("onNotifyQuerySalary(" + std::to_string(v) + ")"); }
    void onNotifyTakeSalary(int v) override { calls.push_back("onNotifyTakeSalary(" + std::to_string(v) + ")"); }
    void onNotifyTakeSalaryFailed(const char* text) override {
        calls.push_back("onNotifyTakeSalaryFailed(" + std::string(text) + ")");
    }
    // This and the next three overrides answer with fixed values and record nothing, so a test
    // can't tell from calls whether the hall asked for them.
    eng::Layer* getSettingLayer() override { return nullptr; }
    const char* getPointLevel(int) override { return ""; }
    const char* getDepositLevel(int) override { return ""; }
    int GetQuickStartRoomID(eng::Array*) override { return -2000; }
    void recordHallEvent(int n) override { calls.push_back("recordHallEvent(" + std::to_string(n) + ")"); }
    // Reads the first server whatever the count is, so the array must hold at least one entry.
    // Only its first word is recorded, as the sign that the array itself came through.
    void onGetAssistSvrOK(int count, _tagASSIST_SERVER* servers) override {
        calls.push_back("onGetAssistSvrOK(" + std::to_string(count) + "," + std::to_string(servers[0].words[0]) + ")");
    }
};

// Records what the hall hands to the pay centre.
class RecordingPay : public PayWrapResultListener {
public:
    Strings calls;
    void onQueryWealthResultSucceed(double w) override {
        calls.push_back("onQueryWealthResultSucceed(" + std::to_string(static_cast<int>(w)) + ")");
    }
    // The code is recorded as the hall passes it on, which need not be the code the server sent:
    // the tests see 10100 for the server codes 20 and 25.
    void onQueryWealthResultFailed(int code, const char* text) override {
        calls.push_back("onQueryWealthResultFailed(" + std::to_string(code) + "," + text + ")");
    }
    void onExchangeWealthResultSucceed() override { calls.push_back("onExchangeWealthResultSucceed"); }
    void onExchangeWealthResultFailed(int, const char*) override { calls.push_back("onExchangeWealthResultFailed"); }
    void onBuyVipResultSucceed() override { calls.push_back("onBuyVipResultSucceed"); }
    void onBuyVipResultFailed() override { calls.push_back("onBuyVipResultFailed"); }
};

// Unlike CoreTest, which creates a CoreImpl of its own, this fixture works on the shared instances
// the program uses. They outlive a test, so whatever a test changes in them has to be put back in
// TearDown or the next test starts from it.
class HallCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        StringUtils::purgeStringUtils();
        eng::Director::getInstance()->reset();
        impl_ = CoreImpl::sharedCoreImpl();
        hallCore_ = HallCore::sharedHallCore();
        // The hall controller takes the place the recording delegate has in CoreTest: replies
        // handed to impl_ come out as callbacks on hallCore_, which passes them to the scene or
        // the game.
        ICore::sharedCore()->init(hallCore_, &config_);
        impl_->setClients(&hall_, &room_);
        hallCore_->init(&game_);
        // The fixture keeps the reference that new gives and drops it in TearDown, so tests may
        // read scene_->calls even after the scene has been taken out of the controller.
        scene_ = new RecordingScene();
        hallCore_->setCurrentScene(scene_);
    }

    void TearDown() override {
        // The clients are disconnected while they are still set, and only then replaced by null.
        // hall_ and room_ are members of the fixture, so the shared hall client must not keep
        // pointers to them past this test.
        impl_->disconnectClients();
        impl_->setClients(nullptr, nullptr);
        hallCore_->setCurrentScene(nullptr);
        hallCore_->setFlags(0);
        hallCore_->setAreas(nullptr);
        // Clearing the areas is not enough, because the current room outlives the area list;
        // selecting the unknown id 0 drops it.
        hallCore_->setCurrentRoomById(0);
        hallCore_->setHallUpdateStatus(0);
        hallCore_->setRegisteringName("");
        hallCore_->init(nullptr);
        // Tests register a RecordingPay that lives on their own stack. It is already destroyed
        // when TearDown runs, so the shared pay object must let go of it here.
        GameData::sharedGameData()->getPayWrap()->setResultListener(nullptr);
        GameData::sharedGameData()->clearGamePlayer();
        eng::Director::getInstance()->reset();
        // Comes after setCurrentScene(nullptr), so the controller no longer points at the scene
        // when the fixture gives up its reference.
        scene_->release();
        eng::UserDefault::purge();
        StringUtils::purgeStringUtils();
    }

    void deliver(testsupport::CapturingClient* client, int id, const std::string& body, int kind, int sequence) {
        deliverTo(impl_, client, id, body, kind, sequence);
    }
    // Kind 2 with the sequence of the last request marks an answer. Send the request first, and
    // answer before sending another, or the reply goes to the later one.
    void answerHall(int id, const std::string& body = {}) { deliver(&hall_, id, body, 2, hall_.lastSequence()); }
    void noticeHall(int id, const std::string& body = {}) { deliver(&hall_, id, body, 1, 0); }

    // Reads the same table as the hall, so expected strings follow the shipped wording and need no
    // change when a text is reworded.
    static std::string text(const char* id) { return StringUtils::getStringById(id); }
    static std::string box(const char* id) { return "showDialog(" + text(id) + "|-|-)"; }
    // Ids of the hall requests sent since the last call.
    std::vector<int> sentIds() {
        // Moves seen_ to the end of the capture, so each request is reported once. Calling it and
        // ignoring the result skips what was sent so far, which tests do before the step they
        // measure.
        std::vector<int> ids;
        for (std::size_t i = seen_; i < hall_.sent.size(); ++i) ids.push_back(hall_.sent[i].id);
        seen_ = hall_.sent.size();
        return ids;
    }

    // Declared first, so the file environment is set up before the other members and torn down
    // after them.
    testsupport::FileEnv files_{HUZI_SOURCE_DIR "/assets"};
    TestConfig config_;
    testsupport::CapturingClient hall_;
    testsupport::CapturingClient room_;
    CoreImpl* impl_ = nullptr;
    HallCore* hallCore_ = nullptr;
    RecordingScene* scene_ = nullptr;
    RecordingGame game_;
    // Index into hall_.sent of the first request not yet reported by sentIds; it holds only as
    // long as nothing removes entries from that list.
    std::size_t seen_ = 0;
};

}  // namespace halltest
