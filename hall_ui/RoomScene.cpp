// The lobby's frame: creation and layout, entering and leaving the stage,
// the back key with the exit and error dialogs, the update-dialog hooks,
// the message-box and overlay overrides and the daily local tasks.
#include "hall_ui/RoomScene.h"

#include <cstdio>
#include <ctime>

#include "core/AudioEngine.h"
#include "core/DialogListeners.h"
#include "core/GameData.h"
#include "core/HallInterface.h"
#include "core/InfoDialog.h"
#include "core/JniUtils.h"
#include "core/StandardButton.h"
#include "core/StringUtils.h"
#include "core/TopBar.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/Objects.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/UserDefault.h"
#include "engine/http/HttpClient.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/Random.h"
#include "framework/Zorb.h"
#include "hall/HallCore.h"
#include "hall/HallObjects.h"
#include "hall/ICore.h"
#include "hall_ui/UnTouchedLayer.h"

namespace {

// Notification names that EnterRoomScene registers the lobby under. Whoever posts must use exactly
// the same text, or the lobby's handlers do not run.
constexpr const char* kSafeBoxClick = "RoomScene::onSafeBoxClick";
constexpr const char* kQuiteClick = "RoomScene::onQuiteClick";

// Local-task keys.
constexpr const char* kLocalConfig = "localConfig";
// The day of the last task draw is stored as raw tm fields: tm_year counts from 1900 and tm_mon
// from 0, so 5 March 2024 is kept as 124, 2 and 5. Writing ordinary calendar numbers here would
// break the comparison in initLocalConfig.
constexpr const char* kLocalYear = "localTimeYear";
constexpr const char* kLocalMonth = "localTimeMonth";
constexpr const char* kLocalDay = "localTimeDay";
constexpr const char* kLocalUserLevel = "localUserLevel";

const char* text(const char* id) { return StringUtils::getStringById(id); }

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

RoomScene::~RoomScene() {
    FeedbackProxy::releaseFeedbackClient(m_pFeedbackClient);
    pugeScene();
}

RoomScene* RoomScene::create(bool flag) { return createInited<RoomScene>(flag); }

// The scene holds the lobby as its child. A null result means only that the scene itself could not
// be made; when the lobby fails to initialise, the scene comes back without it.
eng::Scene* RoomScene::scene(bool flag) {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (RoomScene* lobby = RoomScene::create(flag)) scene->addChild(lobby);
    return scene;
}

// Static, because it touches nothing but the shared caches. Of the sheets init loads, only
// room_new is dropped here; room_panels and base_all stay cached after the lobby is gone.
void RoomScene::pugeScene() {
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("room_new.plist");
    eng::TextureCache::getInstance()->removeTextureForKey("room_new.png");
}

// The flag is not used here. Only a failure of the base class makes this fail: each missing
// picture is skipped by its own null check, so the layout below has to work with any of them
// absent.
bool RoomScene::init(bool) {
    if (!BaseScene::init()) return false;
    setKeypadEnabled(true);
    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("room_new.plist");
    frames->addSpriteFramesWithFile("room_panels.plist");
    frames->addSpriteFramesWithFile("base_all.plist");

    float w = 1, h = 1;
    viewRatio(w, h);
    const eng::Point origin = visible_area::origin();
    const eng::Size visible = visible_area::size();
    const eng::Point center = visible_area::center();

    // The visible size stands in for the background's size when the picture is missing, because
    // the banner below is placed from the background's top edge.
    eng::Size bgSize = visible;
    if (eng::Sprite* bg = eng::Sprite::create("room_bg.jpg")) {
        bg->setPosition(center);
        addChild(bg, 0);
        bgSize = bg->getContentSize();
    }
    if (eng::Sprite* full = eng::Sprite::create("all_background.jpg")) {
        full->setVisible(false);
        full->setPosition(center);
        addChild(full, 0, kTagFullBackground);
    }
    // Without the sheet's texture the lobby is still made (its pictures are
    // then missing): a player must never be left at an empty screen.
    m_pBatch = eng::SpriteBatchNode::create("room_new.png", 29);
    if (m_pBatch) addChild(m_pBatch, 1);
    eng::Node* batch = artParent();
    if (CTopBar* top = CTopBar::create()) {
        top->setPosition(0, 0);
        addChild(top, 1);
    }
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    if (config->isOfficialQQSupport()) {
        if (eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName("room_officialqq_bg.png")) {
            banner->setAnchorPoint(eng::Point(0, 1));
            // With its top-left anchor the banner hangs just under the top bar, measured from the
            // background's top edge. With a centre at 360, a background 720 high and a top bar of
            // 60, its top is at 360 + 360 - 60 - 5 = 655.
            banner->setPosition(origin.x + 15, center.y + bgSize.height / 2 - CTopBar::GetTopBarHeight() - 5);
            addChild(banner, 1, kTagOfficialBanner);
            eng::Label* label = eng::Label::create(text("G_OFFICIALQQ"), "Arial", 22);
            label->setAnchorPoint(eng::Point(0.5f, 0.5f));
            const eng::Size s = banner->getContentSize();
            label->setPosition(banner->getPositionX() + s.width / 2, banner->getPositionY() - s.height / 2);
            addChild(label, 1, kTagOfficialLabel);
        }
    }
    if (eng::Sprite* logo = eng::Sprite::create("room_toplogo.png")) {
        logo->setAnchorPoint(eng::Point(0.5f, 1));
        logo->setPosition(center.x, origin.y + visible.height - 25);
        addChild(logo, 1, kTagTopLogo);
    }

    // The bottom bar's art.
    eng::Sprite* base = eng::Sprite::createWithSpriteFrameName("room_bottombase.png");
    eng::Sprite* leftLine = eng::Sprite::createWithSpriteFrameName("room_bottombaseleftline.png");
    eng::Sprite* corner = eng::Sprite::createWithSpriteFrameName("room_bottomrightcorner.png");
    eng::Sprite* line = eng::Sprite::createWithSpriteFrameName("room_bottombaseline.png");
    for (eng::Sprite* s : {base, leftLine}) {
        if (!s) continue;
        s->setAnchorPoint(eng::Point(0, 0));
        s->setPosition(origin);
        batch->addChild(s, 0);
    }
    if (corner) {
        corner->setAnchorPoint(eng::Point(1, 0));
        corner->setPosition(origin.x + visible.width, origin.y);
        batch->addChild(corner, 1);
    }
    if (line && line->getContentSize().width > 0) {
        const float left = leftLine ? leftLine->getContentSize().width : 0;
        const float right = corner ? corner->getContentSize().width : 0;
        line->setAnchorPoint(eng::Point(0, 0));
        line->setScaleX((visible.width - left - right) / line->getContentSize().width);
        line->setPosition(static_cast<int>(origin.x + left), static_cast<int>(origin.y));
        batch->addChild(line, 0);
    }

    if (eng::ControlButton* back = standardButtonWithTitle("room_back.png", "room_backdark.png", nullptr, this,
                                                           control_selector(RoomScene::QuitButtonCallback),
                                                           eng::kControlEventTouchUpInside, -129)) {
        back->setAnchorPoint(eng::Point(0, 1));
        back->setPosition(origin.x + 40, center.y + 260);
        back->setVisible(false);
        addChild(back, 2, kTagBackToAreas);
    }

    // Must run before the head button is made: on the first run it draws the local level that
    // headFrameName reads. In the other order the first lobby would show the frame of the default
    // level 0.
    initLocalConfig();

    const std::string headFrame = headFrameName();
    m_pHeadButton =
        standardButtonWithTitle(headFrame.c_str(), headFrame.c_str(), nullptr, this,
                                control_selector(RoomScene::onHeaderClicked), eng::kControlEventTouchUpInside, -129);
    // Fallback geometry for a head button that could not be made. It is what the formulas below
    // give for a 120 by 120 button (60 + 40 = 100 across, 60 + 9 = 69 up), so the name, silver and
    // score still land in their usual places.
    eng::Point headPos(origin.x + 100, origin.y + 69);
    eng::Size headSize(120, 120);
    if (m_pHeadButton) {
        headSize = m_pHeadButton->getContentSize();
        headPos = eng::Point(origin.x + headSize.width / 2 + 40, origin.y + headSize.height / 2 + 9);
        m_pHeadButton->setAnchorPoint(eng::Point(0.5f, 0.5f));
        m_pHeadButton->setPosition(headPos);
        addChild(m_pHeadButton, 2);
        if (eng::Sprite* set = eng::Sprite::createWithSpriteFrameName("room_head_set.png")) {
            set->setAnchorPoint(eng::Point(0, 0));
            set->setPosition(0, 0);
            m_pHeadButton->addChild(set, 3);
        }
        m_pVipDiamond = eng::Sprite::createWithSpriteFrameName("room_unplayerdiamond.png");
        if (m_pVipDiamond) {
            m_pVipDiamond->setAnchorPoint(eng::Point(1, 1));
            m_pVipDiamond->setPosition(headSize.width - 8, headSize.height - 8);
            m_pVipDiamond->setVisible(false);
            m_pHeadButton->addChild(m_pVipDiamond, 3);
        }
    }
    eng::Label* limit = eng::Label::create(text("HLS_ROOM_LIMIT_POINT"), "Arial", 20);
    limit->setColor(eng::Color3B(255, 234, 0));
    limit->setPosition(headPos.x + headSize.width + 30, origin.y + 74);
    addChild(limit, 0);

    layoutPlayerBlock(headPos, headSize);

    // Area mode makes its cards at once. Room mode makes cards now only when there is an offline
    // game to offer; otherwise the first ones come with onGetRoomsFinished. Both modes need the
    // room array to exist before any card is built.
    if (config->isAreaPanelSupport()) {
        m_pRoomPanels = eng::Array::createWithCapacity(6);
        m_pAreaPanels = eng::Array::createWithCapacity(3);
        createAreaPanels();
    } else {
        m_pRoomPanels = eng::Array::createWithCapacity(6);
        if (config->isOfflineSupport()) createRoomPanels();
    }

    bottomMenuTactics(w, h);

    // The timer's first tick comes only after a full interval of 120 seconds, so EnterRoomScene
    // also calls the method directly to ask for the numbers on arrival.
    schedule(schedule_selector(RoomScene::updateRoomUserNumbers), kRoomUsersSeconds);
    HallInterface::logEvent("scene_room", nullptr);
    // Set before the announcement is requested, so that the lobby's own time-outs are already in
    // force for that first web request.
    useHttpTimeouts();
    getAnnouncement();
    createFeedbackClient();
    return true;
}

eng::Node* RoomScene::artParent() {
    if (m_pBatch) return m_pBatch;
    return this;
}

std::string RoomScene::headFrameName() {
    const int level = eng::UserDefault::getInstance()->getIntegerForKey(kLocalUserLevel, 0);
    const int sex = GameData::sharedGameData()->getNickSex();
    char name[48];
    if (sex == -1 || sex == 0) std::snprintf(name, sizeof name, "room_man%d%d.png", level, 0);
    else std::snprintf(name, sizeof name, "room_woman%d%d.png", level, 1);
    return name;
}

void RoomScene::setHeadFrames() {
    if (!m_pHeadButton) return;
    const std::string name = headFrameName();
    // Each state gets a sprite of its own instead of one shared between them. If the frame is not
    // found, the button keeps the picture it had for that state.
    for (unsigned state : {eng::kControlStateNormal, eng::kControlStateHighlighted})
        if (eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName(name))
            m_pHeadButton->setBackgroundSpriteForState(frame, state);
}

// Places the name, silver and score beside the head for four cases: both kinds of game, score
// only, deposit only, or neither. With a head 120 high centred at 69, the name's top is at 69 + 60
// = 129 when both rows follow, at 69 + 48 = 117 when one does, and at 69 when there is none. A
// row's label pointer stays null when its row is not made, so users of the labels must check them.
void RoomScene::layoutPlayerBlock(const eng::Point& head, const eng::Size& headSize) {
    GameConfig* config = GameData::sharedGameData()->getGameConfig();
    const bool s = config->isScoreGame();
    const bool d = config->isDepositGame();
    const float both = s && d ? 1.0f : 0.0f;
    const float one = s != d ? 1.0f : 0.0f;

    // Being logged on is not enough: without a stored name the label would be blank, so the "not
    // logged in" text is shown then too.
    const bool named = m_pHallCore->hasFlag(HallCore::kFlagLoggedOn) && !m_pCore->getLastGbName().empty();
    const std::string name = named ? m_pCore->getLastUtf8Name() : text("HLS_NOT_LOGIN");
    m_pNameLabel = eng::Label::create(name, "Arial", 25);
    m_pNameLabel->setVerticalAlignment(eng::TextVAlignment::Center);
    m_pNameLabel->setColor(eng::Color3B(250, 220, 190));
    m_pNameLabel->setAnchorPoint(eng::Point(0, 1));
    m_pNameLabel->setPosition(head.x + headSize.width / 2 + 4,
                              head.y + both * headSize.height / 2 + one * headSize.height * 2 / 5);
    if (m_pNameLabel->getContentSize().width > 192) m_pNameLabel->setDimensions(eng::Size(192, 30));
    addChild(m_pNameLabel, 3, kTagNameLabel);

    eng::Sprite* depositFrame = nullptr;
    eng::Sprite* scoreFrame = nullptr;
    // The frame is anchored at the middle of its left edge, so y is normally its centre;
    // ownHeightUp lifts it by half its height, which makes y its bottom edge. With the head at 69
    // and 120 high, a single row has its bottom at 69 - 48 = 21. With two rows the deposit frame's
    // bottom is at 69 - 60 + 5 = 14 and the score frame is centred at 69.
    auto infoFrame = [&](float y, bool ownHeightUp) -> eng::Sprite* {
        eng::Sprite* f = eng::Sprite::createWithSpriteFrameName("room_playerinfobg.png");
        if (!f) return nullptr;
        f->setAnchorPoint(eng::Point(0, 0.5f));
        const float fh = f->getContentSize().height;
        f->setPosition(head.x + headSize.width / 2, y + (ownHeightUp ? fh / 2 : 0));
        artParent()->addChild(f, 3);
        return f;
    };
    if (d) {
        depositFrame = one > 0 ? infoFrame(head.y - headSize.height * 2 / 5, true)
                               : infoFrame(head.y - headSize.height / 2 + 5, true);
        if (depositFrame) {
            if (eng::Sprite* silver = eng::Sprite::createWithSpriteFrameName("room_silver.png")) {
                silver->setAnchorPoint(eng::Point(0, 0.5f));
                silver->setPosition(depositFrame->getPositionX() + 8, depositFrame->getPositionY());
                artParent()->addChild(silver, 4);
            }
            m_pDepositLabel = eng::Label::create("", "Arial", 20);
            m_pDepositLabel->setAnchorPoint(eng::Point(0, 0.5f));
            m_pDepositLabel->setColor(eng::Color3B(255, 187, 0));
            m_pDepositLabel->setPosition(depositFrame->getPositionX() + 55, depositFrame->getPositionY());
            addChild(m_pDepositLabel, 2);
        }
    }
    if (s) {
        scoreFrame = one > 0 ? infoFrame(head.y - headSize.height * 2 / 5, true) : infoFrame(head.y, false);
        if (scoreFrame) {
            m_pLevelLabel = eng::Label::create("", "Arial", 20);
            m_pLevelLabel->setAnchorPoint(eng::Point(0, 0.5f));
            m_pLevelLabel->setColor(eng::Color3B(255, 187, 0));
            m_pLevelLabel->setPosition(head.x + headSize.width / 2 + 5, scoreFrame->getPositionY());
            addChild(m_pLevelLabel, 3);
        }
    }
    // Deposit support is asked separately from the deposit game, so the button may have to do
    // without a silver row. It then goes to the end of the score row, or beside the head when
    // there is no row at all.
    if (config->isDepositSupport()) {
        eng::ControlButton* pay =
            standardButtonWithTitle("room_pay_btn.png", "room_pay_btn_sel.png", nullptr, this,
                                    control_selector(RoomScene::onPayClicked), eng::kControlEventTouchUpInside, -129);
        if (pay) {
            pay->setZoomOnTouchDown(false);
            pay->setAnchorPoint(eng::Point(0, 0.5f));
            const float half = pay->getContentSize().width / 2;
            eng::Point at(head.x + headSize.width, head.y + headSize.height / 2 - 18);
            if (m_pDepositLabel && depositFrame)
                at = eng::Point(depositFrame->getPositionX() + depositFrame->getContentSize().width - half,
                                m_pDepositLabel->getPositionY());
            else if (m_pLevelLabel && scoreFrame)
                at = eng::Point(scoreFrame->getPositionX() + scoreFrame->getContentSize().width,
                                m_pLevelLabel->getPositionY());
            pay->setPosition(static_cast<int>(at.x), static_cast<int>(at.y));
            addChild(pay, 3);
        }
    }
}

// Draws five local tasks once a day. The first run also picks a random level from 0 to 2, then
// goes on to the draw without a date check; later runs return early while the stored day is not
// older than today.
void RoomScene::initLocalConfig() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    const std::tm today = localNow();
    if (!store->getBoolForKey(kLocalConfig, false)) {
        store->setBoolForKey(kLocalConfig, true);
        CRandom::SeedWithTime();
        store->setIntegerForKey(kLocalUserLevel, static_cast<int>(CRandom::Next() % 3));
        store->flush();
    } else {
        const int year = store->getIntegerForKey(kLocalYear, 0);
        const int month = store->getIntegerForKey(kLocalMonth, 0);
        const int day = store->getIntegerForKey(kLocalDay, 0);
        // Year, month and day become one number that grows with the date, since 32 is more than
        // any day of a month. 29 February 2024 gives (124 * 12 + 1) * 32 + 29 = 47677 and 1 March
        // gives (124 * 12 + 2) * 32 + 1 = 47681. A clock set back makes the stored number the
        // larger one, and the old tasks are then kept.
        const long stored = (static_cast<long>(year) * 12 + month) * 32 + day;
        const long now = (static_cast<long>(today.tm_year) * 12 + today.tm_mon) * 32 + today.tm_mday;
        if (stored >= now) return;
    }
    store->setIntegerForKey(kLocalYear, today.tm_year);
    store->setIntegerForKey(kLocalMonth, today.tm_mon);
    store->setIntegerForKey(kLocalDay, today.tm_mday);
    store->flush();

