// The Huzi settings dialogs: CMySettingUpPlane, opened by the tables'
// settings button, and CMyHallSettingUpPlane, which the game delegate hands
// to the lobby. Both work like the framework's dialog (its buttons and
// sliders) with their own art and layout, a voice check box instead of the
// energy-saving switch, and a silence check box that tells the lobby.
#pragma once

#include "framework/SettingUpPlane.h"

class CMySettingUpPlaneBase : public SettingUpPlane {
public:
    static constexpr int kTagVoice = 16;
    static constexpr const char* kQuietNotification = "RoomScene::onQuiteClick";

    // Where and with what the dialog is drawn.
    struct Layout {
        const char* const* sheets;  // null-terminated
        const char* texture;
        const char* background;
        float backgroundDy;  // from the visible centre
        float originDx;      // origin: visible centre + (originDx - W/2, H/2)
        float rowY[3];
        float titleX, offX, onFromRight, sliderX;
        float voiceX, voiceLabelX, silenceX, silenceLabelX, boxY;  // box y = boxY - H
        eng::Color3B labelColour;
        const char* offFrames[2][3];  // music, effects
        const char* onFrames[2][3];
        const char* closeFrames[3];
        bool inGame;
    };

    bool init(AudioEngine* engine, int mode) override;
    void onEnter() override;
    void onExit() override;
    // Modal: a touch outside the board does not close the dialog.
    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }

    // The check boxes.
    void silenceMode(eng::Ref* sender);
    void onYuyin(eng::Ref* sender);

    void initSlider();
    void enableSilenceMode();
    void disableSilenceMode();
    void enableSavingMode();

    int getHallMode() const { return m_nHallMode; }

protected:
    virtual const Layout& layout() const = 0;

private:
    void setVoiceEnabled(bool enabled);
    int m_nHallMode = 0;
};

class CMySettingUpPlane : public CMySettingUpPlaneBase {
public:
    // Where the tables put it.
    static constexpr int kTagOnTable = 1;
    static constexpr int kZOrderOnTable = 100;
    static CMySettingUpPlane* create(AudioEngine* engine, int mode);

protected:
    const Layout& layout() const override;
};

class CMyHallSettingUpPlane : public CMySettingUpPlaneBase {
public:
    // Mode 0: opened from the hall.
    static CMyHallSettingUpPlane* create(AudioEngine* engine, int mode);

protected:
    const Layout& layout() const override;
};
