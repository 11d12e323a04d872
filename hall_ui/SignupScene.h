// The hall scene in which a player registers an account: name, password,
// the nick's sex and the user agreement, which it can show in a web view.
// It checks the entries locally, asks the server whether the name is free
// and signs up; the lobby pushes it and it pops itself to return.
#pragma once

#include "core/BaseScene.h"
#include "core/DialogListeners.h"
#include "engine/RefPtr.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/WebView.h"

namespace eng {
class MenuItem;
class MenuItemToggle;
class Scene;
}  // namespace eng
class CCRadioMenu;

class SignupScene : public BaseScene, public eng::EditBoxDelegate {
public:
    static constexpr int kTagNameBox = 4;
    static constexpr int kTagPasswordBox = 5;
    static constexpr int kZMessageBox = 100;

    SignupScene() = default;
    ~SignupScene() override;
    ENG_CREATE_FUNC(SignupScene)
    // A new scene holding one sign-up scene.
    static eng::Scene* scene();
    bool init() override;
    void onExit() override;

    // ---- hall callbacks
    void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) override;
    void onConnectErrorPositiveClick() override;
    void onSignupOkPositiveClick() override;
    void onKeyBackClicked() override;
    void processConnectError() override;
    void onCheckVersionSucceed() override {}
    void onQueryUserNameSucceed() override;
    void onRegUserOk() override;
    void onQueryUserNameObjectNotExsit() override;
    void onSignUpObjectExist() override;
    // The success box's OK: back to the lobby.
    virtual void onSignUpOKClick();

    // ---- menu actions
    void menuSubmitCallback(eng::Ref* sender);
    void menuCheckUserName(eng::Ref* sender);
    void menuPrivacyCallback(eng::Ref* sender);
    void menuPrivacyCheckCallback(eng::Ref* sender);
    void radioCheck(eng::Ref* sender);
    void menuBackCallBack(eng::Ref* sender);
    // The submit after the agreement check: the name rules, then the query.
    void onSignupSubmit();
    // A taken name: its message, the name box emptied.
    void onUserNameExit();

    // ---- EditBoxDelegate
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxReturn(eng::EditBox*) override {}

    eng::EditBox* getNameBox() const { return m_pNameBox; }
    eng::EditBox* getPasswordBox() const { return m_pPasswordBox; }
    eng::MenuItemToggle* getAgreementToggle() const { return m_pAgreement; }
    eng::MenuItem* getManItem() const { return m_pManItem; }
    eng::MenuItem* getWomanItem() const { return m_pWomanItem; }
    CCRadioMenu* getSexMenu() const { return m_pSexMenu; }
    eng::WebView* getWebView() const { return m_pWebView.get(); }
    bool isNameCheckMarked() const { return m_bNameCheck; }
    // The agreement page's address.
    static std::string agreementUrl();

private:
    std::string gbName() const;
    std::string typedName() const;
    std::string password() const;
    void popScene();

    eng::EditBox* m_pNameBox = nullptr;
    eng::EditBox* m_pPasswordBox = nullptr;
    eng::MenuItem* m_pManItem = nullptr;
    eng::MenuItem* m_pWomanItem = nullptr;
    CCRadioMenu* m_pSexMenu = nullptr;
    eng::MenuItemToggle* m_pAgreement = nullptr;
    eng::RefPtr<eng::WebView> m_pWebView;
    bool m_bNameCheck = false;
};

// The sign-up success box's OK.
class OnSignupOKClickListener : public OnPositiveClickListener {
public:
    static OnSignupOKClickListener* create(SignupScene* scene);
    bool init(SignupScene* scene) {
        m_pScene = scene;
        return true;
    }
    void onPositiveClick() override;

private:
    SignupScene* m_pScene = nullptr;
};

// The agreement question's OK: ticks the box and submits again.
class MyOnPositiveClickListener : public OnPositiveClickListener {
public:
    static MyOnPositiveClickListener* create(SignupScene* scene);
    bool init(SignupScene* scene) {
        m_pScene = scene;
        return true;
    }
    void onPositiveClick() override;

private:
    SignupScene* m_pScene = nullptr;
};
