/*
 * Runs the safe box dialog, which moves an amount between the safe box and the game deposit, and
 * the password prompt it may open for a take. A press on save or take checks the amount box,
 * remembers the amount and sends a request to the listener. Answers come back through the update
 * methods, and a success ends in finishMove, which adjusts both sums and closes the dialog. With
 * the password flag set, a take goes further round: prompt, onPasswordListener, a request for a
 * key, then moveDeposit with that key. The flag comes with updateBoxDeposit, so that call has to
 * precede the take.
 */
#include "hall_ui/MoneyBoxPlane.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/AudioEngine.h"
#include "core/HallEvents.h"
#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "core/Toast.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TouchDispatcher.h"
#include "engine/ui/Scale9Sprite.h"
#include "hall/ICore.h"
#include "hall_ui/SalaryDialog.h"

namespace {

constexpr const char* kSafeBoxSheet = "safebox_all.plist";
constexpr const char* kSafeBoxTexture = "safebox_all.png";
constexpr const char* kSafeBoxClicked = "RoomScene::onSafeBoxClick";

void loadSheets() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSafeBoxSheet);
    frames->addSpriteFramesWithFile("base_all.plist");
    frames->addSpriteFramesWithFile("h_info_dialog.plist");
}

// The text of an id used as a format with one integer.
std::string formatted(const char* id, int value) {
    // The looked-up text is itself the format, so it needs exactly one int conversion such as %d.
    // snprintf cuts a longer result to 255 characters.
    char text[256];
    std::snprintf(text, sizeof text, StringUtils::getStringById(id), value);
    return text;
}

// A sum as the labels show it: within 0 .. INT_MAX.
int clampedSum(long long v) { return static_cast<int>(std::max(0LL, std::min<long long>(INT_MAX, v))); }

std::string decimal(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

eng::Label* label(const std::string& text, float size, const eng::Color3B& color) {
    eng::Label* l = eng::Label::create(text, "Arial", size);
    l->setColor(color);
    return l;
}

// A menu item of two frames with a centred title (none when a frame is missing).
eng::MenuItemSprite* titledItem(const char* normal, const char* selected, const char* titleId, float fontSize,
                                eng::Ref* target, eng::SEL_MenuHandler action) {
    eng::MenuItemSprite* item = eng::MenuItemImage::createWithFrames(normal, selected, "", target, action);
    if (!item) return nullptr;
    if (titleId) {
        eng::Label* title = label(StringUtils::getStringById(titleId), fontSize, eng::Color3B(255, 255, 255));
        const eng::Size size = item->getContentSize();
        title->setPosition(size.width / 2, size.height / 2);
        item->addChild(title, 1);
    }
    return item;
}

// The common start of both dialogs: a dimmed veil taking one touch at a
// time, the sheets, and the background picture at the centre (null when
// the veil or the picture cannot be made).
eng::Sprite* buildVeil(eng::LayerColor* dialog, const char* backgroundFrame, int backgroundTag) {
    if (!dialog->initWithColor(eng::Color4B(0, 0, 0, 127))) return nullptr;
    dialog->setTouchMode(eng::TouchMode::OneByOne);
    dialog->setTouchEnabled(true);
    loadSheets();
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName(backgroundFrame);
    if (!background) return nullptr;
    background->setPosition(visible_area::center());
    dialog->addChild(background, 0, backgroundTag);
    return background;
}

// A box that ends outside the node's background closes it.
bool endsOutside(eng::Node* dialog, int backgroundTag, eng::Touch* touch) {
    // boundingBox is in the dialog's coordinates, so the touch is converted to the same space
    // first. Without a background the answer is false and the dialog stays open.
    eng::Node* background = dialog->getChildByTag(backgroundTag);
    return background && !background->boundingBox().containsPoint(dialog->convertTouchToNodeSpace(touch));
}

eng::EditBox* editBox(const eng::Size& size) {
    eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName("all_editbox.png");
    return frame ? eng::EditBox::create(size, frame) : nullptr;
}

}  // namespace

