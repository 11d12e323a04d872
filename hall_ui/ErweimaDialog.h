// The lobby's dialog for sharing the app: the download QR code, and buttons
// that share the download link to a WeChat session, the WeChat moments or
// by SMS through the sharing kit (a Sina Weibo share is built but its button
// is hidden). A tap starts its share 0.1 s later; further taps are ignored
// for 1.5 s, so a double tap starts one share, and closing the dialog in
// between cancels it.
#pragma once

#include <string>

#include "core/DialogBase.h"
#include "engine/plugin/ShareKit.h"

namespace eng {
class Menu;
class MenuItemImage;
}  // namespace eng

class ErweimaDialog : public DialogBase {
public:
    enum Tag {
        kTagBackground = 1,
        kTagContent = 2,
        kTagQrFrame = 3,
        kTagQrCode = 4,
        kTagMenu = 5,
        kTagTitle = 6,
        kTagLine = 7,
        // Items of the menu.
        kTagClose = 10,
        kTagWeixinSession = 11,
        kTagWeixinTimeline = 12,
        kTagSMS = 13,
        kTagSinaWeibo = 14,
    };
    static constexpr float kPopDelay = 0.1f;
    static constexpr float kRecoverySeconds = 1.5f;

    ENG_CREATE_FUNC(ErweimaDialog)
    bool init() override;
    void onExit() override;
    void keyBackClicked() override;

    void onSharebyWeixinSession(eng::Ref* sender);
    void onSharebyWeixinTimeline(eng::Ref* sender);
    void onSharebySMS(eng::Ref* sender);
    void onSharebySinaWeibo(eng::Ref* sender);
    void menuCloseCallback(eng::Ref* sender);

    void popWeixinSession(float dt);
    void popWeixinTimeline(float dt);
    void popSMS(float dt);
    void popSinaWeibo(float dt);
    void shareRecovery(float dt);

    bool isShareReady() const { return m_bShareReady; }
    eng::Menu* getMenu() const { return m_pMenu; }

    // The share contents, as handed to the sharing kit.
    static eng::ShareDict weixinSessionContent();
    static eng::ShareDict weixinTimelineContent();
    static eng::ShareDict sinaWeiboContent();
    static eng::ShareDict smsContent();
    // The download address with the recommender id.
    static std::string downloadWebsite();
    // How many moments titles the text table has (at least 1).
    static int timelineTitleCount();

private:
    using DialogBase::init;
    // A share button's tap: the pop timer once when a share may start.
    void startShare(eng::SEL_SCHEDULE pop, const char* event);
    void cancelShares();

    eng::Menu* m_pMenu = nullptr;
    bool m_bShareReady = true;
};

// Results of the sharing kit: state 1 records the success, 2 the failure;
// others (cancelled) do nothing. They touch no dialog, which may be gone.
void roomShareWeixiSessionResultHandler(int state, int platform, const eng::ShareDict& info,
                                        const eng::ShareDict& error);
void roomShareWeixiTimelineResultHandler(int state, int platform, const eng::ShareDict& info,
                                         const eng::ShareDict& error);
void roomShareSinaWeiboResultHandler(int state, int platform, const eng::ShareDict& info, const eng::ShareDict& error);
void roomShareSMSResultHandler(int state, int platform, const eng::ShareDict& info, const eng::ShareDict& error);
