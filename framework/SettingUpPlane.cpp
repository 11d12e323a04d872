/*
 * Builds and runs a modal settings layer over one shared record, AudioEngine::setData. init lays
 * out the board, buttons, switches and sliders; onEnter then loads the record into the sliders,
 * the sound engine and the screen, and onExit writes the switches back and saves. A quick button
 * applies its value at once and then moves its slider, and valueChanged brings the new value into
 * the record. Silence and energy saving mute or dim without touching the recorded levels, so
 * switching them off can restore those levels from the record.
 */
#include "framework/SettingUpPlane.h"

#include "core/AudioEngine.h"
#include "core/JniUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/audio/SoundEngine.h"

namespace {

constexpr const char* kSheet = "setting_dialog.plist";
constexpr const char* kTexture = "setting_dialog.pvr.ccz";

// x and y are offsets from the board's top left corner, with y negative because the buttons lie
// below the top edge.
struct Button {
    int tag;
    const char* normal;
    const char* selected;
    const char* disabled;
    bool fromRight;  // x measured back from the board's width
    float x;
    float y;
    eng::SEL_MenuHandler action;
};

const Button kButtons[] = {
    {SettingUpPlane::kTagMusicOff, "silence.png", "silencelight.png", "silence3.png", false, 267, -87,
     menu_selector(SettingUpPlane::closeGameEffect)},
    {SettingUpPlane::kTagMusicFull, "unsilence.png", "unsilencelight.png", "unsilence3.png", true, 174, -87,
     menu_selector(SettingUpPlane::openGameEffect)},
    {SettingUpPlane::kTagEffectOff, "closeeff.png", "closeefflight.png", "closeeff3.png", false, 267, -218,
     menu_selector(SettingUpPlane::closeCardEffect)},
    {SettingUpPlane::kTagEffectFull, "soundeff.png", "soundefflight.png", "soundeff3.png", true, 174, -218,
     menu_selector(SettingUpPlane::openCardEffect)},
    {SettingUpPlane::kTagBrightLow, "voldark1.png", "voldark2.png", "voldark3.png", false, 267, -340,
     menu_selector(SettingUpPlane::closeScreen)},
    {SettingUpPlane::kTagBrightFull, "light.png", "light2.png", "light3.png", true, 174, -340,
     menu_selector(SettingUpPlane::openScreen)},
};

// Offsets as in Button, plus the value range: volumes run from 0 to 1, brightness up to 255.
struct SliderSpec {
    int tag;
    float x;
    float y;
    float minimum;
    float maximum;
};

const SliderSpec kSliders[] = {
    {SettingUpPlane::kTagMusicSlider, 383, -95, 0, 1},
    {SettingUpPlane::kTagEffectSlider, 383, -222, 0, 1},
    {SettingUpPlane::kTagBrightSlider, 383, -340, AudioEngine::minScreen, SettingUpPlane::kMaxBrightness},
};

eng::SoundEngine* sound() { return eng::SoundEngine::getInstance(); }
AudioEngine::SetData& record() { return AudioEngine::setData; }

}  // namespace

// ---- CustomSlider ----

CustomSlider* CustomSlider::create(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb) {
    return createInited<CustomSlider>(background, progress, thumb);
}

// Checks the sprites before initWithSprites gets them; a null one makes the initialisation fail.
bool CustomSlider::init(eng::Sprite* background, eng::Sprite* progress, eng::Sprite* thumb) {
    return background && progress && thumb && initWithSprites(background, progress, thumb);
}

void CustomSlider::setValueNoEvent(float value) {
    // Writing value_ directly bypasses setValue and its event, so the clamping and the layout
    // request have to be done here.
    value_ = clampValue(value);
    needsLayout();
}

void CustomSlider::setEnabled(bool enabled) {
    ControlSlider::setEnabled(enabled);
    if (thumb_) thumb_->setColor(enabled ? eng::Color3B(255, 255, 255) : eng::Color3B(147, 132, 88));
    // A disabled slider keeps its track and progress bar at 60 of 255, about a quarter of full
    // opacity.
    const uint8_t opacity = enabled ? 255 : 60;
    if (progress_) progress_->setOpacity(opacity);
    if (background_) background_->setOpacity(opacity);
}

// ---- SettingUpPlane ----

SettingUpPlane* SettingUpPlane::create(AudioEngine* engine, int mode) {
    return createInited<SettingUpPlane>(engine, mode);
}

