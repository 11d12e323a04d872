/*
 * Builds the login panel, a text-link underline and a message box with one or two buttons. init
 * lays the panel out from the edges of its background picture and tags the parts looked up later.
 * Entering the scene reads the remembered accounts into m_accounts, and that array feeds the
 * boxes, the drop-down list and the password lookup after a name is typed. The login, sign-up and
 * lost-password handlers record a hall event and then call the listener if one is set. The two
 * arrows share one spot and swap visibility as the list opens and closes.
 */
#include "hall_ui/LoginLayer.h"

#include <cstring>

#include "core/AudioEngine.h"
#include "core/DialogListeners.h"
#include "core/HallInterface.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall_ui/HallForm.h"

namespace {

const char* text(const char* id) { return StringUtils::getStringById(id); }

// A box of the panel: 440 x 64.
eng::EditBox* makeBox(eng::EditBoxDelegate* delegate, bool password) {
    return makeHallEditBox(eng::Size(440, 64), 28, eng::Color3B(187, 182, 163), password, delegate);
}

// The label is anchored at its right middle, so its text ends 20 units left of the box whatever
// its length. Subtracting half the width from the box's x gives the left edge only because init
// anchors the boxes at their centre before calling this.
eng::Label* boxLabel(const char* id, eng::EditBox* box, float y) {
    eng::Label* label = eng::Label::create(text(id), "Arial", 34);
    label->setColor(eng::Color3B(50, 30, 0));
    label->setAnchorPoint(eng::Point(1, 0.5f));
    const float left = box ? box->getPositionX() - box->getContentSize().width / 2 : visible_area::center().x - 220;
    label->setPosition(left - 20, y);
    return label;
}

// The saved password of a record, or "" when it was not saved.
const char* savedPassword(const _tagUSERLIST_USER20& record) { return record.nSavePassword ? record.szPassword : ""; }

}  // namespace

// ---- LoginLayer

