/*
 * Builds and refreshes a status bar with clock, battery, signal, base score and two mode labels.
 * init lays out the pictures and asks the host for the current battery and signal. Later reports
 * arrive through the two exported Java callbacks, which hop to the main thread and post a
 * notification; a bar on the stage passes its level and state to updateBattery or updateSignal.
 * While charging, a timer runs updateCharging, which reads the level and step count updateBattery
 * left in statics, while the counter and step size belong to each bar.
 */
#include "game/panels/TimeInfoPlane.h"

#include <cstdio>
#include <ctime>

#include "core/AudioEngine.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "host/HostEntryPoints.h"

namespace {

const eng::Color3B kGold(255, 187, 0);
const eng::Color3B kGrey(170, 170, 170);

// The last values the host gave (kept when a method is missing).
TimePlaneHostPair g_battery{100, 1};
// State 4 is not kStateWifi, so without a host answer the bar shows game_signal_4.png whatever the
// level. Likewise the battery pair {100, 1} gives a full bar without lightning.
TimePlaneHostPair g_wifi{0, 4};

// The level method is looked up first; when it is missing, pair is left untouched and the caller
// goes on with the values of an earlier query or the defaults.
void askHost(const char* levelMethod, const char* stateMethod, TimePlaneHostPair& pair) {
    eng::HostBridge* host = eng::HostBridge::getInstance();
    if (!host->hasMethod(eng::kHostGameActivity, levelMethod, "()I")) {
        eng::log("jni: %s not exist.", levelMethod);
        return;
    }
    pair.level = host->callInt(eng::kHostGameActivity, levelMethod, "()I", {}, pair.level);
    pair.state = host->callInt(eng::kHostGameActivity, stateMethod, "()I", {}, pair.state);
}

// The host calls on a thread of its own; the bar lives on the main thread,
// so the pair is posted there at the next frame.
void postOnMainThread(const char* name, jint level, jint state) {
    // The pair lives on the stack of the posted function, so an observer gets a pointer that is
    // good only during postNotification. name is captured as a bare pointer, which holds because
    // both callers pass string constants.
    eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([name, level, state] {
        TimePlaneHostPair pair{level, state};
        eng::NotificationCenter::getInstance()->postNotification(name, &pair);
    });
}

}  // namespace

int CTimeInfoPlane::s_nLastLevel = 100;
int CTimeInfoPlane::s_nSteps = 0;
int CTimeInfoPlane::s_nStartLevel = 0;

extern "C" {

// Java finds this function by its exported name, built from package, class and method, so renaming
// on one side alone breaks the call. g_battery is not changed here; the report goes only to the
// bars observing when it is posted.
void Java_com_ruvex_mobile_zelt_MainActivity_batteryChangeNotify(JNIEnv*, jclass, jint level, jint state) {
    postOnMainThread(CTimeInfoPlane::kBatteryNotification, level, state);
}

void Java_com_ruvex_mobile_zelt_MainActivity_wifiChangeNotify(JNIEnv*, jclass, jint level, jint state) {
    postOnMainThread(CTimeInfoPlane::kWifiNotification, level, state);
}

}  // extern "C"

CTimeInfoPlane* CTimeInfoPlane::create(void*) { return createInited<CTimeInfoPlane>(); }

CTimeInfoPlane::~CTimeInfoPlane() {
    // The notification centre does not retain its observers: nothing of the
    // bar may stay registered once it is gone.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    unschedule(schedule_selector(CTimeInfoPlane::updateTime));
    unschedule(schedule_selector(CTimeInfoPlane::updateCharging));
}

// A fuller battery has less left to fill and gets fewer steps: level 40 gives 5, level 41 gives 4,
// level 81 gives 1. The 0 for a level outside 0 to 100 makes updateBattery stop the animation and
// keeps updateCharging from dividing by zero.
int CTimeInfoPlane::chargingSteps(int level) {
    if (level < 0 || level > 100) return 0;
    if (level <= 20) return 6;
    if (level <= 40) return 5;
    if (level <= 60) return 4;
    if (level <= 80) return 3;
    return 1;
}

