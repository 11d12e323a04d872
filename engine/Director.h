// The director: owns the scheduler, the action manager and the touch and
// key dispatchers, holds the scenes and steps frames. Headless and
// deterministic: time moves only when mainLoop() is called.
//
// One frame: a pending scene change, then (unless paused) the scheduler
// tick (per-frame updates, timers, main-thread functions), then the actions,
// then the visit of the running scene, then the autorelease pool drain.
#pragma once

#include <vector>

#include "engine/ActionManager.h"
#include "engine/Geometry.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"

namespace eng {

class GLView;
class Scene;

class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    TouchDispatcher* getTouchDispatcher() { return &touchDispatcher_; }
    KeypadDispatcher* getKeypadDispatcher() { return &keypadDispatcher_; }
    GLView* getOpenGLView() const;

    void setAnimationInterval(double seconds) {
        if (seconds > 0) animationInterval_ = seconds;
    }
    double getAnimationInterval() const { return animationInterval_; }

    // One frame of the animation interval.
    void mainLoop() { mainLoop(static_cast<float>(animationInterval_)); }
    // One frame of dt seconds; does nothing while the animation is stopped.
    void mainLoop(float dt);
    // Steps frames of the animation interval until at least seconds have passed.
    void advance(double seconds);

    unsigned getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }
    // Seconds of all frames run so far (the clock of rate limits and waits).
    double getTotalTime() const { return totalTime_; }

    // ---- screen
    // The design size (the frame size while no design resolution is set).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;
    // Pixels of art per design unit: texture sizes are divided by it.
    void setContentScaleFactor(float f) {
        if (f > 0) contentScaleFactor_ = f;
    }
    float getContentScaleFactor() const { return contentScaleFactor_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // ---- scenes (no transitions). Changes take effect at the start of the
    // next frame: the leaving scene's exit hooks run before the entering
    // scene's enter hooks. Replaced and popped scenes are cleaned up.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // With one scene left this ends the director's scenes.
    void popScene();
    void popToRootScene();
    Scene* getRunningScene() const { return runningScene_; }
    // The scene that will run after the pending change (or the running one).
    Scene* getNextScene() const { return nextScene_; }
    std::size_t getSceneStackSize() const { return sceneStack_.size(); }
    // Ends every scene at the start of the next frame.
    void end();

    // ---- run state
    // Paused: frames still pass and draw, but timers and actions stand still.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stopped: frames do nothing at all until the animation starts again.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Ends the scenes at once and clears timers, actions, handlers and the
    // settings of this director (tests and shutdown).
    void reset();

private:
    Director() = default;
    void setNextScene();
    void exitRunningScene(bool cleanup);

    Scheduler scheduler_;
    ActionManager actionManager_;
    TouchDispatcher touchDispatcher_;
    KeypadDispatcher keypadDispatcher_;

    std::vector<Scene*> sceneStack_;  // retained
    Scene* runningScene_ = nullptr;   // retained
    Scene* nextScene_ = nullptr;      // not retained (held by the stack)
    bool sendCleanupToScene_ = false;
    bool endPending_ = false;

    double animationInterval_ = 1.0 / 60.0;
    float deltaTime_ = 0;
    double totalTime_ = 0;
    float contentScaleFactor_ = 1.0f;
    bool displayStats_ = false;
    bool paused_ = false;
    bool animating_ = true;
    unsigned totalFrames_ = 0;
};

}  // namespace eng
