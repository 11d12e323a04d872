/*
 * Lays out a share dialog with a QR picture and a column of buttons, and passes the chosen content
 * to the sharing kit. A tap goes through startShare, which closes the m_bShareReady gate and sets
 * two one-shot timers: a pop method that records a hall event and calls the kit, and
 * shareRecovery, which opens the gate again. The contents are built from the text table only when
 * the pop method runs. The kit answers to free functions that record the outcome, so nothing there
 * depends on the dialog. onExit cancels the timers still pending and releases the dialog's own
 * sheet.
 */
#include "hall_ui/ErweimaDialog.h"

#include <cstdlib>
#include <string>

#include "core/AudioEngine.h"
#include "core/HallInterface.h"
#include "core/JniUtils.h"
#include "core/StringUtils.h"
#include "core/TextFormat.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/ui/Scale9Sprite.h"
#include "game/panels/ShareSupport.h"

namespace {

constexpr const char* kSheet = "erweima.plist";
// onExit drops the frames by kSheet and the texture by this key, so the two names must change
// together.
constexpr const char* kSheetTexture = "erweima.pvr.ccz";
constexpr const char* kLogoPicture = "sharelogo.png";
// Session shares draw from title ids 0 to 4 and do not read the count text that the moments share
// uses, so the text table needs these five entries.
constexpr int kSessionTitles = 5;

const char* text(const char* id) { return StringUtils::getStringById(id); }

void press() { AudioEngine::shareAudioEngine()->playPressEffect(); }

// Picks a random title id from 0 to count - 1: a count of 5 gives the endings _0 to _4. A count of
// zero or less takes id 0 and avoids a modulo by zero. The id string is a temporary that lives
// until the text has been copied into the returned string, so keep the lookup in one expression.
std::string timelineTitle(int count) {
    const int n = count > 0 ? static_cast<int>(lrand48() % count) : 0;
    return text(("HLS_SHARE_WEIXINTIMELINE_CONTENT_" + std::to_string(n)).c_str());
}

// Hall events and analytics names of one share target's outcome.
struct ShareEvents {
    int success;
    int failure;
    const char* succeeded;
    const char* failed;
};

void reportShare(int state, const ShareEvents& e) {
    if (state == eng::kShareSuccess) {
        HallInterface::recordHallEvent(e.success);
        HallInterface::logEvent(e.succeeded, nullptr);
    } else if (state == eng::kShareFail) {
        HallInterface::recordHallEvent(e.failure);
        HallInterface::logEvent(e.failed, nullptr);
    }
}

eng::MenuItemImage* shareItem(const char* normal, const char* pressed, eng::Ref* target, eng::SEL_MenuHandler action,
                              const eng::Point& at, int tag) {
    eng::MenuItemImage* item = eng::MenuItemImage::createWithFrames(normal, pressed, "", target, action);
    if (!item) return nullptr;
    // The anchor is the upper right corner, so the given point is that corner and not the middle
    // of the button.
    item->setAnchorPoint(eng::Point(1, 1));
    item->setPosition(at);
    item->setTag(tag);
    return item;
}

}  // namespace

void roomShareWeixiSessionResultHandler(int state, int, const eng::ShareDict&, const eng::ShareDict&) {
    // Each target uses three event numbers in a row: the pop method records the start (23 here),
    // then this handler records 24 for success or 25 for failure. The others follow with 26 to 28,
    // 29 to 31 and 32 to 34.
    reportShare(state, {24, 25, "SHARE_WECHAT_SUCCEED", "SHARE_WECHAT_FAILED"});
}

void roomShareWeixiTimelineResultHandler(int state, int, const eng::ShareDict&, const eng::ShareDict&) {
    reportShare(state, {27, 28, "SHARE_WEMOMENT_SUCCEED", "SHARE_WEMOMENT_FAILED"});
}

