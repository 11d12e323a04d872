/*
 * Builds modal message boxes over a dimmed layer, with one or two buttons depending on which
 * listeners are given. The shared init places the box, the text and the buttons, and a click goes
 * through the matching handler to its listener. The deposit variant runs that init first, then
 * adds a close button and renames the two titles. Touch priorities tie the parts together: the
 * layer claims touches itself, so its buttons are kept one step apart from it.
 */
#include "core/InfoDialog.h"

#include "core/AudioEngine.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace {

constexpr const char* kButtonNormal = "all_button_normal.png";
constexpr const char* kButtonPress = "all_button_press.png";

// Does nothing when the button is null or has no label under the tag, so callers need not know
// which buttons the dialog shows. A null title becomes the empty text.
void setTitle(eng::Node* button, int tag, const char* title) {
    if (!button) return;
    if (auto* label = dynamic_cast<eng::Label*>(button->getChildByTag(tag))) label->setString(title ? title : "");
}

}  // namespace

// ---- InfoDialog ----

InfoDialog::~InfoDialog() = default;

InfoDialog* InfoDialog::create(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    return createInited<InfoDialog>(text, positive, negative);
}

bool InfoDialog::init(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    if (!initWithColor(eng::Color4B(0, 0, 0, 153))) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
    frames->addSpriteFramesWithFile("base_all.plist");
    // Both listeners must be stored before the buttons are laid out, because their presence
    // decides between one and two buttons below.
    setNegativeListener(negative);
    setPositiveListener(positive);

    const eng::Point center = visible_area::center();
    if (eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_info_dialog_bg.png")) {
        background->setPosition(center);
        addChild(background, 0, kTagBackground);
    }
    m_pLabel = eng::Label::create(text ? text : "", "Arial", 36, eng::Size(540, 320), eng::TextHAlignment::Left,
                                  eng::TextVAlignment::Center);
    m_pLabel->setColor(eng::Color3B(83, 67, 46));
    m_pLabel->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // The text sits 63 above the centre and the buttons 113 below it. With a centre of (400, 240)
    // the text is centred at (400, 303), cancel at (267, 127) and OK at (533, 127).
    m_pLabel->setPosition(center.x, center.y + 63);
    addChild(m_pLabel, 1);

    m_pOkButton = makeButton(getRightButtonNormalSprite(), getRightButtonPressSprite(),
                             control_selector(InfoDialog::onPositiveClick), "HLS_INFODIALOG_OK", kTagOkTitle);
    eng::ControlButton* cancel =
        makeButton(getLeftButtonNormalSprite(), getLeftButtonPressSprite(),
                   control_selector(InfoDialog::onNegativeClick), "HLS_INFODIALOG_CANCEL", kTagCancelTitle);
    // The cancel member is assigned only here, so in the one-button layout setButtonsTitle and
    // setTouchPriority pass over it.
    if (m_pPositiveListener && m_pNegativeListener) {
        m_pCancelButton = cancel;
        if (m_pCancelButton) {
            m_pCancelButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
            m_pCancelButton->setPosition(center.x - 133, center.y - 113);
            addChild(m_pCancelButton);
        }
        if (m_pOkButton) {
            m_pOkButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
            m_pOkButton->setPosition(center.x + 133, center.y - 113);
            addChild(m_pOkButton);
        }
    } else if (m_pOkButton) {
        // One listener or none: OK alone, in the middle.
        m_pOkButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pOkButton->setPosition(center.x, center.y - 113);
        addChild(m_pOkButton);
    }
    return true;
}

// The stock title is left out (nullptr) and a label of its own is added under titleTag, which is
// how setButtonsTitle finds it again. Returns null when the button can't be made, so callers test
// the result.
eng::ControlButton* InfoDialog::makeButton(const char* normal, const char* pressed, eng::SEL_ControlHandler action,
                                           const char* titleId, int titleTag) {
    eng::ControlButton* button = standardButtonWithTitle(normal, pressed, nullptr, this, action,
                                                         eng::kControlEventTouchUpInside, kTouchPriority - 1);
    if (!button) return nullptr;
    const eng::Size size = button->getContentSize();
    eng::Label* title = eng::Label::create(StringUtils::getStringById(titleId), "Arial", 27);
    title->setColor(eng::Color3B(245, 225, 190));
    title->setAnchorPoint(eng::Point(0.5f, 0.5f));
    title->setPosition(size.width / 2, size.height / 2);
    button->addChild(title, 0, titleTag);
    return button;
}

// Works only after init has made the buttons; a title for a button that isn't shown is ignored.
void InfoDialog::setButtonsTitle(const char* okTitle, const char* cancelTitle) {
    setTitle(m_pOkButton, kTagOkTitle, okTitle);
    setTitle(m_pCancelButton, kTagCancelTitle, cancelTitle);
}