    int first[] = {1, 2, 3, 4, 5};
    int second[] = {6, 7, 8, 10};
    int third[] = {12, 14, 15};
    const long seed = CRandom::Now();
    SvrZorbRandomSort(first, 5, seed);
    SvrZorbRandomSort(second, 4, seed);
    SvrZorbRandomSort(third, 3, seed);
    // Stores two task numbers with the smaller under the first key: if the shuffled list starts
    // with 4, 2, then localTask1 is 2 and localTask2 is 4. Each list has no repeats, so the two
    // differ.
    auto pair = [&](const char* low, const char* high, int a, int b) {
        store->setIntegerForKey(low, a < b ? a : b);
        store->setIntegerForKey(high, a < b ? b : a);
    };
    pair("localTask1", "localTask2", first[0], first[1]);
    pair("localTask3", "localTask4", second[0], second[1]);
    store->setIntegerForKey("localTask5", third[0]);
    store->flush();
}

// ---- stage

void RoomScene::onEnter() {
    BaseScene::onEnter();
    // While the hall needs an update, the entering work is held back: no login, no area request
    // and no observers. OnCloseUpdateLayer runs it once the update dialog is closed.
    if (m_pHallCore->needUpdateHall()) m_pHallCore->gotoUpdate();
    else EnterRoomScene();
}

