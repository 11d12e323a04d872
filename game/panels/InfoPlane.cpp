/*
 * Builds a panel with a player's name, deposit, level and game record, and fills it on demand.
 * init lays out the labels under fixed tags, and update later finds them by tag and writes the
 * values, taking them from the offline records or from the online player. The like controls have a
 * state of their own: UpdateUpInfo sets it from a server result, and menuUpCallback sends a like
 * for the chair that the last update stored.
 */
#include "game/panels/InfoPlane.h"

#include <cstdio>
#include <cstring>

#include "core/Charset.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/StringUtils.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "framework/MyGameDelegate.h"
#include "game/panels/TablePanelHost.h"
#include "game/rules/MyGameWinApp.h"

namespace {

const eng::Color3B kCaptionColour(132, 180, 220);

std::string number(int n) { return std::to_string(n); }

// The level text arrives in GBK and the labels take UTF-8, hence the conversion. The zeroed buffer
// yields an empty text when nothing is written, and strnlen stops at 100 bytes if there is no
// terminator.
std::string levelOf(CMyGameWinApp* app, int deposit) {
    char level[100] = {};
    app->getDepositLevel(deposit, level);
    return Charset::convertToString(Charset::kGbkToUtf8, level, static_cast<long>(strnlen(level, sizeof level)));
}

}  // namespace

CMyGameWinApp* InfoPlane::getGameWinApp() { return CMyGameWinApp::sharedGpGameWinApp(); }

// Draws count as games played: 3 wins, 1 loss and 2 draws make 6 games and "50.00%". With no games
// the division is skipped and the text is "0.00%".
std::string InfoPlane::winRateText(int wins, int losses, int draws) {
    const int games = wins + losses + draws;
    const float rate = games >= 1 ? 100.0f * static_cast<float>(wins) / static_cast<float>(games) : 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(rate));
    return text;
}

bool InfoPlane::init() {
    // The sheet must be loaded before the first createWithSpriteFrameName below, which looks its
    // frames up by name.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("game_playerinfo.png");
    // The background's size becomes the panel's and places everything else, so without it init
    // fails before any child is added.
    if (!background || !Sprite::init()) return false;
    const eng::Size size = background->getContentSize();
    const float cw = size.width;
    const float ch = size.height;
    setContentSize(size);
    background->setAnchorPoint(eng::Point(0, 0));
    background->setPosition(0, 0);
    addChild(background);

    eng::Label* name = eng::Label::create("name", "Arial", 24);
    name->setColor(eng::Color3B(0, 210, 255));
    name->setPosition(cw / 2, ch - name->getContentSize().height / 2 - 30);
    addChild(name, 0, kTagName);

    // Each row ties a text id to the tag under which update later finds the value label. k is the
    // row's distance from the top edge; the visible rows are 35 apart. The last row starts hidden.
    const struct {
        const char* id;
        int captionTag;
        int valueTag;
        float k;
        bool visible;
    } rows[] = {{"G_INFO_DEPOSIT", 6, kTagDepositValue, 60, true},    {"G_INFO_CFLEVEL", 7, kTagLevelValue, 95, true},
                {"G_INFO_ZJ", 3, kTagWinsValue, 130, true},           {"G_INFO_LOST", 5, kTagLossesValue, 165, true},
                {"G_INFO_PING", 4, kTagDrawsValue, 200, true},        {"G_INFO_DX", 0, kTagRateValue, 235, true},
                {"G_INFO_UP", kTagUpCaption, kTagUpValue, 356, false}};
    for (const auto& row : rows) {
        eng::Label* caption = eng::Label::create(StringUtils::getStringById(row.id), "Arial", 20);
        caption->setColor(kCaptionColour);
        caption->setAnchorPoint(eng::Point(0, 0.5f));
        // With a panel 500 high and a caption 20 high, the row with k = 60 lies at 500 - 60 - 10 -
        // 15 = 415, and the one with k = 95 at 380.
        caption->setPosition(50, ch - row.k - caption->getContentSize().height / 2 - 15);
        caption->setVisible(row.visible);
        addChild(caption, 0, row.captionTag);
        eng::Label* value = eng::Label::create(" ", "Arial", 20);
        value->setAnchorPoint(eng::Point(0, 0.5f));
        // The value starts 10 after the caption's measured end, so longer captions push it right
        // instead of overlapping it: a caption 80 wide puts it at 50 + 80 + 10 = 140.
        value->setPosition(caption->getPositionX() + caption->getContentSize().width + 10, caption->getPositionY());
        value->setVisible(row.visible);
        addChild(value, 0, row.valueTag);
    }

    // The like controls: kept current, inside a menu nothing shows.
    eng::Sprite* normal = eng::Sprite::createWithSpriteFrameName("game_upplayer_normal.png");
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setVisible(false);
    addChild(menu);
    // If the frame is missing there is no button and no ratio label, which is why the later
    // methods test both pointers before use.
    if (normal) {
        m_pUpButton =
            eng::MenuItemSprite::create(normal, eng::Sprite::createWithSpriteFrameName("game_upplayer_press.png"),
                                        eng::Sprite::createWithSpriteFrameName("game_upplayer_disable.png"), this,
                                        menu_selector(InfoPlane::menuUpCallback));
        m_pUpButton->setAnchorPoint(eng::Point(0.5f, 0));
        m_pUpButton->setPosition(cw / 2, 15);
        m_pUpButton->setVisible(false);
        // The button stays disabled until UpdateUpInfo has a result that still leaves likes for
        // today.
        m_pUpButton->setEnabled(false);
        menu->addChild(m_pUpButton);
        const eng::Size bs = m_pUpButton->getContentSize();
        m_pUpRatio = eng::Label::create("0/0", "Arial", 24);
        m_pUpRatio->setPosition(bs.width / 2 + 40, bs.height / 2 + 5);
        m_pUpRatio->setVisible(false);
        // As a child of the button, the ratio moves and disappears with it.
        m_pUpButton->addChild(m_pUpRatio);
    }
    if (eng::Sprite* uped = eng::Sprite::createWithSpriteFrameName("game_upplayer_uped.png")) {
        // The mark has no target or callback. It takes the button's place, and UpdateUpInfo shows
        // one or the other.
        m_pUpedMark =
            eng::MenuItemSprite::create(uped, eng::Sprite::createWithSpriteFrameName("game_upplayer_uped.png"),
                                        eng::Sprite::createWithSpriteFrameName("game_upplayer_uped.png"));
        m_pUpedMark->setAnchorPoint(eng::Point(0.5f, 0));
        m_pUpedMark->setPosition(cw / 2, 15);
        m_pUpedMark->setVisible(false);
        menu->addChild(m_pUpedMark);
    }
    return true;
}

