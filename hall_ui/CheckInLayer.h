// The daily check-in dialog: one page of up to seven day cells of the
// period the hall keeps, today's receive button and the "more" cell; it
// builds both request addresses and sends the receive request itself. The
// success animation follows a successful check-in.
#pragma once

#include <string>

#include "core/DialogBase.h"
#include "engine/Sprite.h"
#include "hall_ui/TouchForward.h"

namespace eng {
class HttpClient;
class HttpResponse;
class Menu;
}  // namespace eng
class RoomScene;

class CheckInLayer : public DialogBase {
public:
    enum Tag {
        kTagBatch = 1,
        kTagFirstCell = 2,
        kTagMoreCell = 10,
        kTagReceiveItem = 11,
        kTagMoreItem = 12,
        kTagContext = 13,
        kTagWarning = 14,
        kTagAnimation = 15,
        kTagSorryPicture = 16,
        kTagSorryText = 17,
        kTagMenu = 18,
    };
    enum UrlKind { kPeriodUrl = 1, kReceiveUrl = 2 };
    static constexpr const char* kRequestTag = "GET CHECKIN";

    // Null when the dialog cannot be built.
    static CheckInLayer* create(RoomScene* lobby);
    virtual bool init(RoomScene* lobby);

    // The period query (kind 1) or the receive request (kind 2) at time t
    // (seconds); "" for any other kind.
    static std::string genCheckInUrl(int kind, long t);
    static std::string genCheckInUrl(int kind);
    // The activity server's address, ending in "/".
    static std::string getBaseUrl();

    void addCheckIn();
    void showSorry(const std::string& message);
    void CreateCheckInAni(const eng::Point& at);
    void HideCheckInAni();
    void menuCloseCallback(eng::Ref* sender);
    void menuOkCallback(eng::Ref* sender);
    void menuCheckMoreCallback(eng::Ref* sender);
    void menuReceiveCallback(eng::Ref* sender);
    void onAddCheckInCompleted(eng::HttpClient* client, eng::HttpResponse* response);

    int getTouchPriority() const override { return DialogBase::kTouchPriority - 100; }
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    void onExit() override;

    eng::Menu* getMenu() const { return m_pMenu; }

private:
    using DialogBase::init;
    RoomScene* m_pLobby = nullptr;
    eng::Menu* m_pMenu = nullptr;
    TouchForward m_touch;
};

// One day of the page: kind 0 not today and not received, 1 received,
// 2 today waiting, 3 the "more" cell.
class CCheckInCell : public eng::Sprite {
public:
    static constexpr int kTagDay = 1;
    static constexpr int kTagAmount = 2;
    static constexpr int kTagMark = 3;

    static CCheckInCell* create(int day, int amount, int rewardType, int kind);
    virtual bool init(int day, int amount, int rewardType, int kind);
    int getKind() const { return m_nKind; }

private:
    using Sprite::init;
    int m_nKind = 0;
};

// "+", the amount's digits and the unit picture in one row.
class SuccessLabel : public eng::Sprite {
public:
    static SuccessLabel* create(int amount, int rewardType);
    virtual bool init(int amount, int rewardType);

private:
    using Sprite::init;
};

// The success animation: the label grows in, then the layer goes.
class CheckinSuccessLayer : public eng::Layer {
public:
    static constexpr float kGrowSeconds = 1.0f;

    static CheckinSuccessLayer* create(int amount, int rewardType);
    virtual bool init(int amount, int rewardType);
    void onEnter() override;
    void onExit() override;

private:
    using Layer::init;
    unsigned m_nEffect = 0;
};
