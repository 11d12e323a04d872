/*
 * Drives the settings dialog through its switches, sliders and touches, and checks what reaches
 * the shared settings, the sound engine, the host's brightness call and the stored user defaults.
 * All of these are shared by the whole process, so the fixture resets them around each test. A
 * test that needs stored settings writes them to AudioEngine::setData before it opens the dialog,
 * because the dialog takes its first state from there. After that, controls are operated directly
 * by tag, and only the closing test goes through real touches.
 */
#include <gtest/gtest.h>

#include "core/AudioEngine.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"
#include "framework/SettingUpPlane.h"
#include "framework/tests/WidgetTest.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"

namespace {

using eng::HostBridge;
using eng::HostValue;
using eng::Point;

class SettingPlaneTest : public fwtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        eng::UserDefault::purge();
        eng::SoundEngine::getInstance()->reset();
        HostBridge::getInstance()->reset();
        // Prepares an answer for the host method that takes one int and returns nothing. Class,
        // name and signature must match those in lastBrightness, which looks the recorded calls up
        // by the same three.
        HostBridge::getInstance()->setResult(eng::kHostCommonActivity, "setScreenBrightness", "(I)V",
                                             HostValue::null());
        AudioEngine::setData = AudioEngine::SetData();
        audio = AudioEngine::shareAudioEngine();
        testsupport::addSettingDialogStubFrames();
        frames({{"setting_close.png", 60, 60}, {"setting_closelight.png", 60, 60}});
        // Each name gives three frames, for example "silence.png", "silencelight.png" and
        // "silence3.png". The temporary strings behind c_str() live until the end of the full
        // statement, so they are still valid while frames() runs.
        for (const char* name : {"silence", "unsilence", "closeeff", "soundeff"})
            frames({{(std::string(name) + ".png").c_str(), 80, 60},
                    {(std::string(name) + "light.png").c_str(), 80, 60},
                    {(std::string(name) + "3.png").c_str(), 80, 60}});
        frames({{"voldark1.png", 80, 60},
                {"voldark2.png", 80, 60},
                {"voldark3.png", 80, 60},
                {"light.png", 80, 60},
                {"light2.png", 80, 60},
                {"light3.png", 80, 60}});
        frames({{"setting_unselected.png", 50, 40},
                {"setting_unselected2.png", 50, 40},
                {"setting_selected.png", 50, 40},
                {"setting_selected2.png", 50, 40}});
    }
    // The widget teardown goes first, so anything it still writes to the shared objects is wiped
    // by the resets after it.
    void TearDown() override {
        WidgetTest::TearDown();
        HostBridge::getInstance()->reset();
        eng::SoundEngine::getInstance()->reset();
        eng::UserDefault::purge();
    }
    SettingUpPlane* open(int mode) {
        SettingUpPlane* plane = SettingUpPlane::create(audio, mode);
        EXPECT_NE(plane, nullptr);
        runWith(plane);
        return plane;
    }
    // Reads the argument of the latest brightness call. The answer -1 means that no call was made,
    // and it cannot be mistaken for a brightness, since the slider runs from 30 to 255.
    static int lastBrightness() {
        auto calls = HostBridge::getInstance()->callsOf(eng::kHostCommonActivity, "setScreenBrightness", "(I)V");
        return calls.empty() ? -1 : static_cast<int>(calls.back().args[0].i);
    }
    static eng::SoundEngine* sound() { return eng::SoundEngine::getInstance(); }
    // Index 1 of a toggle is its on state. The cast is unchecked, so the tag must belong to a
    // toggle item.
    static bool on(SettingUpPlane* plane, int tag) {
        return static_cast<eng::MenuItemToggle*>(plane->getItem(tag))->getSelectedIndex() == 1;
    }
    // Activates the item without a touch, so neither its position nor the touch order matters.
    static void press(SettingUpPlane* plane, int tag) { plane->getItem(tag)->activate(); }
    AudioEngine* audio = nullptr;
};