void roomShareSinaWeiboResultHandler(int state, int, const eng::ShareDict&, const eng::ShareDict&) {
    reportShare(state, {30, 31, "SHARE_SINAWEIBO_SUCCEED", "SHARE_SINAWEIBO_FAILED"});
}

void roomShareSMSResultHandler(int state, int, const eng::ShareDict&, const eng::ShareDict&) {
    reportShare(state, {33, 34, "SHARE_SMS_SUCCEED", "SHARE_SMS_FAILED"});
}

// ---- contents

std::string ErweimaDialog::downloadWebsite() {
    return formatTextId("HLS_SHARE_DOWNLOAD_WEBSITE", {JniUtils_getRecommenderID()});
}

int ErweimaDialog::timelineTitleCount() {
    // atoi gives 0 for a text that is not a number, which becomes 1 and makes timelineTitle use id
    // 0. A text of "8" allows ids 0 to 7.
    const int count = std::atoi(text("HLS_SHARE_WEIXINTIMELINE_CONTENT_COUNT"));
    return count >= 1 ? count : 1;
}

eng::ShareDict ErweimaDialog::weixinSessionContent() {
    const std::string official = text("HLS_SHARE_OFFICIAL_WEBSITE");
    return {{"title", timelineTitle(kSessionTitles)},
            {"titleUrl", official},
            {"url", downloadWebsite()},
            {"siteUrl", official},
            {"type", "2"}};
}

eng::ShareDict ErweimaDialog::weixinTimelineContent() {
    const std::string logo = share_support::ensureLogoCopy(kLogoPicture);
    return {{"title", timelineTitle(timelineTitleCount())},
            {"url", downloadWebsite()},
            {"imagePath", logo},
            {"image", logo},
            {"type", "2"}};
}

// The download address in the Weibo and SMS texts carries the recommender
// id like the links of the other shares (the text table's address is a
// format).
eng::ShareDict ErweimaDialog::sinaWeiboContent() {
    const std::string logo = share_support::ensureLogoCopy(kLogoPicture);
    return {{"image", logo},
            {"content", std::string(text("HLS_SHARE_SINAWEIBO_CONTENT")) + downloadWebsite()},
            {"venueName", text("HLS_SHARE_SINAWEIBO_TITLE")},
            {"type", "2"}};
}

eng::ShareDict ErweimaDialog::smsContent() {
    return {{"content", std::string(text("HLS_SHARE_SMS_CONTENT")) + downloadWebsite()}};
}

// ---- the dialog

