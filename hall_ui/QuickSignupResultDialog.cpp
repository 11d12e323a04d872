/*
 * Builds a dimmed, touch-enabled dialog that shows an account and its password and offers two
 * buttons, change later or change now. init lays everything out from the background's edges and
 * leaves both text labels empty, so setAccountAndPwd must follow a successful init to fill them
 * and place the box behind them. Each button records its own hall event and then hands its
 * listener to clickAndClose. The touch priority is shared: the buttons stay one below the dialog's
 * value, both at creation and when it changes later.
 */
#include "hall_ui/QuickSignupResultDialog.h"

#include "core/AudioEngine.h"
#include "core/DialogListeners.h"
#include "core/HallInterface.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/Scale9Sprite.h"

QuickSignupResultDialog* QuickSignupResultDialog::create(OnPositiveClickListener* positive,
                                                         OnNegativeClickListener* negative) {
    return createInited<QuickSignupResultDialog>(positive, negative);
}

void QuickSignupResultDialog::setPositiveListener(OnPositiveClickListener* listener) { m_pPositiveListener = listener; }

void QuickSignupResultDialog::setNegativeListener(OnNegativeClickListener* listener) { m_pNegativeListener = listener; }

// Returns false only when the colour layer fails. A missing background or button image does not
// stop it, so the button members may stay null afterwards and later code has to test them.
bool QuickSignupResultDialog::init(OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 77))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    // The qualified call sets the layer's own priority only. The buttons do not exist yet and get
    // theirs when they are created below.
    eng::LayerColor::setTouchPriority(kTouchPriority);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
    frames->addSpriteFramesWithFile("base_all.plist");
    frames->addSpriteFramesWithFile("loagin_layer.plist");
    setPositiveListener(positive);
    setNegativeListener(negative);

    const eng::Point center = visible_area::center();
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_info_dialog_bg.png");
    eng::Size bgSize(760, 500);
    const eng::Point bgAt(center.x, center.y + 15);
    if (background) {
        background->setPosition(bgAt);
        addChild(background, 0);
        bgSize = background->getContentSize();
    }
    const float left = bgAt.x - bgSize.width / 2;
    const float top = bgAt.y + bgSize.height / 2;

    eng::Label* title = eng::Label::create(StringUtils::getStringById("HLS_QUICK_SINGUP_SUCCEED"), "Arial", 30);
    title->setColor(eng::Color3B(50, 30, 0));
    // Anchored at the top left, so the position is the upper edge and the text grows downwards.
    // titleBottom is therefore the position minus the height.
    title->setAnchorPoint(eng::Point(0, 1));
    title->setPosition(left + 75, top - 80);
    addChild(title, 1, kTagTitle);
    const float titleBottom = title->getPositionY() - title->getContentSize().height;

    // Width 517 with height 0 fixes the wrapping width and leaves the height to the text, which is
    // why later positions read getContentSize().
    m_pAccountLabel = eng::Label::create("", "Arial", 38, eng::Size(517, 0), eng::TextHAlignment::Left);
    m_pAccountLabel->setColor(eng::Color3B(134, 113, 86));
    m_pAccountLabel->setAnchorPoint(eng::Point(0, 1));
    m_pAccountLabel->setPosition(left + 110, titleBottom - 40);
    addChild(m_pAccountLabel, 1);
    m_pPasswordLabel = eng::Label::create("", "Arial", 38, eng::Size(517, 0), eng::TextHAlignment::Left);
    m_pPasswordLabel->setColor(eng::Color3B(15, 135, 0));
    m_pPasswordLabel->setAnchorPoint(eng::Point(0, 1));
    // Provisional place, measured while the account label is still empty. setAccountAndPwd moves
    // it once the real height is known.
    m_pPasswordLabel->setPosition(left + 110,
                                  m_pAccountLabel->getPositionY() - m_pAccountLabel->getContentSize().height - 120);
    addChild(m_pPasswordLabel, 1);

    eng::Label* note = eng::Label::create(StringUtils::getStringById("HLS_QUICK_SINGUP_MODIFY"), "Arial", 22,
                                          eng::Size(600, 0), eng::TextHAlignment::Left);
    note->setColor(eng::Color3B(140, 85, 0));
    note->setAnchorPoint(eng::Point(0, 1));
    // Placed from the centre, not from the labels above, so a long account or password does not
    // push it down.
    note->setPosition(left + 110, center.y - 35);
    addChild(note, 1);

    m_pNextTime = standardButtonWithTitle("all_button_normal.png", "all_button_press.png",
                                          StringUtils::getStringById("HLS_QUICKSIGNUP_MODIFYNEXTTIME"), this,
                                          control_selector(QuickSignupResultDialog::onNextTimeClicked),
                                          eng::kControlEventTouchUpInside, kTouchPriority - 1);
    m_pModifyNow = standardButtonWithTitle("all_button_normal.png", "all_button_press.png",
                                           StringUtils::getStringById("HLS_INFODIALOG_MODIFYNOW"), this,
                                           control_selector(QuickSignupResultDialog::onModifyNowClicked),
                                           eng::kControlEventTouchUpInside, kTouchPriority - 1);
    if (m_pNextTime) {
        m_pNextTime->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pNextTime->setPosition(center.x - 150, center.y - 135);
        addChild(m_pNextTime, 1);
    }
    if (m_pModifyNow) {
        m_pModifyNow->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pModifyNow->setPosition(center.x + 150, center.y - 135);
        addChild(m_pModifyNow, 1);
    }
    return true;
}