// A tag with no child, or with one that is not a label, is ignored.
void InfoPlane::setText(int tag, const std::string& text) {
    if (auto* label = dynamic_cast<eng::Label*>(getChildByTag(tag))) label->setString(text);
}

std::string InfoPlane::textOf(int tag) const {
    auto* label = dynamic_cast<eng::Label*>(getChildByTag(tag));
    return label ? label->getString() : std::string();
}

void InfoPlane::update(int userId, int chair) {
    CMyGameWinApp* app = getGameWinApp();
    // Stored before any early return, so menuUpCallback refers to the chair asked for last, even
    // when no record was found.
    m_nShownChair = chair;
    if (app->IsOffLineRoom()) {
        // Offline players are looked up by chair, online ones by user id. A missing offline record
        // leaves the previous texts standing, whereas a missing online player blanks them.
        _tagCONSOLE_USER_INFO* info = app->GetOffLineInfo(chair);
        if (!info) return;
        // The offline records keep their names in UTF-8.
        setText(kTagName, info->name);
        setText(kTagDepositValue, number(info->nTotal));
        setText(kTagLevelValue, levelOf(app, 0));
        setText(kTagWinsValue, number(info->nWins));
        setText(kTagLossesValue, number(info->nLosses));
        setText(kTagDrawsValue, number(info->nDraws));
        setText(kTagRateValue, winRateText(info->nWins, info->nLosses, info->nDraws));
        return;
    }
    _tagGAMEPLAYER* player = app->GetGamePlayerByUserID(userId);
    if (!player) {
        // The loop walks the tag numbers from kTagRateValue to kTagLevelValue, so the value tags
        // of these rows must stay within that range. The name is blanked separately.
        for (int tag = kTagRateValue; tag <= kTagLevelValue; ++tag) setText(tag, " ");
        setText(kTagName, " ");
        return;
    }
    // Online names are kept in GBK, unlike the offline ones, and need converting for the label.
    setText(kTagName, Charset::convertToString(Charset::kGbkToUtf8, app->GetUserNameByID(userId)));
    setText(kTagDepositValue, number(player->nDeposit));
    setText(kTagLevelValue, levelOf(app, player->nDeposit));
    setText(kTagRateValue, winRateText(player->nWin, player->nLoss, player->nStandOff));
    setText(kTagWinsValue, number(player->nWin));
    setText(kTagLossesValue, number(player->nLoss));
    setText(kTagDrawsValue, number(player->nStandOff));
}

// With 2 of 3 likes given today the button is enabled and the ratio reads "2/3"; with 3 of 3 it
// remains visible but disabled. Once this player has been liked, the mark replaces the button and
// the ratio keeps its old text. A null result changes nothing.
void InfoPlane::UpdateUpInfo(tagUpPlayerRes_t* res) {
    if (!res) return;
    setText(kTagUpValue, number(res->nUpCount));
    if (!res->bAlreadyGiven) {
        if (m_pUpButton) {
            const bool left = res->nGivenToday < res->nDailyLimit;
            m_pUpButton->setVisible(true);
            m_pUpButton->setEnabled(left);
        }
        if (m_pUpedMark) m_pUpedMark->setVisible(false);
        if (m_pUpRatio)
            m_pUpRatio->setString(std::to_string(res->nGivenToday) + "/" + std::to_string(res->nDailyLimit));
    } else {
        if (m_pUpButton) m_pUpButton->setVisible(false);
        if (m_pUpedMark) m_pUpedMark->setVisible(true);
    }
}

void InfoPlane::menuUpCallback(eng::Ref*) {
    if (!m_pUpButton || !m_pUpButton->isEnabled()) return;
    // Disabled before the request goes out, so a second tap cannot send another. UpdateUpInfo
    // enables it again if the result allows.
    m_pUpButton->setEnabled(false);
    HallInterface::logEvent("Game_UpPlayer_PlayerInfo", nullptr);
    if (TablePanelHost* game = CMyGameDelegate::sharedGameDelegate()->getGamePanelHost())
        game->requestUpPlayer(m_nShownChair);
}
