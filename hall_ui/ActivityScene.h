// The activity page: the activity server's promotion page, signed for the
// logged-on user and device, in a web view under the hall top bar. The page
// can ask to go back or to open the pay centre over the scene.
#pragma once

#include <string>

#include "core/BaseScene.h"
#include "core/MobilePayListener.h"
#include "engine/RefPtr.h"
#include "engine/ui/WebView.h"

class ActivityScene : public BaseScene, public MobilePayListener {
public:
    static constexpr const char* kGoBackNotification = "ActivityScene::goBack";
    static constexpr const char* kGoPayNotification = "ActivityScene::goPayLayer";
    static constexpr int kTagPayCentre = 10;
    static constexpr int kPayPriority = -129;

    ENG_CREATE_FUNC(ActivityScene)
    static eng::Scene* scene();
    bool init() override;
    ~ActivityScene() override;

    // The activity server's base URL, ending with "/".
    static std::string getPayActivityUrl();
    // "hard id,IMEI,system id" of this device, as the activity server takes it.
    static std::string deviceId();
    // The activity server's address of the path with the user's signed
    // query at the time t (seconds since 1970): UID, UserName, MobileGameAbbr,
    // MobileDeviceID, AppClientID, Key and CreateTime.
    static std::string signedQuery(const char* path, long t);
    // The signed page URL at the time t (seconds since 1970).
    static std::string genWebUrl(long t);
    std::string genWebUrl();

    void goBack();
    void onBackClicked(eng::Ref* sender);
    void onKeyBackClicked() override { goBack(); }
    void goPayLayer();
    void processConnectError() override;
    void onLodingFinished(eng::WebView* view, const std::string& url);
    void onLoadingFinishedTimer(float);
    virtual void onLogoutSucceed(eng::Ref*) {}

    void onSuccess(const char*, bool) override {}
    void onError(int, const char*) override {}
    void onCancel() override {}
    void onLayerRemoved() override {}
    void onRequestStart(int kind) override;
    void onRequestFinish(int kind) override;

    void onEnter() override;
    void onExit() override;

    eng::WebView* getWebView() const { return m_pWebView.get(); }
    bool isGoingBack() const { return m_bBackNavigation; }

private:
    eng::RefPtr<eng::WebView> m_pWebView;
    bool m_bBackNavigation = false;
    static ActivityScene* s_current;
};