TEST_F(SettingPlaneTest, LaysTheBoardOutAroundItsTopLeftCorner) {
    SettingUpPlane* plane = open(1);
    // Everything is placed from the top-left corner O of the centred board.
    eng::Node* board = plane->getChildByTag(SettingUpPlane::kTagBoard);
    const eng::Size b = board->getContentSize();
    EXPECT_EQ(board->getPosition(), Point(640, 360));
    // The y axis points up, so the top edge is at 360 plus half the height, and offsets that go
    // down are negative.
    const Point o(640 - b.width / 2, 360 + b.height / 2);
    EXPECT_EQ(plane->getItem(SettingUpPlane::kTagMusicOff)->getPosition(), o + Point(267, -87));
    // Offsets that contain the board's size are measured from the far edges: this one is 174 left
    // of the right edge, and the saving switch below is 94 above the bottom.
    EXPECT_EQ(plane->getItem(SettingUpPlane::kTagBrightFull)->getPosition(), o + Point(b.width - 174, -340));
    EXPECT_EQ(plane->getItem(SettingUpPlane::kTagSaving)->getPosition(), o + Point(565, 94 - b.height));
    EXPECT_EQ(plane->getSlider(SettingUpPlane::kTagEffectSlider)->getPosition(), o + Point(383, -222));
    EXPECT_EQ(plane->getSlider(SettingUpPlane::kTagBrightSlider)->getMinimumValue(), 30);
    EXPECT_EQ(plane->getSlider(SettingUpPlane::kTagBrightSlider)->getMaximumValue(), 255);
    EXPECT_EQ(plane->getTouchPriority(), -129);
    EXPECT_TRUE(testsupport::saveGalleryShot("settings_dialog"));
}

TEST_F(SettingPlaneTest, StoredEnergySavingSilencesDimsAndLocksTheControls) {
    // These have to be set before open(), as the test is about a dialog that finds energy saving
    // already on.
    AudioEngine::setData.saveEnergy = 1;
    AudioEngine::setData.backgroundVolume = 0.8;
    AudioEngine::setData.brightness = 200;
    SettingUpPlane* plane = open(1);
    EXPECT_TRUE(on(plane, SettingUpPlane::kTagSaving));
    EXPECT_FLOAT_EQ(sound()->getBackgroundMusicVolume(), 0);
    EXPECT_FLOAT_EQ(sound()->getEffectsVolume(), 0);
    // 30 is also the lower end of the brightness slider, so saving dims as far as the user could
    // by hand.
    EXPECT_EQ(lastBrightness(), 30);
    // The sliders keep the stored values.
    EXPECT_FLOAT_EQ(plane->getSlider(SettingUpPlane::kTagMusicSlider)->getValue(), 0.8f);
    EXPECT_FLOAT_EQ(plane->getSlider(SettingUpPlane::kTagBrightSlider)->getValue(), 200);
    // Saving locks the sliders and the items listed below, silence included. The saving switch is
    // not among them, since it is the way out and is pressed further down.
    for (int tag :
         {SettingUpPlane::kTagMusicSlider, SettingUpPlane::kTagEffectSlider, SettingUpPlane::kTagBrightSlider})
        EXPECT_FALSE(plane->getSlider(tag)->isEnabled()) << tag;
    for (int tag : {8, 9, 10, 11, 12, 13, SettingUpPlane::kTagSilence})
        EXPECT_FALSE(plane->getItem(tag)->isEnabled()) << tag;
    EXPECT_EQ(plane->getSlider(SettingUpPlane::kTagMusicSlider)->getProgressSprite()->getOpacity(), 60);
    EXPECT_TRUE(testsupport::saveGalleryShot("settings_dialog_energy_saving"));

    // Leaving energy saving without silence brings sound and brightness back.
    press(plane, SettingUpPlane::kTagSaving);
    // The 0.8 and the 200 come back because energy saving only changed what is in effect and left
    // the stored values alone.
    EXPECT_FLOAT_EQ(sound()->getBackgroundMusicVolume(), 0.8f);
    EXPECT_EQ(lastBrightness(), 200);
    EXPECT_TRUE(plane->getItem(SettingUpPlane::kTagSilence)->isEnabled());
    EXPECT_TRUE(plane->getSlider(SettingUpPlane::kTagMusicSlider)->isEnabled());
}

