/*
 * Builds and runs the player's information page: portrait and sex on the left, rows for name, id,
 * money, record and membership on the right. init lays everything out from the core's current
 * values and the config switches. onEnter then asks for the safe-box sum, and its answer in turn
 * asks for the member dates where those are supported. Name and sex changes go out as requests,
 * and the new name or portrait appears in the matching success callback. Those callbacks find many
 * of their nodes by the tags init gave them.
 */
#include "hall_ui/PlayerInfoScene.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/AudioEngine.h"
#include "core/Backgrounds.h"
#include "core/Charset.h"
#include "core/DialogListeners.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/RadioMenu.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TopBar.h"
#include "core/TwoPhase.h"
#include "core/UserData.h"
#include "core/VisibleArea.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/GameDelegate.h"
#include "hall/HallCore.h"
#include "hall/ICore.h"
#include "hall_ui/HallForm.h"
#include "hall_ui/RoomScene.h"
#include "pay/PayScene.h"

namespace {

// The frames are released by the sheet's name and the texture by its own, so onExit needs both.
constexpr const char* kSheet = "player_information.plist";
constexpr const char* kSheetTexture = "player_information.png";
constexpr float kRowStep = 70;
constexpr int kMaxLevel = 2;

const char* text(const char* id) { return StringUtils::getStringById(id); }

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

GameConfig* config() { return GameData::sharedGameData()->getGameConfig(); }

eng::Label* label(const std::string& s, float size, const eng::Color3B& colour) {
    eng::Label* l = eng::Label::create(s, "Arial", size);
    l->setColor(colour);
    return l;
}

// Keeps a level within the three portraits: -3 gives 0 and 5 gives 2.
int clampLevel(int level) { return level < 0 ? 0 : (level > kMaxLevel ? kMaxLevel : level); }

// A button of the change-name art with a title.
eng::ControlButton* changeButton(const char* titleId, eng::Ref* target, eng::SEL_ControlHandler action) {
    eng::ControlButton* b =
        standardButtonWithTitle("player_changename_normal.png", "player_changename_press.png", text(titleId), target,
                                action, eng::kControlEventTouchUpInside, PlayerInfoScene::kButtonPriority);
    // Null is passed on, and the callers test for it before placing the button.
    if (!b) return nullptr;
    b->setZoomOnTouchDown(false);
    // Callers place the button by its bottom left corner, so centring one on a row means
    // subtracting half its height.
    b->setAnchorPoint(eng::Point(0, 0));
    return b;
}

// An arrow item of the three switch frames; the left one mirrored.
eng::MenuItemSprite* arrowItem(bool mirrored, eng::Ref* target, eng::SEL_MenuHandler action) {
    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName("player_switch.png");
    eng::Sprite* selected = eng::Sprite::createWithSpriteFrameName("player_switchlight.png");
    eng::Sprite* disabled = eng::Sprite::createWithSpriteFrameName("player_switchdark.png");
    // An arrow needs all three frames. If either arrow comes back null, init adds neither.
    if (!normal || !selected || !disabled) return nullptr;
    for (eng::Sprite* s : {normal, selected, disabled}) s->setFlipX(mirrored);
    return eng::MenuItemSprite::create(normal, selected, disabled, target, action);
}

// The local date as one number: 9 March 2024 gives 20240309. tm_year counts from 1900 and tm_mon
// from 0, hence the two additions.
int today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

// Whether a user name is one the server made (so it may be changed once).
bool madeByServer(const std::string& utf8) {
    if (utf8.find('@') != std::string::npos || utf8.find('~') != std::string::npos) return true;
    // An empty mask would be found in every name and make them all changeable, so it is ruled out
    // before the search.
    const std::string mask = text("HLS_QR_MASK");
    return !mask.empty() && utf8.find(mask) != std::string::npos;
}

}  // namespace

// ---- TextBG

TextBG* TextBG::create(const eng::Size& size) { return createInited<TextBG>(size); }

bool TextBG::init(const eng::Size& size) {
    return initWithFrame("player_text_bg.png", eng::Rect(11.99f, 11.99f, 47.98f, 47.98f), size);
}

