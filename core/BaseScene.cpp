/*
 * Gives each hall screen its link to the controller, a waiting overlay and a single message box.
 * Entering the screen registers the scene and leaving it clears the registration. A connection
 * error and an overlay time-out take different clean-up steps but end in the same box, whose OK
 * leads back to the login scene.
 */
#include "core/BaseScene.h"

#include "core/DialogListeners.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/StringUtils.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"

BaseScene::BaseScene() : m_pCore(ICore::sharedCore()), m_pHallCore(HallCore::sharedHallCore()) {}

BaseScene::~BaseScene() {
    // A scene is released after it left the screen; this only guards
    // against a controller left pointing at a dead scene.
    if (m_pHallCore->getCurrentScene() == this) m_pHallCore->setCurrentScene(nullptr);
}

bool BaseScene::init() {
    if (!Layer::init()) return false;
    m_pUnexpectionLayer = UnexpectionLayer::create(this);
    // A scene without an overlay still works, as every later use checks the pointer for null.
    if (m_pUnexpectionLayer) {
        m_pUnexpectionLayer->setPosition(0, 0);
        addChild(m_pUnexpectionLayer, kZUnexpectionLayer, kTagUnexpectionLayer);
    }
    return true;
}

void BaseScene::onEnter() {
    Layer::onEnter();
    m_pHallCore->setCurrentScene(this);
}

void BaseScene::onExit() {
    Layer::onExit();
    // Clears the registration without checking whose it is, so the old scene must exit before the
    // next one enters.
    m_pHallCore->setCurrentScene(nullptr);
}

void BaseScene::keyBackClicked() {
    if (isUnexpectionLayerVisible()) return;
    // One press does one thing: closing the box ends the handling here, and neither of its
    // listeners is called from this method.
    if (eng::Node* box = getChildByTag(kTagMessageBox)) {
        box->removeFromParent();
        return;
    }
    onKeyBackClicked();
}

void BaseScene::showDialog(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    // The old box goes first so that only one child carries the tag keyBackClicked searches for.
    // If creating the new box fails, none is left.
    removeChildByTag(kTagMessageBox);
    if (InfoDialog* box = InfoDialog::create(text, positive, negative)) {
        box->setPosition(0, 0);
        addChild(box, kZMessageBox, kTagMessageBox);
    }
}

// The operation code is ignored here; only the delay and time-out reach the overlay.
void BaseScene::showWaitingProcess(float delay, float timeout, int) {
    if (m_pUnexpectionLayer) m_pUnexpectionLayer->startUnexpectionAni(delay, timeout);
}

void BaseScene::hideWaitingProcess() { stopUnexpectionAni(); }

void BaseScene::stopUnexpectionAni() {
    if (m_pUnexpectionLayer) m_pUnexpectionLayer->stopUnexpectionAni();
}

void BaseScene::onConnectErrorPositiveClick() { HallInterface::startLoginScene(); }

void BaseScene::onUnexpectionListener() {
    // Status and connections are cleared before the box appears, so its OK starts the login from a
    // disconnected state.
    m_pCore->clearStatus();
    m_pCore->disconnectClients();
    showConnectErrorDialog();
}

bool BaseScene::isUnexpectionLayerVisible() { return m_pUnexpectionLayer && m_pUnexpectionLayer->isVisible(); }

void BaseScene::processConnectError() {
    m_pHallCore->logout();
    showConnectErrorDialog();
}

const char* BaseScene::getConnectErrorMsg() const { return StringUtils::getStringById("HLS_DISCONNECTION"); }

void BaseScene::onContinueReg() {
    HallInterface::recordHallEvent(kHallEventRegisteredHere);
    showDialog(StringUtils::getStringById("HLS_REG_SAME_MACHINE"), nullptr, nullptr);
}

void BaseScene::showConnectErrorDialog() {
    // The text comes from a virtual method, so a derived scene can reword both error paths by
    // overriding getConnectErrorMsg.
    showDialog(getConnectErrorMsg(), ConnectErrorListener::create(this), nullptr);
}
