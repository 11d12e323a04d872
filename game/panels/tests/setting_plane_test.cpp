// The in-game and the hall settings dialogs: stored switches, silence and
// energy saving, the voice flag.
#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/audio/SoundEngine.h"
#include "engine/ui/ControlSlider.h"
#include "game/panels/MySettingUpPlane.h"
#include "game/panels/tests/PanelsTest.h"

namespace {

// Each test starts from known sound settings and with a counter on the quiet notification, so a
// test can change the shared settings freely. The dialogs are reached through the tags of their
// controls.
class SettingPlaneTest : public panels::PanelsTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and, in TearDown, taken down last, because the steps
        // between rely on it.
        PanelsTest::SetUp();
        eng::SoundEngine::getInstance()->reset();
        audio_ = GameAudio::shareGameAudio();
        // setData is static and outlives a test. Assigning a default object first clears switches
        // such as silence or saveEnergy before the three values below are set.
        AudioEngine::setData = AudioEngine::SetData();
        AudioEngine::setData.backgroundVolume = 0.4;
        AudioEngine::setData.effectVolume = 0.7;
        AudioEngine::setData.brightness = 150;
        // The lambda captures the fixture, so this registration must be gone before the fixture is
        // destroyed.
        eng::NotificationCenter::getInstance()->addObserver(
            this->observer_, [this](void*) { ++quietPosts_; }, CMySettingUpPlaneBase::kQuietNotification);
    }
    void TearDown() override {
        // The observer is the key of the registration, so it is removed from the centre before its
        // reference is given up.
        eng::NotificationCenter::getInstance()->removeObserver(observer_, CMySettingUpPlaneBase::kQuietNotification);
        observer_->release();
        AudioEngine::setData = AudioEngine::SetData();
        PanelsTest::TearDown();
    }
    // A tag is looked up among the menu items first and then among the sliders, so it must belong
    // to one of the two.
    static bool enabled(SettingUpPlane* plane, int tag) {
        if (eng::MenuItem* item = plane->getItem(tag)) return item->isEnabled();
        return plane->getSlider(tag)->isEnabled();
    }

    GameAudio* audio_ = nullptr;
    // Serves only as an identity for the notification centre. The fixture holds the reference
    // until the release in TearDown.
    eng::Ref* observer_ = new eng::Ref();
    int quietPosts_ = 0;
};

TEST_F(SettingPlaneTest, SilenceGreysTheSoundControlsAndUntickingRestoresThem) {
    // The switch is stored before the dialog is created, so the test covers a dialog that opens
    // already silent.
    AudioEngine::setData.silence = 1;
    CMySettingUpPlane* plane = CMySettingUpPlane::create(audio_, 1);
    ASSERT_NE(plane, nullptr);
    eng::Scene* scene = runWith(plane);
    EXPECT_TRUE(dynamic_cast<eng::MenuItemToggle*>(plane->getItem(SettingUpPlane::kTagSilence))->getSelectedIndex() ==
                1);
    // Silence covers the music and effect controls and the voice box. Brightness has nothing to do
    // with sound, so its slider stays usable below.
    for (int tag : {SettingUpPlane::kTagMusicSlider, SettingUpPlane::kTagEffectSlider, SettingUpPlane::kTagMusicOff,
                    SettingUpPlane::kTagMusicFull, SettingUpPlane::kTagEffectOff, SettingUpPlane::kTagEffectFull,
                    CMySettingUpPlaneBase::kTagVoice})
        EXPECT_FALSE(enabled(plane, tag)) << tag;
    EXPECT_TRUE(enabled(plane, SettingUpPlane::kTagBrightSlider));
    // Only the engine's volume drops to 0. The stored 0.4 is left alone, which is why unticking
    // can bring it back.
    EXPECT_FLOAT_EQ(eng::SoundEngine::getInstance()->getBackgroundMusicVolume(), 0);
    EXPECT_TRUE(testsupport::saveGalleryShot("setting_plane_silence"));

    // Untick: the stored volumes come back, the game's music starts, the lobby hears of it.
    tapNode(plane->getItem(SettingUpPlane::kTagSilence));
    EXPECT_EQ(AudioEngine::setData.silence, 0);
    EXPECT_TRUE(enabled(plane, SettingUpPlane::kTagMusicSlider));
    EXPECT_TRUE(enabled(plane, CMySettingUpPlaneBase::kTagVoice));
    EXPECT_FLOAT_EQ(eng::SoundEngine::getInstance()->getBackgroundMusicVolume(), 0.4f);
    EXPECT_EQ(eng::SoundEngine::getInstance()->currentBackgroundMusic(), "sound/BG.mp3");
    // The count runs from SetUp, so opening the silent dialog and the one tap together account for
    // a single post.
    EXPECT_EQ(quietPosts_, 1);
    EXPECT_TRUE(testsupport::saveGalleryShot("setting_plane"));

    // The brightness slider never goes below 30; a tap outside the board keeps the dialog.
    plane->getSlider(SettingUpPlane::kTagBrightSlider)->setValue(0);
    // Moving the slider changes the live setting at once, without waiting for the dialog to close,
    // and the 0 asked for becomes 30.
    EXPECT_EQ(AudioEngine::setData.brightness, 30);
    tap(eng::Point(3, 3));
    EXPECT_EQ(scene->getChildren().size(), 1u);
    tapNode(plane->getItem(SettingUpPlane::kTagMusicOff));
    // Unlike silence, the music-off button overwrites the stored volume itself, here from 0.4 to
    // 0.
    EXPECT_DOUBLE_EQ(AudioEngine::setData.backgroundVolume, 0);
}

