/*
 * Lays out the password reset form and carries a request from the typed fields to the core and
 * back. Submit checks name and password and sends them when both pass; success arrives in
 * onResetPasswordSucceed, which flags the relogin and shows a box, whose OK reaches
 * onResetPwdSucceed through the ResetPwdSucceed listener and pops the scene. CustomLayer stands
 * apart: a picture that swallows touches and removes itself on one outside it.
 */
#include "hall_ui/ResetPwdScene.h"

#include "core/AudioEngine.h"
#include "core/Backgrounds.h"
#include "core/DialogListeners.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/StringUtils.h"
#include "core/TopBar.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TouchDispatcher.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/CustomHelpScene.h"
#include "hall_ui/HallForm.h"

namespace {

const char* text(const char* id) { return StringUtils::getStringById(id); }

}  // namespace

ResetPwdScene* ResetPwdScene::create(const char* name) { return createInited<ResetPwdScene>(name); }

ResetPwdSucceed* ResetPwdSucceed::create(ResetPwdScene* scene) { return createInited<ResetPwdSucceed>(scene); }

void ResetPwdSucceed::onPositiveClick() {
    if (m_pScene) m_pScene->onResetPwdSucceed();
}

// A layer that fails to initialise leaves the scene empty rather than null, so a non-null result
// does not prove that the form is there.
eng::Scene* ResetPwdScene::scene(const char* name) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (ResetPwdScene* layer = ResetPwdScene::create(name)) scene->addChild(layer);
    return scene;
}