// ---- the scene

eng::Scene* PlayerInfoScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    // If the layer cannot be built the scene is returned empty; null means that the scene itself
    // could not be made.
    if (PlayerInfoScene* layer = PlayerInfoScene::create()) scene->addChild(layer);
    return scene;
}

// The first digit is the level and the second the sex: level 1 gives player_man10.png for sex 0
// and player_woman11.png for any other value.
std::string PlayerInfoScene::portraitFrame(int level, int sex) {
    char name[40];
    if (sex == 0) std::snprintf(name, sizeof name, "player_man%d%d.png", clampLevel(level), 0);
    else std::snprintf(name, sizeof name, "player_woman%d%d.png", clampLevel(level), 1);
    return name;
}

// Fails when the base scene, the sheet's texture, the background or the portrait cannot be made.
// Panels, strips, buttons and menus are left out instead, so later code has to test for them.
bool PlayerInfoScene::init() {
    if (!BaseScene::init()) return false;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kSheet);
    frames->addSpriteFramesWithFile("base_all.plist");
    // The diamonds come from the lobby's sheet.
    if (!frames->spriteFrameByName("room_playerdiamond.png")) frames->addSpriteFramesWithFile("room_new.plist");
    // Nothing keeps this batch node; the call serves as a test that the sheet's texture can be
    // loaded.
    if (!eng::SpriteBatchNode::create(kSheetTexture)) return false;

    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();
    const float left = origin.x, bottom = origin.y, top = origin.y + visible.height;
    // The 75 is three gaps of 25: one at each side and one between the panels. The left panel
    // takes one w and the right one two. With 1275 visible, w is 400: the left panel is centred at
    // 225 and the right one, 800 wide, at 850.
    const float w = (visible.width - 75) / 3;
    const float cx = left + 25 + w / 2;
    const bool nolauncher = config()->isNolauncherSupport();

    eng::Sprite* background = eng::Sprite::create("all_background.jpg");
    if (!background) return false;
    background->setPosition(visible_area::center());
    addChild(background, 0);
    if (CTopBar* bar = CTopBar::create()) {
        bar->setPosition(0, 0);
        addChild(bar, 1);
    }

    // ---- left panel: portrait, arrows and sex
    if (RectBG* panel = RectBG::Create(eng::Size(w, 560))) {
        panel->setPosition(cx, bottom + 308);
        addChild(panel, 1);
    }
    // Clamped on reading, because the arrows compare the level with 0 and kMaxLevel for equality
    // and a stray stored value would match neither.
    m_nPortraitLevel = clampLevel(eng::UserDefault::getInstance()->getIntegerForKey(kLevelKey, 0));
    eng::Sprite* portrait = eng::Sprite::createWithSpriteFrameName(
        portraitFrame(m_nPortraitLevel, GameData::sharedGameData()->getNickSex()));
    if (!portrait) return false;
    portrait->setPosition(cx, bottom + 338);
    addChild(portrait, 2, kTagPortrait);

    // When this is skipped, the arrow and sex menus do not exist, and neither do the name buttons
    // further down. That is why setSwitchEnable and setEditing test for missing nodes.
    if (!nolauncher) {
        if (eng::Sprite* strip = eng::Sprite::createWithSpriteFrameName("player_button_bg.png")) {
            const float sw = strip->getContentSize().width;
            // Stretches the art to 360 whatever its own width; a width of 0 would divide by zero,
            // so it is left unscaled.
            if (sw > 0) strip->setScaleX(360 / sw);
            strip->setPosition(cx, bottom + 70);
            addChild(strip, 2);
        }
        eng::MenuItemSprite* leftArrow = arrowItem(true, this, menu_selector(PlayerInfoScene::changeSwicthLeft));
        eng::MenuItemSprite* rightArrow = arrowItem(false, this, menu_selector(PlayerInfoScene::changeSwicthRight));
        if (leftArrow && rightArrow) {
            leftArrow->setTag(kTagLeftArrow);
            leftArrow->setPosition(cx - 130, bottom + 170);
            rightArrow->setTag(kTagRightArrow);
            rightArrow->setPosition(cx + 130, bottom + 170);
            eng::Menu* arrows = eng::Menu::createWithItems({leftArrow, rightArrow});
            arrows->setPosition(0, 0);
            addChild(arrows, 10, kTagArrowMenu);
            // The arrow that could not move any further starts disabled: left at level 0, right at
            // the top level, neither in between.
            setSwitchEnable(m_nPortraitLevel == 0 ? 1 : (m_nPortraitLevel == kMaxLevel ? 0 : 2));
        }

        eng::MenuItemImage* man = eng::MenuItemImage::createWithFrames(
            "all_radio_unselect.png", "all_radio_select.png", "", this, menu_selector(PlayerInfoScene::changeSex));
        eng::MenuItemImage* woman = eng::MenuItemImage::createWithFrames(
            "all_radio_unselect.png", "all_radio_select.png", "", this, menu_selector(PlayerInfoScene::changeSex));
        if (man && woman) {
            // The man item is the one with a tag; changeSex takes any other sender for the woman.
            man->setTag(kTagManItem);
            man->setPosition(cx - 70, bottom + 70);
            woman->setPosition(cx + 110, bottom + 70);
            const struct {
                eng::MenuItem* item;
                const char* id;
                eng::Color3B colour;
                const char* icon;
            } sexes[] = {{man, "HLS_PLAYERINFO_MAN", eng::Color3B(60, 160, 48), "player_iconman.png"},
                         {woman, "HLS_PLAYERINFO_WOMAN", eng::Color3B(225, 60, 55), "player_iconwoman.png"}};
            for (const auto& s : sexes) {
                // Each group is built leftwards from its radio item. For an item centred at 300
                // and 40 wide, the name ends at 280, and if the name is 60 wide the icon ends at
                // 220.
                const float itemLeft = s.item->getPositionX() - s.item->getContentSize().width / 2;
                eng::Label* name = label(text(s.id), 33, s.colour);
                name->setAnchorPoint(eng::Point(1, 0.5f));
                name->setPosition(itemLeft, bottom + 70);
                addChild(name, 3);
                if (eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(s.icon)) {
                    icon->setAnchorPoint(eng::Point(1, 0.5f));
                    icon->setPosition(itemLeft - name->getContentSize().width, bottom + 70);
                    addChild(icon, 3);
                }
            }
            m_pSexMenu = CCRadioMenu::createWithItems({man, woman});
            m_pSexMenu->setPosition(0, 0);
            addChild(m_pSexMenu, 3);
            eng::MenuItem* current = m_pCore->getNickSex() == 0 ? static_cast<eng::MenuItem*>(man) : woman;
            // The item is marked directly instead of being activated, so opening the page does not
            // run changeSex and sends no request.
            current->selected();
            m_pSexMenu->setSelectedItem_(current);
        }
    }

    // ---- right panel: the rows
    if (RectBG* panel = RectBG::Create(eng::Size(2 * w, 560))) {
        panel->setPosition(left + 50 + 2 * w, bottom + 308);
        addChild(panel, 1);
    }
    const bool member = config()->isMemberSupport();
    const bool depositGame = config()->isDepositGame();
    const bool safeBox = config()->isSafeBoxSupport();
    // Name, id, record and win rate are always there, and each switch adds one row, so there are 4
    // to 7. The count has to match the rows added below, or the strips and the texts no longer
    // pair up.
    m_nRows = 4 + (member ? 1 : 0) + (depositGame ? 1 : 0) + (safeBox ? 1 : 0);
    const float x0 = left + 50 + w + 55;
    // The member row lifts the whole block by 30. y0 below moves by the same 30, which keeps the
    // texts on their strips.
    const float stripTop = bottom + (member ? 552 : 522);
    for (int i = 0; i < m_nRows; ++i)
        if (TextBG* strip = TextBG::create(eng::Size(320, 40))) {
            strip->setPosition(x0 + 280, stripTop - kRowStep * static_cast<float>(i));
            // Under the name box, which is added later at the same z-order.
            addChild(strip, 1, kTagRow + i);
        }

    eng::Label* title = label(text("HLS_PLAYERINFO_TITLE"), 42, eng::Color3B(255, 215, 45));
    title->setAnchorPoint(eng::Point(0.5f, 1));
    title->setPosition(left + visible.width / 2, top - 25);
    addChild(title, 4, kTagTitle);

    const eng::Color3B labelColour(220, 165, 110), valueColour(250, 220, 190);
    const float y0 = bottom + (member ? 538 : 508);
    int row = 0;
    float rowY = y0;
    // A row's label and its value 40 to its right; the value is returned.
    auto addRow = [&](const char* id, const std::string& value) -> eng::Label* {
        // rowY lives outside the lambda so a button added after the call can be set on the same
        // row. With y0 at bottom + 538, row 2 lies at bottom + 398.
        rowY = y0 - kRowStep * static_cast<float>(row);
        eng::Label* l = label(text(id), 28, labelColour);
        l->setAnchorPoint(eng::Point(0, 0));
        l->setPosition(x0, rowY);
        // Tags count up with the row, so the first row's label is found under kTagRowLabel itself.
        addChild(l, 3, kTagRowLabel + row);
        eng::Label* v = label(value, 28, valueColour);
        v->setAnchorPoint(eng::Point(0, 0));
        v->setPosition(x0 + l->getContentSize().width + 40, rowY);
        addChild(v, 3, kTagRowValue + row);
        ++row;
        return v;
    };
    // A text directly after the node, in the colour.
    auto after = [&](eng::Node* previous, const std::string& s, const eng::Color3B& colour, float gap) {
        eng::Label* l = label(s, 28, colour);
        l->setAnchorPoint(eng::Point(0, 0));
        l->setPosition(previous->getPositionX() + previous->getContentSize().width + gap, previous->getPositionY());
        addChild(l, 3);
        return l;
    };

    // The user name, its box and the buttons that change it.
    m_pNameLabel = addRow("HLS_PLAYERINFO_USERNAMETITLE", m_pCore->getLastUtf8Name());
    // The left edge of the name value is the reference for the button column: the modify, pay and
    // member buttons all start at nameX + 320.
    const float nameX = m_pNameLabel->getPositionX();
    m_pNameBox = makeHallEditBox(eng::Size(345, 64), 28, eng::Color3B(133, 133, 133), false, this);
    if (m_pNameBox) {
        m_pNameBox->setPlaceHolder(text("HLS_SIGNUP_NAME_HINT"));
        m_pNameBox->setAnchorPoint(eng::Point(0, 0));
        // Row 0's label exists by now because addRow has run. The box starts 10 after it, over the
        // place of the name value, and stays hidden until editing begins.
        const eng::Node* nameTitle = getChildByTag(kTagRowLabel);
        m_pNameBox->setPosition(x0 + nameTitle->getContentSize().width + 10, y0 - 20);
        m_pNameBox->setVisible(false);
        addChild(m_pNameBox, 1, kTagNameBox);
    }
    if (!nolauncher) {
        m_pModifyButton =
            changeButton("HLS_PLAYERINFO_MODIFYUSERNAME", this, control_selector(PlayerInfoScene::editCallback));
        if (m_pModifyButton) {
            m_pModifyButton->setPosition(nameX + 320, y0 - 15);
            addChild(m_pModifyButton, 3);
        }
        m_pFinishButton =
            changeButton("HLS_PLAYERINFO_MODIFYFINISHED", this, control_selector(PlayerInfoScene::editDoneCallback));
        if (m_pFinishButton) {
            // The finish button follows the box's right edge; if the box could not be made, it
            // falls back to the name's left edge.
            const float boxRight = m_pNameBox ? m_pNameBox->getPositionX() + m_pNameBox->getContentSize().width : nameX;
            m_pFinishButton->setPosition(boxRight + 5, y0 - 15);
            m_pFinishButton->setVisible(false);
            addChild(m_pFinishButton, 3);
        }
    }

    // The info may be null, and the id, money and record then show as 0.
    IUserGameInfo* info = m_pCore->getUserGameInfo();
    addRow("HLS_PLAYERINFO_USERIDTITLE", std::to_string(info ? info->getUserId() : 0));
    if (depositGame) {
        const int deposit = info ? info->getDeposit() : 0;
        eng::Label* value = addRow("HLS_PLAYERINFO_DEPOSITTITLE", std::to_string(deposit));
        GameDelegate* games = m_pHallCore->getGameDelegate();
        // A missing delegate and a null level both end as an empty text, so the row shows a bare
        // pair of brackets.
        const char* level = games ? games->getDepositLevel(deposit) : "";
        after(value, formatText("(%s)", {level ? level : ""}), eng::Color3B(20, 225, 235), 10);
        if (config()->isDepositSupport())
            if (eng::ControlButton* pay = changeButton("HLS_PAY_DEPOSIT_LAYER_TITLE", this,
                                                       control_selector(PlayerInfoScene::onPayClicked))) {
                // rowY is still that of the deposit row: addRow set it last, and the level text
                // added since does not touch it.
                pay->setPosition(nameX + 320, rowY - 15);
                addChild(pay, 3, kTagPayButton);
            }
    }
    if (safeBox) {
        // Shows 0 until the answer to the query from onEnter arrives. Its row tag is replaced by
        // one that does not depend on which rows are present, and the answer looks the label up by
        // that.
        eng::Label* value = addRow("HLS_PLAYERINFO_SAFEBOXDEPOSITTITLE", "0");
        value->setTag(kTagSafeBoxValue);
    }
    const int wins = info ? info->getWin() : 0;
    const int losses = info ? info->getLoss() : 0;
    const int draws = info ? info->getStandOff() : 0;
    // Each call returns the label it made, and the next one starts at that label's right end. The
    // six pieces therefore read as one line whatever the width of the numbers.
    eng::Node* record = addRow("HLS_PLAYERINFO_RECORDTITLE", std::to_string(wins));
    record = after(record, text("HLS_PLAYERINFO_WIN"), eng::Color3B(255, 187, 0), 0);
    record = after(record, "/" + std::to_string(losses), valueColour, 0);
    record = after(record, text("HLS_PLAYERINFO_LOSE"), eng::Color3B(95, 210, 15), 0);
    record = after(record, "/" + std::to_string(draws), valueColour, 0);
    after(record, text("HLS_PLAYERINFO_PING"), valueColour, 0);
    // Widened before adding, so three large counts cannot overflow an int. Draws count as games: 3
    // wins, 1 loss and 2 draws give 50.00%, and no games at all give 0.00%.
    const long long games = static_cast<long long>(wins) + losses + draws;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f%%", games > 0 ? static_cast<double>(wins) / games * 100 : 0.0);
    addRow("HLS_PLAYERINFO_WINRATE", rate)->setTag(kTagWinRate);

    if (member) {
        // This row starts with a picture instead of a label, so it bypasses addRow and has to work
        // out its height and advance the row count itself.
        const float y = y0 - kRowStep * static_cast<float>(row);
        // Bit 0 of the user type marks a member: 5 counts as one, 4 does not.
        const bool vip = (m_pCore->getUserType() & 1) != 0;
        if (eng::Sprite* diamond =
                eng::Sprite::createWithSpriteFrameName(vip ? "room_playerdiamond.png" : "room_unplayerdiamond.png")) {
            diamond->setPosition(x0 + 40, y + 15);
            addChild(diamond, 3, kTagDiamond);
        }
        eng::Label* vipText = label(text(vip ? "HLS_VIP_TIP_ARE_VIP" : "HLS_VIP_TIP_NOT_VIP"), 22, valueColour);
        vipText->setAnchorPoint(eng::Point(0, 0.5f));
        vipText->setPosition(x0 + 130, y + 15);
        addChild(vipText, 3, kTagVipText);
        if (eng::ControlButton* buy =
                changeButton(vip ? "HLS_VIP_TIP_DEPOSIT_BUTTON_TITLEEX" : "HLS_VIP_TIP_DEPOSIT_BUTTON_TITLE", this,
                             control_selector(PlayerInfoScene::onVipPayClicked))) {
            // The button hangs from its bottom edge, so half its height is taken off to centre it
            // on y + 15, the line of the diamond and the text.
            buy->setPosition(nameX + 320, y + 15 - buy->getContentSize().height / 2);
            addChild(buy, 3, kTagVipButton);
        }
        ++row;
    }

    if (eng::MenuItemImage* backItem = eng::MenuItemImage::createWithFrames(
            "all_back_normal.png", "all_back_select.png", "", this, menu_selector(PlayerInfoScene::back))) {
        backItem->setAnchorPoint(eng::Point(0, 1));
        backItem->setPosition(left + 30, top - 5);
        eng::Menu* menu = eng::Menu::createWithItems({backItem});
        menu->setPosition(0, 0);
        addChild(menu, 3);
    }

    if (madeByServer(m_pCore->getLastUtf8Name())) {
        m_cNameChangeable = 1;
        // Kept now because the core's last name is replaced once a rename is requested, and
        // onModifyUserNameSucceed needs the old one to find the stored account.
        m_strOldName = m_pCore->getLastGbName();
    } else {
        m_cNameChangeable = 0;
        // A fixed name gets no modify button. Nothing may call setEditing(false) after this, as
        // that would show the button again; onTouchBegan checks the flag for this reason.
        if (m_pModifyButton) m_pModifyButton->setVisible(false);
    }
    HallInterface::logEvent("event_playerinfo", nullptr);
    return true;
}