bool ErweimaDialog::init() {
    if (!initWithColor(eng::Color4B(0, 0, 0, 127))) return false;
    setKeypadEnabled(true);
    // This is a static setting, made before the sheets below are loaded; the dialog does not reset
    // it when it closes.
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {kSheet, "h_info_dialog.plist", "base_all.plist"}) frames->addSpriteFramesWithFile(sheet);
    const eng::Point c = visible_area::center();

    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("h_titledialog_bg.png");
    // The rest of the layout is measured from the background, so the dialog fails without it. The
    // line, the QR frame, the code and the buttons are simply left out when their pictures cannot
    // be made.
    if (!background) return false;
    background->setPosition(c.x, c.y + 15);
    addChild(background, 0, kTagBackground);
    const eng::Point bg = background->getPosition();
    const eng::Size bgSize = background->getContentSize();
    // Left and upper edges of the background, from its centre and size. With a centre of (640,
    // 375) and a size of 900 x 600, left is 190 and top is 675.
    const float left = bg.x - bgSize.width / 2;
    const float top = bg.y + bgSize.height / 2;

    eng::Label* title = eng::Label::create(text("HLS_SHARE_TITLE"), "Arial", 42);
    title->setColor(eng::Color3B(233, 209, 132));
    title->setPosition(bg.x, top - title->getContentSize().height / 2 - 25);
    addChild(title, 1, kTagTitle);

    eng::Label* content =
        eng::Label::create(text("HLS_ERWEIMA_CONTENT"), "Arial", 25, eng::Size(650, 0), eng::TextHAlignment::Left);
    content->setColor(eng::Color3B(50, 30, 0));
    content->setAnchorPoint(eng::Point(0, 1));
    content->setPosition(left + 130, top - 120);
    addChild(content, 1, kTagContent);

    if (eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("all_horizonline.png")) {
        const eng::Size s = line->getContentSize();
        // Stretches the picture to 750 x 2 whatever its own size: one 10 wide gets a horizontal
        // scale of 75. The check avoids a division by zero for an empty picture.
        if (s.width > 0 && s.height > 0) {
            line->setScaleX(750 / s.width);
            line->setScaleY(2 / s.height);
        }
        line->setPosition(c.x, top - 200);
        addChild(line, 1, kTagLine);
    }

    // Position and size are kept outside the frame's block because the QR code is placed from them
    // even when the frame is missing. The frame is anchored at the middle of its left side, so
    // half its width, 145, leads to its centre.
    eng::Point frameAt(left + 130, bg.y - 90);
    eng::Size frameSize(290, 290);
    if (eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName("all_box2.png")) {
        frame->setPreferredSize(frameSize);
        frame->setAnchorPoint(eng::Point(0, 0.5f));
        frame->setPosition(frameAt);
        addChild(frame, 1, kTagQrFrame);
    }
    if (eng::Sprite* code = eng::Sprite::create("qrcode.png")) {
        code->setPosition(frameAt.x + frameSize.width / 2, frameAt.y + 3);
        addChild(code, 2, kTagQrCode);
    }

    std::vector<eng::MenuItem*> items;
    if (eng::MenuItemImage* close =
            eng::MenuItemImage::createWithFrames("h_dialog_close_normal.png", "h_dialog_close_press.png", "", this,
                                                 menu_selector(ErweimaDialog::menuCloseCallback))) {
        close->setAnchorPoint(eng::Point(1, 1));
        close->setPosition(bg.x + bgSize.width / 2 - 10, top - 7);
        close->setTag(kTagClose);
        items.push_back(close);
    }
    // The offsets from the screen centre go down in steps of 105: 70, -35, -140. SMS and Sina
    // Weibo share the last place, which works only while one of them is hidden.
    const struct {
        const char* normal;
        const char* pressed;
        eng::SEL_MenuHandler action;
        float dy;
        int tag;
    } shares[] = {
        {"btn_wx_up.png", "btn_wx_down.png", menu_selector(ErweimaDialog::onSharebyWeixinSession), 70,
         kTagWeixinSession},
        {"btn_pyq_up.png", "btn_pyq_down.png", menu_selector(ErweimaDialog::onSharebyWeixinTimeline), -35,
         kTagWeixinTimeline},
        {"btn_dx_up.png", "btn_dx_down.png", menu_selector(ErweimaDialog::onSharebySMS), -140, kTagSMS},
        {"btn_xlwb_up.png", "btn_xlwb_down.png", menu_selector(ErweimaDialog::onSharebySinaWeibo), -140, kTagSinaWeibo},
    };
    for (const auto& s : shares) {
        eng::MenuItemImage* item =
            shareItem(s.normal, s.pressed, this, s.action, eng::Point(c.x + 300, c.y + s.dy), s.tag);
        if (!item) continue;
        // The item stays in the menu and can be found by its tag; showing it also needs a place of
        // its own, or it covers the SMS button.
        if (s.tag == kTagSinaWeibo) item->setVisible(false);
        items.push_back(item);
    }
    m_pMenu = eng::Menu::createWithItems(items);
    // With the menu at the origin, the item positions worked out above hold as dialog coordinates.
    m_pMenu->setPosition(0, 0);
    m_pMenu->setTouchPriority(getTouchPriority() - 1);
    addChild(m_pMenu, 1, kTagMenu);

    HallInterface::logEvent("event_Erweima", nullptr);
    return true;
}

