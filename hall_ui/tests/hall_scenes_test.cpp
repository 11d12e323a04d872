// What the shared screen pieces and the start-up use of the hall scenes:
// the loading screen, the lobby and task scenes, the hall table view, the
// check-in record, the push bridge and the update clean-up.
#include <filesystem>
#include <fstream>

#include "core/GameConfig.h"
#include "core/HallInterface.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "hall_ui/CheckIn.h"
#include "hall_ui/HallTaskScene.h"
#include "hall_ui/LoadingScene.h"
#include "hall_ui/MyTableView.h"
#include "hall_ui/RoomScene.h"
#include "hall_ui/UpdateLayer.h"
#include "hall_ui/XgUtils.h"
#include "host/HostBridge.h"
#include "host/HostClasses.h"
#include "host/HostPush.h"
#include "tests/support/Gallery.h"
#include "tests/support/ScreensTest.h"

namespace screens {
namespace {

using HallScenesTest = ScreensTest;

// Gives the scene's one child as a T. The result is null for a null scene, for a scene with no
// child or more than one, and for a child of another type, so a non-null result also shows that
// nothing else was put in the scene. The count is checked first because front() needs a child to
// return.
template <class T>
T* onlyLayerOf(eng::Scene* scene) {
    if (!scene || scene->getChildrenCount() != 1) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
}

TEST_F(HallScenesTest, LoadingScreenGivesWayToTheLobbyAfterThreeSeconds) {
    director()->setContentScaleFactor(480.0f / 720.0f);  // the program's 854x480 art
    eng::Scene* loading = LoadingScene::scene();
    ASSERT_NE(onlyLayerOf<LoadingScene>(loading), nullptr);
    director()->runWithScene(loading);
    frame();
    // The loading picture in the middle, the animation right of it, changing frames.
    LoadingScene* screen = onlyLayerOf<LoadingScene>(loading);
    eng::Node* picture = screen->getChildByTag(LoadingScene::kTagPicture);
    auto* spinner = dynamic_cast<eng::Sprite*>(screen->getChildByTag(LoadingScene::kTagAnimation));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(picture->getPosition(), eng::Point(640, 360));
    EXPECT_EQ(spinner->getPosition(), eng::Point(690, 360));
    EXPECT_TRUE(testsupport::saveGalleryShot("loading_scene"));
    // One cached frame serves both checks: it is on show at the start and no longer on show half a
    // second later.
    const eng::SpriteFrame* first = eng::SpriteFrameCache::getInstance()->spriteFrameByName("loading_ani1.png");
    EXPECT_TRUE(spinner->isFrameDisplayed(first));
    advance(0.5);
    EXPECT_FALSE(spinner->isFrameDisplayed(first)) << "the loading animation plays";
    director()->getKeypadDispatcher()->dispatchBackClicked();  // does nothing here
    // The advances so far make 0.5 + 2.4 = 2.9 s, just short of the change. The next 0.2 s brings
    // them to 3.1 s, just past it.
    advance(2.4);
    EXPECT_EQ(director()->getRunningScene(), loading);
    advance(0.2);
    frame();
    EXPECT_NE(onlyLayerOf<RoomScene>(director()->getRunningScene()), nullptr);
    EXPECT_NE(HallCore::sharedHallCore()->getCurrentScene(), nullptr) << "the lobby is a hall scene";
}

TEST_F(HallScenesTest, StartLoginSceneRunsANewLobby) {
    // Another scene runs first, so the lobby found below can only have come from
    // startLoginScene().
    runWith(eng::Layer::create());
    HallInterface::startLoginScene();
    frame();
    RoomScene* lobby = onlyLayerOf<RoomScene>(director()->getRunningScene());
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(HallCore::sharedHallCore()->getCurrentScene(), lobby);
    // This scene is only built, never run.
    EXPECT_NE(onlyLayerOf<CHallTaskScene>(CHallTaskScene::scene()), nullptr);
}

// Ten rows of 50 make a content height of 500, more than the table's view height of 200.
class Rows : public eng::TableViewDataSource {
public:
    eng::Size cellSizeForTable(eng::TableView*) override { return eng::Size(300, 50); }
    unsigned numberOfCellsInTableView(eng::TableView*) override { return 10; }
    // A free cell is used again before a new one is made. The row number is ignored, so a reused
    // cell needs no refilling.
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, unsigned) override {
        eng::TableViewCell* cell = table->dequeueCell();
        return cell ? cell : eng::TableViewCell::create();
    }
};

// Counts the touches that get past the table. Returning true from onTouchBegan claims the touch.
class Below : public eng::Layer {
public:
    ENG_CREATE_FUNC(Below)
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

TEST_F(HallScenesTest, HallTableViewSwallowsAtItsPriorityAndKeepsTheLastTouch) {
    Rows rows;
    MyTableView* table = MyTableView::create(&rows, eng::Size(300, 200));
    ASSERT_NE(table, nullptr);
    // 10 rows x 50 = 500, checked before reloadData() is called, so creation alone must have asked
    // the data source.
    EXPECT_EQ(table->getContainer()->getContentSize().height, 500) << "content size computed at creation";
    table->setDirection(eng::ScrollViewDirection::Vertical);
    table->setPosition(100, 100);
    // The table's -140 against the layer's -100 decides who is asked first, although the layer
    // joins the scene later.
    table->setTouchPriority(-140);
    eng::Scene* scene = runWith(table);
    Below* below = Below::create();
    below->setTouchPriority(-100);
    below->setTouchEnabled(true);
    scene->addChild(below);
    table->reloadData();
    // The priority was set before the table was on the stage and has to survive both that and the
    // reload.
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(table), -140);
    // The table covers x 100 to 400 and y 100 to 300, so this tap falls inside it and the one at
    // (600, 600) outside.
    tap(eng::Point(150, 150));
    EXPECT_EQ(table->m_tLastTouchEndPoint, eng::Point(150, 150));
    EXPECT_EQ(below->touches, 0) << "the table swallows the touches it takes";
    tap(eng::Point(600, 600));
    // This also shows that the layer can be touched at all; without it the zero above would prove
    // nothing.
    EXPECT_EQ(below->touches, 1);
}

TEST_F(HallScenesTest, CheckInRecordStartsEmpty) {
    // The shared record is compared by address only, because its contents may depend on what ran
    // earlier. The starting values are read from a fresh one.
    CheckIn& record = HallCore::sharedHallCore()->getCheckIn();
    const CheckIn fresh;
    EXPECT_EQ(fresh.m_nPeriodStatus, -1);
    EXPECT_EQ(fresh.m_nAddStatus, -1);
    EXPECT_EQ(fresh.m_nTotalJoinNum, 0);
    EXPECT_EQ(fresh.m_nAddSilverNum, 0);
    EXPECT_TRUE(fresh.m_strPeriodMessage.empty() && fresh.m_strAddMessage.empty() && fresh.m_rewards.empty());
    EXPECT_EQ(fresh.m_nTodayIndex, -1);
    EXPECT_EQ(&record, &HallCore::sharedHallCore()->getCheckIn());
}

TEST_F(HallScenesTest, PushRegistrationReachesTheHostWhenItHasTheHelper) {
    eng::HostBridge* host = eng::HostBridge::getInstance();
    eng::HostPush* push = eng::HostPush::getInstance();
    // Host and push are shared objects, so both are reset here and again at the end; otherwise a
    // helper or an account would carry over between tests.
    host->reset();
    push->reset();
    EXPECT_FALSE(xg_registerPush()) << "no helper: nothing happens";
    push->install(host);
    EXPECT_TRUE(xg_registerPush());
    EXPECT_TRUE(push->isRegistered());
    xg_registerPush("10086");
    EXPECT_EQ(push->account(), "10086");
    // An empty account is passed on and replaces "10086"; it is not taken as "no change".
    xg_registerPush("");
    EXPECT_EQ(push->account(), "");
    host->reset();
    push->reset();
}

TEST_F(HallScenesTest, UpdateCleanUpDeletesOnlyTheDownloadFiles) {
    namespace fs = std::filesystem;
    eng::HostBridge* host = eng::HostBridge::getInstance();
    host->reset();
    CUpdateLayer::cleanupDownloadPath(true);  // no host folder: nothing to do

    const std::string common = files_.dir() + "/common/";
    const char* main = GameConfig::getMainClassName();
    // The answer is set for a class, a method and its signature together.
    host->setResult(main, "getCommonFilePath", "()Ljava/lang/String;", eng::HostValue::ofString(common));
    host->setResult(main, "getCurrentPackageName", "()Ljava/lang/String;", eng::HostValue::ofString("com.example"));
    std::string folder;
    // The folder is the common path, which already ends in a slash, then the package name and a
    // closing slash.
    CUpdateLayer::getDownloadDestPath(folder);
    EXPECT_EQ(folder, common + "com.example/");
    fs::create_directories(folder);
    for (const char* f : {"download.apk", "download.patch", "oldpackage.apk", "keep.txt"})
        std::ofstream(folder + f) << "x";

    // With false the old package stays and only the two download files go; with true it is deleted
    // as well. The file keep.txt has to outlive both.
    CUpdateLayer::cleanupDownloadPath(false);
    EXPECT_FALSE(fs::exists(folder + "download.apk"));
    EXPECT_FALSE(fs::exists(folder + "download.patch"));
    EXPECT_TRUE(fs::exists(folder + "oldpackage.apk"));
    CUpdateLayer::cleanupDownloadPath(true);
    EXPECT_FALSE(fs::exists(folder + "oldpackage.apk"));
    EXPECT_TRUE(fs::exists(folder + "keep.txt"));
    CUpdateLayer::cleanupDownloadPath(true);  // missing files are ignored
    host->reset();
}

}  // namespace
}  // namespace screens
