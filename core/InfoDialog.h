// The standard message box: a text in a framed box with an OK button, or OK
// and Cancel when both listeners are given, each bound to its listener. It
// takes every touch at priority -20000, its buttons at -20001; without
// listeners a touch that ends outside the box closes it.
#pragma once

#include "core/DialogListeners.h"
#include "engine/Layer.h"
#include "engine/RefPtr.h"
#include "engine/ui/ControlButton.h"

namespace eng {
class Label;
}  // namespace eng

class InfoDialog : public eng::LayerColor {
public:
    static constexpr int kTouchPriority = -20000;
    static constexpr int kTagBackground = 1;
    static constexpr int kTagOkTitle = 1234;
    static constexpr int kTagCancelTitle = 1235;

    InfoDialog() = default;
    ~InfoDialog() override;
    // Null when the dialog cannot be made.
    static InfoDialog* create(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative);

    virtual bool init(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative);
    virtual void setButtonsTitle(const char* okTitle, const char* cancelTitle);
    virtual const char* getRightButtonNormalSprite();
    virtual const char* getRightButtonPressSprite();
    virtual const char* getLeftButtonNormalSprite();
    virtual const char* getLeftButtonPressSprite();
    virtual OnPositiveClickListener* getPositiveListener() const { return m_pPositiveListener.get(); }
    virtual void setPositiveListener(OnPositiveClickListener* listener);
    virtual OnNegativeClickListener* getNegativeListener() const { return m_pNegativeListener.get(); }
    virtual void setNegativeListener(OnNegativeClickListener* listener);

    // The buttons stay one step more urgent than the dialog.
    void setTouchPriority(int priority) override;

    void onPositiveClick(eng::Ref* sender, unsigned event);
    void onNegativeClick(eng::Ref* sender, unsigned event);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch*, eng::Event*) override {}
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch*, eng::Event*) override {}

    eng::Label* getTextLabel() const { return m_pLabel; }
    eng::ControlButton* getOkButton() const { return m_pOkButton; }
    eng::ControlButton* getCancelButton() const { return m_pCancelButton; }

protected:
private:
    using LayerColor::init;
    eng::ControlButton* makeButton(const char* normal, const char* pressed, eng::SEL_ControlHandler action,
                                   const char* titleId, int titleTag);

    eng::Label* m_pLabel = nullptr;
    eng::ControlButton* m_pOkButton = nullptr;
    eng::ControlButton* m_pCancelButton = nullptr;
    eng::RefPtr<OnPositiveClickListener> m_pPositiveListener;
    eng::RefPtr<OnNegativeClickListener> m_pNegativeListener;
};

// The not-enough-silver message box: the safe box on the right, the pay
// centre on the left, and a close button that calls neither.
class DepositNotDlg : public InfoDialog {
public:
    static DepositNotDlg* create(const char* text, OnPositiveClickListener* positive,
                                 OnNegativeClickListener* negative);

    bool init(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) override;
    const char* getRightButtonNormalSprite() override;
    const char* getRightButtonPressSprite() override;
    const char* getLeftButtonNormalSprite() override;
    const char* getLeftButtonPressSprite() override;
    void setTouchPriority(int priority) override;

    void onCloseClicked(eng::Ref* sender, unsigned event);
    eng::ControlButton* getCloseButton() const { return m_pCloseButton; }

private:
    eng::ControlButton* m_pCloseButton = nullptr;
};

class NetworkErrorDialog : public InfoDialog {
public:
    static NetworkErrorDialog* create(const char* text, OnPositiveClickListener* positive,
                                      OnNegativeClickListener* negative);
};