void PlayerInfoScene::onEnter() {
    BaseScene::onEnter();
    // The engine enters a scene again when one pushed over it is popped, so the sum is also asked
    // for on the way back from a pay page.
    m_pCore->querySafeDeposit(m_pCore->getUserId());
}

void PlayerInfoScene::onExit() {
    BaseScene::onExit();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kSheetTexture);
    // Saved here as well as in onKeyBackClicked, so the level is also kept when the page is left
    // some other way, such as after being kicked off.
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kLevelKey, m_nPortraitLevel);
    store->flush();
}

// ---- hall answers

void PlayerInfoScene::onKickedOffPositiveClick() { HallInterface::startLoginScene(); }

// Both kinds of safe-box answer end in the same handler; the second value is not used.
void PlayerInfoScene::onQuerySafeDepositSucceed(int deposit, int) { onQueryBackDepositSucceed(deposit); }

void PlayerInfoScene::onQueryBackDepositSucceed(int deposit) {
    // Without a safe-box row the lookup gives null and the text is skipped, but the member query
    // below is still sent.
    if (auto* value = dynamic_cast<eng::Label*>(getChildByTag(kTagSafeBoxValue)))
        value->setString(std::to_string(deposit));
    if (config()->isMemberSupport()) m_pCore->queryMember(m_pCore->getUserId());
}