// Null for either argument is shown as empty text. The account must be set first, because the
// password label is placed 20 below the account's height after wrapping.
void QuickSignupResultDialog::setAccountAndPwd(const char* account, const char* password) {
    const eng::Color3B green(61, 108, 4);
    m_pAccountLabel->setString(formatTextId("HLS_QUICK_SINGUP_ACCOUNT", {account ? account : ""}));
    m_pAccountLabel->setColor(green);
    m_pPasswordLabel->setString(formatTextId("HLS_QUICK_SINGUP_PWD", {password ? password : ""}));
    m_pPasswordLabel->setColor(green);
    m_pPasswordLabel->setPositionY(m_pAccountLabel->getPositionY() - m_pAccountLabel->getContentSize().height - 20);
    if (eng::Scale9Sprite* box = eng::Scale9Sprite::createWithSpriteFrameName("all_box.png")) {
        box->setPreferredSize(eng::Size(740, 165));
        box->setAnchorPoint(eng::Point(0.5f, 1));
        eng::Node* title = getChildByTag(kTagTitle);
        // The box hangs from its top edge, 48 below the title's top. With the 760 x 500 size the
        // title is at center.y + 185, so the box spans center.y + 137 to center.y - 28, ending
        // just above the note at center.y - 35.
        box->setPosition(visible_area::center().x, (title ? title->getPositionY() : 0) - 48);
        addChild(box, 0);
    }
}

// Hides the layer's version so that the buttons move along with it: a priority of -200 gives them
// -201.
void QuickSignupResultDialog::setTouchPriority(int priority) {
    LayerColor::setTouchPriority(priority);
    if (m_pNextTime) m_pNextTime->setTouchPriority(priority - 1);
    if (m_pModifyNow) m_pModifyNow->setTouchPriority(priority - 1);
}

// Changing later counts as the positive answer, so this button reports to the positive listener.
void QuickSignupResultDialog::onNextTimeClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(12);
    clickAndClose(this, m_pPositiveListener.get(), &OnPositiveClickListener::onPositiveClick);
}

// Changing now goes to the negative listener; a caller that opens the change screen must do so
// from onNegativeClick.
void QuickSignupResultDialog::onModifyNowClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(11);
    clickAndClose(this, m_pNegativeListener.get(), &OnNegativeClickListener::onNegativeClick);
}