void RoomScene::EnterRoomScene() {
    AudioEngine::shareAudioEngine()->startBackgroundMusic();
    m_pCore->destroyRoomClient();
    updateRoomUserNumbers(0);
    getPayActivity(0);
    // The order matters: a login owed after a reset comes before rooms that are already known. If
    // no case fits, the version check is still open or the areas are on their way, and
    // onCheckVersionSucceed or onGetRoomsFinished carries on. m_bAreasRequested keeps this method
    // and onCheckVersionSucceed from both asking for the areas.
    if (m_pHallCore->hasFlag(HallCore::kFlagReloginAfterReset)) {
        startLogin(false);
    } else if (m_pHallCore->areRoomsFetched()) {
        onGetRoomsFinished();
    } else if (m_pHallCore->hasFlag(HallCore::kFlagVersionChecked) && !m_bAreasRequested) {
        m_bAreasRequested = true;
        m_pCore->getAreas();
    }
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    // These handlers capture the lobby, so they must not outlive its time on the stage; onExit
    // removes them and each entry registers them again.
    centre->addObserver(
        this, [this](void*) { m_bEnterAfterMove = false; }, kSafeBoxClick);
    centre->addObserver(
        this, [this](void*) { syncSilenceToggle(); }, kQuiteClick);
    m_pHallCore->CheckVolumeEnable();
}

