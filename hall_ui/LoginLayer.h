// The login panel the lobby lays over itself: name and password boxes with
// the list of the accounts remembered on the device, and the login,
// sign-up, quick sign-up, lost-password and close buttons. It checks
// nothing: the four actions go to its listener. Also the hall's compact
// confirmation box (LoginInfoDialog) and the underline of a text link.
#pragma once

#include "core/DialogListeners.h"

#include "core/DialogBase.h"
#include "core/DropDownBox.h"
#include "core/UserData.h"
#include "engine/DrawNode.h"
#include "engine/Layer.h"
#include "engine/ui/EditBox.h"

namespace eng {
class ControlButton;
class Label;
}  // namespace eng
class OnNegativeClickListener;
class OnPositiveClickListener;

class OnLoginLayerListener {
public:
    // The name box and password box texts, as typed.
    virtual void onLoginClicked(const char* name, const char* password) = 0;
    virtual void onSignUpClicked() = 0;
    virtual void onQuickSignUpClicked() = 0;
    // The name box text.
    virtual void onLostPwdClicked(const char* name) = 0;

protected:
    ~OnLoginLayerListener() = default;
};

class LoginLayer : public eng::LayerColor, public eng::EditBoxDelegate, public OnDropDownBoxListener {
public:
    enum Tag {
        kTagLogin = 1,
        kTagQuickSignup = 2,
        kTagSignup = 3,
        kTagNameBox = 4,
        kTagPasswordBox = 5,
        kTagLostPassword = 6,
        kTagList = 7,
        kTagBackground = 8,
    };
    static constexpr int kBuildPriority = -228;

    ENG_CREATE_FUNC(LoginLayer)
    bool init() override;

    // The panel's own priority; its buttons and boxes one step more urgent,
    // the arrows two, the open list four.
    void setTouchPriority(int priority) override;
    void setListener(OnLoginLayerListener* listener) { m_pListener = listener; }
    OnLoginLayerListener* getListener() const { return m_pListener; }

    // Refills the remembered accounts and the boxes.
    void onEnter() override;

    // Claims every touch that reaches its priority.
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    // ---- buttons
    void onLoginClicked(eng::Ref* sender, unsigned event);
    void onSignUpClicked(eng::Ref* sender, unsigned event);
    void onQuickSignUpClicked(eng::Ref* sender, unsigned event);
    void onLostPwdClicked(eng::Ref* sender);
    void onCloseClicked(eng::Ref* sender);
    void onArrowDownClicked(eng::Ref* sender, unsigned event);
    void onArrowUpClicked(eng::Ref* sender, unsigned event);

    // ---- EditBoxDelegate
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxReturn(eng::EditBox*) override {}

    // ---- OnDropDownBoxListener
    void onDropDownBox(const char* userName, bool passwordSaved, const char* password) override;
    void onDeleteItem(eng::Size& newSize) override;
    void onDeleteItemName(const char* userName) override;

    eng::EditBox* getNameBox() const { return m_pNameBox; }
    eng::EditBox* getPasswordBox() const { return m_pPasswordBox; }
    eng::ControlButton* getArrowDown() const { return m_pArrowDown; }
    eng::ControlButton* getArrowUp() const { return m_pArrowUp; }
    DropDownBox* getList() const;
    const _tagUSERLIST_USER20* getAccounts() const { return m_accounts; }

private:
    // Reads the remembered accounts and fills the boxes from the last user's
    // record (or the first); false when there is none.
    bool fillFromAccounts();
    void closeList();

    eng::ControlButton* m_pArrowDown = nullptr;
    eng::ControlButton* m_pArrowUp = nullptr;
    _tagUSERLIST_USER20 m_accounts[UserData::kMaxAccounts] = {};
    OnLoginLayerListener* m_pListener = nullptr;
    eng::EditBox* m_pNameBox = nullptr;
    eng::EditBox* m_pPasswordBox = nullptr;
};

// An underline of its parent's width, drawn 5 units above its bottom.
class TouchPoint : public eng::DrawNode {
public:
    static TouchPoint* touchPointWithParent(eng::Node* parent, const eng::Color3B& color);
    bool init(eng::Node* parent, const eng::Color3B& color);

private:
    using DrawNode::init;
};

// A compact confirmation box with one or two titled buttons.
class LoginInfoDialog : public DialogBase {
public:
    static constexpr int kTouchPriority = DialogBase::kTouchPriority - 10000;
    static constexpr int kButtonPriority = kTouchPriority - 128;

    LoginInfoDialog() = default;
    // With both listeners it shows two buttons, otherwise the positive one
    // alone. Null when a picture, label or button cannot be made.
    static LoginInfoDialog* create(const char* text, OnPositiveClickListener* positive,
                                   OnNegativeClickListener* negative, const char* positiveTitle,
                                   const char* negativeTitle);
    virtual bool init(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative,
                      const char* positiveTitle, const char* negativeTitle);

    int getTouchPriority() const override { return kTouchPriority; }

    OnPositiveClickListener* getPositiveListener() const { return m_pPositiveListener.get(); }
    void setPositiveListener(OnPositiveClickListener* listener);
    OnNegativeClickListener* getNegativeListener() const { return m_pNegativeListener.get(); }
    void setNegativeListener(OnNegativeClickListener* listener);

    void onPositiveClicked(eng::Ref* sender, unsigned event);
    void onNegativeClicked(eng::Ref* sender, unsigned event);

    eng::Label* getTextLabel() const { return m_pLabel; }
    eng::ControlButton* getPositiveButton() const { return m_pPositiveButton; }
    eng::ControlButton* getNegativeButton() const { return m_pNegativeButton; }

private:
    using DialogBase::init;

    eng::Label* m_pLabel = nullptr;
    eng::RefPtr<OnPositiveClickListener> m_pPositiveListener;
    eng::RefPtr<OnNegativeClickListener> m_pNegativeListener;
    eng::ControlButton* m_pPositiveButton = nullptr;
    eng::ControlButton* m_pNegativeButton = nullptr;
};
