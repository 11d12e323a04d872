/*
 * Creates the listeners and turns a button press into a call on the hall scene. Two macros write
 * the create function and the click method of each hall listener, one for scene calls without a
 * value and one for calls that pass on a stored int. ActiveListener has no scene and opens a web
 * address instead. The scene is held as a bare pointer, so it must still exist when the button is
 * pressed.
 */
#include "core/DialogListeners.h"

#include <cctype>

#include "core/BaseScene.h"
#include "core/JniUtils.h"
#include "core/TwoPhase.h"

OnPositiveClickListener* OnPositiveClickListener::create() { return createInited<OnPositiveClickListener>(); }
OnNegativeClickListener* OnNegativeClickListener::create() { return createInited<OnNegativeClickListener>(); }

// Call is the name of a BaseScene method: the UpdateListener row yields an onPositiveClick that
// runs m_pScene->onUpdatePositiveClick(). With a null scene the click does nothing.
#define HALL_SCENE_LISTENER_IMPL(Name, Click, Call)                            \
    Name* Name::create(BaseScene* scene) { return createInited<Name>(scene); } \
    void Name::Click() {                                                       \
        if (m_pScene) m_pScene->Call();                                        \
    }

// The value given to create is kept by init in m_nValue and handed to the scene unchanged on the
// click.
#define HALL_SCENE_VALUE_LISTENER_IMPL(Name, Click, Call)                                        \
    Name* Name::create(BaseScene* scene, int value) { return createInited<Name>(scene, value); } \
    void Name::Click() {                                                                         \
        if (m_pScene) m_pScene->Call(m_nValue);                                                  \
    }

// Each row must name the same class and click method as its row in the header, or the definition
// will not match the declaration. The two listeners for the negative button therefore say
// onNegativeClick.
HALL_SCENE_LISTENER_IMPL(ConnectErrorListener, onPositiveClick, onConnectErrorPositiveClick)
HALL_SCENE_LISTENER_IMPL(HardidMismatchListener, onPositiveClick, onHardidMismatchPositiveClick)
HALL_SCENE_LISTENER_IMPL(LogonHardidMismatchListener, onPositiveClick, onLogonHardidMismatchPositiveClick)
HALL_SCENE_LISTENER_IMPL(UpdateListener, onPositiveClick, onUpdatePositiveClick)
HALL_SCENE_VALUE_LISTENER_IMPL(MoveSafeBoxDeposit, onPositiveClick, onMoveDepositPositiveClick)
HALL_SCENE_VALUE_LISTENER_IMPL(StartupSkyPay, onNegativeClick, onStartupSkyPayPositiveClick)
HALL_SCENE_VALUE_LISTENER_IMPL(DepositOverFlow, onPositiveClick, onTransferDepositPositiveClick)
HALL_SCENE_LISTENER_IMPL(SignupOk, onPositiveClick, onSignupOkPositiveClick)
HALL_SCENE_LISTENER_IMPL(QuickSignupOk, onPositiveClick, onQuickSignupOkPositiveClick)
HALL_SCENE_VALUE_LISTENER_IMPL(RoomNeedDXXW, onPositiveClick, onNeedDXXWPositiveClick)
HALL_SCENE_LISTENER_IMPL(KickedOff, onPositiveClick, onKickedOffPositiveClick)
HALL_SCENE_VALUE_LISTENER_IMPL(DepositLimitDaily, onPositiveClick, onDepositLimitPositiveClick)
HALL_SCENE_VALUE_LISTENER_IMPL(KeepDeposit, onPositiveClick, onKeepDepositPositiveClick)
HALL_SCENE_LISTENER_IMPL(GameExitListener, onPositiveClick, onGameExitButtonClick)
HALL_SCENE_LISTENER_IMPL(GameContinueListener, onNegativeClick, onGameContinueButtonClick)
HALL_SCENE_LISTENER_IMPL(CloseLoginErrBoxListener, onPositiveClick, onCloseLoginErrBoxButtonClick)

#undef HALL_SCENE_LISTENER_IMPL
#undef HALL_SCENE_VALUE_LISTENER_IMPL

ActiveListener* ActiveListener::create(const char* url) { return createInited<ActiveListener>(url); }

bool ActiveListener::isWebAddress(const std::string& url) {
    std::string scheme;
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    for (std::size_t i = 0; i < colon; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    if (scheme != "http" && scheme != "https") return false;
    // A host must follow; control characters have no place in an address.
    if (url.size() == colon + 3) return false;
    // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 text, are not taken
    // for negative numbers and refused.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

void ActiveListener::onPositiveClick() {
    // The address comes from the server: only web pages go to the browser.
    if (isWebAddress(m_strUrl)) JniUtils_openBrowser(m_strUrl.c_str());
}

// ResetPwdSucceed forwards to a hall screen: it is defined beside it, in
// hall_ui/ResetPwdScene.cpp.