void RoomScene::onExit() {
    BaseScene::onExit();
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("room_button_blingbling.plist");
    eng::AnimationCache::getInstance()->removeAnimationByName("room_qrcode_ani");
}

void RoomScene::onResume() { DealGameUpdate(); }

// ---- message boxes and the overlay

void RoomScene::showDialog(const char* message, OnPositiveClickListener* positive, OnNegativeClickListener* negative) {
    // While the update or exit dialog is up, a message is dropped, not kept for later. Otherwise a
    // new box replaces the one shown, so there is one at a time.
    if (getChildByTag(kTagUpdateDialog) || getChildByTag(kTagExitDialog)) return;
    removeChildByTag(kTagMessageBox);
    removeChildByTag(kTagStale);
    if (InfoDialog* box = InfoDialog::create(message, positive, negative)) {
        box->setPosition(0, 0);
        addChild(box, kZMessageBox, kTagMessageBox);
    }
}

void RoomScene::showWaitingProcess(float delay, float timeout, int operation) {
    if (getChildByTag(kTagUpdateDialog) || getChildByTag(kTagExitDialog)) return;
    BaseScene::showWaitingProcess(delay, timeout, operation);
}

int RoomScene::dismissDialog() {
    if (!getChildByTag(kTagMessageBox)) return 0;
    removeChildByTag(kTagMessageBox);
    return 1;
}

