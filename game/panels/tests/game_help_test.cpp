// The tables' help layer: it sits over the table, pages by its tabs and
// closes back to the table with the table's back key working again.
#include <gtest/gtest.h>

#include "engine/NotificationCenter.h"
#include "engine/TouchDispatcher.h"
#include "engine/ui/WebView.h"
#include "game/panels/GameHelpScene.h"
#include "game/panels/tests/PanelsTest.h"
#include "game/scenes/Game.h"
#include "pay/BaseMultiTabLayer.h"

namespace {

class GameHelpTest : public panels::PanelsTest {};

TEST_F(GameHelpTest, TheHelpLayerPagesOverTheTableAndGivesItBackItsBackKey) {
    Game* table = Game::create();
    ASSERT_NE(table, nullptr);
    runWith(table);
    table->setKeypadEnabled(true);
    table->createHelpLayer();
    auto* help = dynamic_cast<GameHelpScene*>(table->getChildByTag(GameHelpScene::kTagOnTable));
    ASSERT_NE(help, nullptr);
    frame();
    EXPECT_FALSE(table->isKeypadEnabled());
    EXPECT_EQ(director()->getTouchDispatcher()->getPriority(help), GameHelpScene::kTouchPriorityOnTable);
    EXPECT_EQ(help->getPage(), 0);
    ASSERT_NE(help->getWebView(), nullptr);
    EXPECT_EQ(help->getWebView()->getURL(), text("HLS_HELP_GAMERULES_LINK"));
    EXPECT_TRUE(help->getWebView()->isVisible());
    EXPECT_EQ(games_.events, std::vector<int>{38});
    EXPECT_TRUE(logged("event_help"));
    EXPECT_TRUE(testsupport::saveGalleryShot("game_help"));

    // The questions tab; the selected tab again changes nothing.
    help->tableCellTouched(help->getTabs(), help->getTabs()->cellAtIndex(1));
    EXPECT_EQ(help->getPage(), 1);
    EXPECT_EQ(help->getWebView()->getURL(), text("HLS_HELP_FAQ_LINK"));
    help->tableCellTouched(help->getTabs(), help->getTabs()->cellAtIndex(1));
    EXPECT_EQ(games_.events, (std::vector<int>{38, 39}));
    help->tableCellTouched(help->getTabs(), help->getTabs()->cellAtIndex(2));
    EXPECT_EQ(help->getWebView()->getURL(), text("HLS_HELP_ABOUT_LINK"));
    // Back in the foreground the page is loaded again.
    eng::NotificationCenter::getInstance()->postNotification(GameHelpScene::kResumeNotification);
    EXPECT_EQ(help->getPage(), 2);
    // A connection error only hides the page.
    help->processConnectError();
    EXPECT_FALSE(help->getWebView()->isVisible());
    EXPECT_EQ(help->getParent(), table);

    // Back: the layer goes, the table stays with its back key on.
    help->onKeyBackClicked();
    EXPECT_EQ(table->getChildByTag(GameHelpScene::kTagOnTable), nullptr);
    EXPECT_TRUE(table->isKeypadEnabled());
    EXPECT_EQ(director()->getRunningScene()->getChildren()[0], table);

    // The host's back notice closes it too.
    GameHelpScene::openOn(table);
    frame();
    eng::NotificationCenter::getInstance()->postNotification(GameHelpScene::kGoBackNotification);
    EXPECT_EQ(table->getChildByTag(GameHelpScene::kTagOnTable), nullptr);
}

TEST_F(GameHelpTest, ANegativePageIsTheRulesAndAPreviewHasNoTable) {
    eng::Scene* scene = GameHelpScene::scene(-1);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    auto* help = dynamic_cast<GameHelpScene*>(scene->getChildren()[0]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getPage(), 0);
    director()->runWithScene(scene);
    frame();
    help->goBack();
    EXPECT_TRUE(scene->getChildren().empty());
}

}  // namespace
