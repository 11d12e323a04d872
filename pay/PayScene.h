// The hall scene that hosts the pay centre when the player-info scene opens
// it. After a successful purchase it moves the bought silver out of the safe
// box into the game deposit, one try at a time, and reports the pay task's
// progress to the task server.
#pragma once

#include <string>

#include "core/BaseScene.h"
#include "core/MobilePayListener.h"
#include "hall_ui/TaskDepositMove.h"

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng
class ICore;
class HallCore;
class PayMain;

class PayScene : public BaseScene, public MobilePayListener {
public:
    static constexpr int kTagPayCentre = 10;
    static constexpr const char* kMoveKey = TaskDepositMove::kMoveKey;
    static constexpr const char* kMoveDoneKey = TaskDepositMove::kMoveDoneKey;

    static eng::Scene* scene(int tab);
    static PayScene* create(int tab);
    using BaseScene::init;
    virtual bool init(int tab);
    PayScene();

    void goBack(eng::Ref* sender);
    // The silver a purchase of that price moves (the amount is left as it is
    // for a price not in the table).
    static void calcSafeDeposit(int price, int& amount);
    void moveSafeDeposit(float dt);
    void SaveTaskData();
    // The task service's signed report that the user did the paid task.
    static std::string saveTaskUrl(int userId);
    void onCheckSaveTaskDataCompleted(eng::HttpClient*, eng::HttpResponse*);

    void onKeyBackClicked() override { goBack(nullptr); }
    void onMoveSafeDepositSucceed() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    // MobilePayListener.
    void onSuccess(const char* price, bool exchange) override;
    void onError(int, const char*) override {}
    void onCancel() override {}
    void onLayerRemoved() override;
    void onRequestStart(int code) override;
    void onRequestFinish(int code) override;

    int getDepositToMove() const { return m_move.amount(); }
    int getTicks() const { return m_move.ticks(); }
    PayMain* getPayCentre() const;

private:
    void goBackNotified(void*);

    ICore* m_pCore = nullptr;
    HallCore* m_pHall = nullptr;
    int m_nTabMask = 0;
    TaskDepositMove m_move;
};
