/*
 * Draws one player's seat panel for two table variants, with three and with four seats. init
 * builds the parts once and stores them under tags, most of them hidden; updateplayer_ and
 * clearplayer_ then look them up by tag to fill or empty the seat, and placeMoney lays out the
 * silver line. The banker mark and its animation go together through SetBanker, which both fill
 * and clear reset. The like controls follow a separate path: a press asks the table, and the
 * answer comes back through NTF_PlayerUp, which updates the count and the button.
 */
#include "game/panels/MyPlayerPlane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Charset.h"
#include "core/HallInterface.h"
#include "core/NumberLabel.h"
#include "core/TwoPhase.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "framework/MyGameDelegate.h"
#include "game/panels/TablePanelHost.h"
#include "game/rules/MyGameWinApp.h"

namespace {

// Six wide characters that set the first size of the name and title boxes. updateplayer_ later
// fits the name's box to the real text, while the title keeps this one.
constexpr const char* kPlaceholder = "一二三四五六";

// The variant's live online table.
TablePanelHost* liveTable(CMyGameWinApp*) { return CMyGameDelegate::sharedGameDelegate()->getGamePanelHost(); }
// The overload is picked by the pointer's type alone. menuUpCallback passes a null App pointer, so
// the argument must never be read.
TablePanelHost* liveTable(CZeltGameWinApp*) { return CMyGameDelegate::sharedGameDelegate()->getZeltGamePanelHost(); }

// Gives null both for a missing child and for one that is not a sprite, so callers need a single
// test.
eng::Sprite* spriteOf(eng::Node* parent, int tag) { return dynamic_cast<eng::Sprite*>(parent->getChildByTag(tag)); }

}  // namespace

template <class App, int Seats>
TMyPlayerPlane<App, Seats>* TMyPlayerPlane<App, Seats>::create(const std::string& name, int value, int flag,
                                                               int drawIndex) {
    // The draw index and the player's data are stored before init runs, so the layout built there
    // can already rely on them.
    return createInited<TMyPlayerPlane>([&](TMyPlayerPlane* plane) {
        plane->m_nDrawIndex = drawIndex;
        plane->initPlayer(name, value, flag);
        return plane->init();
    });
}

template <class App, int Seats>
bool TMyPlayerPlane<App, Seats>::offline() {
    return App::sharedGpGameWinApp()->IsOffLineRoom();
}