void RoomScene::onUnexpectionListener() {
    removeChildByTag(kTagStale);
    BaseScene::onUnexpectionListener();
}

void RoomScene::processConnectError() {
    // Clearing the flag lets the areas be asked for again after the failed connection; left set,
    // it would block both places that send the request. The button action waiting for a login is
    // forgotten as well.
    m_bAreasRequested = false;
    m_nPendingButton = kGateNone;
    BaseScene::processConnectError();
}

void RoomScene::onConnectErrorPositiveClick() {
    m_bAreasRequested = false;
    m_nPendingButton = kGateNone;
    m_pHallCore->logout();
    removeChildByTag(kTagPayCentre);
}

void RoomScene::onGameExitButtonClick() { JniUtils_terminateProcess(); }

// ---- back key, exit and error dialogs

void RoomScene::onKeyBackClicked() {
    // One press closes one thing, and the first match wins, so the order of these tests decides
    // what goes first when several are open. A visible area back button is treated as if it had
    // been pressed, and only when nothing is left does the key reach OnQuitGame.
    if (getChildByTag(kTagPayCentre)) return removeChildByTag(kTagPayCentre);
    if (getChildByTag(kTagQuickSignupResult)) return removeChildByTag(kTagQuickSignupResult);
    if (hideMorePlanet()) return;
    if (getChildByTag(kTagPresentDialog)) return removeChildByTag(kTagPresentDialog);
    if (getChildByTag(kTagSalary)) return removeChildByTag(kTagSalary);
    if (getChildByTag(kTagSafeBox)) {
        m_bEnterAfterMove = false;
        return removeChildByTag(kTagSafeBox);
    }
    for (int tag : {kTagSettings, kTagLoginLayer, kTagQrDialog, kTagCheckIn})
        if (getChildByTag(tag)) return removeChildByTag(tag);
    if (eng::Node* areaBack = getChildByTag(kTagAreaBackButton))
        if (areaBack->isVisible()) return QuitButtonCallback(areaBack, eng::kControlEventTouchUpInside);
    OnQuitGame();
}

