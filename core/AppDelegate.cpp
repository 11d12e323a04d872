/*
 * Launches the program and passes pauses and resumes on to the engine, the sound and the hall.
 * appNativeInit is the way in: its first call clears leftover temporary files, then creates the
 * delegate and runs it. At launch, the view, search paths and scale are set before the hall is
 * asked for its first scene, so that scene is built with them in force.
 */
#include "core/AppDelegate.h"

#include <algorithm>

#include "core/AudioEngine.h"
#include "core/HallInterface.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/audio/SoundEngine.h"
#include "framework/MyGameDelegate.h"

AppDelegate::~AppDelegate() { HallInterface::pugePurchase(); }

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = eng::GLView::getInstance();
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NoBorder);
    eng::FileUtils::getInstance()->setSearchPaths(resourceSearchPaths());
    // The smaller ratio wins: 480/720 is about 0.6667 and 854/1280 about 0.6672, so the height
    // decides.
    director->setContentScaleFactor(std::min(kArtHeight / kDesignHeight, kArtWidth / kDesignWidth));

    HallInterface::applicationDidFinishLaunching(CMyGameDelegate::sharedGameDelegate(), false);

    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    // The hall may return no scene; nothing is run then, and launching still reports success.
    if (eng::Scene* first = HallInterface::start()) director->runWithScene(first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    director->pause();
    AudioEngine::shareAudioEngine()->pauseBackgroundMusic();
    eng::SoundEngine::getInstance()->pauseAllEffects();
    // The hall hears last, once drawing and sound are paused; on return it is again last, after
    // both have resumed.
    HallInterface::onPause();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director* director = eng::Director::getInstance();
    director->startAnimation();
    director->resume();
    AudioEngine::shareAudioEngine()->resumeBackgroundMusic();
    eng::SoundEngine::getInstance()->resumeAllEffects();
    HallInterface::onResume();
}

eng::Application* appNativeInit(int width, int height) {
    // Set before the early return, so a later call updates the size too.
    eng::GLView::getInstance()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    eng::Application* app = eng::Application::getInstance();
    if (app) return app;
    // Files whose atomic replacement was interrupted (the process was killed
    // between writing and renaming) are dropped before anything reads.
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const int stale = files->removeTemporaryFiles(files->getWritablePath());
    if (stale > 0) eng::log("removed %d temporary file(s) left by interrupted writes", stale);
    app = new AppDelegate();
    app->run();
    return app;
}