template <class App, int Seats>
bool TMyPlayerPlane<App, Seats>::init() {
    // The panel's own layout replaces the base's.
    if (!eng::Layer::init()) return false;
    // Frames are looked up by name from here on, so the sheet comes first.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    const bool mirrored = isMirrored();
    eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("game_headframe.png");
    eng::Sprite* photo = eng::Sprite::createWithSpriteFrameName("game_default_photo.png");
    eng::Sprite* mark = eng::Sprite::createWithSpriteFrameName("player_bank.png");
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName("game_money.png");
    eng::Sprite* minus = eng::Sprite::createWithSpriteFrameName("game_money_del.png");
    NumberLabel* amount = NumberLabel::create(kSheet, "game_widgets.pvr.ccz", "game_hupoint_num0");
    // Checked before anything is added: the later methods find these parts by tag, and placeMoney
    // uses the frame's size without a test of its own.
    if (!frame || !photo || !mark || !icon || !minus || !amount) return false;
    const float w = frame->getContentSize().width;
    const float h = frame->getContentSize().height;
    frame->setAnchorPoint(eng::Point(0, 0));
    frame->setFlipX(mirrored);
    addChild(frame, 0, kTagFrame);
    const eng::Size ps = photo->getContentSize();
    photo->setAnchorPoint(eng::Point(0, 0));
    // The photo reaches 4 past the middle of the frame on either side. With a frame 200 wide and a
    // photo 90 wide it spans 14 to 104, or 96 to 186 when mirrored.
    photo->setPosition(mirrored ? w / 2 - 4 : w / 2 - ps.width + 4, ps.height / 2 - h / 2 - 12);
    addChild(photo, 0, kTagPhoto);
    const eng::Size ms = mark->getContentSize();
    mark->setAnchorPoint(eng::Point(0, 0));
    // Same scheme with an overlap of 10: a mark 40 wide in a frame 200 wide spans 70 to 110, or 90
    // to 130 when mirrored.
    mark->setPosition(mirrored ? w / 2 - 10 : w / 2 - ms.width + 10, h - ms.height / 2 - 5);
    mark->setVisible(false);
    addChild(mark, 1, kTagBankerMark);

    // Name and title: boxes the size of a placeholder text, right-aligned
    // at the mirrored seat.
    const eng::Size box(eng::Label::measureText(kPlaceholder, "Arial", 20), eng::Label::lineHeight("Arial", 20));
    const eng::TextHAlignment align = mirrored ? eng::TextHAlignment::Right : eng::TextHAlignment::Left;
    const eng::Point anchor = mirrored ? eng::Point(1, 0) : eng::Point(0, 0);
    // Together with the anchor this fixes the edge the text grows from. In a frame 200 wide it
    // runs rightwards from 90, or leftwards from 110 when mirrored.
    const float labelX = mirrored ? w / 2 + 10 : w / 2 - 10;
    eng::Label* name = eng::Label::create("", "Arial", 20, box, align, eng::TextVAlignment::Center);
    name->setColor(eng::Color3B(0, 200, 255));
    name->setAnchorPoint(anchor);
    name->setPosition(labelX, h - name->getContentSize().height - 20);
    name->setVisible(false);
    addChild(name, 1, kTagName);
    eng::Label* title = eng::Label::create("", "Arial", 20, box, align, eng::TextVAlignment::Center);
    title->setColor(eng::Color3B(220, 250, 240));
    title->setAnchorPoint(anchor);
    // Stacked directly under the name by its own height; the money row in turn hangs from the
    // title's y, so the three are placed in this order.
    title->setPosition(w / 2, name->getPositionY() - title->getContentSize().height);
    title->setVisible(false);
    addChild(title, 1, kTagTitle);
    const float titleY = title->getPositionY();

    const eng::Size is = icon->getContentSize();
    icon->setAnchorPoint(eng::Point(0.5f, 0));
    // The icon's place is final. Those of the minus sign and the amount are provisional, as
    // placeMoney sets them again once the number's width is known.
    icon->setPosition(w / 2, titleY - is.height - 10);
    icon->setVisible(false);
    addChild(icon, 1, kTagMoneyIcon);
    const eng::Size ss = minus->getContentSize();
    minus->setAnchorPoint(eng::Point(0.5f, 0));
    minus->setPosition(mirrored ? w / 2 - is.width / 2 - ss.width - 8 : w / 2 + is.width / 2 + 8,
                       titleY - ss.height - 8);
    minus->setVisible(false);
    addChild(minus, 1, kTagMinus);
    amount->setNumber(0);
    amount->setAnchorPoint(eng::Point(0, 0));
    const eng::Size as = amount->getContentSize();
    amount->setPosition(mirrored ? w / 2 - is.width / 2 - as.width - 8 : w / 2 + is.width / 2 + 8,
                        titleY - as.height - 10);
    amount->setVisible(false);
    addChild(amount, 1, kTagAmount);

    // The like controls, inside a menu nothing shows.
    eng::Menu* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    menu->setVisible(false);
    addChild(menu, 0);
    // Without this picture the button, the count and the +1 all stay null, which is why the like
    // methods test their pointers.
    if (eng::Sprite* up = eng::Sprite::createWithSpriteFrameName("game_upicon.png")) {
        m_pUpButton = eng::MenuItemSprite::create(up, eng::Sprite::createWithSpriteFrameName("game_upicondark.png"),
                                                  eng::Sprite::createWithSpriteFrameName("game_upicondark.png"), this,
                                                  menu_selector(TMyPlayerPlane::menuUpCallback));
        m_pUpButton->setAnchorPoint(eng::Point(0, 0));
        m_pUpButton->setPosition(15, 8);
        // Starts disabled until UpdataUpButton or NTF_PlayerUp says that a like may be given.
        m_pUpButton->setEnabled(false);
        menu->addChild(m_pUpButton);
        m_pUpCountLabel = eng::Label::create("0", "Arial", 24);
        m_pUpCountLabel->setColor(eng::Color3B(0, 0, 0));
        m_pUpCountLabel->setAnchorPoint(eng::Point(0, 0));
        m_pUpCountLabel->setPosition(15 + m_pUpButton->getContentSize().width + 3, 8);
        // The count and the +1 are children of the panel, not of the hidden menu, so they need
        // their own visibility flags.
        m_pUpCountLabel->setVisible(false);
        addChild(m_pUpCountLabel, 0);
        m_pPlusOne = eng::Label::create("+1", "Arial", 22);
        m_pPlusOne->setColor(eng::Color3B(255, 185, 40));
        m_pPlusOne->setAnchorPoint(eng::Point(0, 0.5f));
        m_pPlusOne->setPosition(m_pUpCountLabel->getPositionX() + m_pUpCountLabel->getContentSize().width + 15,
                                m_pUpCountLabel->getPositionY() + 15);
        m_pPlusOne->setVisible(false);
        addChild(m_pPlusOne, 0);
    }
    // The frame's corner is the panel's origin; the photo hangs over the
    // frame's lower edge.
    setContentSize(eng::Size(w, h + 20));
    setVisible(true);
    return true;
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::onExit() {
    CPlayerPlane::onExit();
    // The animation cache is shared, so the entry is taken out by name. CreateBankerAni loads the
    // plist again before its lookup and does not depend on an entry left from earlier.
    eng::AnimationCache::getInstance()->removeAnimationByName("game_banker_ani");
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::placeMoney(int deposit) {
    eng::Node* icon = getChildByTag(kTagMoneyIcon);
    eng::Node* minus = getChildByTag(kTagMinus);
    auto* amount = dynamic_cast<NumberLabel*>(getChildByTag(kTagAmount));
    eng::Node* title = getChildByTag(kTagTitle);
    // Leaves the old money line untouched if one of its parts is missing.
    if (!icon || !minus || !amount || !title) return;
    const float w = getChildByTag(kTagFrame)->getContentSize().width;
    const float iw = icon->getContentSize().width;
    const float titleY = title->getPositionY();
    // The number is drawn without a sign, which the minus sprite supplies. It has to be set before
    // the width is measured below.
    amount->setNumber(std::abs(deposit));
    // Zero for a deposit of 0 or more, so one room formula serves both cases.
    const float sw = deposit < 0 ? minus->getContentSize().width : 0;
    // The money stands on the icon's outer side; an amount wider than the
    // room left there to the frame's edge is drawn smaller to fit inside.
    const float room = w / 2 - iw / 2 - 10 - kMoneyInset - (isMirrored() ? 1.5f * sw : sw / 2);
    // The minus sprite is anchored at its bottom centre, which explains the shares of sw in the
    // room: half a sign lies before the amount, but one and a half when mirrored. For example, w
    // 200, icon 20, sign 10 and an inset of 5 leave 70, or 60 mirrored; an amount 140 wide is then
    // scaled to 0.5 in the plain case.
    const float natural = amount->getContentSize().width;
    // Goes back to 1 when the number fits, so a long amount shown earlier does not keep a later
    // one small. The test for a positive room keeps the scale from turning zero or negative.
    amount->setScale(natural > room && room > 0 ? room / natural : 1.0f);
    const float aw = natural * amount->getScaleX();
    const float ah = amount->getContentSize().height * amount->getScaleY();
    icon->setVisible(true);
    amount->setVisible(true);
    if (deposit < 0) {
        minus->setVisible(true);
        // Mirrored, the line is built outwards from the icon to the left, so the amount's scaled
        // width has to be taken off as well.
        minus->setPosition(isMirrored() ? w / 2 - iw / 2 - sw - aw - 10 : w / 2 + iw / 2 + 10,
                           titleY - minus->getContentSize().height - 10);
        // Half a sign's width from its centre is its right edge, where the digits begin.
        amount->setPosition(minus->getPositionX() + sw / 2, titleY - ah - 10);
    } else {
        minus->setVisible(false);
        amount->setPosition(isMirrored() ? w / 2 - iw / 2 - aw - 10 : w / 2 + iw / 2 + 10, titleY - ah - 10);
    }
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::updateplayer_(const char* name, int sex, int deposit, int portrait) {
    m_bFilled = true;
    if (auto* label = dynamic_cast<eng::Label*>(getChildByTag(kTagName))) {
        const std::string text = name ? name : "";
        // The box is fitted to the text before the text is set, so a name longer than the
        // placeholder gets room. The anchor keeps the inner edge in place, and the box grows
        // outwards.
        label->setDimensions(
            eng::Size(eng::Label::measureText(text, "Arial", 20), eng::Label::lineHeight("Arial", 20)));
        label->setString(text);
        label->setVisible(true);
    }
    if (eng::Sprite* photo = spriteOf(this, kTagPhoto)) {
        // Both 0 and -1 count as a man, any other value as a woman. The last digit repeats the
        // choice: portrait 3 gives game_man30.png or game_woman31.png.
        const bool man = sex == 0 || sex == -1;
        char frame[48];
        std::snprintf(frame, sizeof frame, man ? "game_man%d%d.png" : "game_woman%d%d.png", portrait, man ? 0 : 1);
        // A portrait without a frame in the cache leaves the previous picture standing.
        if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->spriteFrameByName(frame))
            photo->setDisplayFrame(f);
        photo->setFlipX(isMirrored());
        photo->setVisible(true);
    }
    if (auto* title = dynamic_cast<eng::Label*>(getChildByTag(kTagTitle))) {
        // The level text arrives as GBK and is converted for the label, unlike the name, which is
        // used as given. The bounded length keeps the read inside the array even without a closing
        // zero.
        char level[100] = {};
        App::sharedGpGameWinApp()->getDepositLevel(deposit, level);
        title->setString(
            Charset::convertToString(Charset::kGbkToUtf8, level, static_cast<long>(strnlen(level, sizeof level))));
        title->setVisible(true);
    }
    placeMoney(deposit);
    // Filling a seat takes the banker mark away, so a caller that wants it must call SetBanker
    // after this and not before.
    SetBanker(false);
    setVisible(true);
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::clearplayer_() {
    m_bFilled = true;
    // Name and title are emptied but not hidden, and the panel itself stays visible: an empty seat
    // shows its frame and the default photo.
    if (auto* name = dynamic_cast<eng::Label*>(getChildByTag(kTagName))) name->setString("");
    if (eng::Sprite* photo = spriteOf(this, kTagPhoto)) {
        if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->spriteFrameByName("game_default_photo.png"))
            photo->setDisplayFrame(f);
        // The default photo is shown unflipped on either side; the next updateplayer_ sets the
        // flip for its seat again.
        photo->setFlipX(false);
    }
    if (auto* title = dynamic_cast<eng::Label*>(getChildByTag(kTagTitle))) title->setString("");
    if (auto* amount = dynamic_cast<NumberLabel*>(getChildByTag(kTagAmount))) {
        amount->setNumber(0);
        amount->setVisible(false);
    }
    for (int tag : {kTagMoneyIcon, kTagMinus})
        if (eng::Node* n = getChildByTag(tag)) n->setVisible(false);
    SetBanker(false);
    setVisible(true);
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::SetBanker(bool banker) {
    // The state is recorded even when the mark is missing and nothing can be drawn.
    m_bBanker = banker;
    eng::Node* mark = getChildByTag(kTagBankerMark);
    if (!mark) return;
    mark->setVisible(banker);
    if (banker) CreateBankerAni(mark->getPosition());
    else HideBankerAni();
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::CreateBankerAni(const eng::Point& at) {
    // Removes an earlier animation first, so repeated calls with true restart it and never leave
    // two sprites under one tag.
    HideBankerAni();
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("banker_ani00.png");
    if (!sprite) return;
    sprite->setAnchorPoint(eng::Point(0, 0));
    // Same position and corner anchor as the mark, at a higher z order, so the animation plays
    // over it.
    sprite->setPosition(at);
    addChild(sprite, 10, kTagBankerAni);
    eng::AnimationCache* cache = eng::AnimationCache::getInstance();
    cache->addAnimationsWithFile("game_player_banker_ani.plist");
    // Plays once, rests 8 seconds and starts over. If the animation is not found, the still first
    // frame stays over the mark.
    if (eng::Animation* animation = cache->animationByName("game_banker_ani"))
        sprite->runAction(eng::RepeatForever::create(
            eng::Sequence::createWithTwoActions(eng::Animate::create(animation), eng::DelayTime::create(8.0f))));
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::HideBankerAni() {
    if (eng::Node* ani = getChildByTag(kTagBankerAni)) {
        ani->stopAllActions();
        removeChild(ani, true);
    }
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::NTF_PlayerUp(tagUpPlayerRes_t* res) {
    if (!res) return;
    m_nUpCount = res->nUpCount;
    if (m_pUpCountLabel) {
        char text[24];
        // A local result shows the new count at once. Otherwise the old count is shown beside a
        // growing +1, and plusOneCallback puts in the new one after half a second: for a count of
        // 8 the label reads (7), then (8).
        if (res->bLocal) {
            std::snprintf(text, sizeof text, "(%d)", m_nUpCount);
            m_pUpCountLabel->setString(text);
        } else if (m_pPlusOne) {
            // A +1 still in flight is stopped together with its callback, and its scale is reset,
            // since the action grows it to 1.5.
            m_pPlusOne->stopActionByTag(kTagPlusOneAction);
            m_pPlusOne->setScale(1.0f);
            std::snprintf(text, sizeof text, "(%d)", m_nUpCount - 1);
            m_pUpCountLabel->setString(text);
            m_pPlusOne->setPositionX(m_pUpCountLabel->getPositionX() + m_pUpCountLabel->getContentSize().width + 15);
            m_pPlusOne->setVisible(true);
            eng::Action* fly = eng::Sequence::createWithTwoActions(
                eng::ScaleTo::create(0.5f, 1.5f),
                eng::CallFunc::create(this, callfunc_selector(TMyPlayerPlane::plusOneCallback)));
            fly->setTag(kTagPlusOneAction);
            m_pPlusOne->runAction(fly);
        }
    }
    // Enabled only if this player has had no like yet and the day's limit is not reached: 4 given
    // of 5 enables it, 5 of 5 does not. Offline the state is left as it is.
    if (m_pUpButton && !offline()) m_pUpButton->setEnabled(!res->bAlreadyGiven && res->nGivenToday < res->nDailyLimit);
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::plusOneCallback() {
    if (!m_pPlusOne || !m_pUpCountLabel) return;
    m_pPlusOne->setPositionX(m_pUpCountLabel->getPositionX() + m_pUpCountLabel->getContentSize().width + 15);
    m_pPlusOne->setVisible(false);
    char text[24];
    // Uses the member and not a value kept from the start of the action, so a count that arrived
    // in between is the one shown.
    std::snprintf(text, sizeof text, "(%d)", m_nUpCount);
    m_pUpCountLabel->setString(text);
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::UpdataUpButton(tagUpPlayerRes_t* res) {
    if (!m_pUpButton) return;
    // Offline the button is enabled whatever res holds, even null; online a null res changes
    // nothing.
    if (offline()) m_pUpButton->setEnabled(true);
    else if (res) m_pUpButton->setEnabled(!res->bAlreadyGiven && res->nGivenToday < res->nDailyLimit);
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::menuUpCallback(eng::Ref*) {
    if (!m_pUpButton || !m_pUpButton->isEnabled()) return;
    if (offline()) {
        HallInterface::logEvent("Game_UpPlayer_Table", nullptr);
        if (TablePanelHost* table = CMyGameDelegate::sharedGameDelegate()->getConsolePanelHost()) {
            table->RUL_GetChairNOByDrawIndex(m_nDrawIndex);
            table->OPE_UpPlayer(m_nDrawIndex);
        }
        return;
    }
    // Disabled before the request goes out, so a second press cannot send another one while the
    // answer is on its way.
    m_pUpButton->setEnabled(false);
    HallInterface::logEvent("Game_UpPlayer_Table", nullptr);
    TablePanelHost* table = liveTable(static_cast<App*>(nullptr));
    // The online request takes a chair number, so the draw index is translated by the table first.
    if (table) table->requestUpPlayer(table->RUL_GetChairNOByDrawIndex(m_nDrawIndex));
}

template <class App, int Seats>
eng::Point TMyPlayerPlane<App, Seats>::GetUserSliverPos() {
    eng::Node* amount = getChildByTag(kTagAmount);
    // In the panel's own coordinates, and the amount's lower left corner because of its anchor. It
    // moves with the width and sign of the deposit, so ask again after a fill.
    return amount ? amount->getPosition() : eng::Point(0, 0);
}

template <class App, int Seats>
void TMyPlayerPlane<App, Seats>::showIdentity(const char*, const char*) {
    eng::Node* photo = getChildByTag(kTagPhoto);
    if (!photo) return;
    // First half of a flip: the photo is squeezed to zero width, then the base's identityCallback
    // takes over with the badge. The badge pointer is read now, not when the callback runs.
    photo->runAction(eng::Sequence::createWithTwoActions(
        eng::ScaleTo::create(kFlipSeconds, 0, 1),
        eng::CallFuncND::create(this, callfuncND_selector(CPlayerPlane::identityCallback), m_pBadge)));
}

// The template's bodies live in this source file, so other sources can link only against the pairs
// instantiated here. A further variant needs its own line and a liveTable overload.
template class TMyPlayerPlane<CMyGameWinApp, 3>;
template class TMyPlayerPlane<CZeltGameWinApp, 4>;
