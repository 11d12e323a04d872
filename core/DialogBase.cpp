/*
 * Ties touch registration to the time on screen: the dispatcher holds the dialog from onEnter
 * until onExit.
 */
#include "core/DialogBase.h"

#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

void DialogBase::onEnter() {
    LayerColor::onEnter();
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void DialogBase::onExit() {
    LayerColor::onExit();
    eng::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

// Touches outside the dialog's visible content are claimed too.
bool DialogBase::onTouchBegan(eng::Touch*, eng::Event*) { return true; }