// The level counts only in kStateWifi, where 3 and above share one picture; every other state gets
// game_signal_4.png.
const char* CTimeInfoPlane::signalFrame(int level, int state) {
    if (state != kStateWifi) return "game_signal_4.png";
    if (level <= 0) return "game_signal_0.png";
    if (level == 1) return "game_signal_1.png";
    if (level == 2) return "game_signal_2.png";
    return "game_signal_3.png";
}

bool CTimeInfoPlane::init() {
    if (!Layer::init()) return false;
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchEnabled(true);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_widgets.plist");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    m_pBackground = eng::Sprite::createWithSpriteFrameName("game_topbase.png");
    if (!m_pBackground) return false;
    const eng::Size size = m_pBackground->getContentSize();
    const float w = size.width;
    const float h = size.height;
    setContentSize(size);
    m_pBackground->setAnchorPoint(eng::Point(0, 0));
    m_pBackground->setPosition(0, 0);
    addChild(m_pBackground);

    auto label = [this](const std::string& text, float fontSize, const eng::Color3B& colour, const eng::Point& anchor,
                        const eng::Point& at) {
        eng::Label* l = eng::Label::create(text, "Arial", fontSize);
        l->setColor(colour);
        l->setAnchorPoint(anchor);
        l->setPosition(at);
        addChild(l);
        return l;
    };
    m_pBaseTitle = label(StringUtils::getStringById("G_GAME_BASESCORETITLE"), 24, kGold, eng::Point(0, 0.5f),
                         eng::Point(90, h / 2 + 8));
    // The score starts where the title ends, so the title must be made first: a title 100 wide
    // puts the score at x 190.
    m_pBaseScore =
        label("", 24, kGold, eng::Point(0, 0.5f), eng::Point(90 + m_pBaseTitle->getContentSize().width, h / 2 + 8));
    m_pBaseScore->setVisible(false);
    m_pMing =
        label(StringUtils::getStringById("G_GAME_MINGFIGHT"), 24, kGrey, eng::Point(1, 1), eng::Point(w - 90, h - 8));
    m_pSingle =
        label(StringUtils::getStringById("G_GAME_SINGLEFIGHT"), 24, kGrey, eng::Point(1, 0), eng::Point(w - 90, 21));

    m_pSignal = eng::Sprite::createWithSpriteFrameName("game_signal_4.png");
    m_pBattery = eng::Sprite::createWithSpriteFrameName("game_battery.png");
    m_pBatteryBar = eng::Sprite::createWithSpriteFrameName("game_batteryinfo.png");
    m_pLightning = eng::Sprite::createWithSpriteFrameName("game_lightning.png");
    // updateBattery and updateSignal use these sprites without a null check, so init gives up when
    // one is missing.
    if (!m_pSignal || !m_pBattery || !m_pBatteryBar || !m_pLightning) return false;
    m_pSignal->setAnchorPoint(eng::Point(1, 0));
    m_pSignal->setPosition(w / 2 - 8, 18);
    m_pSignal->setVisible(false);
    addChild(m_pSignal);
    m_pBattery->setAnchorPoint(eng::Point(0, 0));
    m_pBattery->setPosition(w / 2 + 8, 23);
    addChild(m_pBattery);
    const eng::Size bs = m_pBattery->getContentSize();
    // Anchored at the left edge, so that setScaleX empties the bar from the right.
    m_pBatteryBar->setAnchorPoint(eng::Point(0, 0.5f));
    m_pBatteryBar->setPosition(m_pBattery->getPositionX() + 3, m_pBattery->getPositionY() + bs.height / 2);
    addChild(m_pBatteryBar);
    m_pLightning->setPosition(m_pBattery->getPositionX() + bs.width / 2 - 2,
                              m_pBattery->getPositionY() + bs.height / 2);
    m_pLightning->setVisible(false);
    addChild(m_pLightning);

    m_pClock = label("", 34, kGold, eng::Point(0.5f, 1), eng::Point(w / 2, h));
    m_pClock->setTag(kTagClock);
    updateTime(0);
    schedule(schedule_selector(CTimeInfoPlane::updateTime), 60.0f);

    // The observers are registered only in onEnter, so the first values are fetched here, once
    // every sprite they change exists.
    askHost("getBatteryLevel", "getBatteryStatus", g_battery);
    updateBattery(g_battery.level, g_battery.state);
    askHost("getWifiLevel", "getWifiState", g_wifi);
    updateSignal(g_wifi.level, g_wifi.state);
    return true;
}

