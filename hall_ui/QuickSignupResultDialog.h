// What the lobby shows after a quick sign-up: the account the server made,
// its password, and the offer to change them now or later.
#pragma once

#include "core/DialogListeners.h"

#include "engine/Layer.h"

namespace eng {
class ControlButton;
class Label;
}  // namespace eng
class OnNegativeClickListener;
class OnPositiveClickListener;

class QuickSignupResultDialog : public eng::LayerColor {
public:
    static constexpr int kTouchPriority = -20000;
    static constexpr int kTagTitle = 1;

    QuickSignupResultDialog() = default;
    // positive: "next time"; negative: "modify now". Null when it cannot be made.
    static QuickSignupResultDialog* create(OnPositiveClickListener* positive, OnNegativeClickListener* negative);
    virtual bool init(OnPositiveClickListener* positive, OnNegativeClickListener* negative);

    // Fills the account and password labels and lays the box under them.
    void setAccountAndPwd(const char* account, const char* password);
    // The layer's priority; both buttons one step more urgent.
    void setTouchPriority(int priority) override;

    OnPositiveClickListener* getPositiveListener() const { return m_pPositiveListener.get(); }
    void setPositiveListener(OnPositiveClickListener* listener);
    OnNegativeClickListener* getNegativeListener() const { return m_pNegativeListener.get(); }
    void setNegativeListener(OnNegativeClickListener* listener);

    // Claims every touch until a button is pressed.
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    void onNextTimeClicked(eng::Ref* sender, unsigned event);
    void onModifyNowClicked(eng::Ref* sender, unsigned event);

    eng::Label* getAccountLabel() const { return m_pAccountLabel; }
    eng::Label* getPasswordLabel() const { return m_pPasswordLabel; }
    eng::ControlButton* getNextTimeButton() const { return m_pNextTime; }
    eng::ControlButton* getModifyNowButton() const { return m_pModifyNow; }

private:
    using LayerColor::init;

    eng::ControlButton* m_pNextTime = nullptr;
    eng::ControlButton* m_pModifyNow = nullptr;
    eng::Label* m_pAccountLabel = nullptr;
    eng::Label* m_pPasswordLabel = nullptr;
    eng::RefPtr<OnPositiveClickListener> m_pPositiveListener;
    eng::RefPtr<OnNegativeClickListener> m_pNegativeListener;
};