void RoomScene::OnQuitGame() {
    // With the update error dialog up, leaving takes two presses within kQuitTipSeconds. Presses
    // at 0 and 2 seconds end the process; with presses at 0 and 4 seconds the second only arms it
    // again, because autoCloseQuitTip has cleared the flag at 3.
    if (getChildByTag(kTagUpdateErrorDialog)) {
        if (m_bQuitTipArmed) {
            JniUtils_terminateProcess();
            return;
        }
        m_bQuitTipArmed = true;
        scheduleOnce(schedule_selector(RoomScene::autoCloseQuitTip), kQuitTipSeconds);
        return;
    }
    OnExitDialogShow();
}

void RoomScene::autoCloseQuitTip(float) { m_bQuitTipArmed = false; }

// Works as a switch: a second call closes the dialog. That is how a second back press takes it
// away, and how OnCloseLayerWithError removes it.
void RoomScene::OnExitDialogShow() {
    if (getChildByTag(kTagExitDialog)) {
        removeChildByTag(kTagExitDialog);
        return;
    }
    if (LoginInfoDialog* exit = LoginInfoDialog::create(
            text("HLS_EXIT_CONTENT"), GameExitListener::create(this), GameContinueListener::create(this),
            text("HLS_EXIT_EXITBTN_TITLE"), text("HLS_EXIT_CONTINUEBTN_TITLE")))
        addChild(exit, 110, kTagExitDialog);
}

