// The share popups of the Huzi tables: CShareLayer, opened by the table's
// share button, shares a link to the chat app's timeline or a chat session;
// CShowoffLayer, opened after a notable win, shares a screenshot of itself or
// a link with the banner text of the win.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "game/rules/HuziMessages.h"

class CShareLayer : public eng::LayerColor {
public:
    static constexpr int kTagOnTable = 10076;
    static constexpr int kTouchPriority = -129;
    static constexpr const char* kSheet = "share_gallery.plist";
    static constexpr const char* kLogo = "sharelogo_zelt.png";

    ENG_CREATE_FUNC(CShareLayer)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void menuShareFriendareaCallback(eng::Ref* sender);
    void menuShareWxCallback(eng::Ref* sender);
    void popWeixiSession(float dt);
    void popWeixiTimeline(float dt);

    const std::string& getTipText() const { return m_strTip; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

private:
    std::string m_strTip;
};

class CShowoffLayer : public eng::LayerColor {
public:
    static constexpr int kTagOnTable = 10077;
    static constexpr int kTouchPriority = -10129;
    static constexpr int kTagAnimation = 1;
    static constexpr const char* kSheet = "showoff_gallery.plist";
    static constexpr const char* kTexture = "showoff_gallery.png";
    static constexpr const char* kLogo = "sharelogo.png";

    // Null for a kind outside 0..8 or missing art.
    static CShowoffLayer* create(int kind, int count);
    using eng::LayerColor::init;
    bool init(int kind);
    void onEnter() override;
    void onExit() override;

    // The banner text of a kind ("" for an invalid one).
    static std::string getShowoffContent(int kind, int count);
    static bool bIsVaild(int kind) { return static_cast<unsigned>(kind) <= SHOWOFF_ONE_RED; }

    void menuShowoffCallback(eng::Ref* sender);
    void menuShowoffShareCallback(eng::Ref* sender);
    void menuShowoffCloseCallback(eng::Ref* sender);
    void gotoScreenShot();
    void startScreenShot(float dt);
    void SaveScreenShot();
    void ShareToWX();
    void ShareToTimeline(float dt);
    void CreateShowoffAni(float dt);
    void ShowoffCallback();

    const std::string& getScreenShotPath() const { return m_strScreenShotPath; }
    int getKind() const { return m_nKind; }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

private:
    std::string m_strScreenShotPath;
    int m_nCount = 0;
    int m_nKind = 0;
};
