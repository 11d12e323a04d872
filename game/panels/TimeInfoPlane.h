// The table's top bar of local time, battery (with a charging animation) and
// network signal, the base score and two mode labels. It listens to the
// host's "Battery" and "Wifi" notifications and stores the power-saving
// settings once per discharge when the battery runs low.
#pragma once

#include "engine/Layer.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

// The {level, state} pair the host reports.
struct TimePlaneHostPair {
    int level;
    int state;
};

class CTimeInfoPlane : public eng::Layer {
public:
    static constexpr const char* kBatteryNotification = "Battery";
    static constexpr const char* kWifiNotification = "Wifi";
    static constexpr int kTagClock = 0;
    static constexpr const char* kSheet = "game_timeinfo.plist";
    static constexpr int kStateCharging = 2;
    static constexpr int kStateWifi = 3;
    static constexpr int kLowBattery = 10;

    // The info record is not used.
    static CTimeInfoPlane* create(void* info = nullptr);
    bool init() override;
    ~CTimeInfoPlane() override;
    // "Battery" and "Wifi" are followed from entering the stage to leaving it.
    void onEnter() override;
    void onExit() override;

    void UpdateBaseScore(int score);
    void UpdateGameInfo(bool ming, bool single);

    void updateTime(float dt);
    void updateBattery(int level, int state);
    void updateSignal(int level, int state);
    void updateCharging(float dt);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch*, eng::Event*) override {}

    // Steps of the charging animation for a level (0: none).
    static int chargingSteps(int level);
    // The signal frame of a report.
    static const char* signalFrame(int level, int state);

    eng::Sprite* getBatteryBar() const { return m_pBatteryBar; }
    eng::Sprite* getLightning() const { return m_pLightning; }
    eng::Sprite* getSignal() const { return m_pSignal; }
    eng::Label* getBaseScore() const { return m_pBaseScore; }
    eng::Label* getMingLabel() const { return m_pMing; }
    eng::Label* getSingleLabel() const { return m_pSingle; }
    bool isCharging() const { return m_bCharging; }

    // Shared by every bar: the last battery level, the charging steps and
    // the level the animation starts from.
    static int s_nLastLevel;
    static int s_nSteps;
    static int s_nStartLevel;

private:
    void observe();

    eng::Sprite* m_pBackground = nullptr;
    eng::Sprite* m_pBattery = nullptr;
    eng::Sprite* m_pBatteryBar = nullptr;
    eng::Sprite* m_pLightning = nullptr;
    eng::Sprite* m_pSignal = nullptr;
    eng::Label* m_pClock = nullptr;
    eng::Label* m_pBaseTitle = nullptr;
    eng::Label* m_pBaseScore = nullptr;
    eng::Label* m_pMing = nullptr;
    eng::Label* m_pSingle = nullptr;
    bool m_bCharging = false;
    int m_nCounter = 0;
    float m_fStep = 0;
    bool m_bLowGuard = false;
};