void PlayerInfoScene::onQueryMemberSucceed(int flags, int startDate, int endDate) {
    // An answer without the member bit or without both dates leaves the text that init chose.
    if ((flags & 1) == 0 || startDate <= 0 || endDate <= 0) return;
    // YYYYMMDD compares as (year, month, day).
    const int now = today();
    // Both end dates are included: with 20240101 to 20241231, the last day still counts and
    // 20250101 does not.
    if (now < startDate || now > endDate) return;
    if (auto* vip = dynamic_cast<eng::Label*>(getChildByTag(kTagVipText))) {
        // Splits the end date into year, month and day: 20241231 gives 2024, 12 and 31.
        vip->setString(formatTextId("HLS_VIP_TIP_VIP_INFO", {endDate / 10000, endDate / 100 % 100, endDate % 100}));
        vip->setVisible(true);
    }
}

// ---- the name

void PlayerInfoScene::setEditing(bool editing) {
    // Swaps two pairs at the same place: the name and its modify button against the box and its
    // finish button. Any of them may be missing.
    if (m_pNameLabel) m_pNameLabel->setVisible(!editing);
    if (m_pModifyButton) m_pModifyButton->setVisible(!editing);
    if (m_pNameBox) m_pNameBox->setVisible(editing);
    if (m_pFinishButton) m_pFinishButton->setVisible(editing);
}