void CTimeInfoPlane::onEnter() {
    Layer::onEnter();
    // Followed while on the stage, from every entering to its leaving.
    observe();
}

void CTimeInfoPlane::observe() {
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    center->addObserver(
        this,
        [this](void* object) {
            if (auto* pair = static_cast<TimePlaneHostPair*>(object)) updateBattery(pair->level, pair->state);
        },
        kBatteryNotification);
    center->addObserver(
        this,
        [this](void* object) {
            if (auto* pair = static_cast<TimePlaneHostPair*>(object)) updateSignal(pair->level, pair->state);
        },
        kWifiNotification);
}

void CTimeInfoPlane::onExit() {
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    center->removeObserver(this, kBatteryNotification);
    center->removeObserver(this, kWifiNotification);
    Layer::onExit();
}

void CTimeInfoPlane::UpdateBaseScore(int score) {
    if (score >= 1) {
        m_pBaseScore->setString(std::to_string(score));
        m_pBaseScore->setVisible(true);
    } else {
        m_pBaseScore->setVisible(false);
    }
}

void CTimeInfoPlane::UpdateGameInfo(bool ming, bool single) {
    m_pMing->setColor(ming ? kGold : kGrey);
    m_pSingle->setColor(single ? kGold : kGrey);
}

void CTimeInfoPlane::updateTime(float) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    m_pClock->setString(text);
}

void CTimeInfoPlane::updateBattery(int level, int state) {
    if (state == kStateCharging) {
        m_bLowGuard = false;
        m_pLightning->setVisible(true);
        s_nLastLevel = level;
        s_nSteps = chargingSteps(level);
        // A level out of range stops the timer but leaves the lightning on and the bar at its last
        // width.
        if (s_nSteps == 0) {
            m_bCharging = false;
            unschedule(schedule_selector(CTimeInfoPlane::updateCharging));
            return;
        }
        // Further charging reports only renew the level and step count; scheduling once keeps the
        // 0.8-second rhythm undisturbed.
        if (!m_bCharging) {
            schedule(schedule_selector(CTimeInfoPlane::updateCharging), 0.8f);
            m_bCharging = true;
        }
        return;
    }
    m_pLightning->setVisible(false);
    m_bCharging = false;
    m_nCounter = 0;
    s_nLastLevel = level;
    m_pBatteryBar->setScaleX(static_cast<float>(level) / 100.0f);
    unschedule(schedule_selector(CTimeInfoPlane::updateCharging));
    // A fall from 10 to 9 saves once; 8 and 7 then find the guard set. A charging report clears it
    // for the next discharge.
    if (level < kLowBattery && !m_bLowGuard) {
        m_bLowGuard = true;
        AudioEngine::saveLowPower();
    }
}

// Draws one frame of the filling bar. Level 40 has 5 steps of 12, so the scale runs 0.40, 0.52,
// 0.64, 0.76, 0.88, 1.00 and starts over, which is one frame more than the steps. The start level
// is read only at counter 0, so a level reported in mid-cycle shows from the next round.
void CTimeInfoPlane::updateCharging(float) {
    if (s_nSteps <= 0) return;
    if (m_nCounter == 0) {
        s_nStartLevel = s_nLastLevel;
        m_fStep = static_cast<float>(100 - s_nStartLevel) / static_cast<float>(s_nSteps);
    }
    m_pBatteryBar->setScaleX((static_cast<float>(s_nStartLevel) + static_cast<float>(m_nCounter) * m_fStep) / 100.0f);
    ++m_nCounter;
    if (m_nCounter >= s_nSteps + 1) m_nCounter = 0;
}

void CTimeInfoPlane::updateSignal(int level, int state) {
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->spriteFrameByName(signalFrame(level, state)))
        m_pSignal->setDisplayFrame(frame);
    m_pSignal->setVisible(true);
}

// Claims touches on the bar, edges included; as onTouchEnded is empty, a tap does nothing more.
bool CTimeInfoPlane::onTouchBegan(eng::Touch* touch, eng::Event*) {
    const eng::Point p = convertTouchToNodeSpace(touch);
    const eng::Size s = getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}
