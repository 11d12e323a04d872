/*
 * Keeps a one-tab help screen on the feedback panel, and holds back the first page action until
 * the base has finished building.
 */
#include "hall_ui/CustomHelpScene.h"

#include "core/TwoPhase.h"
#include "engine/Director.h"

CustomHelpScene* CustomHelpScene::create(int page) {
    return createInited<CustomHelpScene>([&](CustomHelpScene* scene) { return scene->init(page); });
}

eng::Scene* CustomHelpScene::scene(int page) {
    eng::Scene* scene = eng::Scene::create();
    // A layer that fails to build leaves the scene empty; the scene itself is still returned.
    if (CustomHelpScene* layer = create(page)) scene->addChild(layer);
    return scene;
}

bool CustomHelpScene::init(int page) {
    // The base runs actionCallback while it builds; the panel waits for the
    // web view made on the next frame.
    if (!GameHelpScene::init(page, nullptr)) return false;
    m_bInited = true;
    scheduleOnce(schedule_selector(CustomHelpScene::delayedCreateWebView), 0);
    actionCallback();
    return true;
}

void CustomHelpScene::fillCells() { m_cells.emplace_back("help_topbar.png", "all_topline.png"); }

void CustomHelpScene::actionCallback() {
    if (!m_bInited) return;
    // With m_nPage at 2, one call makes the web view, removes the panel and sets 0; the next call
    // takes this branch.
    if (m_nPage == 0) {
        feedbackCallback();
        return;
    }
    createWebView();
    removeFeedback();
    m_nPage = 0;
}