void PlayerInfoScene::editCallback(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(16);
    press();
    setEditing(true);
}

void PlayerInfoScene::editDoneCallback(eng::Ref*, unsigned) {
    press();
    // Hiding the box does not clear it, so the check that follows still reads the typed text.
    // After a refusal the player has to press modify again.
    setEditing(false);
    valueCheckAndRequest();
}

// gbName is filled even when the name is refused, so callers must go by the result. The check gets
// both the converted and the typed form, and a missing box counts as an empty name. A refusal
// shows its message in a dialog.
bool PlayerInfoScene::checkTypedName(std::string* gbName) {
    const std::string typed = m_pNameBox ? m_pNameBox->getText() : "";
    *gbName = ICore::fieldName(typed);
    std::string message;
    if (ICore::checkSignUpName(gbName->c_str(), typed.c_str(), message)) return true;
    showDialog(message.c_str(), OnPositiveClickListener::create(), nullptr);
    return false;
}

void PlayerInfoScene::valueCheckAndRequest() {
    std::string gbName;
    // The outcome arrives later, in onModifyUserNameSucceed or onModifyUserNameObjectExist.
    if (checkTypedName(&gbName)) m_pCore->modifyUserName(m_pCore->getUserId(), gbName.c_str());
}

// Checks as soon as typing ends, for the sake of the dialog: the converted name is dropped here,
// and the finish button does the sending.
void PlayerInfoScene::editBoxEditingDidEnd(eng::EditBox*) {
    std::string gbName;
    checkTypedName(&gbName);
}