bool SettingUpPlane::init(AudioEngine* engine, int mode) {
    if (!engine || !initWithColor(eng::Color4B(0, 0, 0, 124))) return false;
    m_pAudioEngine = engine;
    m_nMode = mode;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);

    // The frames must be in the cache before the first sprite is created from a frame name below;
    // onExit takes them out again.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    eng::Sprite* board = eng::Sprite::createWithSpriteFrameName("settingboard.png");
    if (!board) return false;
    board->setPosition(visible_area::center());
    addChild(board, 0, kTagBoard);
    const eng::Size b = board->getContentSize();
    // The board's top left corner, the origin of the offsets in the tables above.
    const eng::Point o(visible_area::center().x - b.width / 2, visible_area::center().y + b.height / 2);

    m_pMenu = eng::Menu::create();
    m_pMenu->setPosition(0, 0);
    for (const Button& spec : kButtons) {
        eng::MenuItemImage* item =
            eng::MenuItemImage::createWithFrames(spec.normal, spec.selected, spec.disabled, this, spec.action);
        // A button that could not be made is left out of the menu; getItem then answers null for
        // its tag and callers skip it.
        if (!item) continue;
        item->setAnchorPoint(eng::Point(0, 1));
        // The anchor is the item's top left corner, so on a board 800 wide a fromRight x of 174
        // puts its left edge at 800 - 174 = 626.
        item->setPosition(o.x + (spec.fromRight ? b.width - spec.x : spec.x), o.y + spec.y);
        m_pMenu->addChild(item, 0, spec.tag);
    }
    const struct {
        int tag;
        float x;
        eng::SEL_MenuHandler action;
    } switches[] = {{kTagSilence, 203, menu_selector(SettingUpPlane::silenceMode)},
                    {kTagSaving, 565, menu_selector(SettingUpPlane::energySavingMode)}};
    for (const auto& spec : switches) {
        eng::MenuItemImage* off = eng::MenuItemImage::createWithFrames(
            "setting_unselected.png", "setting_unselected.png", "setting_unselected2.png");
        eng::MenuItemImage* on = eng::MenuItemImage::createWithFrames("setting_selected.png", "setting_selected.png",
                                                                      "setting_selected2.png");
        if (!off || !on) continue;
        // The order off, on makes index 1 mean on, which setToggle and isToggleOn rely on.
        eng::MenuItemToggle* item = eng::MenuItemToggle::create(this, spec.action, {off, on});
        item->setAnchorPoint(eng::Point(0, 0));
        // o.y - b.height is the board's bottom edge, so the switches stand 94 above it.
        item->setPosition(o.x + spec.x, o.y + 94 - b.height);
        m_pMenu->addChild(item, 0, spec.tag);
    }
    if (eng::MenuItemImage* close = eng::MenuItemImage::createWithFrames(
            "setting_close.png", "setting_closelight.png", "", this, menu_selector(SettingUpPlane::closeBoard))) {
        close->setAnchorPoint(eng::Point(1, 1));
        close->setPosition(o.x + b.width - 3, o.y - 3);
        m_pMenu->addChild(close);
    }
    // Menu, sliders and layer have the separate priorities -131, -130 and -129, so the controls
    // get a touch before the layer, whose onTouchBegan claims whatever reaches it.
    m_pMenu->setTouchPriority(kMenuPriority);
    addChild(m_pMenu, 0, kTagMenu);

    for (const SliderSpec& spec : kSliders) {
        CustomSlider* slider = CustomSlider::create(eng::Sprite::createWithSpriteFrameName("sliderTrack.png"),
                                                    eng::Sprite::createWithSpriteFrameName("sliderProcess.png"),
                                                    eng::Sprite::createWithSpriteFrameName("sliderThumb.png"));
        if (!slider) return false;
        slider->setMinimumValue(spec.minimum);
        slider->setMaximumValue(spec.maximum);
        slider->setAnchorPoint(eng::Point(0, 1));
        slider->setPosition(o.x + spec.x, o.y + spec.y);
        slider->setTouchPriority(kSliderPriority);
        // Attached after the range is set, so nothing the range setters do to the value can reach
        // valueChanged and overwrite the record.
        slider->addTargetWithActionForControlEvents(this, control_selector(SettingUpPlane::valueChanged),
                                                    eng::kControlEventValueChanged);
        addChild(slider, 0, spec.tag);
    }
    return true;
}

CustomSlider* SettingUpPlane::getSlider(int tag) const { return dynamic_cast<CustomSlider*>(getChildByTag(tag)); }