// ---- MoneyBoxPlane ----

MoneyBoxPlane::MoneyBoxPlane() = default;

MoneyBoxPlane::~MoneyBoxPlane() = default;

MoneyBoxPlane* MoneyBoxPlane::create(int safeBoxDeposit, int gameDeposit, int takeAmount, int saveAmount,
                                     SafeBoxListener* listener) {
    return createInited<MoneyBoxPlane>(safeBoxDeposit, gameDeposit, takeAmount, saveAmount, listener);
}

bool MoneyBoxPlane::init(int safeBoxDeposit, int gameDeposit, int takeAmount, int saveAmount,
                         SafeBoxListener* listener) {
    m_pListener = listener;
    m_nGameSum = gameDeposit;
    m_nSafeBoxSum = safeBoxDeposit;
    eng::Sprite* background = buildVeil(this, "h_titledialog_bg.png", kTagBackground);
    if (!background) return false;
    const eng::Point center = visible_area::center();
    const eng::Size bg = background->getContentSize();
    const eng::Point bgOrigin(center.x - bg.width / 2, center.y - bg.height / 2);

    eng::Label* title = label(StringUtils::getStringById("HLS_ROOM_SAFEBOX"), 42, eng::Color3B(233, 209, 132));
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setPosition(center.x, bgOrigin.y + bg.height - 25);
    addChild(title);

    if (eng::Scale9Sprite* lower =
            eng::Scale9Sprite::createWithSpriteFrameName("bg_lower.png", eng::Rect(17.99f, 17.99f, 113.94f, 113.94f))) {
        lower->setPreferredSize(eng::Size(bg.width - 100, bg.height * 0.38f));
        lower->setPosition(bg.width * 0.5f, bg.height * 0.36f);
        background->addChild(lower);
    }
    const eng::Point switchAt(bg.width * 0.5f, bg.height * 0.7f);
    if (eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName("box_switch.png")) {
        picture->setPosition(switchAt);
        background->addChild(picture);
    }
    // The buttons and the sums are laid out from the switch picture's
    // position as the background holds it, taken in the dialog's space:
    // with the background centred that puts the group centred under the
    // title, save and take inside the lower panel either side of the amount
    // box.
    const eng::Point sw = switchAt;
    const eng::Point amountAt(center.x, center.y - 70);

    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setTouchPriority(kTouchPriority - 1);
    if (eng::MenuItemSprite* save = titledItem("suresave.png", "suresavelight.png", "HLS_SAFEBOX_BUTTON_SAVE_TITLE", 40,
                                               this, menu_selector(MoneyBoxPlane::sureSave))) {
        save->setAnchorPoint(eng::Point(0, 1));
        // Save is pinned by its top left corner 190 left of sw and take by its top right corner
        // 540 right of it, so the middle of the pair lies 175 right of sw. The sums at -100 and
        // 450 share that middle.
        save->setPosition(sw + eng::Point(-190, -70));
        menu->addChild(save, 0, kTagSaveItem);
    }
    if (eng::MenuItemSprite* take =
            titledItem("suredeposit.png", "suredepositlight.png", "HLS_SAFEBOX_BUTTON_TAKE_TITLE", 40, this,
                       menu_selector(MoneyBoxPlane::sureDeposit))) {
        take->setAnchorPoint(eng::Point(1, 1));
        take->setPosition(sw + eng::Point(540, -70));
        menu->addChild(take, 0, kTagTakeItem);
    }
    if (eng::MenuItemSprite* close = titledItem("h_dialog_close_normal.png", "h_dialog_close_press.png", nullptr, 0,
                                                this, menu_selector(MoneyBoxPlane::closeBox))) {
        close->setAnchorPoint(eng::Point(1, 1));
        close->setPosition(center.x + bg.width / 2 - 3, center.y + bg.height / 2 + 1);
        menu->addChild(close);
    }
    addChild(menu, 3, kTagMenu);

    if (eng::EditBox* amount = editBox(eng::Size(306, 80))) {
        amount->setPosition(amountAt);
        amount->setMaxLength(10);
        amount->setInputMode(eng::EditBoxInputMode::Numeric);
        amount->setReturnType(eng::KeyboardReturnType::Done);
        amount->setFont("Arial", 42);
        amount->setFontColor(eng::Color3B(0, 0, 0));
        amount->setPlaceHolder(StringUtils::getStringById("HLS_SAFEBOX_TIP"));
        amount->setPlaceholderFontColor(eng::Color3B(133, 133, 133));
        amount->setTouchPriority(kTouchPriority - 1);
        amount->setDelegate(this);
        // A suggested take wins over a suggested save. A save is cut to what the game deposit
        // holds, so 8000 with 6000 in the deposit shows 6000. With neither above 0 the placeholder
        // shows.
        if (takeAmount > 0) amount->setText(decimal(takeAmount).c_str());
        else if (saveAmount > 0) amount->setText(decimal(std::min(saveAmount, gameDeposit)).c_str());
        addChild(amount, 2, kTagAmountBox);
    }

    struct Sum {
        const char* titleId;
        float dx;
        int value;
        int tag;
    };
    // The two sums, each above the button that moves out of it.
    for (const Sum& s : {Sum{"HLS_PLAYERINFO_SAFEBOXDEPOSITTITLE_SAFEBOX", -100, safeBoxDeposit, kTagSafeBoxSum},
                         Sum{"HLS_PLAYERINFO_SAFEBOXDEPOSITTITLE_GAME", 450, gameDeposit, kTagGameSum}}) {
        // Each column stands 90 in from the outer edge of the button on its side: the safe box sum
        // at -100 over save, whose left edge is at -190, and the game sum at 450 over take, whose
        // right edge is at 540. The tag goes on the value, so later updates find the number and
        // leave the title alone.
        eng::Label* head = label(StringUtils::getStringById(s.titleId), 35, eng::Color3B(50, 30, 0));
        head->setPosition(sw.x + s.dx, sw.y + 100);
        addChild(head);
        eng::Label* value = label(decimal(s.value), 35, eng::Color3B(135, 0, 0));
        // Directly below its title.
        value->setPosition(head->getPositionX(), head->getPositionY() - head->getContentSize().height / 2 -
                                                     value->getContentSize().height / 2);
        addChild(value, 0, s.tag);
    }

    eng::Label* note = label(StringUtils::getStringById("HLS_SAFEBOX_BUTTON_LITTLE_TIP"), 24, eng::Color3B(140, 85, 0));
    note->setPosition(center.x, bgOrigin.y + 60);
    addChild(note);

    HallInterface::logEvent("dialog_safebox", nullptr);
    return true;
}