TEST_F(SettingPlaneTest, ClosingStoresTheSwitchesAndTheVoiceFlag) {
    // Set before the dialog is built, so that the box starts out ticked.
    audio_->m_nVoice = 1;
    CMyHallSettingUpPlane* plane = CMyHallSettingUpPlane::create(audio_, 0);
    ASSERT_NE(plane, nullptr);
    eng::Scene* scene = runWith(plane);
    EXPECT_EQ(plane->getMode(), 0);
    EXPECT_TRUE(testsupport::saveGalleryShot("hall_setting_plane"));
    // Untouched: the voice flag is saved as the box shows it.
    scene->removeAllChildren();
    // Taking the dialog off the scene is what saves. The default of -1 in the reads below tells a
    // key that was not written from a stored 0.
    eng::UserDefault* store = eng::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("yuyin", -1), 1);

    CMyHallSettingUpPlane* again = CMyHallSettingUpPlane::create(audio_, 0);
    runWith(again);
    // The voice box is tapped before silence, because the in-game dialog greys it while silence is
    // on. The tap changes the live flag immediately; the stored key follows on closing.
    tapNode(again->getItem(CMySettingUpPlaneBase::kTagVoice));
    EXPECT_EQ(audio_->m_nVoice, 0);
    tapNode(again->getItem(SettingUpPlane::kTagSilence));
    EXPECT_EQ(quietPosts_, 1);
    // In the hall nothing starts the music.
    EXPECT_FALSE(eng::SoundEngine::getInstance()->isBackgroundMusicPlaying());
    // The scene returned by runWith was not kept, so the director supplies it. Emptying it closes
    // the second dialog and writes both switches.
    director()->getRunningScene()->removeAllChildren();
    EXPECT_EQ(store->getIntegerForKey("yuyin", -1), 0);
    EXPECT_EQ(store->getIntegerForKey("silence_mode", -1), 1);
}

TEST_F(SettingPlaneTest, StoredEnergySavingLeavesOnlyTheCloseButton) {
    AudioEngine::setData.saveEnergy = 1;
    CMySettingUpPlane* plane = CMySettingUpPlane::create(audio_, 1);
    eng::Scene* scene = runWith(plane);
    // Energy saving reaches further than silence: the brightness controls and the silence box are
    // greyed as well.
    for (int tag : {SettingUpPlane::kTagMusicSlider, SettingUpPlane::kTagEffectSlider, SettingUpPlane::kTagBrightSlider,
                    SettingUpPlane::kTagMusicOff, SettingUpPlane::kTagBrightLow, SettingUpPlane::kTagBrightFull,
                    SettingUpPlane::kTagSilence, CMySettingUpPlaneBase::kTagVoice})
        EXPECT_FALSE(enabled(plane, tag)) << tag;
    // The sliders keep showing the stored values.
    EXPECT_FLOAT_EQ(plane->getSlider(SettingUpPlane::kTagBrightSlider)->getValue(), 150);
    EXPECT_TRUE(testsupport::saveGalleryShot("setting_plane_saving"));
    scene->removeAllChildren();
    // Closing writes the switch back as it was, so greyed controls do not clear it.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("save_energine", -1), 1);
}

// Every label of either dialog (the row titles, the check boxes' labels)
// stands clear of every button, check box and slider.
TEST_F(SettingPlaneTest, EveryLabelStandsClearOfTheControls) {
    // Gives a node's rectangle in world space. The position is in the parent's space, so the
    // parent converts it, and the anchor's share of the size is taken off: with anchor 0.5, width
    // 100 and a world x of 300 the left edge is 250.
    auto box = [](eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Point a = node->getAnchorPoint();
        const eng::Point at = node->getParent()->convertToWorldSpace(node->getPosition());
        return eng::Rect(at.x - a.x * s.width, at.y - a.y * s.height, s.width, s.height);
    };
    for (bool hall : {false, true}) {
        clearScreen();
        // The two create calls return different pointer types, so both are cast to the base class
        // for the conditional to compile.
        SettingUpPlane* plane = hall ? static_cast<SettingUpPlane*>(CMyHallSettingUpPlane::create(audio_, 0))
                                     : static_cast<SettingUpPlane*>(CMySettingUpPlane::create(audio_, 1));
        ASSERT_NE(plane, nullptr);
        runWith(plane);
        std::vector<eng::Node*> labels, controls;
        // Labels and sliders are direct children of the dialog, while buttons and check boxes sit
        // one level down in the menu and are collected separately.
        for (eng::Node* child : plane->getChildren()) {
            if (dynamic_cast<eng::Label*>(child)) labels.push_back(child);
            if (dynamic_cast<eng::ControlSlider*>(child)) controls.push_back(child);
        }
        for (eng::Node* item : plane->getChildByTag(SettingUpPlane::kTagMenu)->getChildren()) controls.push_back(item);
        // Without these counts the loops below would pass on empty lists. With 5 labels and 11
        // controls they compare 55 pairs for each dialog.
        EXPECT_EQ(labels.size(), 5u) << hall;
        EXPECT_GE(controls.size(), 11u) << hall;
        for (eng::Node* label : labels) {
            const std::string text = static_cast<eng::Label*>(label)->getString();
            for (eng::Node* control : controls)
                EXPECT_FALSE(box(label).intersectsRect(box(control)))
                    << (hall ? "hall: " : "game: ") << text << " under the control tagged " << control->getTag();
        }
    }
    EXPECT_TRUE(testsupport::saveGalleryShot("hall_setting_plane_rows"));
}

}  // namespace