void RoomScene::OnErrorDialogShow(const char* message) {
    // The first error stays on screen and later messages are ignored. The dialog gets no listener
    // for going on, so exit is the one action it offers.
    if (getChildByTag(kTagUpdateErrorDialog)) return;
    if (LoginInfoDialog* error = LoginInfoDialog::create(message, GameExitListener::create(this), nullptr,
                                                         text("HLS_UPDATE_ERRORDIALOG_EXITBTN_TITLE"), ""))
        addChild(error, 5, kTagUpdateErrorDialog);
}

// ---- self-update hooks

void RoomScene::updateApk(const char* url, const char* version, int way, bool maySkip, const char* description) {
    CreateUpdateLayer(url, version, way, maySkip, description);
}

void RoomScene::CreateUpdateLayer(const char* url, const char* version, int way, bool maySkip,
                                  const char* description) {
    if (getChildByTag(kTagUpdateDialog)) return;
    // The dialog is made before the other screens are closed, so a failed creation leaves them as
    // they were. Its layer of 108 puts it above the safe box (101) and the salary screen (102) but
    // below the exit dialog (110).
    CUpdateLayer* update = CUpdateLayer::create(url, version, way, maySkip, description);
    if (!update) return;
    CloseOtherPlane();
    update->SetUpdateLayerListener(this);
    update->setPosition(0, 0);
    addChild(update, 108, kTagUpdateDialog);
}