bool LoginLayer::init() {
    if (!initWithColor(eng::Color4B(0, 0, 0, 77))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    frames->addSpriteFramesWithFile("loagin_layer.plist");
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
    frames->addSpriteFramesWithFile("base_all.plist");

    const eng::Point center = visible_area::center();
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_titledialog_bg.png");
    // Used when the background picture cannot be made, so the layout below still has edges to
    // measure from. With 900 x 600, top is center.y + 280 and bottom is center.y - 320, which puts
    // the name box at center.y + 100 and the login button at center.y - 120.
    eng::Size bgSize(900, 600);
    eng::Point bgAt(center.x, center.y - 20);
    if (background) {
        background->setAnchorPoint(eng::Point(0.5f, 0.5f));
        background->setPosition(bgAt);
        addChild(background, 0, kTagBackground);
        bgSize = background->getContentSize();
    }
    const float top = bgAt.y + bgSize.height / 2;
    const float bottom = bgAt.y - bgSize.height / 2;
    const float right = bgAt.x + bgSize.width / 2;

    eng::Label* title = eng::Label::create(text("HLS_LOGIN_TITLE"), "Arial", 42);
    title->setColor(eng::Color3B(233, 209, 132));
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setPosition(bgAt.x, top - 25);
    addChild(title, 1);

    const auto upInside = eng::kControlEventTouchUpInside;
    if (eng::ControlButton* login = standardButtonWithTitle(
            "h_login_loginbutton_normal.png", "h_login_loginbutton_press.png", text("HLS_BUTTONTITLE_LOGIN"), this,
            control_selector(LoginLayer::onLoginClicked), upInside, kBuildPriority)) {
        login->setAnchorPoint(eng::Point(0.5f, 0.5f));
        login->setPosition(center.x, bottom + 200);
        addChild(login, 1, kTagLogin);
    }
    if (eng::Sprite* strip = eng::Sprite::createWithSpriteFrameName("h_login_button_base.png")) {
        strip->setPosition(center.x, bottom + 75);
        // Stretches the strip to 800 units whatever the picture's width, for example by 2 for a
        // picture 400 wide. The test avoids dividing by zero for an empty picture.
        if (strip->getContentSize().width > 0) strip->setScaleX(800 / strip->getContentSize().width);
        addChild(strip, 1);
    }
    const struct {
        const char* title;
        eng::SEL_ControlHandler action;
        float dx;
        int tag;
    } lower[] = {
        {"HLS_BUTTONTITLE_REGISTER", control_selector(LoginLayer::onSignUpClicked), -220, kTagSignup},
        {"HLS_BUTTONTITLE_QUICKREGISTER", control_selector(LoginLayer::onQuickSignUpClicked), 220, kTagQuickSignup}};
    for (const auto& b : lower) {
        eng::ControlButton* button = standardButtonWithTitle("all_button_normal.png", "all_button_press.png",
                                                             text(b.title), this, b.action, upInside, kBuildPriority);
        if (!button) continue;
        button->setAnchorPoint(eng::Point(0.5f, 0.5f));
        button->setPosition(center.x + b.dx, bottom + 75);
        addChild(button, 1, b.tag);
    }

    m_pNameBox = makeBox(this, false);
    if (m_pNameBox) {
        m_pNameBox->setTouchPriority(kBuildPriority);
        m_pNameBox->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pNameBox->setPosition(center.x, top - 180);
        // The drawing order matters once the list opens: the list goes in at 6, so it covers the
        // password box at 0 and the buttons at 1, while the name box at 7 and the arrows at 8 stay
        // above it.
        addChild(m_pNameBox, 7, kTagNameBox);
    }
    addChild(boxLabel("HLS_LOGIN_USERID", m_pNameBox, top - 180), 1);
    m_pPasswordBox = makeBox(this, true);
    if (m_pPasswordBox) {
        m_pPasswordBox->setTouchPriority(kBuildPriority);
        m_pPasswordBox->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pPasswordBox->setPosition(center.x, top - 280);
        addChild(m_pPasswordBox, 0, kTagPasswordBox);
    }
    addChild(boxLabel("HLS_LOGIN_PASSWORD", m_pPasswordBox, top - 280), 1);

    const eng::Color3B linkColour(15, 130, 0);
    eng::Label* link = eng::Label::create(text("HLS_LOGIN_LOST_PWS_TITLE"), "Arial", 30);
    link->setColor(linkColour);
    // The underline is drawn at height 5 and anchored at its lower left corner, so a vertical
    // scale of 0.1 brings it down to 0.5, just above the bottom of the text. As a child of the
    // label it moves with the link.
    if (TouchPoint* underline = TouchPoint::touchPointWithParent(link, linkColour)) {
        underline->setScaleY(0.1f);
        link->addChild(underline);
    }
    eng::MenuItemLabel* lost = eng::MenuItemLabel::create(link, this, menu_selector(LoginLayer::onLostPwdClicked));
    lost->setPosition(center.x + 320, center.y - 15);
    eng::Menu* lostMenu = eng::Menu::create(lost, nullptr);
    lostMenu->setPosition(0, 0);
    lostMenu->setTouchPriority(kBuildPriority);
    addChild(lostMenu, 1, kTagLostPassword);

    m_pArrowDown =
        standardButtonWithTitle("h_login_arrow_down_normal.png", "h_login_arrow_down_press.png", nullptr, this,
                                control_selector(LoginLayer::onArrowDownClicked), upInside, kBuildPriority);
    m_pArrowUp = standardButtonWithTitle("h_login_arrow_down_normal.png", "h_login_arrow_down_press.png", nullptr, this,
                                         control_selector(LoginLayer::onArrowUpClicked), upInside, kBuildPriority - 1);
    for (eng::ControlButton* arrow : {m_pArrowDown, m_pArrowUp}) {
        if (!arrow) continue;
        arrow->setAnchorPoint(eng::Point(0.5f, 0.5f));
        // A 440-wide name box ends 220 right of the centre, so this puts the arrow's right edge 5
        // units inside it. Both arrows get the same position because one takes the other's place.
        arrow->setPosition(center.x + 220 - arrow->getContentSize().width / 2 - 5, top - 180);
        addChild(arrow, 8);
    }
    if (m_pArrowUp) {
        m_pArrowUp->setRotation(180);
        m_pArrowUp->setVisible(false);
    }

    if (eng::MenuItemImage* close =
            eng::MenuItemImage::createWithFrames("h_dialog_close_normal.png", "h_dialog_close_press.png", "", this,
                                                 menu_selector(LoginLayer::onCloseClicked))) {
        close->setAnchorPoint(eng::Point(1, 1));
        close->setPosition(right - 10, top - 5);
        eng::Menu* closeMenu = eng::Menu::create(close, nullptr);
        closeMenu->setPosition(0, 0);
        closeMenu->setTouchPriority(kBuildPriority);
        addChild(closeMenu, 8);
    }
    return true;
}

// Replaces the priorities init handed out, counting down because a lower number is served first.
// With -228 for the panel, the tagged parts get -229 and the arrows -230. Parts that were not made
// are skipped by the cast or the null tests. A list already open keeps the priority it had.
void LoginLayer::setTouchPriority(int priority) {
    LayerColor::setTouchPriority(priority);
    for (int tag : {kTagLogin, kTagQuickSignup, kTagSignup, kTagLostPassword, kTagNameBox, kTagPasswordBox})
        if (auto* child = dynamic_cast<eng::Layer*>(getChildByTag(tag))) child->setTouchPriority(priority - 1);
    if (m_pArrowDown) m_pArrowDown->setTouchPriority(priority - 2);
    if (m_pArrowUp) m_pArrowUp->setTouchPriority(priority - 2);
}

// Runs each time the panel enters a scene, so accounts saved since the last time show up and typed
// text gives way to the chosen record. With no accounts the boxes keep their text.
void LoginLayer::onEnter() {
    LayerColor::onEnter();
    fillFromAccounts();
}

bool LoginLayer::fillFromAccounts() {
    // Records past the count must read as empty: editBoxEditingDidEnd scans the whole array and
    // skips entries with an empty name.
    std::memset(m_accounts, 0, sizeof m_accounts);
    int count = 0;
    int lastUserId = 0;
    UserData::getUserList20(count, lastUserId, m_accounts);
    if (count <= 0) return false;
    if (count > UserData::kMaxAccounts) count = UserData::kMaxAccounts;
    // The first record is the answer unless one carries the last user's id. With ids 11, 12, 13
    // and lastUserId 12 the second is chosen; with lastUserId 99 the first stays.
    const _tagUSERLIST_USER20* chosen = &m_accounts[0];
    for (int i = 0; i < count; ++i) {
        if (m_accounts[i].nUserID == lastUserId) {
            chosen = &m_accounts[i];
            break;
        }
    }
    if (m_pNameBox) m_pNameBox->setText(chosen->szUsername);
    if (m_pPasswordBox) m_pPasswordBox->setText(savedPassword(*chosen));
    return true;
}

DropDownBox* LoginLayer::getList() const { return dynamic_cast<DropDownBox*>(getChildByTag(kTagList)); }

void LoginLayer::onLoginClicked(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    HallInterface::recordHallEvent(14);
    if (m_pListener)
        m_pListener->onLoginClicked(m_pNameBox ? m_pNameBox->getText() : "",
                                    m_pPasswordBox ? m_pPasswordBox->getText() : "");
}

void LoginLayer::onLostPwdClicked(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    HallInterface::recordHallEvent(7);
    if (m_pListener) m_pListener->onLostPwdClicked(m_pNameBox ? m_pNameBox->getText() : "");
}

void LoginLayer::onSignUpClicked(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    HallInterface::recordHallEvent(9);
    if (m_pListener) m_pListener->onSignUpClicked();
}

void LoginLayer::onQuickSignUpClicked(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    HallInterface::recordHallEvent(10);
    if (m_pListener) m_pListener->onQuickSignUpClicked();
}

// Takes the panel out of its parent without telling the listener. Removal comes last because it
// may release the panel, after which no member may be touched.
void LoginLayer::onCloseClicked(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    removeFromParent();
}

void LoginLayer::onArrowDownClicked(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    if (m_pArrowDown) m_pArrowDown->setVisible(false);
    if (m_pArrowUp) m_pArrowUp->setVisible(true);
    // An earlier list is dropped first so that just one child carries kTagList, the tag getList
    // and closeList go by.
    removeChildByTag(kTagList);
    DropDownBox* list = DropDownBox::create(this, m_accounts);
    if (!list) return;
    list->setTouchPriority(getTouchPriority() - 4);
    list->setAnchorPoint(eng::Point(0, 0));
    const eng::Size box = m_pNameBox ? m_pNameBox->getContentSize() : eng::Size();
    const eng::Point at = m_pNameBox ? m_pNameBox->getPosition() : visible_area::center();
    // The list is anchored at its lower left corner and the name box at its centre, so this lines
    // up their left edges and hangs the list with its top 30 below the box's centre. For a box at
    // y 500 and a list 200 high, the list spans 270 to 470.
    list->setPosition(at.x - box.width / 2, at.y - list->getContentSize().height - 30);
    addChild(list, 6, kTagList);
}

void LoginLayer::onArrowUpClicked(eng::Ref*, unsigned) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    closeList();
}