const char* InfoDialog::getRightButtonNormalSprite() { return kButtonNormal; }
const char* InfoDialog::getRightButtonPressSprite() { return kButtonPress; }
const char* InfoDialog::getLeftButtonNormalSprite() { return kButtonNormal; }
const char* InfoDialog::getLeftButtonPressSprite() { return kButtonPress; }

// Changing a listener after init changes who is told about a click, and whether a tap outside
// closes the box, but not the number of buttons, which init settles once.
void InfoDialog::setPositiveListener(OnPositiveClickListener* listener) { m_pPositiveListener = listener; }

void InfoDialog::setNegativeListener(OnNegativeClickListener* listener) { m_pNegativeListener = listener; }

// Moves the buttons along with the layer and keeps the gap that makeButton sets: a priority of
// -300 gives the buttons -301. Without the gap the layer, which claims every touch, would compete
// with its own buttons. The null tests cover the call from init, made before the buttons exist.
void InfoDialog::setTouchPriority(int priority) {
    LayerColor::setTouchPriority(priority);
    if (m_pOkButton) m_pOkButton->setTouchPriority(priority - 1);
    if (m_pCancelButton) m_pCancelButton->setTouchPriority(priority - 1);
}

// The listener is null when the box was opened without one, so clickAndClose has to accept that.
void InfoDialog::onPositiveClick(eng::Ref*, unsigned) {
    clickAndClose(this, m_pPositiveListener.get(), &OnPositiveClickListener::onPositiveClick);
}

void InfoDialog::onNegativeClick(eng::Ref*, unsigned) {
    clickAndClose(this, m_pNegativeListener.get(), &OnNegativeClickListener::onNegativeClick);
}

// Claiming the touch is also what makes onTouchEnded arrive for it.
bool InfoDialog::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

// A tap outside the box closes it only when there is no listener at all; with a listener the user
// has to answer through a button. The background is a direct child, so its bounding box and the
// converted touch point share the same coordinates.
void InfoDialog::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (m_pPositiveListener || m_pNegativeListener) return;
    eng::Node* background = getChildByTag(kTagBackground);
    if (!background) return;
    if (!background->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) removeFromParent();
}

// ---- DepositNotDlg ----

DepositNotDlg* DepositNotDlg::create(const char* text, OnPositiveClickListener* positive,
                                     OnNegativeClickListener* negative) {
    return createInited<DepositNotDlg>(text, positive, negative);
}

// The base init must succeed first: it creates the background that the close button is placed
// against and the labels that are renamed at the end.
bool DepositNotDlg::init(const char* text, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    if (!InfoDialog::init(text, positive, negative)) return false;
    m_pCloseButton = standardButtonWithTitle("h_dialog_close_normal.png", "h_dialog_close_press.png", nullptr, this,
                                             control_selector(DepositNotDlg::onCloseClicked),
                                             eng::kControlEventTouchUpInside, kTouchPriority - 1);
    if (m_pCloseButton) {
        if (eng::Node* background = getChildByTag(kTagBackground)) {
            // Its top-right corner 10 left of and 7 below the box's.
            const eng::Size size = background->getContentSize();
            // Anchored at its own top-right corner. For a 600 by 400 box centred at (400, 240)
            // that corner lands at (690, 433).
            m_pCloseButton->setAnchorPoint(eng::Point(1, 1));
            m_pCloseButton->setPosition(background->getPositionX() + size.width / 2 - 10,
                                        background->getPositionY() + size.height / 2 - 7);
        }
        addChild(m_pCloseButton);
    }
    // With fewer than two listeners there is no cancel button, so only the first title takes
    // effect.
    setButtonsTitle(StringUtils::getStringById("HLS_ROOM_SAFEBOX"),
                    StringUtils::getStringById("HLS_PAY_DEPOSIT_LAYER_TITLE"));
    return true;
}

const char* DepositNotDlg::getRightButtonNormalSprite() { return kButtonNormal; }
// The pressed picture is the same as the normal one, so these buttons don't change their frame
// when held.
const char* DepositNotDlg::getRightButtonPressSprite() { return kButtonNormal; }
const char* DepositNotDlg::getLeftButtonNormalSprite() { return kButtonNormal; }
const char* DepositNotDlg::getLeftButtonPressSprite() { return kButtonNormal; }

// The base moves OK and cancel; only the close button is left to do here, once init has made it.
void DepositNotDlg::setTouchPriority(int priority) {
    InfoDialog::setTouchPriority(priority);
    if (m_pCloseButton) m_pCloseButton->setTouchPriority(priority - 1);
}

// Tells neither listener: closing this way is an answer of its own, recorded as a hall event. The
// removal comes last because it may free the dialog.
void DepositNotDlg::onCloseClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(kHallEventDepositShortClosed);
    AudioEngine::shareAudioEngine()->playPressEffect();
    removeFromParent();
}

// ---- NetworkErrorDialog ----

NetworkErrorDialog* NetworkErrorDialog::create(const char* text, OnPositiveClickListener* positive,
                                               OnNegativeClickListener* negative) {
    return createInited<NetworkErrorDialog>(text, positive, negative);
}
