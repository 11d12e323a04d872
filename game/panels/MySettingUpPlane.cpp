/*
 * Builds a modal settings dialog from a table of positions and art, then keeps it in step with the
 * stored sound and brightness settings. init creates the board, three rows of two buttons and a
 * slider, two check boxes and the close button, and tags the controls so that later calls can find
 * them. onEnter pushes the stored state into those controls, and onExit reads the check boxes
 * back, saves, and releases the art. In between, the check-box handlers change the shared record
 * and the audio object directly. The silence and saving modes extend the framework's behaviour to
 * the voice box, which the framework does not know.
 */
#include "game/panels/MySettingUpPlane.h"

#include "core/AudioEngine.h"
#include "core/StringUtils.h"
#include "core/TwoPhase.h"
#include "core/VisibleArea.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/audio/SoundEngine.h"
#include "engine/ui/Scale9Sprite.h"
#include "framework/CocoUtil.h"
#include "game/panels/GameAudio.h"

namespace {

// Returned by reference, so an assignment through record() changes the one shared settings record,
// not a copy.
AudioEngine::SetData& record() { return AudioEngine::setData; }

// init loads this list and onExit releases it, so a sheet added here needs no other change. The
// closing null stops both loops.
const char* const kGameSheets[] = {"setting_dialog.plist", nullptr};
const char* const kHallSheets[] = {"hall_setting_dialog.plist", "h_info_dialog.plist", nullptr};

// The values are matched to Layout by position alone, so a new field must go in at the same place
// here and in kHallLayout. After the row heights come titleX 165, offX 295, onFromRight 100 and
// sliderX 370, then the five check-box values ending with boxY 100.
const CMySettingUpPlaneBase::Layout kGameLayout = {
    kGameSheets,
    "setting_dialog.pvr.ccz",
    "set_titledialog_bg.png",
    25,
    -60,
    {-225, -310, -395},
    165,
    295,
    100,
    370,
    325,
    315,
    630,
    620,
    100,
    eng::Color3B(0, 185, 255),
    {{"silence.png", "silencelight.png", "silencedark.png"}, {"music.png", "musiclight.png", "musicdark.png"}},
    {{"unsilence.png", "unsilencelight.png", "unsilencedark.png"},
     {"unmusic.png", "unmusiclight.png", "unmusicdark.png"}},
    {"set_dialog_close_normal.png", "set_dialog_close_press.png", "set_dialog_close_dark.png"},
    true,
};

// The hall board sits 15 below the visible centre and has no sideways shift of its origin. Both
// sound rows use the same button art, and the close button's pressed frame doubles as its disabled
// one.
const CMySettingUpPlaneBase::Layout kHallLayout = {
    kHallSheets,
    "hall_setting_dialog.pvr.ccz",
    "h_titledialog_bg.png",
    -15,
    0,
    {-180, -270, -360},
    135,
    230,
    190,
    322,
    275,
    265,
    580,
    570,
    110,
    eng::Color3B(50, 30, 0),
    {{"silence_up.png", "silence_sel.png", "silence_bla.png"},
     {"silence_up.png", "silence_sel.png", "silence_bla.png"}},
    {{"unsilence_up.png", "unsilence_sel.png", "unsilence_bla.png"},
     {"unsilence_up.png", "unsilence_sel.png", "unsilence_bla.png"}},
    {"h_dialog_close_normal.png", "h_dialog_close_press.png", "h_dialog_close_press.png"},
    false,
};

// A check box: state 0 unticked, state 1 ticked, each with its disabled look.
eng::MenuItemToggle* checkBox(eng::Ref* target, eng::SEL_MenuHandler action) {
    eng::MenuItemImage* off = eng::MenuItemImage::createWithFrames(
        "set_all_check_unselect.png", "set_all_check_unselect.png", "set_all_check_unselectdisable.png");
    eng::MenuItemImage* on = eng::MenuItemImage::createWithFrames(
        "set_all_check_select.png", "set_all_check_select.png", "set_all_check_selectdisable.png");
    // Both states are required, because the list order gives the toggle its state numbers: off
    // must stay first to be state 0.
    if (!off || !on) return nullptr;
    return eng::MenuItemToggle::create(target, action, {off, on});
}

// When the engine passed in is not a GameAudio, the voice flag lives on the shared GameAudio
// instead. Each access to m_nVoice goes through here, so reads and writes reach the same object.
GameAudio* gameAudio(AudioEngine* engine) {
    if (auto* audio = dynamic_cast<GameAudio*>(engine)) return audio;
    return GameAudio::shareGameAudio();
}

}  // namespace