void PlayerInfoScene::onUserNameExit() { setEditing(false); }

bool PlayerInfoScene::onTouchBegan(eng::Touch*, eng::Event*) {
    // A touch that reaches the page closes the editor and leaves the name as it was. The test
    // matters because closing also shows the modify button, which must stay hidden for a fixed
    // name.
    if (m_cNameChangeable) onUserNameExit();
    return true;
}

void PlayerInfoScene::onModifyUserNameSucceed() {
    HallInterface::recordHallEvent(17);
    // The hall client took the new name when it sent the request.
    const std::string newGb = m_pCore->getLastGbName();
    const std::string newName = m_pCore->getLastUtf8Name();
    if (m_pNameLabel) m_pNameLabel->setString(newName);
    // The account store keeps the names as they are shown (UTF-8): the old
    // entry is found by that form, and its password choice carries over.
    const std::string oldName = Charset::convertToString(Charset::kGbkToUtf8, m_strOldName);
    // Stands when the old name is not in the account list.
    bool savePassword = true;
    _tagUSERLIST_USER20 accounts[UserData::kMaxAccounts] = {};
    int count = 0, lastUserId = 0;
    UserData::getUserList20(count, lastUserId, accounts);
    // The count is also held against the array's size, so a larger one cannot lead past the end.
    for (int i = 0; i < count && i < UserData::kMaxAccounts; ++i)
        if (oldName == accounts[i].szUsername) savePassword = accounts[i].nSavePassword != 0;
    // Must come after the loop, since deleting the entry loses its password choice, and before the
    // save, so the account is not listed under both names.
    UserData::deleteUser(oldName.c_str());
    // The new name was copied at the top, so it is set here whatever the deletion did to the
    // core's last name.
    m_pCore->setLastGbName(newGb.c_str());
    UserData::saveUserList20(newName.c_str(), m_pCore->getUserId(), savePassword, m_pCore->getLastPwd().c_str());
    // The name can be changed once. Clearing the flag also keeps a later touch from bringing the
    // modify button back.
    m_cNameChangeable = 0;
    if (m_pNameLabel) m_pNameLabel->setVisible(true);
    // setEditing does not fit here, because either of its states shows one of the two buttons and
    // now both have to go.
    for (eng::Node* n : {static_cast<eng::Node*>(m_pNameBox), static_cast<eng::Node*>(m_pFinishButton),
                         static_cast<eng::Node*>(m_pModifyButton)})
        if (n) n->setVisible(false);
}

