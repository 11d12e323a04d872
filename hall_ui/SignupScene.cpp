/*
 * Builds the form for a new account and carries the sign-up through as a chain of requests and
 * answers. Submitting checks the agreement and the name and then asks the core whether the name
 * exists; the password check and the sign-up request follow only when the answer says it does not.
 * The button that merely checks a name sends the same query, so a flag set beforehand tells the
 * answer handler which of the two asked. Outcomes are shown in a single message box, and the
 * listeners at the end lead its positive button back into the scene.
 */
#include "hall_ui/SignupScene.h"

#include "core/AudioEngine.h"
#include "core/Backgrounds.h"
#include "core/Charset.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/JniUtils.h"
#include "core/RadioMenu.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TopBar.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/ui/WebView.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/HallForm.h"
#include "network/DeploymentKeys.h"

namespace {

const char* text(const char* id) { return StringUtils::getStringById(id); }

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

// A menu item of frames, placed; null when a frame is missing.
eng::MenuItemImage* frameItem(const char* normal, const char* pressed, eng::Ref* target, eng::SEL_MenuHandler action,
                              const eng::Point& anchor, const eng::Point& at) {
    eng::MenuItemImage* item = eng::MenuItemImage::createWithFrames(normal, pressed, "", target, action);
    if (!item) return nullptr;
    item->setAnchorPoint(anchor);
    item->setPosition(at);
    return item;
}

// A titled item: the title centred on it in Arial of the size.
void addTitle(eng::MenuItem* item, const char* id, float size) {
    if (!item) return;
    eng::Label* title = eng::Label::create(text(id), "Arial", size);
    title->setColor(eng::Color3B(245, 225, 190));
    // The title is a child of the item, so half the item's size is its middle whatever anchor the
    // item has.
    const eng::Size s = item->getContentSize();
    title->setPosition(s.width / 2, s.height / 2);
    item->addChild(title, 1);
}

// Whether the password holds only ASCII letters and digits.
bool plainPassword(const std::string& typed) {
    // A character outside ASCII usually changes length in the conversion: a common Chinese one
    // takes 3 bytes in UTF-8 and 2 in GBK, so the sizes differ and the text is refused.
    const std::string gbk = Charset::convertToString(Charset::kUtf8ToGbk, typed);
    if (gbk.size() != typed.size()) return false;
    // This loop refuses what kept its length, such as the underscore in "ab_1". An empty text
    // passes, so emptiness has to be judged elsewhere.
    for (char c : typed)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace

SignupScene::~SignupScene() {}

eng::Scene* SignupScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    // If the layer cannot be built, the caller still gets a scene, but an empty one.
    if (SignupScene* layer = SignupScene::create()) scene->addChild(layer);
    return scene;
}

std::string SignupScene::agreementUrl() {
    // The two parts are joined as they are, so the server setting has to end with its own slash.
    return zq::keys::getSetting(zq::keys::kUserServer) + "agreement.html?mode=1";
}

bool SignupScene::init() {
    if (!BaseScene::init()) return false;
    // Needed for onKeyBackClicked to be called by the device's back key.
    setKeypadEnabled(true);
    // A static setting that applies to PVR images loaded from here on, so it comes before the
    // sheets.
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("signup.plist");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("base_all.plist");
    if (eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("signup.pvr.ccz", 29)) addChild(batch, 1);

    eng::GLView* view = eng::GLView::getInstance();
    // Stretches the vertical distances when the frame is taller than the scaled design. With a
    // frame of 768, a design height of 640 and a scale of 1, k is 1.2 and the name row lies 240
    // below the top instead of 200. A scale of 0 would divide by zero, so k is then 1.
    const float k = view->getScaleY() > 0
                        ? view->getFrameSize().height / (view->getDesignResolutionSize().height * view->getScaleY())
                        : 1;
    const eng::Point center = visible_area::center();
    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();
    const float top = origin.y + visible.height;
    const float left = origin.x;

    addHallFormFrame(this, "HLS_SIGNUP_TITLE");

    // Places an entry with its left edge 176 left of the centre, so both entries line up. A box
    // that could not be made is skipped, and the methods that read the entries allow for that.
    auto placeBox = [&](eng::EditBox* box, float y, const char* hint, int tag) {
        if (!box) return;
        box->setPlaceHolder(text(hint));
        box->setMargins(18, 0);
        box->setAnchorPoint(eng::Point(0, 0.5f));
        box->setPosition(center.x - 176, y);
        addChild(box, 1, tag);
    };
    const eng::Color3B hintColour(133, 133, 133);
    const float nameY = top - 200 * k;
    m_pNameBox = makeHallEditBox(eng::Size(354, 56), 26, hintColour, false, this);
    placeBox(m_pNameBox, nameY, "HLS_SIGNUP_NAME_HINT", kTagNameBox);
    addHallFormLabel(this, "HLS_LOGIN_USERID", nameY);
    const float passwordY = top - 300 * k;
    m_pPasswordBox = makeHallEditBox(eng::Size(354, 56), 26, hintColour, true, this);
    placeBox(m_pPasswordBox, passwordY, "HLS_SIGNUP_PWD1_HINT", kTagPasswordBox);
    addHallFormLabel(this, "HLS_LOGIN_PASSWORD", passwordY);

    // The sex row.
    const float sexY = top - 395 * k;
    // The woman's picture, label and radio item each stand 214 to the right of the man's: -172
    // becomes 42, -126 becomes 88 and -100 becomes 114. Keep that step when moving one of them.
    for (const auto& pic :
         {std::make_pair("signup_man.png", center.x - 172), std::make_pair("signup_woman.png", center.x + 42)})
        if (eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(pic.first)) {
            s->setAnchorPoint(eng::Point(0, 0.5f));
            s->setPosition(pic.second, sexY);
            addChild(s, 1);
        }
    eng::Label* man = eng::Label::create(text("HLS_PLAYERINFO_MAN"), "Arial", 32);
    man->setColor(eng::Color3B(60, 160, 48));
    man->setPosition(center.x - 126, sexY);
    addChild(man, 1);
    eng::Label* woman = eng::Label::create(text("HLS_PLAYERINFO_WOMAN"), "Arial", 32);
    woman->setColor(eng::Color3B(225, 59, 55));
    woman->setPosition(center.x + 88, sexY);
    addChild(woman, 1);
    m_pManItem =
        frameItem("all_radio_unselect.png", "all_radio_select.png", this, menu_selector(SignupScene::radioCheck),
                  eng::Point(0, 0.5f), eng::Point(center.x - 100, sexY));
    m_pWomanItem =
        frameItem("all_radio_unselect.png", "all_radio_select.png", this, menu_selector(SignupScene::radioCheck),
                  eng::Point(0, 0.5f), eng::Point(center.x + 114, sexY));
    // The choice needs both items. Without the menu, the sign-up request sends 1 for the sex.
    if (m_pManItem && m_pWomanItem) {
        m_pSexMenu = CCRadioMenu::createWithItems({m_pManItem, m_pWomanItem});
        m_pSexMenu->setPosition(0, 0);
        addChild(m_pSexMenu, 1);
        // Two steps for the default: the first shows the item as chosen, the second makes the menu
        // report it. Without the second, getSelectedItem would not return the man's item until the
        // player taps it.
        m_pManItem->selected();
        m_pSexMenu->setSelectedItem_(m_pManItem);
    }

    if (eng::Sprite* read = eng::Sprite::createWithSpriteFrameName("signup_readed.png")) {
        read->setScale(0.7f);
        read->setAnchorPoint(eng::Point(0, 1));
        read->setPosition(center.x - 210, top - 495 * k);
        addChild(read, 1);
    }
    // Collects whichever items could be built, so a missing frame costs one item and not the whole
    // menu.
    std::vector<eng::MenuItem*> items;
    // The two states have no target of their own; the toggle that holds them takes the tap.
    eng::MenuItemImage* unchecked =
        eng::MenuItemImage::createWithFrames("all_check_unselect.png", "all_check_unselect.png");
    eng::MenuItemImage* checked = eng::MenuItemImage::createWithFrames("all_check_select.png", "all_check_select.png");
    if (unchecked && checked) {
        // The order of the list fixes the meaning of the index: 0 is unticked and 1 is ticked.
        // menuSubmitCallback and MyOnPositiveClickListener rely on it. The box starts ticked.
        m_pAgreement = eng::MenuItemToggle::create(this, menu_selector(SignupScene::menuPrivacyCheckCallback),
                                                   {unchecked, checked});
        m_pAgreement->setSelectedIndex(1);
        m_pAgreement->setAnchorPoint(eng::Point(0, 1));
        m_pAgreement->setPosition(center.x - 250, top - 505 * k);
        items.push_back(m_pAgreement);
    }
    if (eng::MenuItemImage* submit = frameItem("signup_submit_normal.png", "signup_submit_select.png", this,
                                               menu_selector(SignupScene::menuSubmitCallback), eng::Point(0.5f, 0),
                                               eng::Point(center.x, origin.y + 50))) {
        addTitle(submit, "HLS_SIGNUP_SUBMIT", 32);
        items.push_back(submit);
    }
    if (eng::MenuItemImage* check = frameItem("signup_check_normal.png", "signup_check_select.png", this,
                                              menu_selector(SignupScene::menuCheckUserName), eng::Point(0, 0.5f),
                                              eng::Point(center.x + 191, nameY))) {
        addTitle(check, "HLS_SIGNUP_VALIDATENAME", 20);
        items.push_back(check);
    }
    if (eng::MenuItemImage* link = frameItem("signup_privacy_normal.png", "signup_privacy_select.png", this,
                                             menu_selector(SignupScene::menuPrivacyCallback), eng::Point(0, 1),
                                             eng::Point(center.x, top - 495 * k))) {
        link->setScale(0.7f);
        items.push_back(link);
    }
    if (eng::MenuItemImage* back =
            frameItem("all_back_normal.png", "all_back_select.png", this, menu_selector(SignupScene::menuBackCallBack),
                      eng::Point(0, 1), eng::Point(left + 30, top - 5)))
        items.push_back(back);
    eng::Menu* menu = eng::Menu::createWithItems(items);
    menu->setPosition(0, 0);
    addChild(menu, 1);

    m_pWebView = eng::WebView::create();
    if (m_pWebView) {
        // The web view's rectangle is in frame pixels, so the bar's height is scaled first: a bar
        // of 80 at a scale of 1.5 leaves the top 120 pixels free and the page fills the rest.
        const int y = static_cast<int>(CTopBar::GetTopBarHeight() * view->getScaleY());
        m_pWebView->setWebViewRect(0, y, static_cast<int>(view->getFrameSize().width),
                                   static_cast<int>(view->getFrameSize().height) - y);
        // Stays hidden until menuPrivacyCallback shows it; no page is loaded before that.
        m_pWebView->setVisible(false);
        addChild(m_pWebView.get(), 2);
    }
    HallInterface::logEvent("scene_regist", nullptr);
    return true;
}

void SignupScene::onExit() {
    BaseScene::onExit();
    // Frames and textures are held in separate caches, so both entries have to go for the sheet to
    // be released.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("signup.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("signup.pvr.ccz");
}

std::string SignupScene::typedName() const { return m_pNameBox ? m_pNameBox->getText() : ""; }
// The name in the form the core takes, used for checks and requests. Messages to the player use
// typedName instead.
std::string SignupScene::gbName() const { return ICore::fieldName(typedName()); }
// Like gbName, passes the entry through the core's conversion. A missing box counts as an empty
// password.
std::string SignupScene::password() const {
    return ICore::fieldPassword(m_pPasswordBox ? m_pPasswordBox->getText() : "");
}

void SignupScene::popScene() { eng::Director::getInstance()->popScene(); }

// ---- message boxes and the connection

void SignupScene::showDialog(const char* message, OnPositiveClickListener* positive,
                             OnNegativeClickListener* negative) {
    // At most one message box exists at a time: a new one replaces the old, whose listeners are
    // then no longer reached. Callers pass pointers into local or temporary strings, so the
    // message is valid only until this method returns.
    removeChildByTag(kTagMessageBox);
    if (InfoDialog* box = InfoDialog::create(message, positive, negative)) {
        box->setPosition(0, 0);
        addChild(box, kZMessageBox, kTagMessageBox);
    }
}

void SignupScene::processConnectError() {
    // The page covers the form below the top bar, so it is hidden before the base class deals with
    // the error.
    if (m_pWebView && m_pWebView->isVisible()) m_pWebView->setVisible(false);
    BaseScene::processConnectError();
}

void SignupScene::onConnectErrorPositiveClick() { popScene(); }
void SignupScene::onSignupOkPositiveClick() { popScene(); }
void SignupScene::onSignUpOKClick() { popScene(); }

void SignupScene::onKeyBackClicked() {
    // Going back first closes an open agreement page, and only the next press leaves the scene.
    // The back item on screen comes through here too.
    if (m_pWebView && m_pWebView->isVisible()) {
        m_pWebView->setVisible(false);
        return;
    }
    popScene();
}

void SignupScene::menuBackCallBack(eng::Ref*) {
    press();
    onKeyBackClicked();
}

// ---- the entries

void SignupScene::editBoxEditingDidEnd(eng::EditBox* box) {
    std::string message;
    if (box == m_pNameBox) {
        // A bad name is reported but left in the box, so the player can correct it.
        if (!ICore::checkSignUpName(gbName().c_str(), typedName().c_str(), message))
            showDialog(message.c_str(), nullptr, nullptr);
        return;
    }
    if (box != m_pPasswordBox) return;
    // The core's own rule comes first, and its message wins: a password that fails both tests gets
    // only this one and stays in the box.
    if (!ICore::checkPassword1(gbName().c_str(), password().c_str(), message)) {
        showDialog(message.c_str(), nullptr, nullptr);
        return;
    }
    // Looks at the text as typed, not at the converted password. Only this failure empties the
    // box.
    if (!plainPassword(m_pPasswordBox->getText())) {
        showDialog(text("HLS_SIGNUP_PWD_CANNOT_INPUT"), nullptr, nullptr);
        m_pPasswordBox->setText("");
    }
}

// Only the sound is needed here: the radio menu keeps the choice, and it is read when the sign-up
// request is sent.
void SignupScene::radioCheck(eng::Ref*) { press(); }

void SignupScene::menuPrivacyCheckCallback(eng::Ref*) { press(); }

void SignupScene::menuCheckUserName(eng::Ref*) {
    press();
    std::string message;
    if (!ICore::checkSignUpName(gbName().c_str(), typedName().c_str(), message)) {
        showDialog(message.c_str(), nullptr, nullptr);
        return;
    }
    // Set only once the name has passed the local check. Set earlier, a refused name would leave
    // it on, and the answer to the next submit would be taken for a mere name check.
    m_bNameCheck = true;
    m_pCore->queryUserName(gbName().c_str());
}

void SignupScene::menuSubmitCallback(eng::Ref*) {
    HallInterface::logEvent("button_regist_submit", nullptr);
    press();
    // With the box unticked the player is asked first. Agreeing runs MyOnPositiveClickListener,
    // which ticks the box and calls this method again; declining sends nothing.
    if (m_pAgreement && m_pAgreement->getSelectedIndex() == 0) {
        showDialog(text("HLS_SURE_PRIVACY"), MyOnPositiveClickListener::create(this),
                   OnNegativeClickListener::create());
        return;
    }
    onSignupSubmit();
}

// Checks only the name and leaves the name-check flag alone, so a free name leads on to the
// sign-up. The password is checked when that answer arrives.
void SignupScene::onSignupSubmit() {
    std::string message;
    if (!ICore::checkSignUpName(gbName().c_str(), typedName().c_str(), message)) {
        showDialog(message.c_str(), nullptr, nullptr);
        return;
    }
    m_pCore->queryUserName(gbName().c_str());
}

void SignupScene::menuPrivacyCallback(eng::Ref*) {
    press();
    // Without a web view the agreement opens in the device's browser instead.
    if (m_pWebView) {
        m_pWebView->setVisible(true);
        m_pWebView->loadURL(agreementUrl());
    } else {
        JniUtils_openBrowser(agreementUrl().c_str());
    }
}

// ---- answers

void SignupScene::onQueryUserNameObjectNotExsit() {
    // The answer to the check button ends here. The flag is cleared so that the next answer can
    // belong to a submit.
    if (m_bNameCheck) {
        m_bNameCheck = false;
        showDialog(text("HLS_CHECK_USER_NAME"), nullptr, nullptr);
        return;
    }
    std::string message;
    // The last check before the request, needed because onSignupSubmit has not looked at the
    // password. The entries are read again here, so what is sent is what the boxes hold when the
    // answer arrives.
    if (!ICore::checkPassword(gbName().c_str(), password().c_str(), message)) {
        showDialog(message.c_str(), nullptr, nullptr);
        return;
    }
    // 0 is sent when the man's item is chosen, 1 in any other case.
    const int sex = m_pSexMenu && m_pSexMenu->getSelectedItem() == m_pManItem ? 0 : 1;
    m_pCore->signUp(gbName().c_str(), password().c_str(), sex, JniUtils_getRecommenderID(), 0);
}

void SignupScene::onQueryUserNameSucceed() { onUserNameExit(); }

// The name can be taken between the query and the sign-up, so this late refusal ends the same way
// as a query that finds the name.
void SignupScene::onSignUpObjectExist() {
    HallInterface::recordHallEvent(82);
    onUserNameExit();
}

void SignupScene::onUserNameExit() {
    // Either button may have led here, so a pending name check is ended as well.
    m_bNameCheck = false;
    // The message quotes the typed name, so it must be built before the box is emptied.
    showDialog(formatTextId("HLS_USERNAME_EXIST", {typedName()}).c_str(), nullptr, nullptr);
    if (m_pNameBox) m_pNameBox->setText("");
}

void SignupScene::onRegUserOk() {
    HallInterface::recordHallEvent(77);
    // The logout happens as soon as the answer arrives and does not wait for the button. The scene
    // stays until the player confirms the message; onSignUpOKClick then leaves it.
    m_pHallCore->logout();
    showDialog(text("HLS_SINGUP_SUCCEED"), OnSignupOKClickListener::create(this), nullptr);
}

// ---- listeners

OnSignupOKClickListener* OnSignupOKClickListener::create(SignupScene* scene) {
    return createInited<OnSignupOKClickListener>(scene);
}

void OnSignupOKClickListener::onPositiveClick() {
    if (m_pScene) m_pScene->onSignUpOKClick();
}

MyOnPositiveClickListener* MyOnPositiveClickListener::create(SignupScene* scene) {
    return createInited<MyOnPositiveClickListener>(scene);
}

void MyOnPositiveClickListener::onPositiveClick() {
    if (!m_pScene) return;
    // Tick first, then submit: with the index still 0, menuSubmitCallback would ask the same
    // question again.
    if (eng::MenuItemToggle* agreement = m_pScene->getAgreementToggle()) agreement->setSelectedIndex(1);
    m_pScene->menuSubmitCallback(nullptr);
}