void LoginLayer::closeList() {
    if (m_pArrowDown) m_pArrowDown->setVisible(true);
    if (m_pArrowUp) m_pArrowUp->setVisible(false);
    removeChildByTag(kTagList);
}

// Ending an edit of the name looks it up among the remembered accounts and fills in that record's
// saved password, or blank if it was not saved. An unknown name blanks the password too, so one
// account's password is not left beside another's name. The comparison is exact, case included.
void LoginLayer::editBoxEditingDidEnd(eng::EditBox* box) {
    if (box == m_pNameBox && m_pNameBox) {
        const char* typed = m_pNameBox->getText();
        for (const _tagUSERLIST_USER20& record : m_accounts) {
            if (record.szUsername[0] != '\0' && std::strcmp(record.szUsername, typed) == 0) {
                if (m_pPasswordBox) m_pPasswordBox->setText(savedPassword(record));
                return;
            }
        }
        if (m_pPasswordBox) m_pPasswordBox->setText("");
    }
    if (getChildByTag(kTagList)) closeList();
}

// Fills the boxes from the entry the list reports. The password is cleared when it was not saved,
// so the previous account's does not stay; an empty name leaves both boxes alone. The arrows go
// back to the closed state either way.
void LoginLayer::onDropDownBox(const char* userName, bool passwordSaved, const char* password) {
    if (userName && *userName) {
        if (m_pNameBox) m_pNameBox->setText(userName);
        if (m_pPasswordBox) m_pPasswordBox->setText(passwordSaved && password ? password : "");
    }
    if (m_pArrowUp) m_pArrowUp->setVisible(false);
    if (m_pArrowDown) m_pArrowDown->setVisible(true);
}

