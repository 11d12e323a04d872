/*
 * Builds two dialogs on a half-transparent black layer: one tells the player whether a relief
 * payment can be claimed and with which amounts and counts, the other shows a success or failure
 * text. Both start in dialogBackground, and a failure there makes init return false. The longer
 * texts come from the string table with runs of blanks into which overlay sets coloured numbers,
 * so the table's line breaks and the line indexes used here must agree. The state stored at the
 * end of init decides whether the button asks the listener for the money before closing.
 */
#include "hall_ui/WelfareLayer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/AudioEngine.h"
#include "core/HallInterface.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/ui/ControlButton.h"

namespace {

// Shared by the text blocks and the numbers laid over them, so that a figure matches the line it
// sits in.
constexpr float kTextSize = 35.98201f;
constexpr const char* kDialogSheet = "h_info_dialog.plist";

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

eng::Label* label(const std::string& text, float size, const eng::Color3B& color) {
    eng::Label* l = eng::Label::create(text, "Arial", size);
    l->setColor(color);
    return l;
}

// A left-aligned block of text (its lines as the table breaks them).
eng::Label* textBlock(const char* id, const eng::Color3B& color) {
    // The empty size sets no wrapping width: overlay finds its lines by '\n' alone, and a line
    // wrapped by the label would put its numbers at the wrong height.
    eng::Label* l =
        eng::Label::create(StringUtils::getStringById(id), "Arial", kTextSize, eng::Size(), eng::TextHAlignment::Left);
    l->setColor(color);
    return l;
}

// A number set into a line of a text block (lines counted from the top):
// centred on the line's first run of blanks, where the text table leaves
// room for it, or after the line's end when it has none (or atEnd).
void overlay(eng::Label* text, eng::Label* number, std::size_t line, bool atEnd = false) {
    if (!text || !number) return;
    std::vector<std::string> lines;
    std::string::size_type from = 0;
    // Runs at least once, so even an empty text gives one line and the clamp below never subtracts
    // from zero.
    for (;;) {
        const std::string::size_type end = text->getString().find('\n', from);
        lines.push_back(text->getString().substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    if (line >= lines.size()) line = lines.size() - 1;
    const std::string& row = lines[line];
    const std::string font = text->getFontName();
    const float size = text->getFontSize();
    // Two blanks mark a gap; the single spaces between words don't count.
    const std::string::size_type gap = atEnd ? std::string::npos : row.find("  ");
    float x;
    if (gap == std::string::npos) {
        // The number is placed by its centre, so half its width is added to leave 10 units after
        // the text.
        x = eng::Label::measureText(row, font, size) + 10 + number->getContentSize().width / 2;
    } else {
        // The run may be longer than two blanks, or reach the end of the row; its whole width is
        // measured so that the number lands in its middle.
        const std::string::size_type gapEnd = row.find_first_not_of(' ', gap);
        const std::string blanks = row.substr(gap, gapEnd == std::string::npos ? std::string::npos : gapEnd - gap);
        x = eng::Label::measureText(row.substr(0, gap), font, size) + eng::Label::measureText(blanks, font, size) / 2;
    }
    const float lineHeight = text->getContentSize().height / static_cast<float>(lines.size());
    number->setPosition(x, lineHeight * (static_cast<float>(lines.size() - line) - 0.5f));
    text->addChild(number);
}

eng::Sprite* dialogBackground(eng::LayerColor* dialog, const char* frame, int tag) {
    if (!dialog->initWithColor(eng::Color4B(0, 0, 0, 127))) return nullptr;
    // The sheet has to be in the cache before a sprite can be made from a frame name.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kDialogSheet);
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName(frame);
    if (!background) return nullptr;
    background->setPosition(visible_area::center());
    dialog->addChild(background, 0, tag);
    return background;
}

eng::MenuItemImage* closeItem(eng::Ref* target, eng::SEL_MenuHandler action) {
    return eng::MenuItemImage::createWithFrames("h_dialog_close_normal.png", "h_dialog_close_press.png", "", target,
                                                action);
}

}  // namespace

// ---- WelfareLayer ----

WelfareLayer* WelfareLayer::create(int state, int lowerLimit, int reliefAmount, int countShown, int floorRewardCount,
                                   int dailyLimit, int remainingCount) {
    return createInited<WelfareLayer>(state, lowerLimit, reliefAmount, countShown, floorRewardCount, dailyLimit,
                                      remainingCount);
}

bool WelfareLayer::init(int state, int lowerLimit, int reliefAmount, int countShown, int floorRewardCount,
                        int dailyLimit, int remainingCount) {
    // The state indexes the table of texts below, so an unknown value is turned into kUsedUp
    // before anything reads it.
    if (state < kMayReceive || state > kTimesOverflow) state = kUsedUp;
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pay_vip_scene.plist");
    eng::Sprite* background = dialogBackground(this, "h_titledialog_bg.png", 0);
    if (!background) return false;
    setKeypadEnabled(true);
    const eng::Point c = visible_area::center();
    const eng::Point bg = background->getPosition();
    const eng::Size bgSize = background->getContentSize();

    const eng::Color3B red(160, 0, 0), green(14, 130, 0), brown(50, 30, 0);
    auto money = [&](int amount, const eng::Color3B& color) {
        return label(formatTextId("HLS_WELFARE_MONEY", {amount}), kTextSize, color);
    };
    auto count = [&](int n) { return label(std::to_string(n), kTextSize, green); };
    (void)floorRewardCount;  // carried for the lobby, not shown

    eng::Label* title = label(StringUtils::getStringById("HLS_WELFARE_TITLE"), 42, eng::Color3B(233, 209, 132));
    // Puts the title's top edge 25 below the background's. With the background centred at y 360
    // and 600 high, a title 50 high is centred at 360 + 300 - 25 - 25 = 610, its top at 635 under
    // an edge at 660.
    title->setPosition(bg.x, bg.y + bgSize.height / 2 - title->getContentSize().height / 2 - 25);
    addChild(title);

    struct StateText {
        const char* id;
        float dy;
    };
    // Indexed by state, so the entries must stay in the order of the state values; dy is the
    // height of the text's top above the screen centre.
    const StateText texts[] = {{"HLS_WELFARE_SATISFIED", 120},
                               {"HLS_WELFARE_UNSATISEFIED", 150},
                               {"HLS_WELFARE_USEDUP", 120},
                               {"HLS_WELFARE_TIMES_OVERFLOW", 80}};
    eng::Label* stateText = textBlock(texts[state].id, brown);
    // Hung from its top left corner, the text grows downward, and its y less its height gives the
    // bottom edge from which the second text is placed.
    stateText->setAnchorPoint(eng::Point(0, 1));
    stateText->setPosition(c.x - 350, c.y + texts[state].dy);
    addChild(stateText, 0, kTagStateText);
    const eng::Size stateSize = stateText->getContentSize();
    if (state == kMayReceive) {
        overlay(stateText, money(lowerLimit, red), 0);
        overlay(stateText, money(reliefAmount, green), 1);
    } else if (state == kUsedUp) {
        overlay(stateText, count(countShown), 0);
    }

    const eng::Color3B second(140, 85, 0);
    if (state == kMayReceive) {
        eng::Label* left = textBlock("HLS_WELFARE_TIMES_LEFT", second);
        left->setAnchorPoint(eng::Point(0.5f, 1));
        // Centred under the state text, with a gap as high as this label itself.
        left->setPosition(stateText->getPositionX() + stateSize.width / 2,
                          stateText->getPositionY() - stateSize.height - left->getContentSize().height);
        overlay(left, count(countShown), 0);
        addChild(left, 0, kTagSecondText);
    } else if (state == kNotSatisfied) {
        eng::Label* condition = textBlock("HLS_WELFARE_CONDITION", second);
        condition->setAnchorPoint(eng::Point(0, 1));
        // Under the state text, clear of it.
        condition->setPosition(stateText->getPositionX(), stateText->getPositionY() - stateSize.height - 20);
        overlay(condition, money(lowerLimit, red), 0);
        overlay(condition, money(reliefAmount, green), 1);
        overlay(condition, count(dailyLimit), 2);
        // After the last line's end.
        eng::Label* left = label(formatTextId("HLS_WELFARE_HALL_TIMES_LEFT", {remainingCount}), kTextSize, brown);
        overlay(condition, left, 2, true);
        addChild(condition, 0, kTagSecondText);
    }

    eng::ControlButton* button =
        standardButtonWithTitle("button_submit_up.png", "button_submit_sel.png", nullptr, this,
                                control_selector(WelfareLayer::onButton), eng::kControlEventTouchUpInside, -1000128);
    if (button) {
        button->setAnchorPoint(eng::Point(0.5f, 1));
        button->setPosition(c.x, c.y - 120);
        eng::Label* caption =
            label(StringUtils::getStringById(state == kMayReceive ? "HLS_WELFARE_RECEIVE" : "HLS_INFODIALOG_OK"),
                  40.47976f, eng::Color3B(255, 255, 255));
        const eng::Size s = button->getContentSize();
        caption->setPosition(s.width / 2, s.height / 2);
        button->addChild(caption, 1, kTagButtonTitle);
        addChild(button, 1, kTagButton);
    }

    if (eng::MenuItemImage* close = closeItem(this, menu_selector(WelfareLayer::onClose))) {
        // The menu is a child of the background, so this position counts from the background's
        // corner, not the screen's.
        close->setPosition(bgSize.width * 0.95f + 6, bgSize.height * 0.95f - 4);
        eng::Menu* menu = eng::Menu::createWithItems({close});
        menu->setPosition(0, 0);
        menu->setTouchPriority(-100128);
        background->addChild(menu, 1, kTagCloseMenu);
    }
    // Keeps the corrected state, which onButton compares.
    m_nState = state;
    return true;
}

void WelfareLayer::exitLayer() { removeFromParentAndCleanup(true); }

// Without a listener nothing is requested, though onButton still closes the dialog.
void WelfareLayer::onClickReceiceMoney() {
    if (m_pListener) m_pListener->OnApplyWelfare();
}

void WelfareLayer::onButton(eng::Ref*, unsigned) {
    press();
    // The listener may remove this dialog during the call; the extra reference keeps it valid
    // until exitLayer has run.
    const eng::KeepAlive self(this);
    // In the other states the button is a plain OK that only closes.
    if (m_nState == kMayReceive) onClickReceiceMoney();
    exitLayer();
}

void WelfareLayer::onClose(eng::Ref*) {
    press();
    // The dialog stays open while m_bClickable is false, though the press is still heard. The back
    // key obeys the same flag.
    if (m_bClickable) exitLayer();
}

void WelfareLayer::keyBackClicked() {
    if (m_bClickable) exitLayer();
}

// Undoes the keypad switch made in init and hands the back key to the parent when that is a layer.
// Done here rather than in exitLayer, it also covers a removal by other code.
void WelfareLayer::onExit() {
    setKeypadEnabled(false);
    if (auto* parent = dynamic_cast<eng::Layer*>(getParent())) parent->setKeypadEnabled(true);
    DialogBase::onExit();
}

// ---- dituiDialog ----

dituiDialog* dituiDialog::create(bool granted) { return createInited<dituiDialog>(granted); }

bool dituiDialog::init(bool granted) {
    eng::Sprite* background = dialogBackground(this, "h_info_dialog_bg.png", kTagBackground);
    if (!background) return false;
    const eng::Point c = visible_area::center();
    if (eng::MenuItemImage* close = closeItem(this, menu_selector(dituiDialog::onClose))) {
        close->setAnchorPoint(eng::Point(1, 1));
        // The button's top right corner goes 25 inside a point 450 right of and 280 above the
        // centre: for a centre of (640, 360) that is (1065, 615).
        close->setPosition(c.x + 450 - 25, c.y + 280 - 25);
        m_pCloseMenu = eng::Menu::createWithItems({close});
        m_pCloseMenu->setPosition(0, 0);
        // Derived from the dialog's own priority, so the menu stays one below it if that changes.
        m_pCloseMenu->setTouchPriority(getTouchPriority() - 1);
        addChild(m_pCloseMenu, 1);
    }
    // The fixed box wraps the text and centres it vertically, so both messages sit in the middle
    // whatever their length.
    eng::Label* text =
        eng::Label::create(StringUtils::getStringById(granted ? "HLS_ROOM_DITUI_SUCCEED" : "HLS_ROOM_DITUI_FAILED"),
                           "Arial", 38, eng::Size(713, 192), eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    text->setColor(eng::Color3B(0, 0, 0));
    text->setPosition(background->getPosition());
    addChild(text, 1, kTagText);
    HallInterface::logEvent("event_ditui", nullptr);
    return true;
}

void dituiDialog::onClose(eng::Ref*) {
    press();
    removeFromParent();
}

void dituiDialog::onExit() {
    DialogBase::onExit();
    // Frames and texture are held in separate caches, so each is dropped by its own key.
    // dialogBackground loads the sheet again for the next dialog.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kDialogSheet);
    eng::TextureCache::getInstance()->removeTextureForKey("h_info_dialog.pvr.ccz");
}