void ErweimaDialog::startShare(eng::SEL_SCHEDULE pop, const char* event) {
    press();
    if (!m_bShareReady) return;
    m_bShareReady = false;
    // Both timers are cleared before they are set, so that each delay counts from this tap. A null
    // event, as the Sina Weibo button passes, logs nothing.
    unschedule(pop);
    scheduleOnce(pop, kPopDelay);
    unschedule(schedule_selector(ErweimaDialog::shareRecovery));
    scheduleOnce(schedule_selector(ErweimaDialog::shareRecovery), kRecoverySeconds);
    if (event) HallInterface::logEvent(event, nullptr);
}

void ErweimaDialog::onSharebyWeixinSession(eng::Ref*) {
    startShare(schedule_selector(ErweimaDialog::popWeixinSession), "Hall_WeixiSession");
}

void ErweimaDialog::onSharebyWeixinTimeline(eng::Ref*) {
    startShare(schedule_selector(ErweimaDialog::popWeixinTimeline), "Hall_WeixinTimeline");
}

void ErweimaDialog::onSharebySMS(eng::Ref*) { startShare(schedule_selector(ErweimaDialog::popSMS), "Hall_SMS"); }

void ErweimaDialog::onSharebySinaWeibo(eng::Ref*) {
    startShare(schedule_selector(ErweimaDialog::popSinaWeibo), nullptr);
}

void ErweimaDialog::popWeixinSession(float) {
    HallInterface::recordHallEvent(23);
    eng::ShareKit::getInstance()->shareContent(eng::kShareWeChatSession, weixinSessionContent(),
                                               &roomShareWeixiSessionResultHandler);
}

void ErweimaDialog::popWeixinTimeline(float) {
    HallInterface::recordHallEvent(26);
    eng::ShareKit::getInstance()->shareContent(eng::kShareWeChatMoments, weixinTimelineContent(),
                                               &roomShareWeixiTimelineResultHandler);
}

void ErweimaDialog::popSinaWeibo(float) {
    HallInterface::recordHallEvent(29);
    eng::ShareKit::getInstance()->shareContent(eng::kShareSinaWeibo, sinaWeiboContent(),
                                               &roomShareSinaWeiboResultHandler);
}

void ErweimaDialog::popSMS(float) {
    HallInterface::recordHallEvent(32);
    const eng::ShareDict content = smsContent();
    eng::ShareKit* kit = eng::ShareKit::getInstance();
    // SMS hands the same dictionary over twice, first as the platform's configuration and then as
    // the content to share.
    kit->setPlatformConfig(eng::kShareSMS, content);
    kit->shareContent(eng::kShareSMS, content, &roomShareSMSResultHandler);
}

void ErweimaDialog::shareRecovery(float) { m_bShareReady = true; }

// Stops every timer that startShare can set; a new share target must add its pop method to this
// list, or its share could outlive the dialog. The gate is opened by hand because the
// shareRecovery timer that would have done it is cancelled too.
void ErweimaDialog::cancelShares() {
    for (eng::SEL_SCHEDULE pop :
         {schedule_selector(ErweimaDialog::popWeixinSession), schedule_selector(ErweimaDialog::popWeixinTimeline),
          schedule_selector(ErweimaDialog::popSMS), schedule_selector(ErweimaDialog::popSinaWeibo),
          schedule_selector(ErweimaDialog::shareRecovery)})
        unschedule(pop);
    m_bShareReady = true;
}

void ErweimaDialog::menuCloseCallback(eng::Ref*) {
    // Removal from the parent may release the last reference, so this one keeps the dialog alive
    // until the method returns.
    const eng::KeepAlive self(this);
    press();
    m_bShareReady = true;
    removeFromParent();
}

void ErweimaDialog::keyBackClicked() { menuCloseCallback(nullptr); }

void ErweimaDialog::onExit() {
    DialogBase::onExit();
    cancelShares();
    // Only the dialog's own sheet is released; the other two that init loaded stay in the cache.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kSheetTexture);
}