bool CMySettingUpPlaneBase::init(AudioEngine* engine, int mode) {
    if (!engine || !initWithColor(eng::Color4B(0, 0, 0, 124))) return false;
    m_pAudioEngine = engine;
    // Both fields start from the same argument; silenceMode tests m_nMode, while getHallMode
    // reports the other.
    m_nMode = m_nHallMode = mode;
    setTouchEnabled(true);
    setTouchMode(eng::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    const Layout& l = layout();
    // The sheets must be loaded before the first sprite is made, since the sprites below are
    // looked up by frame name.
    for (const char* const* sheet = l.sheets; *sheet; ++sheet)
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(*sheet);

    const eng::Point c = visible_area::center();
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName(l.background);
    if (!background) return false;
    background->setPosition(c.x, c.y + l.backgroundDy);
    addChild(background, 0, kTagBoard);
    const float w = background->getContentSize().width;
    const float h = background->getContentSize().height;
    // The origin is level with the top of a board centred on the screen, so row heights are
    // negative. It leaves out backgroundDy: in the game layout the board is 25 higher, which puts
    // the first row (-225) 250 below the board's real top edge.
    const eng::Point o(c.x - w / 2 + l.originDx, c.y + h / 2);
    const eng::Size size = getContentSize();

    // These two pieces are decoration, so a missing frame is skipped, whereas a missing background
    // fails the whole init.
    if (l.inGame) {
        if (eng::Sprite* title = eng::Sprite::createWithSpriteFrameName("setting.png")) {
            title->setAnchorPoint(eng::Point(0, 0.5f));
            title->setPosition(size.width / 2 - 60, size.height - title->getContentSize().height - 130);
            addChild(title);
        }
        if (eng::Scale9Sprite* bottom = eng::Scale9Sprite::createWithSpriteFrameName("setting_bottom.png")) {
            bottom->setAnchorPoint(eng::Point(0, 0));
            bottom->setPreferredSize(eng::Size(700, 360));
            // The strip is 700 wide, so -350 centres it. Its lower edge is 235 below the middle of
            // the layer and, being 360 high, it reaches 125 above.
            bottom->setPosition(size.width / 2 - 350, size.height / 2 - 350 + 115);
            addChild(bottom);
        }
    }

    // Takes x and y relative to the origin o. The text goes on layer 1, above the board at 0 and
    // below the menu at 2.
    auto label = [&](const char* id, const eng::Point& anchor, float x, float y) {
        eng::Label* text = eng::Label::create(StringUtils::getStringById(id), "Arial", 32);
        text->setColor(l.labelColour);
        text->setAnchorPoint(anchor);
        text->setPosition(o.x + x, o.y + y);
        addChild(text, 1);
    };
    m_pMenu = eng::Menu::create();
    // With the menu at (0, 0), item positions can be given in the same coordinates as the labels
    // and sliders.
    m_pMenu->setPosition(0, 0);
    m_pMenu->setTouchPriority(kMenuPriority);
    addChild(m_pMenu, 2, kTagMenu);
    // The tables from here to limits are parallel: index 0 is music, 1 effects and 2 brightness.
    // Reordering one means reordering them all, together with the layout's rowY and frame arrays.
    const char* titles[3] = {"G_SETTING_MUSIC_TITLE", "G_SETTING_EFFECT_TITLE", "G_SETTING_LIGHT_TITLE"};
    const int offTags[3] = {kTagMusicOff, kTagEffectOff, kTagBrightLow};
    const int onTags[3] = {kTagMusicFull, kTagEffectFull, kTagBrightFull};
    const eng::SEL_MenuHandler offActions[3] = {menu_selector(SettingUpPlane::closeGameEffect),
                                                menu_selector(SettingUpPlane::closeCardEffect),
                                                menu_selector(SettingUpPlane::closeScreen)};
    const eng::SEL_MenuHandler onActions[3] = {menu_selector(SettingUpPlane::openGameEffect),
                                               menu_selector(SettingUpPlane::openCardEffect),
                                               menu_selector(SettingUpPlane::openScreen)};
    const char* const brightOff[3] = {"btn_set_ld_up.png", "btn_set_ld_sel.png", "btn_set_ld_bla.png"};
    const char* const brightOn[3] = {"btn_set_lg_up.png", "btn_set_lg_sel.png", "btn_set_lg_bla.png"};
    const int sliderTags[3] = {kTagMusicSlider, kTagEffectSlider, kTagBrightSlider};
    // Music and effects run from 0 to 1. Brightness starts at minScreen, so dragging its slider
    // cannot go below that level.
    const float limits[3][2] = {{0, 1}, {0, 1}, {static_cast<float>(AudioEngine::minScreen), kMaxBrightness}};
    for (int row = 0; row < 3; ++row) {
        const float y = l.rowY[row];
        label(titles[row], eng::Point(0, 0.5f), l.titleX, y);
        // The layout holds button art for two rows only, so the brightness row must take the
        // shared frames; indexing the layout with 2 would run past its arrays.
        const char* const* off = row < 2 ? l.offFrames[row] : brightOff;
        const char* const* on = row < 2 ? l.onFrames[row] : brightOn;
        const struct {
            const char* const* frames;
            int tag;
            eng::SEL_MenuHandler action;
            float x;
        } buttons[2] = {{off, offTags[row], offActions[row], l.offX},
                        {on, onTags[row], onActions[row], w - l.onFromRight}};
        for (const auto& b : buttons) {
            eng::MenuItemSprite* item =
                CCocoUtil::createMenuItem(this, b.action, b.frames[0], b.frames[1], b.frames[2]);
            // A button without art is left out and the row goes on, but a row without its slider
            // makes init fail.
            if (!item) continue;
            item->setAnchorPoint(eng::Point(0, 0.5f));
            item->setPosition(o.x + b.x, o.y + y);
            m_pMenu->addChild(item, 0, b.tag);
        }
        CustomSlider* slider = CustomSlider::create(eng::Sprite::createWithSpriteFrameName("sliderTrack.png"),
                                                    eng::Sprite::createWithSpriteFrameName("sliderProcess.png"),
                                                    eng::Sprite::createWithSpriteFrameName("sliderThumb.png"));
        if (!slider) return false;
        slider->setMinimumValue(limits[row][0]);
        slider->setMaximumValue(limits[row][1]);
        slider->setAnchorPoint(eng::Point(0, 0.5f));
        slider->setPosition(o.x + l.sliderX, o.y + y);
        slider->setTouchPriority(kSliderPriority);
        // Registered after the limits are set, so setting them cannot call valueChanged while the
        // dialog is still half built.
        slider->addTargetWithActionForControlEvents(this, control_selector(SettingUpPlane::valueChanged),
                                                    eng::kControlEventValueChanged);
        addChild(slider, 1, sliderTags[row]);
    }
    const struct {
        int tag;
        eng::SEL_MenuHandler action;
        float x;
        float labelX;
        const char* labelId;
    } boxes[] = {
        {kTagVoice, menu_selector(CMySettingUpPlaneBase::onYuyin), l.voiceX, l.voiceLabelX, "G_SETTING_EFFECT"},
        {kTagSilence, menu_selector(CMySettingUpPlaneBase::silenceMode), l.silenceX, l.silenceLabelX,
         "G_SETTING_SILENCEMODE"}};
    // The boxes hang from the bottom of the board, not the top: boxY - h cancels the height in the
    // origin. In the game layout, boxY 100 with the board raised by 25 leaves them 75 above its
    // lower edge. Labels are anchored on the right and end 10 short of their box.
    for (const auto& b : boxes) {
        if (eng::MenuItemToggle* box = checkBox(this, b.action)) {
            box->setAnchorPoint(eng::Point(0, 0.5f));
            box->setPosition(o.x + b.x, o.y + l.boxY - h);
            m_pMenu->addChild(box, 0, b.tag);
        }
        label(b.labelId, eng::Point(1, 0.5f), b.labelX, l.boxY - h);
    }
    if (eng::MenuItemSprite* close = CCocoUtil::createMenuItem(this, menu_selector(SettingUpPlane::closeBoard),
                                                               l.closeFrames[0], l.closeFrames[1], l.closeFrames[2])) {
        const eng::Size cs = close->getContentSize();
        close->setAnchorPoint(eng::Point(1, 1));
        // The game's button is placed from the board's own position and half overhangs the right
        // edge. The hall's ends flush with the right edge and hangs from the origin, which ignores
        // the board's 15 drop, so its top is 8 above the board.
        if (l.inGame)
            close->setPosition(background->getPositionX() + w / 2 + cs.width / 2 - 10,
                               background->getPositionY() + h / 2 + cs.height / 2 - 90);
        else close->setPosition(o.x + w, o.y - 7);
        m_pMenu->addChild(close);
    }
    return true;
}

void CMySettingUpPlaneBase::onEnter() {
    // The layer's own entering, not the framework dialog's (its switches differ).
    LayerColor::onEnter();
    // The sliders are filled first, and the modes are applied afterwards so that they have the
    // last word on which controls are enabled. Saving comes after silence because it also locks
    // the silence box.
    initSlider();
    setToggle(kTagSilence, record().silence == 1);
    if (record().silence == 1) enableSilenceMode();
    if (record().saveEnergy == 1) enableSavingMode();
    setToggle(kTagVoice, gameAudio(m_pAudioEngine)->m_nVoice == 1);
}

void CMySettingUpPlaneBase::onExit() {
    LayerColor::onExit();
    // The ticks are the source of truth on leaving. Both values are written before saveSetting, so
    // that the save includes them.
    record().silence = isToggleOn(kTagSilence) ? 1 : 0;
    GameAudio* audio = gameAudio(m_pAudioEngine);
    audio->m_nVoice = isToggleOn(kTagVoice) ? 1 : 0;
    audio->saveSetting();
    const Layout& l = layout();
    for (const char* const* sheet = l.sheets; *sheet; ++sheet)
        eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(*sheet);
    // The texture goes after the frames that refer to it.
    eng::TextureCache::getInstance()->removeTextureForKey(l.texture);
}

void CMySettingUpPlaneBase::initSlider() { SettingUpPlane::initSlider(); }

void CMySettingUpPlaneBase::setVoiceEnabled(bool enabled) {
    // init may have left the box out, so a missing item is not an error.
    if (eng::MenuItem* voice = getItem(kTagVoice)) voice->setEnabled(enabled);
}

void CMySettingUpPlaneBase::enableSilenceMode() {
    SettingUpPlane::enableSilenceMode();
    setVoiceEnabled(false);
}

void CMySettingUpPlaneBase::disableSilenceMode() {
    SettingUpPlane::disableSilenceMode();
    setVoiceEnabled(true);
}

// Saving implies silence, so the silence box is locked as well and the user cannot untick it while
// the mode is on. From onEnter the flag is already 1 and the last line changes nothing; any other
// caller switches the mode on in the record.
void CMySettingUpPlaneBase::enableSavingMode() {
    enableSilenceMode();
    setBrightness(AudioEngine::minScreen);
    setItemsEnabled({kTagBrightSlider, kTagBrightLow, kTagBrightFull, kTagSilence, kTagVoice}, false);
    Vibrator::CancelVibrate();
    record().saveEnergy = 1;
}

void CMySettingUpPlaneBase::silenceMode(eng::Ref*) {
    m_pAudioEngine->playPressEffect();
    // The tick is read as the new state, after the tap. Unticking is written to the record by
    // onExit at the latest.
    if (isToggleOn(kTagSilence)) {
        enableSilenceMode();
        record().silence = 1;
    } else {
        disableSilenceMode();
        // Music is restarted only for a dialog opened with mode 1; one opened from the hall with
        // mode 0 leaves it alone.
        if (m_nMode == 1) gameAudio(m_pAudioEngine)->startBackgroundMusic();
    }
    // Posted for ticking and unticking alike and without a value, so a listener has to look up the
    // state itself.
    eng::NotificationCenter::getInstance()->postNotification(kQuietNotification);
}

// Takes effect in memory at once; it is stored when onExit calls saveSetting.
void CMySettingUpPlaneBase::onYuyin(eng::Ref*) { gameAudio(m_pAudioEngine)->m_nVoice = isToggleOn(kTagVoice) ? 1 : 0; }

CMySettingUpPlane* CMySettingUpPlane::create(AudioEngine* engine, int mode) {
    return createInited<CMySettingUpPlane>(engine, mode);
}

// init reaches this through a virtual call, which works because it runs after construction; from
// the base constructor the override would not be reached.
const CMySettingUpPlaneBase::Layout& CMySettingUpPlane::layout() const { return kGameLayout; }

CMyHallSettingUpPlane* CMyHallSettingUpPlane::create(AudioEngine* engine, int mode) {
    return createInited<CMyHallSettingUpPlane>(engine, mode);
}

const CMySettingUpPlaneBase::Layout& CMyHallSettingUpPlane::layout() const { return kHallLayout; }