TEST_F(SettingPlaneTest, SilenceLocksTheVolumesAndMovingASliderClearsTheFlags) {
    SettingUpPlane* plane = open(1);
    press(plane, SettingUpPlane::kTagSilence);
    EXPECT_EQ(AudioEngine::setData.silence, 1);
    EXPECT_FALSE(plane->getSlider(SettingUpPlane::kTagMusicSlider)->isEnabled());
    EXPECT_FLOAT_EQ(sound()->getEffectsVolume(), 0);
    press(plane, SettingUpPlane::kTagSilence);
    EXPECT_EQ(AudioEngine::setData.silence, 0);
    // With silence off again the effects return to 0.5, the volume in force when nothing else was
    // set.
    EXPECT_FLOAT_EQ(sound()->getEffectsVolume(), 0.5f);

    AudioEngine::setData.saveEnergy = 1;  // a flag set elsewhere
    // Setting the value from code runs the same change handling as a drag: it stores the volume,
    // applies it and ends energy saving.
    plane->getSlider(SettingUpPlane::kTagMusicSlider)->setValue(0.25f);
    // 0.25 is exact in both float and double, so the slider's float can be compared with the
    // stored double. A value such as 0.8 would differ in the last digits.
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0.25);
    EXPECT_FLOAT_EQ(sound()->getBackgroundMusicVolume(), 0.25f);
    EXPECT_EQ(AudioEngine::setData.saveEnergy, 0);
    EXPECT_FALSE(on(plane, SettingUpPlane::kTagSaving));

    press(plane, SettingUpPlane::kTagBrightLow);
    EXPECT_EQ(lastBrightness(), 30);
    // A brightness item both sends the value to the host and stores it.
    EXPECT_EQ(AudioEngine::setData.brightness, 30);
    press(plane, SettingUpPlane::kTagEffectFull);
    EXPECT_DOUBLE_EQ(AudioEngine::setData.effectVolume, 1.0);
}

TEST_F(SettingPlaneTest, MusicRestartsOnlyAtTheTable) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // Clears the music state of the previous round, so each mode is judged by its own press.
        sound()->reset();
        SettingUpPlane* plane = open(mode);
        press(plane, SettingUpPlane::kTagMusicFull);
        EXPECT_EQ(sound()->isBackgroundMusicPlaying(), mode == 1);
    }
}

TEST_F(SettingPlaneTest, ATouchOutsideTheBoardClosesAndSavesTheSwitches) {
    SettingUpPlane* plane = open(1);
    // Closing takes the dialog off its parent, which may hold the last reference. The extra one
    // keeps the object valid for the getParent() check afterwards and is given back at the end.
    plane->retain();
    press(plane, SettingUpPlane::kTagSilence);
    // The press had already stored 1. With the value forced back to 0, the 1 expected after
    // closing can only have been read from the switch.
    AudioEngine::setData.silence = 0;  // the switch is what is saved
    tap(Point(600, 400));              // inside: nothing
    EXPECT_NE(plane->getParent(), nullptr);
    // The board is centred on (640, 360). The first tap was 40 units from that centre on each
    // axis, while this one is near the corner of the screen and misses the board.
    tap(Point(100, 50));
    EXPECT_EQ(plane->getParent(), nullptr);
    EXPECT_EQ(AudioEngine::setData.silence, 1);
    // The fallback is 0, so a key that was never written would fail here.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(AudioEngine::kSilenceKey, 0), 1);
    plane->release();
}

}  // namespace
