// The hall scene in which a player sets a new password for an account; it
// is pushed over the lobby and pops itself to return. After a confirmed
// reset the lobby logs on with the new password by itself.
#pragma once

#include <string>

#include "core/BaseScene.h"
#include "engine/ui/EditBox.h"

namespace eng {
class Scene;
}

class ResetPwdScene : public BaseScene, public eng::EditBoxDelegate {
public:
    static constexpr int kTagPasswordBox = 6;
    static constexpr int kZMessageBox = 100;
    static constexpr int kBackMenuPriority = -131;

    static ResetPwdScene* create(const char* name);
    // A new scene holding one password-reset scene for the name.
    static eng::Scene* scene(const char* name);
    virtual bool init(const char* name);
    void onExit() override;

    // ---- hall callbacks
    void showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) override;
    void onConnectErrorPositiveClick() override;
    void onKeyBackClicked() override;
    void onCheckVersionSucceed() override {}
    void onResetPasswordSucceed() override;

    // The OK of the success box: records the hall event and pops the scene.
    void onResetPwdSucceed();

    // ---- menu actions
    void menuSubmitCallback(eng::Ref* sender);
    void menuSupportCallback(eng::Ref* sender);
    void menuBackCallBack(eng::Ref* sender);

    // ---- EditBoxDelegate
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxReturn(eng::EditBox*) override {}

    const std::string& getName() const { return m_strName; }
    eng::EditBox* getNameBox() const { return m_pNameBox; }
    eng::EditBox* getPasswordBox() const { return m_pPasswordBox; }

private:
    using BaseScene::init;

    eng::EditBox* m_pNameBox = nullptr;
    eng::EditBox* m_pPasswordBox = nullptr;
    float m_fWidthShare = 1;
    float m_fHeightShare = 1;
    float m_fSupportWidth = 0;
    std::string m_strName;
};

// A support picture over the screen that closes itself on a touch outside it.
class CustomLayer : public eng::Layer {
public:
    static constexpr int kTagPicture = 5;
    static constexpr int kTouchPriority = -129;

    static CustomLayer* create(float a, float b, float c, float d, float e, float f);
    virtual bool init(float a, float b, float c, float d, float e, float f);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

private:
    using Layer::init;
};