bool ResetPwdScene::init(const char* name) {
    if (!BaseScene::init()) return false;
    setKeypadEnabled(true);
    m_strName = name ? name : "";
    eng::GLView* view = eng::GLView::getInstance();
    const eng::Size frame = view->getFrameSize();
    const eng::Size design = view->getDesignResolutionSize();
    if (view->getScaleX() > 0) m_fWidthShare = frame.width / (design.width * view->getScaleX());
    // Undoes the view's own scaling so that offsets follow the real screen height: a frame 720
    // high with a design height of 640 and scale 1 gives 1.125, and the 160 offset below becomes
    // 180. A scale of zero would break the division, so the share then stays at 1.
    if (view->getScaleY() > 0) m_fHeightShare = frame.height / (design.height * view->getScaleY());
    const float k = m_fHeightShare;
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("base_all.plist");
    frames->addSpriteFramesWithFile("pwd_reset.plist");
    frames->addSpriteFramesWithFile("signup.plist");
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("pwd_reset.pvr.ccz", 29);
    if (batch) addChild(batch, 1);

    const eng::Point center = visible_area::center();
    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();
    const float top = origin.y + visible.height;

    addHallFormFrame(this, "HLS_SIGNUP_RESETPASSWORD");
    addHallFormLabel(this, "HLS_LOGIN_USERID", center.y + 160 * k);
    addHallFormLabel(this, "HLS_LOGIN_PASSWORD", center.y + 33 * k);
    // Places a picture by its top left corner. A batch draws its children from one texture, so a
    // frame from another sheet goes to the layer instead, as it does when there is no batch.
    auto picture = [&](const char* frameName, float x, float y) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frameName);
        if (!s) return;
        s->setAnchorPoint(eng::Point(0, 1));
        s->setPosition(x, y);
        if (batch && s->getTexture() == batch->getTexture()) batch->addChild(s);
        else addChild(s, 1);
    };
    picture("reset_more_static.png", center.x - 228, center.y - 279 * k);
    picture("reset_explain.png", center.x - 189, center.y);

    std::vector<eng::MenuItem*> items;
    if (eng::MenuItemImage* submit =
            eng::MenuItemImage::createWithFrames("signup_submit_normal.png", "signup_submit_select.png", "", this,
                                                 menu_selector(ResetPwdScene::menuSubmitCallback))) {
        submit->setAnchorPoint(eng::Point(0.5f, 1));
        submit->setPosition(center.x, center.y - 144 * k);
        eng::Label* label = eng::Label::create(text("HLS_SIGNUP_SUBMIT"), "Arial", 32);
        label->setColor(eng::Color3B(245, 225, 190));
        label->setPosition(submit->getContentSize().width / 2, submit->getContentSize().height / 2);
        submit->addChild(label, 1);
        items.push_back(submit);
    }
    if (eng::MenuItemImage* support =
            eng::MenuItemImage::createWithFrames("reset_support_normal.png", "reset_support_select.png", "", this,
                                                 menu_selector(ResetPwdScene::menuSupportCallback))) {
        support->setAnchorPoint(eng::Point(0, 1));
        support->setPosition(center.x + 83, center.y - 279 * k);
        m_fSupportWidth = support->getContentSize().width;
        items.push_back(support);
    }
    eng::Menu* menu = eng::Menu::createWithItems(items);
    menu->setPosition(0, 0);
    addChild(menu, 1);
    // Back has a menu of its own because a priority belongs to the whole menu. At -131 it is
    // offered a touch before CustomLayer at -129, as smaller numbers come first.
    if (eng::MenuItemImage* back = eng::MenuItemImage::createWithFrames(
            "all_back_normal.png", "all_back_select.png", "", this, menu_selector(ResetPwdScene::menuBackCallBack))) {
        back->setAnchorPoint(eng::Point(0, 1));
        back->setPosition(origin.x + 30, top - 5);
        eng::Menu* backMenu = eng::Menu::create(back, nullptr);
        backMenu->setPosition(0, 0);
        backMenu->setTouchPriority(kBackMenuPriority);
        addChild(backMenu, 1);
    }

    const eng::Color3B hint(133, 133, 133);
    m_pNameBox = makeHallEditBox(eng::Size(354, 56), 26, hint, false, this);
    if (m_pNameBox) {
        m_pNameBox->setPlaceHolder(text("HLS_SIGNUP_NAME_HINT"));
        m_pNameBox->setMargins(18, 0);
        m_pNameBox->setAnchorPoint(eng::Point(0, 1));
        m_pNameBox->setPosition(center.x - 176, center.y + 190 * k);
        m_pNameBox->setText(m_strName.c_str());
        addChild(m_pNameBox, 1);
    }
    m_pPasswordBox = makeHallEditBox(eng::Size(354, 56), 26, hint, true, this);
    if (m_pPasswordBox) {
        m_pPasswordBox->setPlaceHolder(text("HLS_SIGNUP_PWD1_HINT"));
        m_pPasswordBox->setMargins(18, 0);
        m_pPasswordBox->setAnchorPoint(eng::Point(0, 1));
        m_pPasswordBox->setPosition(center.x - 176, center.y + 65 * k);
        addChild(m_pPasswordBox, 1, kTagPasswordBox);
    }
    HallInterface::logEvent("event_resetpwd", nullptr);
    return true;
}

