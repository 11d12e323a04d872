// The settings dialog of music, effects and brightness: a dimmed modal
// layer with a slider and two quick buttons per setting and the silence and
// energy-saving switches, working on the audio settings record through an
// audio engine and the host's screen brightness. Closing it saves the record.
#pragma once

#include "engine/Layer.h"
#include "engine/ui/ControlSlider.h"

class AudioEngine;

namespace eng {
class Menu;
class MenuItem;
class MenuItemToggle;
class Sprite;
}  // namespace eng

// The slider of the dialog: values can be set without the value-changed
// event, and a disabled slider is drawn dimmed.
class CustomSlider : public eng::ControlSlider {
public:
    static CustomSlider* create(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb);
    using eng::ControlSlider::init;
    virtual bool init(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb);
    void setValueNoEvent(float value);
    void setEnabled(bool enabled) override;
};

class SettingUpPlane : public eng::LayerColor {
public:
    // Children by tag.
    static constexpr int kTagMusicSlider = 1;
    static constexpr int kTagEffectSlider = 2;
    static constexpr int kTagBrightSlider = 3;
    static constexpr int kTagSilence = 4;
    static constexpr int kTagSaving = 5;
    static constexpr int kTagMenu = 6;
    static constexpr int kTagBoard = 7;
    static constexpr int kTagMusicOff = 8;
    static constexpr int kTagMusicFull = 9;
    static constexpr int kTagEffectOff = 10;
    static constexpr int kTagEffectFull = 11;
    static constexpr int kTagBrightLow = 12;
    static constexpr int kTagBrightFull = 13;
    static constexpr int kTouchPriority = -129;
    static constexpr int kSliderPriority = -130;
    static constexpr int kMenuPriority = -131;
    static constexpr int kMaxBrightness = 255;

    // Mode 1 at a table (changes may restart the game's music), 0 in the hall.
    static SettingUpPlane* create(AudioEngine* engine, int mode);
    virtual bool init(AudioEngine* engine, int mode);

    int getMode() const { return m_nMode; }
    AudioEngine* getAudioEngine() const { return m_pAudioEngine; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

    // Buttons and switches.
    void closeGameEffect(eng::Ref* sender);
    void openGameEffect(eng::Ref* sender);
    void closeCardEffect(eng::Ref* sender);
    void openCardEffect(eng::Ref* sender);
    void closeScreen(eng::Ref* sender);
    void openScreen(eng::Ref* sender);
    void silenceMode(eng::Ref* sender);
    void energySavingMode(eng::Ref* sender);
    void closeBoard(eng::Ref* sender);
    void valueChanged(eng::Ref* sender, unsigned event);

    CustomSlider* getSlider(int tag) const;
    eng::MenuItem* getItem(int tag) const;

protected:
    void initSlider();
    void enableSilenceMode();
    void disableSilenceMode();
    void enableSavingMode();
    void disableSavingMode();
    void restartMusic();
    void setBrightness(int value);
    void setItemsEnabled(std::initializer_list<int> tags, bool enabled);
    eng::MenuItemToggle* toggle(int tag) const;
    void setToggle(int tag, bool on);
    bool isToggleOn(int tag) const;

    int m_nMode = 0;
    AudioEngine* m_pAudioEngine = nullptr;
    // The menu of buttons and switches (tag kTagMenu); subclasses with a
    // layout of their own set it.
    eng::Menu* m_pMenu = nullptr;

private:
    using LayerColor::init;
};