// Answers null without a menu, for an unknown tag and for a child that is not a menu item.
eng::MenuItem* SettingUpPlane::getItem(int tag) const {
    return m_pMenu ? dynamic_cast<eng::MenuItem*>(m_pMenu->getChildByTag(tag)) : nullptr;
}

eng::MenuItemToggle* SettingUpPlane::toggle(int tag) const { return dynamic_cast<eng::MenuItemToggle*>(getItem(tag)); }

void SettingUpPlane::setToggle(int tag, bool on) {
    if (eng::MenuItemToggle* item = toggle(tag)) item->setSelectedIndex(on ? 1 : 0);
}

// A missing switch reads as off, so onExit records 0 for it.
bool SettingUpPlane::isToggleOn(int tag) const {
    eng::MenuItemToggle* item = toggle(tag);
    return item && item->getSelectedIndex() == 1;
}

void SettingUpPlane::setItemsEnabled(std::initializer_list<int> tags, bool enabled) {
    for (int tag : tags) {
        // Buttons and switches live in the menu and sliders directly in the layer, so a tag is
        // looked up in both; tags must stay distinct across the two.
        if (eng::MenuItem* item = getItem(tag)) item->setEnabled(enabled);
        else if (CustomSlider* slider = getSlider(tag)) slider->setEnabled(enabled);
    }
}

void SettingUpPlane::onEnter() {
    LayerColor::onEnter();
    // Must come first: it applies the recorded volumes and brightness, which the two modes below
    // then override with silence and the dimmed screen.
    initSlider();
    setToggle(kTagSilence, record().silence == 1);
    if (record().silence == 1) enableSilenceMode();
    setToggle(kTagSaving, record().saveEnergy == 1);
    if (record().saveEnergy == 1) enableSavingMode();
}

void SettingUpPlane::onExit() {
    LayerColor::onExit();
    // The switches are copied into the record before saveSetting, so their final state is part of
    // what is saved.
    record().silence = isToggleOn(kTagSilence) ? 1 : 0;
    record().saveEnergy = isToggleOn(kTagSaving) ? 1 : 0;
    if (m_pAudioEngine) m_pAudioEngine->saveSetting();
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kTexture);
}

bool SettingUpPlane::onTouchBegan(eng::Touch* touch, eng::Event*) {
    eng::Node* board = getChildByTag(kTagBoard);
    // A touch outside the board closes the dialog. closeBoard may release the layer, so no member
    // may be used after it.
    if (touch && board && !board->boundingBox().containsPoint(convertTouchToNodeSpace(touch))) closeBoard(nullptr);
    // Claims the touch in either case, which keeps it from whatever lies under the dialog.
    return true;
}

void SettingUpPlane::initSlider() {
    // setValue would run valueChanged here, and that clears the silence and energy-saving flags
    // before onEnter has read them.
    if (CustomSlider* s = getSlider(kTagMusicSlider)) s->setValueNoEvent(static_cast<float>(record().backgroundVolume));
    if (CustomSlider* s = getSlider(kTagEffectSlider)) s->setValueNoEvent(static_cast<float>(record().effectVolume));
    if (CustomSlider* s = getSlider(kTagBrightSlider)) s->setValueNoEvent(static_cast<float>(record().brightness));
    sound()->setBackgroundMusicVolume(static_cast<float>(record().backgroundVolume));
    sound()->setEffectsVolume(static_cast<float>(record().effectVolume));
    setBrightness(record().brightness);
}

void SettingUpPlane::setBrightness(int value) { JniUtils_setScreenBrightness(value); }

void SettingUpPlane::restartMusic() {
    // Only mode 1 restarts music; in other modes the calls to this method do nothing.
    if (m_nMode == 1 && m_pAudioEngine) m_pAudioEngine->startBackgroundMusic();
}

// ---- buttons ----

void SettingUpPlane::closeGameEffect(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    sound()->setBackgroundMusicVolume(0);
    // Not written to the record here: moving the slider leads to valueChanged, which stores the
    // volume and clears both switches.
    if (CustomSlider* s = getSlider(kTagMusicSlider)) s->setValue(0);
}

void SettingUpPlane::openGameEffect(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    sound()->setBackgroundMusicVolume(1);
    // The volume is raised first, so the music does not start at the old level.
    restartMusic();
    if (CustomSlider* s = getSlider(kTagMusicSlider)) s->setValue(1);
}

void SettingUpPlane::closeCardEffect(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    sound()->setEffectsVolume(0);
    if (CustomSlider* s = getSlider(kTagEffectSlider)) s->setValue(0);
}