// Drops this form's own sheet, frames and texture, from the caches; base_all and signup are not
// removed here. init loads the sheet again for the next form.
void ResetPwdScene::onExit() {
    BaseScene::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("pwd_reset.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("pwd_reset.pvr.ccz");
}

void ResetPwdScene::showDialog(const char* message, OnPositiveClickListener* positive,
                               OnNegativeClickListener* negative) {
    // Removing by tag first keeps at most one message up; if the new box cannot be made, none is
    // left.
    removeChildByTag(kTagMessageBox);
    if (InfoDialog* box = InfoDialog::create(message, positive, negative)) {
        box->setPosition(0, 0);
        addChild(box, kZMessageBox, kTagMessageBox);
    }
}

// Checks early, when editing ends in the password box; the name box ending is ignored, though its
// text goes into the check.
void ResetPwdScene::editBoxEditingDidEnd(eng::EditBox* box) {
    if (box != m_pPasswordBox || !m_pNameBox) return;
    std::string message;
    if (!ICore::checkPassword1(ICore::fieldName(m_pNameBox->getText()).c_str(),
                               ICore::fieldPassword(m_pPasswordBox->getText()).c_str(), message))
        showDialog(message.c_str(), OnPositiveClickListener::create(), nullptr);
}

void ResetPwdScene::menuSubmitCallback(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    const std::string typed = m_pNameBox ? m_pNameBox->getText() : "";
    const std::string name = ICore::fieldName(typed);
    const std::string password = ICore::fieldPassword(m_pPasswordBox ? m_pPasswordBox->getText() : "");
    std::string message;
    // The || stops at the first failure, so a bad name is reported before the password is looked
    // at.
    if (!ICore::checkLoginName(name.c_str(), typed.c_str(), message) ||
        !ICore::checkPassword(name.c_str(), password.c_str(), message)) {
        showDialog(message.c_str(), OnPositiveClickListener::create(), nullptr);
        return;
    }
    // Cleared before the request so that a flag left by an earlier success cannot outlive a later
    // reset that fails; onResetPasswordSucceed sets it again.
    m_pHallCore->clearFlag(HallCore::kFlagReloginAfterReset);
    m_pCore->resetPassword(name.c_str(), password.c_str());
}

void ResetPwdScene::onResetPasswordSucceed() {
    // Set before the box opens, so the relogin stays due even if the player leaves by another way
    // than OK.
    m_pHallCore->setFlag(HallCore::kFlagReloginAfterReset);
    showDialog(text("HLS_RESET_PWD_SUCCEED"), ResetPwdSucceed::create(this), nullptr);
}

void ResetPwdScene::onResetPwdSucceed() {
    HallInterface::recordHallEvent(kHallEventPasswordResetDone);
    eng::Director::getInstance()->popScene();
}

void ResetPwdScene::menuSupportCallback(eng::Ref*) {
    eng::Director* director = eng::Director::getInstance();
    // Popping first makes the replacement act on the scene underneath, not on this form. If the
    // help scene cannot be made, the pop alone takes effect.
    director->popScene();
    if (eng::Scene* custom = CustomHelpScene::scene(0)) director->replaceScene(custom);
}

void ResetPwdScene::menuBackCallBack(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    eng::Director::getInstance()->popScene();
}

void ResetPwdScene::onKeyBackClicked() { eng::Director::getInstance()->popScene(); }

void ResetPwdScene::onConnectErrorPositiveClick() { eng::Director::getInstance()->popScene(); }

// ---- CustomLayer

CustomLayer* CustomLayer::create(float a, float b, float c, float d, float e, float f) {
    return createInited<CustomLayer>(a, b, c, d, e, f);
}

// The fourth and fifth values are ignored. The picture's bottom left corner is offset from the
// centre: with the centre at (400, 400), a 80, b 200, c 100 and f 1.5, x is 80 + 400 + 100 + 5 =
// 585 and y is 400 - 300 = 100.
bool CustomLayer::init(float a, float b, float c, float, float, float f) {
    if (!Layer::init()) return false;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pwd_reset.plist");
    const eng::Point center = visible_area::center();
    if (eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName("reset_support_qq.png")) {
        picture->setAnchorPoint(eng::Point(0, 0));
        picture->setPosition(a + center.x + c + 5, center.y - b * f);
        addChild(picture, 1, kTagPicture);
    }
    return true;
}

void CustomLayer::onEnter() {
    Layer::onEnter();
    // The true asks the dispatcher to swallow claimed touches, so they do not reach targets with a
    // larger priority number.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void CustomLayer::onExit() {
    eng::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Layer::onExit();
}

bool CustomLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    eng::Node* picture = getChildByTag(kTagPicture);
    // Both sides are in the layer's space, since a child's bounding box is given in its parent's
    // coordinates. With no picture, a touch anywhere closes the layer.
    if (picture && picture->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) return true;
    // Removal may free the layer, so nothing of it is used afterwards. Returning true still claims
    // the closing touch, which keeps it from pressing what lies underneath.
    removeFromParent();
    return true;
}