void PlayerInfoScene::onModifyUserNameObjectExist() {
    const std::string typed = m_pNameBox ? m_pNameBox->getText() : "";
    showDialog(formatTextId("HLS_USERNAME_EXIST_EX", {typed}).c_str(), OnPositiveClickListener::create(), nullptr);
    // Sending the request had already replaced the last name, so a refused one is overwritten with
    // the name of the login.
    m_pCore->setLastGbName(m_pCore->getLoginingGbName().c_str());
    if (m_pNameBox) m_pNameBox->setText("");
}

// ---- sex and portrait

void PlayerInfoScene::changeSex(eng::Ref* sender) {
    HallInterface::recordHallEvent(18);
    press();
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    const int touched = item && item->getTag() == kTagManItem ? 0 : 1;
    // The stored sex is reduced to 0 or 1 before comparing, so any value but 0 counts as woman.
    // Touching the sex already set sends nothing.
    if (touched != (m_pCore->getNickSex() == 0 ? 0 : 1)) m_pCore->regNickInfo(touched);
}

void PlayerInfoScene::onRegNickInfoSucceed() {
    // The sex has to change before the redraw, because showPortrait builds the frame name from the
    // stored one.
    m_pCore->changeNickSex();
    showPortrait();
}

void PlayerInfoScene::showPortrait() {
    auto* portrait = dynamic_cast<eng::Sprite*>(getChildByTag(kTagPortrait));
    if (!portrait) return;
    // Changes the picture within the same sprite, which keeps its place and tag. An unknown frame
    // leaves the old picture up.
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(
            portraitFrame(m_nPortraitLevel, GameData::sharedGameData()->getNickSex())))
        portrait->setDisplayFrame(frame);
}