void SettingUpPlane::openCardEffect(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    sound()->setEffectsVolume(1);
    if (CustomSlider* s = getSlider(kTagEffectSlider)) s->setValue(1);
}

void SettingUpPlane::closeScreen(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    setBrightness(AudioEngine::minScreen);
    // As with the volumes, the record gets the brightness through the slider's event.
    if (CustomSlider* s = getSlider(kTagBrightSlider)) s->setValue(AudioEngine::minScreen);
}

void SettingUpPlane::openScreen(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    setBrightness(kMaxBrightness);
    if (CustomSlider* s = getSlider(kTagBrightSlider)) s->setValue(kMaxBrightness);
}

void SettingUpPlane::valueChanged(eng::Ref* sender, unsigned) {
    auto* slider = dynamic_cast<CustomSlider*>(sender);
    if (!slider) return;
    const float value = slider->getValue();
    switch (slider->getTag()) {
    case kTagMusicSlider:
    case kTagEffectSlider:
        if (slider->getTag() == kTagMusicSlider) {
            sound()->setBackgroundMusicVolume(value);
            record().backgroundVolume = value;
        } else {
            sound()->setEffectsVolume(value);
            record().effectVolume = value;
        }
        // Choosing a volume by hand ends both modes, since each of them mutes the sound; switches
        // and record are changed together to stay in step.
        setToggle(kTagSilence, false);
        setToggle(kTagSaving, false);
        record().silence = 0;
        record().saveEnergy = 0;
        break;
    case kTagBrightSlider:
        // The fraction is dropped, so a slider at 200.7 sets and records 200.
        setBrightness(static_cast<int>(value));
        record().brightness = static_cast<int>(value);
        // Brightness conflicts only with energy saving, so the silence switch is left as it is.
        if (isToggleOn(kTagSaving)) {
            setToggle(kTagSaving, false);
            record().saveEnergy = 0;
        }
        break;
    default: return;
    }
    restartMusic();
}

void SettingUpPlane::silenceMode(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    // The switch already shows its new state here, so on means silence has just been chosen.
    if (isToggleOn(kTagSilence)) {
        enableSilenceMode();
        // Set here and not in enableSilenceMode, because energy saving uses that method too and
        // must not look like a chosen silence.
        record().silence = 1;
    } else {
        disableSilenceMode();
        restartMusic();
    }
}

void SettingUpPlane::energySavingMode(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    if (isToggleOn(kTagSaving)) {
        enableSavingMode();
        setBrightness(AudioEngine::minScreen);
    } else {
        disableSavingMode();
        restartMusic();
    }
}

// Mutes the sound engine only. With a recorded music volume of 0.4, the slider and the record stay
// at 0.4 while the engine plays at 0.
void SettingUpPlane::enableSilenceMode() {
    sound()->setBackgroundMusicVolume(0);
    sound()->setEffectsVolume(0);
    setItemsEnabled({kTagMusicSlider, kTagEffectSlider, kTagMusicOff, kTagMusicFull, kTagEffectOff, kTagEffectFull},
                    false);
}

void SettingUpPlane::disableSilenceMode() {
    // Brings the volumes back from the record; it also reapplies the recorded brightness.
    initSlider();
    setItemsEnabled({kTagMusicSlider, kTagEffectSlider, kTagMusicOff, kTagMusicFull, kTagEffectOff, kTagEffectFull},
                    true);
    record().silence = 0;
}

void SettingUpPlane::enableSavingMode() {
    enableSilenceMode();
    setBrightness(AudioEngine::minScreen);
    // The silence switch is locked as well, so silence cannot be turned off while energy saving
    // depends on it.
    setItemsEnabled({kTagBrightSlider, kTagBrightLow, kTagBrightFull, kTagSilence}, false);
    record().saveEnergy = 1;
}

void SettingUpPlane::disableSavingMode() {
    record().saveEnergy = 0;
    // If silence was chosen on its own, record().silence is still 1 and the sound controls stay
    // muted and disabled; otherwise the volumes return.
    if (record().silence == 0) disableSilenceMode();
    // Dimming never changed the recorded brightness, so the former level is still there to
    // restore.
    setBrightness(record().brightness);
    setItemsEnabled({kTagBrightSlider, kTagSilence, kTagBrightLow, kTagBrightFull}, true);
}

void SettingUpPlane::closeBoard(eng::Ref*) {
    if (m_pAudioEngine) m_pAudioEngine->playPressEffect();
    // Must stay the last statement, as the layer may be gone afterwards. Leaving the running scene
    // triggers onExit, which saves the record.
    removeFromParent();
}