// Keeps the list's top edge in place as it shrinks, since the position names its lower left
// corner. With the box at y 500, going from 200 to 150 high moves the bottom from 270 to 320 and
// leaves the top at 470.
void LoginLayer::onDeleteItem(eng::Size& newSize) {
    DropDownBox* list = getList();
    if (!list || !list->isVisible()) return;
    list->setContentSize(newSize);
    const eng::Size box = m_pNameBox ? m_pNameBox->getContentSize() : eng::Size();
    const eng::Point at = m_pNameBox ? m_pNameBox->getPosition() : visible_area::center();
    list->setPosition(at.x - box.width / 2, at.y - newSize.height - 30);
}

// Acts just when the deleted account is the one in the name box. The accounts are then read again,
// and the boxes go to the last user's record or the first one, or are emptied when no account is
// left.
void LoginLayer::onDeleteItemName(const char* userName) {
    if (!userName || !m_pNameBox || std::strcmp(userName, m_pNameBox->getText()) != 0) return;
    if (!fillFromAccounts()) {
        m_pNameBox->setText("");
        if (m_pPasswordBox) m_pPasswordBox->setText("");
    }
}

// ---- TouchPoint

TouchPoint* TouchPoint::touchPointWithParent(eng::Node* parent, const eng::Color3B& color) {
    return createInited<TouchPoint>(parent, color);
}

// Fails without a parent, since the line takes its length from the parent's size at this moment;
// it does not follow later changes. The parent is used just for measuring, and the caller adds the
// underline to it.
bool TouchPoint::init(eng::Node* parent, const eng::Color3B& color) {
    if (!DrawNode::init() || !parent) return false;
    const eng::Size size = parent->getContentSize();
    setContentSize(size);
    setAnchorPoint(eng::Point(0, 0));
    setColor(color);
    drawSegment(eng::Point(0, 5), eng::Point(size.width, 5), 0.5f,
                eng::Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1));
    return true;
}

// ---- LoginInfoDialog

LoginInfoDialog* LoginInfoDialog::create(const char* text, OnPositiveClickListener* positive,
                                         OnNegativeClickListener* negative, const char* positiveTitle,
                                         const char* negativeTitle) {
    return createInited<LoginInfoDialog>(text, positive, negative, positiveTitle, negativeTitle);
}

void LoginInfoDialog::setPositiveListener(OnPositiveClickListener* listener) { m_pPositiveListener = listener; }

void LoginInfoDialog::setNegativeListener(OnNegativeClickListener* listener) { m_pNegativeListener = listener; }

