/*
 * Drives the sound engine through its public calls and checks the state it reports: what is
 * playing, paused or loaded, and at what volume. The engine also keeps a log of calls, which the
 * tests read to check order, ids and arguments. It is a singleton, so the fixture resets it before
 * and after each test.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundEngine.h"

namespace {

using eng::SoundEngine;

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override { se()->reset(); }
    void TearDown() override { se()->reset(); }
    static SoundEngine* se() { return SoundEngine::getInstance(); }
};

TEST_F(SoundEngineTest, BackgroundMusicFollowsPlayPauseResumeAndStop) {
    EXPECT_FALSE(se()->isBackgroundMusicPlaying());
    se()->playBackgroundMusic("sound/hall_bg.mp3", true);
    EXPECT_TRUE(se()->isBackgroundMusicPlaying());
    se()->pauseBackgroundMusic();
    EXPECT_FALSE(se()->isBackgroundMusicPlaying());
    se()->resumeBackgroundMusic();
    EXPECT_TRUE(se()->isBackgroundMusicPlaying());
    // The argument says whether to unload too. With false the file stays loaded, and with true
    // further down it is dropped and the current name becomes empty.
    se()->stopBackgroundMusic(false);
    EXPECT_FALSE(se()->isBackgroundMusicPlaying());
    EXPECT_TRUE(se()->isBackgroundMusicLoaded("sound/hall_bg.mp3"));
    // Resuming stopped music does not start it again.
    se()->resumeBackgroundMusic();
    EXPECT_FALSE(se()->isBackgroundMusicPlaying());
    se()->playBackgroundMusic("sound/hall_bg.mp3", true);
    se()->stopBackgroundMusic(true);
    EXPECT_FALSE(se()->isBackgroundMusicLoaded("sound/hall_bg.mp3"));
    EXPECT_EQ(se()->currentBackgroundMusic(), "");

    auto calls = se()->calls();
    // The resume that had no effect is logged as well: play, pause, resume, stop, resume, play,
    // stop.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].op, "playBackgroundMusic");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[6].op, "stopBackgroundMusic");
    EXPECT_TRUE(calls[6].loop);  // the release flag
}

TEST_F(SoundEngineTest, EffectsHaveTheirOwnIdsAndStopPauseAndUnload) {
    unsigned a = se()->playEffect("sound/KeypressStandard.mp3");
    unsigned b = se()->playEffect("sound/welfare.mp3", true);
    unsigned c = se()->playEffect("sound/KeypressStandard.mp3");
    // An id of 0 is never expected for a started effect.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(se()->playingEffectCount(), 3u);

    se()->stopEffect(b);
    EXPECT_FALSE(se()->isEffectPlaying(b));
    EXPECT_TRUE(se()->isEffectPlaying(a));
    se()->stopEffect(b);  // twice, or an unknown id: nothing happens
    se()->stopEffect(9999);

    se()->pauseAllEffects();
    EXPECT_TRUE(se()->isEffectPaused(a));
    EXPECT_EQ(se()->playingEffectCount(), 0u);
    se()->resumeAllEffects();
    // Only a and c come back, because b was stopped before the pause.
    EXPECT_EQ(se()->playingEffectCount(), 2u);

    se()->unloadEffect("sound/KeypressStandard.mp3");
    // Both remaining effects play the same file, so unloading it ends them together.
    EXPECT_EQ(se()->playingEffectCount(), 0u);
    EXPECT_FALSE(se()->isEffectLoaded("sound/KeypressStandard.mp3"));
    EXPECT_TRUE(se()->isEffectLoaded("sound/welfare.mp3"));
    EXPECT_EQ(se()->callCount("playEffect"), 3u);
    EXPECT_EQ(se()->calls()[1].id, b);
}

TEST_F(SoundEngineTest, VolumesAreClampedToZeroAndOne) {
    // Pairs of the value set and the value expected back. The bounds themselves are included and
    // must pass unchanged.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        se()->setBackgroundMusicVolume(c.first);
        se()->setEffectsVolume(c.first);
        EXPECT_EQ(se()->getBackgroundMusicVolume(), c.second);
        EXPECT_EQ(se()->getEffectsVolume(), c.second);
    }
    EXPECT_EQ(se()->calls().back().value, 1.0f);
}

}  // namespace
