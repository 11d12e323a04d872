/*
 * Drives the frames and switches scenes. Pushing, popping, replacing and ending only change the
 * scene stack and set nextScene_ or endPending_; mainLoop() makes the switch at the start of a
 * later frame, so a scene can ask for its own replacement from a callback. The stack holds a
 * reference to each of its scenes and the running scene has another, while nextScene_ is a bare
 * pointer that relies on the stack's reference.
 */
#include "engine/Director.h"

#include <cmath>

#include "engine/GLView.h"
#include "engine/Layer.h"
#include "host/HostActivity.h"

namespace eng {

Director* Director::getInstance() {
    static Director* instance = [] {
        auto* director = new Director();
        // The host's calls that touch engine objects run on this thread.
        HostActivity::getInstance()->setMainThreadRunner([director](std::function<void()> fn) {
            director->getScheduler()->performFunctionInMainThread(std::move(fn));
        });
        return director;
    }();
    return instance;
}

GLView* Director::getOpenGLView() const { return GLView::getInstance(); }

Size Director::getWinSize() const { return getOpenGLView()->getDesignResolutionSize(); }
Size Director::getWinSizeInPixels() const { return getWinSize() * contentScaleFactor_; }
Size Director::getVisibleSize() const { return getOpenGLView()->getVisibleSize(); }
Point Director::getVisibleOrigin() const { return getOpenGLView()->getVisibleOrigin(); }

void Director::mainLoop(float dt) {
    if (!animating_) return;
    deltaTime_ = dt;
    totalTime_ += dt;
    if (nextScene_ || endPending_) setNextScene();
    if (!paused_) {
        scheduler_.update(dt);
        // Actions get a step scaled here: at time scale 0.5, a dt of 0.02 moves them by 0.01.
        actionManager_.update(dt * scheduler_.getTimeScale());
    }
    if (runningScene_) {
        Node::resetVisitedNodeCount();
        runningScene_->visit();
    }
    AutoreleasePool::current()->clear();
    ++totalFrames_;
}

void Director::advance(double seconds) {
    // Rounds up to whole frames: at 1/60 second, 0.11 seconds is 6.6 frames and runs 7. The small
    // subtraction keeps 0.1 seconds at 6 should the division land just above it.
    const long frames = static_cast<long>(std::ceil(seconds / animationInterval_ - 1e-9));
    for (long i = 0; i < frames; ++i) mainLoop();
}

void Director::exitRunningScene(bool cleanup) {
    if (!runningScene_) return;
    Scene* old = runningScene_;
    // Cleared first, so exit callbacks no longer see the old scene as running.
    runningScene_ = nullptr;
    old->onExitTransitionDidStart();
    old->exitRunning();
    if (cleanup) old->cleanup();
    old->release();
}

void Director::setNextScene() {
    // An end request wins over a scene chosen before the switch.
    if (endPending_) {
        endPending_ = false;
        nextScene_ = nullptr;
        exitRunningScene(true);
        std::vector<Scene*> stack;
        stack.swap(sceneStack_);
        for (Scene* s : stack) s->release();
        return;
    }
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    if (!next || next == runningScene_) return;
    // This becomes the running scene's reference. It is taken before the old scene's exit
    // callbacks, which could change the stack.
    next->retain();
    exitRunningScene(sendCleanupToScene_);
    runningScene_ = next;
    next->enterRunning();
    next->onEnterTransitionDidFinish();
}

void Director::runWithScene(Scene* scene) {
    if (!scene || runningScene_ || !sceneStack_.empty()) return;
    pushScene(scene);
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (sceneStack_.empty()) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    // If the old scene is running, runningScene_'s own reference keeps it alive until the switch.
    sceneStack_.back()->release();
    sceneStack_.back() = scene;
    sendCleanupToScene_ = true;
    nextScene_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    sceneStack_.push_back(scene);
    // The covered scene stays on the stack to be shown again, so it exits without cleanup.
    sendCleanupToScene_ = false;
    nextScene_ = scene;
}

void Director::popScene() {
    if (sceneStack_.empty()) return;
    if (sceneStack_.size() == 1) {
        end();
        return;
    }
    sceneStack_.back()->release();
    sceneStack_.pop_back();
    sendCleanupToScene_ = true;
    nextScene_ = sceneStack_.back();
}

void Director::popToRootScene() {
    // With only the root scene left, this ends the run through popScene().
    if (sceneStack_.size() <= 1) {
        popScene();
        return;
    }
    while (sceneStack_.size() > 1) {
        sceneStack_.back()->release();
        sceneStack_.pop_back();
    }
    sendCleanupToScene_ = true;
    nextScene_ = sceneStack_.back();
}

void Director::end() { endPending_ = true; }

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

// Tears everything down at once, where end() waits for mainLoop(), and puts the settings back to
// fixed starting values.
void Director::reset() {
    nextScene_ = nullptr;
    endPending_ = false;
    exitRunningScene(true);
    std::vector<Scene*> stack;
    stack.swap(sceneStack_);
    for (Scene* s : stack) s->release();
    actionManager_.removeAllActions();
    scheduler_.unscheduleAll();
    scheduler_.setTimeScale(1.0f);
    touchDispatcher_.cancelAllTouches();
    touchDispatcher_.removeAllDelegates();
    touchDispatcher_.setDispatchEvents(true);
    keypadDispatcher_.removeAllDelegates();
    animationInterval_ = 1.0 / 60.0;
    contentScaleFactor_ = 1.0f;
    displayStats_ = false;
    paused_ = false;
    animating_ = true;
    AutoreleasePool::current()->clear();
}

}  // namespace eng