namespace {

// Builds one button from two frames, or gives null when either is missing, which makes the
// dialog's init fail. Its priority is 128 ahead of the dialog's own, so the button sees a touch
// first.
eng::ControlButton* dialogButton(const char* normal, const char* pressed, const char* title,
                                 const eng::Color3B& titleColour, eng::Ref* target, eng::SEL_ControlHandler action) {
    eng::Scale9Sprite* back = eng::Scale9Sprite::createWithSpriteFrameName(normal);
    eng::Scale9Sprite* down = eng::Scale9Sprite::createWithSpriteFrameName(pressed);
    if (!back || !down) return nullptr;
    eng::Label* label = eng::Label::create(title ? title : "", "Arial", 32);
    eng::ControlButton* button = eng::ControlButton::create(label, back);
    if (!button) return nullptr;
    button->setBackgroundSpriteForState(down, eng::kControlStateHighlighted);
    button->setTitleColorForState(titleColour, eng::kControlStateNormal);
    button->setZoomOnTouchDown(false);
    button->setPreferredSize(back->getContentSize());
    button->setTouchPriority(LoginInfoDialog::kButtonPriority);
    button->addTargetWithActionForControlEvents(target, action, eng::kControlEventTouchUpInside);
    return button;
}

}  // namespace

bool LoginInfoDialog::init(const char* message, OnPositiveClickListener* positive, OnNegativeClickListener* negative,
                           const char* positiveTitle, const char* negativeTitle) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
    frames->addSpriteFramesWithFile("base_all.plist");
    // Set before the layout because the choice between one and two buttons reads the members.
    setPositiveListener(positive);
    setNegativeListener(negative);

    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_info_dialog_small.png");
    if (!background) return false;
    const eng::Point center = visible_area::center();
    background->setPosition(center);
    addChild(background, 0);

    m_pLabel = eng::Label::create(message ? message : "", "Arial", 24, eng::Size(560, 90), eng::TextHAlignment::Center,
                                  eng::TextVAlignment::Center);
    if (!m_pLabel) return false;
    m_pLabel->setColor(eng::Color3B(245, 230, 109));
    m_pLabel->setAnchorPoint(eng::Point(0.5f, 0.5f));
    m_pLabel->setPosition(center.x, center.y + 36);
    addChild(m_pLabel, 1);
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName("all_alerticon.png");
    if (!icon) return false;
    icon->setAnchorPoint(eng::Point(1, 0.5f));
    // Half of the label's 560 width is 280, so the icon's right edge meets the left edge of the
    // text area.
    icon->setPosition(center.x - 280, center.y + 36);
    addChild(icon, 1);

    m_pPositiveButton =
        dialogButton("all_btn_positive.png", "all_btn_positivepress.png", positiveTitle, eng::Color3B(255, 195, 178),
                     this, control_selector(LoginInfoDialog::onPositiveClicked));
    m_pNegativeButton =
        dialogButton("all_btn_negative.png", "all_btn_negativepress.png", negativeTitle, eng::Color3B(189, 250, 181),
                     this, control_selector(LoginInfoDialog::onNegativeClicked));
    // Both buttons are needed even when one will be hidden, so getPositiveButton and
    // getNegativeButton are non-null on any dialog that create returns.
    if (!m_pPositiveButton || !m_pNegativeButton) return false;
    // With two listeners the buttons face each other across a gap of 90, 45 either side of the
    // centre. Otherwise the positive button takes the middle, even if the one listener given is
    // the negative one.
    if (m_pPositiveListener && m_pNegativeListener) {
        m_pPositiveButton->setAnchorPoint(eng::Point(1, 0.5f));
        m_pPositiveButton->setPosition(center.x - 45, center.y - 55);
        m_pNegativeButton->setAnchorPoint(eng::Point(0, 0.5f));
        m_pNegativeButton->setPosition(center.x + 45, center.y - 55);
    } else {
        m_pPositiveButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pPositiveButton->setPosition(center.x, center.y - 55);
        m_pNegativeButton->setVisible(false);
    }
    addChild(m_pPositiveButton, 1);
    addChild(m_pNegativeButton, 1);
    return true;
}

// The listener can be null here, since the positive button also shows when no positive listener
// was given.
void LoginInfoDialog::onPositiveClicked(eng::Ref*, unsigned) {
    clickAndClose(this, m_pPositiveListener.get(), &OnPositiveClickListener::onPositiveClick);
}

void LoginInfoDialog::onNegativeClicked(eng::Ref*, unsigned) {
    clickAndClose(this, m_pNegativeListener.get(), &OnNegativeClickListener::onNegativeClick);
}