// The state says which arrow goes dark: 1 the left, 0 the right, any other value neither. Does
// nothing when the arrows were not built.
void PlayerInfoScene::setSwitchEnable(int state) {
    eng::Node* menu = getChildByTag(kTagArrowMenu);
    if (!menu) return;
    auto* leftArrow = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(kTagLeftArrow));
    auto* rightArrow = dynamic_cast<eng::MenuItem*>(menu->getChildByTag(kTagRightArrow));
    if (leftArrow) leftArrow->setEnabled(state != 1);
    if (rightArrow) rightArrow->setEnabled(state != 0);
}

void PlayerInfoScene::changeSwicthLeft(eng::Ref*) {
    press();
    if (m_nPortraitLevel > 0) --m_nPortraitLevel;
    // A step left ends at level 1 or lower, so the right arrow can always be enabled and the left
    // end is the one to test.
    setSwitchEnable(m_nPortraitLevel == 0 ? 1 : 2);
    showPortrait();
}

void PlayerInfoScene::changeSwicthRight(eng::Ref*) {
    press();
    if (m_nPortraitLevel < kMaxLevel) ++m_nPortraitLevel;
    // The mirror case: the level is now at least 1, so the left arrow is enabled and the top end
    // is tested.
    setSwitchEnable(m_nPortraitLevel == kMaxLevel ? 0 : 2);
    showPortrait();
}

// ---- pay and back

void PlayerInfoScene::onPayClicked(eng::Ref*, unsigned) {
    HallInterface::recordHallEvent(80);
    // Pushed over this page instead of replacing it, so popping the pay page returns here. If it
    // cannot be made, nothing happens.
    if (eng::Scene* pay = PayScene::scene(1)) eng::Director::getInstance()->pushScene(pay);
}

void PlayerInfoScene::onVipPayClicked(eng::Ref*, unsigned) {
    if (eng::Scene* pay = PayScene::scene(2)) eng::Director::getInstance()->pushScene(pay);
}

void PlayerInfoScene::back(eng::Ref*) {
    press();
    onKeyBackClicked();
}

// The back button and the back key both end here. The level is stored before the lobby is built,
// so code reading it during that build gets the current one. If no lobby can be made, the page
// stays.
void PlayerInfoScene::onKeyBackClicked() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kLevelKey, m_nPortraitLevel);
    store->flush();
    if (eng::Scene* lobby = RoomScene::scene(false)) eng::Director::getInstance()->replaceScene(lobby);
}
