// The listener objects a message box calls when its buttons are pressed, and
// the hall family built on them: each forwards one click to one operation of
// a hall scene. A dialog holds one reference to each of its listeners; a
// listener holds none to its scene.
#pragma once

#include <string>

#include "core/AudioEngine.h"
#include "engine/Ref.h"
#include "engine/RefPtr.h"

class BaseScene;
class ResetPwdScene;

// A dialog button's click: the press sound, the listener's click (when
// there is a listener), then the dialog leaves its parent. The listener may
// replace or remove the dialog: both are kept alive until done.
template <class Dialog, class L>
void clickAndClose(Dialog* dialog, L* listener, void (L::*click)()) {
    const eng::KeepAlive self(dialog);
    AudioEngine::shareAudioEngine()->playPressEffect();
    if (listener) {
        const eng::KeepAlive held(listener);
        (listener->*click)();
    }
    dialog->removeFromParent();
}

class OnPositiveClickListener : public eng::Ref {
public:
    // A plain listener: its button only closes the dialog.
    static OnPositiveClickListener* create();
    bool init() { return true; }
    virtual void onPositiveClick() {}
};

class OnNegativeClickListener : public eng::Ref {
public:
    static OnNegativeClickListener* create();
    bool init() { return true; }
    virtual void onNegativeClick() {}
};

class BasePositiveListener : public OnPositiveClickListener {
public:
    bool init(BaseScene* scene) {
        m_pScene = scene;
        return true;
    }
    void onPositiveClick() override {}

protected:
    BaseScene* m_pScene = nullptr;
};

class BaseNegativeListener : public OnNegativeClickListener {
public:
    bool init(BaseScene* scene) {
        m_pScene = scene;
        return true;
    }
    void onNegativeClick() override {}

protected:
    BaseScene* m_pScene = nullptr;
};

// A member of the family that forwards to a scene operation without a value.
#define HALL_SCENE_LISTENER(Name, Base, Click) \
    class Name : public Base {                 \
    public:                                    \
        static Name* create(BaseScene* scene); \
        void Click() override;                 \
    };

// A member that forwards the int it was created with.
#define HALL_SCENE_VALUE_LISTENER(Name, Base, Click)      \
    class Name : public Base {                            \
    public:                                               \
        static Name* create(BaseScene* scene, int value); \
        bool init(BaseScene* scene, int value) {          \
            m_nValue = value;                             \
            return Base::init(scene);                     \
        }                                                 \
        void Click() override;                            \
        int getValue() const { return m_nValue; }         \
                                                          \
    private:                                              \
        int m_nValue = 0;                                 \
    };

HALL_SCENE_LISTENER(ConnectErrorListener, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(HardidMismatchListener, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(LogonHardidMismatchListener, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(UpdateListener, BasePositiveListener, onPositiveClick)
HALL_SCENE_VALUE_LISTENER(MoveSafeBoxDeposit, BasePositiveListener, onPositiveClick)
// Bound to the negative button.
HALL_SCENE_VALUE_LISTENER(StartupSkyPay, BaseNegativeListener, onNegativeClick)
HALL_SCENE_VALUE_LISTENER(DepositOverFlow, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(SignupOk, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(QuickSignupOk, BasePositiveListener, onPositiveClick)
HALL_SCENE_VALUE_LISTENER(RoomNeedDXXW, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(KickedOff, BasePositiveListener, onPositiveClick)
HALL_SCENE_VALUE_LISTENER(DepositLimitDaily, BasePositiveListener, onPositiveClick)
HALL_SCENE_VALUE_LISTENER(KeepDeposit, BasePositiveListener, onPositiveClick)
HALL_SCENE_LISTENER(GameExitListener, BasePositiveListener, onPositiveClick)
// Bound to the negative button.
HALL_SCENE_LISTENER(GameContinueListener, BaseNegativeListener, onNegativeClick)
HALL_SCENE_LISTENER(CloseLoginErrBoxListener, BasePositiveListener, onPositiveClick)

#undef HALL_SCENE_LISTENER
#undef HALL_SCENE_VALUE_LISTENER

// Opens a web page that the server supplied, in the system browser. Only
// http and https addresses are opened.
class ActiveListener : public BasePositiveListener {
public:
    static ActiveListener* create(const char* url);
    bool init(const char* url) {
        m_strUrl = url ? url : "";
        return BasePositiveListener::init(nullptr);
    }
    void onPositiveClick() override;
    const std::string& getUrl() const { return m_strUrl; }
    // Whether the address is one the browser may be asked to open.
    static bool isWebAddress(const std::string& url);

private:
    std::string m_strUrl;
};

// The OK of the password-reset success box (defined with the screen it
// reaches, in hall_ui/).
class ResetPwdSucceed : public OnPositiveClickListener {
public:
    static ResetPwdSucceed* create(ResetPwdScene* scene);
    bool init(ResetPwdScene* scene) {
        m_pScene = scene;
        return true;
    }
    void onPositiveClick() override;

private:
    ResetPwdScene* m_pScene = nullptr;
};