void RoomScene::CloseOtherPlane() {
    hideMorePlanet();
    removeChildByTag(kTagPresentDialog);
    removeChildByTag(kTagSalary);
    m_bEnterAfterMove = false;
    removeChildByTag(kTagSafeBox);
    removeChildByTag(kTagSettings);
    removeChildByTag(kTagLoginLayer);
    removeChildByTag(kTagQrDialog);
}

void RoomScene::OnCloseUpdateLayer() {
    removeChildByTag(kTagUpdateDialog);
    // The same test by which onEnter held back the entering work. If an update is still due after
    // the dialog closes, the player goes on without it and the lobby has to be started here.
    if (m_pHallCore->needUpdateHall()) EnterRoomScene();
}

void RoomScene::OnCloseLayerWithError(const char* message) {
    // The exit dialog is tested first because OnExitDialogShow would open it if it were absent.
    // Both dialogs are gone before the error is shown, which leaves the error dialog to change how
    // OnQuitGame treats the back key.
    if (getChildByTag(kTagExitDialog)) OnExitDialogShow();
    removeChildByTag(kTagUpdateDialog);
    OnErrorDialogShow(message);
}

void RoomScene::onUpdatePositiveClick() { m_pCore->getUpdateServer(); }

void RoomScene::DealGameUpdate() {
    GameData* data = GameData::sharedGameData();
    // Any version state other than 2 leads to a version check, and no update is started on this
    // call. In state 2, an update that may be overlooked goes ahead only if remindUpdate agrees,
    // while one that may not skips that question.
    if (data->getVersionState() != 2) {
        checkversion();
        return;
    }
    if (data->canUpdateOverlook() && !m_pHallCore->remindUpdate()) return;
    m_pHallCore->gotoUpdate();
}

void RoomScene::checkversion() {
    if (m_pCore->needUpdateVersion()) m_pCore->getUpdateServer();
}

// ---- rooms (the cards are built with the room list)

void RoomScene::onCheckVersionSucceed() {
    if (m_bAreasRequested) return;
    m_bAreasRequested = true;
    m_pCore->getAreas();
}

// Runs when the room list arrives, and also from EnterRoomScene when the list is already known, so
// it has to replace old cards instead of adding to them. It then continues the login flow: a
// logged-on player's game data is queried, anyone else is sent to startLogin.
void RoomScene::onGetRoomsFinished() {
    m_bAreasRequested = false;
    if (GameData::sharedGameData()->getGameConfig()->isAreaPanelSupport()) {
        createAreaPanels();
    } else {
        removeChildByTag(kTagCards);
        createRoomPanels();
    }
    if (m_pHallCore->hasFlag(HallCore::kFlagLoggedOn)) m_pHallCore->queryUserGameInfo();
    else startLogin(false);
}

void RoomScene::updateRoomUserNumbers(float) {
    eng::Array* rooms = m_pHallCore->getRooms();
    std::vector<int> ids;
    for (eng::Ref* r : *rooms) {
        // At most 256 room ids go into one request; rooms past that are left out. Entries that are
        // not rooms are skipped without counting, and an empty list still makes the call, with a
        // count of 0.
        if (ids.size() >= 256) break;
        if (auto* room = dynamic_cast<IRoom*>(r)) ids.push_back(room->getRoomId());
    }
    m_pCore->getRoomUsers(ids.data(), static_cast<int>(ids.size()));
}