eng::EditBox* MoneyBoxPlane::getAmountBox() const { return dynamic_cast<eng::EditBox*>(getChildByTag(kTagAmountBox)); }

// Reads the box leniently: strtoll stops at the first non-digit and gives 0 for no digits, so 12ab
// is 12 and empty text is 0. The clamp keeps ten-digit input such as 9999999999 from wrapping in
// the cast; it becomes 2147483647.
int MoneyBoxPlane::amountValue() const {
    eng::EditBox* box = getAmountBox();
    if (!box) return 0;
    const long long v = std::strtoll(box->getText(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

void MoneyBoxPlane::setAmountText(int amount) {
    if (eng::EditBox* box = getAmountBox()) box->setText(decimal(std::max(0, amount)).c_str());
}

// Writes to amount only on success. After a negative entry the box shows 0 and the caller must
// send nothing, while the amount remembered from an earlier press stays as it was.
bool MoneyBoxPlane::takeAmountFromBox(int& amount) {
    // Typed text that editing has not corrected yet: a negative amount
    // never reaches a request.
    if (amountValue() < 0) {
        Toast::show(StringUtils::getStringById("HLS_SAFEBOX_NEGATIVE"), Toast::kShort, this);
        setAmountText(0);
        return false;
    }
    amount = amountValue();
    return true;
}

// Brings in the safe box sum and the password flag together. A non-zero flag makes sureDeposit ask
// for a password before it sends anything. A negative deposit counts as 0, both on the label and
// in m_nSafeBoxSum, which later caps updateEditDeposit.
void MoneyBoxPlane::updateBoxDeposit(int deposit, long passwordFlag) {
    if (auto* sum = dynamic_cast<eng::Label*>(getChildByTag(kTagSafeBoxSum)))
        sum->setString(formatted("HLS_SAFEBOX_DEPOSIT_UNIT", std::max(0, deposit)));
    m_nPasswordFlag = passwordFlag;
    m_nSafeBoxSum = std::max(0, deposit);
}

// Second half of a take with a password: the key answers the request made in onPasswordListener,
// and calculateKeyResult combines it with the stored password into the value sent with the amount.
// The amount is the one sureDeposit stored.
void MoneyBoxPlane::moveDeposit(int randomKey) {
    // One take for a password handed over: a repeated key sends no second.
    if (!m_pListener || !m_bKeyAwaited) return;
    m_bKeyAwaited = false;
    m_pListener->onMoveSaveDeposit(m_nTakeAmount, ICore::sharedCore()->calculateKeyResult(randomKey, m_szPassword));
    // The prompt's sure button stays quiet for as long after the take as a
    // button after its request.
    unschedule(schedule_selector(MoneyBoxPlane::endKeyWait));
    // The timer started in onPasswordListener is stopped first, so the pause runs in full from the
    // take and not from the password.
    scheduleOnce(schedule_selector(MoneyBoxPlane::endKeyWait), kButtonPauseSeconds);
}

// Lets the prompt hand over a password again. m_bKeyAwaited is left alone, so a key that comes
// after the pause is still used.
void MoneyBoxPlane::endKeyWait(float) { m_bKeyAsked = false; }

void MoneyBoxPlane::showSums(int gameSum) {
    if (auto* sum = dynamic_cast<eng::Label*>(getChildByTag(kTagSafeBoxSum)))
        sum->setString(formatted("HLS_SAFEBOX_DEPOSIT_UNIT", m_nSafeBoxSum));
    if (auto* sum = dynamic_cast<eng::Label*>(getChildByTag(kTagGameSum)))
        sum->setString(formatted("HLS_SAFEBOX_DEPOSIT_UNIT", gameSum));
}

// Common end of a take and a save. safeBoxChange is signed from the safe box's side and the game
// sum gets its opposite: with 10000 in the box and 2000 in the game, a take of 3000 passes -3000
// and leaves 7000 and 5000. The sums are widened before adding and clamped to 0 .. INT_MAX, so
// they cannot wrap.
void MoneyBoxPlane::finishMove(int itemTag, int safeBoxChange, int amount, int direction) {
    enableItem(itemTag, true);
    m_nSafeBoxSum = clampedSum(static_cast<long long>(m_nSafeBoxSum) + safeBoxChange);
    m_nGameSum = clampedSum(static_cast<long long>(m_nGameSum) - safeBoxChange);
    // The listener's answer is what the game label shows; m_nGameSum is used just when there is no
    // listener. direction is 0 for a take and 1 for a save.
    showSums(m_pListener ? m_pListener->onUpdateDeposit(amount, direction) : m_nGameSum);
    removeChildByTag(kTagPasswordPrompt);
    // The toast goes on the parent because the dialog is about to leave, and the parent has to be
    // fetched before removeFromParent. Removal is last, as it may release this object. It does not
    // go through dismiss, so no click notification is posted.
    if (eng::Node* owner = getParent())
        Toast::show(StringUtils::getStringById("HLS_OPERATE_SUCCEED"), Toast::kShort, owner);
    removeFromParent();
}

void MoneyBoxPlane::updateMoveDeposit() { finishMove(kTagTakeItem, -m_nTakeAmount, m_nTakeAmount, 0); }

void MoneyBoxPlane::updateTransferDeposit() { finishMove(kTagSaveItem, m_nSaveAmount, m_nSaveAmount, 1); }

void MoneyBoxPlane::updateEditDeposit(int amount) { setAmountText(std::min(amount, m_nSafeBoxSum)); }

void MoneyBoxPlane::updateTransferDeposit(int amount) { setAmountText(amount); }

void MoneyBoxPlane::updatePlaneSalary(int amount) {
    // Found by its tag, so a panel already closed is never reached.
    if (auto* gift = dynamic_cast<DepositGetPlane*>(getChildByTag(kTagDepositGift))) gift->setSalaryEnable(amount);
}

void MoneyBoxPlane::getDeposit(eng::Ref*) {
    HallInterface::logEvent("button_getdeposit", nullptr);
    removeChildByTag(kTagDepositGift);
    if (DepositGetPlane* gift = DepositGetPlane::create()) {
        gift->setPosition(0, 0);
        addChild(gift, 100, kTagDepositGift);
    }
}

void MoneyBoxPlane::queryMoneybox() {
    if (m_pListener) m_pListener->onQueryDeposit();
}

void MoneyBoxPlane::sureSave(eng::Ref*) {
    HallInterface::recordHallEvent(kHallEventSafeBoxSave);
    // dismiss posts the same notification, while a take does not: by the note in dismiss, it makes
    // the owner drop a room entry planned after a take.
    eng::NotificationCenter::getInstance()->postNotification(kSafeBoxClicked);
    AudioEngine::shareAudioEngine()->playPressEffect();
    eng::EditBox* box = getAmountBox();
    if (!box || !*box->getText()) {
        Toast::show(StringUtils::getStringById("HLS_SAFEBOX_TAKE"), Toast::kShort, this);
        return;
    }
    if (!takeAmountFromBox(m_nSaveAmount)) return;
    // At least 5000 always stays in the game deposit.
    if (static_cast<long long>(m_nGameSum) - m_nSaveAmount < kMinGameDeposit) {
        // With a minimum of 5000 and 8000 in the game, saving 3000 passes and 3001 is refused, as
        // 4999 would be left. The subtraction is done in long long so that it cannot overflow.
        Toast::show(formatted("HLS_SAFEBOX_MINDEPOSIT", kMinGameDeposit).c_str(), Toast::kShort, this);
        return;
    }
    // Off before the request goes out, so a double tap sends one. The timer turns it on again
    // after kButtonPauseSeconds even if no answer comes, and finishMove does so on success.
    setSaveButtonEnable(false);
    if (m_pListener) m_pListener->onTransferDeposit(m_nSaveAmount);
    scheduleOnce(schedule_selector(MoneyBoxPlane::changeSaveButtonEnable), kButtonPauseSeconds);
}

void MoneyBoxPlane::sureDeposit(eng::Ref*) {
    HallInterface::recordHallEvent(kHallEventSafeBoxTake);
    AudioEngine::shareAudioEngine()->playPressEffect();
    eng::EditBox* box = getAmountBox();
    if (!box || !*box->getText()) {
        Toast::show(StringUtils::getStringById("HLS_SAFEBOX_TAKE"), Toast::kShort, this);
        return;
    }
    // The amount has to be stored before the branch: on the password path it waits in
    // m_nTakeAmount until moveDeposit sends it.
    if (!takeAmountFromBox(m_nTakeAmount)) return;
    if (m_nPasswordFlag) {
        if (!getChildByTag(kTagPasswordPrompt)) {
            if (PasswordPlane* prompt = PasswordPlane::create(this)) addChild(prompt, 10, kTagPasswordPrompt);
        }
        return;
    }
    setDepositButtonEnable(false);
    if (m_pListener) m_pListener->onMoveSaveDeposit(m_nTakeAmount, 0);
    scheduleOnce(schedule_selector(MoneyBoxPlane::changeDepositButtonEnable), kButtonPauseSeconds);
}

void MoneyBoxPlane::closeBox(eng::Ref*) {
    HallInterface::recordHallEvent(kHallEventSafeBoxClose);
    AudioEngine::shareAudioEngine()->playPressEffect();
    dismiss();
}

// The close button and a touch that ends outside the picture both come here; a finished move
// removes the dialog without it.
void MoneyBoxPlane::dismiss() {
    // Every way the player closes the dialog tells the owner, which drops a
    // room entry planned after a take.
    eng::NotificationCenter::getInstance()->postNotification(kSafeBoxClicked);
    removeFromParent();
}

void MoneyBoxPlane::enableItem(int tag, bool enabled) {
    if (eng::Node* menu = getChildByTag(kTagMenu)) {
        if (auto* item = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag))) item->setEnabled(enabled);
    }
}

void MoneyBoxPlane::setSaveButtonEnable(bool enabled) { enableItem(kTagSaveItem, enabled); }
void MoneyBoxPlane::setDepositButtonEnable(bool enabled) { enableItem(kTagTakeItem, enabled); }
void MoneyBoxPlane::changeSaveButtonEnable(float) { setSaveButtonEnable(true); }
void MoneyBoxPlane::changeDepositButtonEnable(float) { setDepositButtonEnable(true); }
void MoneyBoxPlane::changeSaveButtonNoEnable(float) { setSaveButtonEnable(false); }
void MoneyBoxPlane::changeDepositButtonNoEnable(float) { setDepositButtonEnable(false); }

void MoneyBoxPlane::onPasswordListener(const char* password) {
    // A password handed over waits for its key (a double tap asks once),
    // or for the pause a button keeps after its request.
    if (m_bKeyAsked || !m_pListener) return;
    std::memset(m_szPassword, 0, sizeof m_szPassword);
    if (password) std::strncpy(m_szPassword, password, kPasswordSize);
    // The flags and the timer are set before the key is asked for, so that a key delivered during
    // onGetRndKey already finds m_bKeyAwaited true and can restart the pause. m_bKeyAsked holds
    // back repeated presses, m_bKeyAwaited admits a single key.
    m_bKeyAsked = true;
    m_bKeyAwaited = true;
    scheduleOnce(schedule_selector(MoneyBoxPlane::endKeyWait), kButtonPauseSeconds);
    m_pListener->onGetRndKey();
}

// Tidies the text when editing ends: 007 becomes 7 and 12ab becomes 12. Empty text stays empty, so
// the placeholder can show again.
void MoneyBoxPlane::editBoxEditingDidEnd(eng::EditBox* box) {
    if (!box) return;
    const std::string typed = box->getText();
    // The negative test has to come first: strtoull would read -5 as a huge unsigned number and
    // the second branch would turn it into the maximum. Text of 3000000000 becomes 2147483647,
    // while 2147483646 passes unchanged.
    if (std::strtoll(typed.c_str(), nullptr, 10) < 0) {
        Toast::show(StringUtils::getStringById("HLS_SAFEBOX_NEGATIVE"), Toast::kShort, this);
        box->setText("0");
    } else if (std::strtoull(typed.c_str(), nullptr, 10) > 2147483646ULL) {
        box->setText("2147483647");
    }
    // Leading zeros and trailing junk go.
    if (*box->getText()) setAmountText(amountValue());
}

void MoneyBoxPlane::registerWithTouchDispatcher() {
    // Registers as a targeted delegate that swallows what it claims. Together with onTouchBegan
    // returning true, this keeps touches from reaching handlers behind the dialog.
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kHandlerPriority, true);
}

bool MoneyBoxPlane::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

void MoneyBoxPlane::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (endsOutside(this, kTagBackground, touch)) dismiss();
}

void MoneyBoxPlane::onExit() {
    LayerColor::onExit();
    // The base and info sheets stay cached, since the login dialogs load them too. After this a
    // new dialog has to load the safe box sheet again, which buildVeil does through loadSheets.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSafeBoxSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kSafeBoxTexture);
}

// ---- PasswordPlane ----

PasswordPlane* PasswordPlane::create(PasswordListener* listener) { return createInited<PasswordPlane>(listener); }

bool PasswordPlane::init(PasswordListener* listener) {
    m_pListener = listener;
    eng::Sprite* background = buildVeil(this, "h_info_dialog_bg.png", kTagBackground);
    if (!background) return false;
    const eng::Point center = visible_area::center();

    eng::Label* content = eng::Label::create(StringUtils::getStringById("HLS_SAFEBOX_PASSWORD_CONTENT"), "Arial", 34,
                                             eng::Size(550, 124), eng::TextHAlignment::Left);
    content->setColor(eng::Color3B(50, 30, 0));
    content->setPosition(center.x, center.y + 80);
    addChild(content);

    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    // The prompt's own handler registers at kTouchPriority - 3, so its menu and password box at -
    // 4 get a touch before it does.
    menu->setTouchPriority(kTouchPriority - 4);
    if (eng::MenuItemSprite* sure = titledItem("button_submit_up.png", "button_submit_sel.png", "HLS_SAFEBOX_SURE", 32,
                                               this, menu_selector(PasswordPlane::onSure))) {
        sure->setAnchorPoint(eng::Point(1, 1));
        sure->setPosition(center.x - 36, center.y - 83);
        menu->addChild(sure);
    }
    if (eng::MenuItemSprite* cancel = titledItem("button_submit_up.png", "button_submit_sel.png", "HLS_SAFEBOX_CANCEL",
                                                 32, this, menu_selector(PasswordPlane::onCancel))) {
        cancel->setAnchorPoint(eng::Point(0, 1));
        cancel->setPosition(center.x + 36, center.y - 83);
        menu->addChild(cancel);
    }
    addChild(menu);

    if (eng::EditBox* password = editBox(eng::Size(510, 54))) {
        password->setAnchorPoint(eng::Point(0.5f, 1));
        password->setPosition(center.x, background->getPositionY() + background->getContentSize().height / 2 - 240);
        // The same limit is used when onPasswordListener copies the password, so nothing typed is
        // cut off there.
        password->setMaxLength(MoneyBoxPlane::kPasswordSize);
        password->setReturnType(eng::KeyboardReturnType::Done);
        password->setInputMode(eng::EditBoxInputMode::Numeric);
        password->setInputFlag(eng::EditBoxInputFlag::Password);
        password->setFontColor(eng::Color3B(0, 0, 0));
        password->setTouchPriority(kTouchPriority - 4);
        password->setDelegate(this);
        addChild(password, 0, kTagPasswordBox);
    }
    return true;
}

// Empty text is ignored without a message. The password goes to the listener given to create,
// which is the MoneyBoxPlane when sureDeposit opened the prompt; finishMove later removes the
// prompt.
void PasswordPlane::onSure(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    auto* box = dynamic_cast<eng::EditBox*>(getChildByTag(kTagPasswordBox));
    // The prompt stays open until the take succeeds.
    if (m_pListener && box && *box->getText()) m_pListener->onPasswordListener(box->getText());
}

// Removes just the prompt; the safe box dialog stays open and nothing is sent.
void PasswordPlane::onCancel(eng::Ref*) {
    AudioEngine::shareAudioEngine()->playPressEffect();
    removeFromParent();
}

void PasswordPlane::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority - 3, true);
}

bool PasswordPlane::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

void PasswordPlane::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (endsOutside(this, kTagBackground, touch)) removeFromParent();
}
